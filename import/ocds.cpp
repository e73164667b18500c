#include "import/ocds.hpp"

#include "import/csv.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace zmowy {

namespace {

using json = nlohmann::json;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// A pointer into the text that leaves behind how far the parser has read, so that the callback and
/// the syntax errors can name a line.
struct Kursor {
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* p = nullptr;
    const char** slad = nullptr;

    reference operator*() const { return *p; }
    Kursor& operator++() {
        *slad = ++p;
        return *this;
    }
    Kursor operator++(int) {
        Kursor k = *this;
        ++*this;
        return k;
    }
    bool operator==(const Kursor& o) const { return p == o.p; }
};

const json* Pole(const json& o, const char* klucz) {
    if (!o.is_object())
        return nullptr;
    const auto it = o.find(klucz);
    return it == o.end() ? nullptr : &*it;
}

const json* Obiekt(const json& o, const char* klucz) {
    const auto* p = Pole(o, klucz);
    return p && p->is_object() ? p : nullptr;
}

const json* Tablica(const json& o, const char* klucz) {
    const auto* p = Pole(o, klucz);
    return p && p->is_array() ? p : nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Texts compared as a reader compares them: case and runs of spaces aside.

void DopiszUtf8(std::string& s, char32_t c) {
    if (c < 0x80) {
        s.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        s.push_back(static_cast<char>(0xC0 | (c >> 6)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        s.push_back(static_cast<char>(0xE0 | (c >> 12)));
        s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        s.push_back(static_cast<char>(0xF0 | (c >> 18)));
        s.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

/// The lower case of the letters of Latin, Greek and Cyrillic scripts; every other code point as it is.
char32_t MalaLitera(char32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB) ||
        (c >= 0x410 && c <= 0x42F))
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177) || (c >= 0x460 && c <= 0x4FF))
        return (c % 2 == 0 && c != 0x482) ? c + 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return c % 2 == 1 ? c + 1 : c;
    if (c == 0x178)
        return 0xFF;
    return c;
}

/// `s` trimmed, runs of white space as one space, letters in lower case: two spellings a reader takes
/// for the same name compare equal.
std::string Zloz(std::string_view s) {
    std::string w;
    w.reserve(s.size());
    bool odstep = false;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        char32_t c = b;
        std::size_t n = 1;
        if (b >= 0xF0 && i + 3 < s.size())
            c = ((b & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) |
                (s[i + 3] & 0x3Fu),
            n = 4;
        else if (b >= 0xE0 && i + 2 < s.size())
            c = ((b & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu), n = 3;
        else if (b >= 0xC0 && i + 1 < s.size())
            c = ((b & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu), n = 2;
        i += n;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0xA0 || c == 0x202F) {
            odstep = !w.empty();
            continue;
        }
        if (odstep)
            w.push_back(' ');
        odstep = false;
        DopiszUtf8(w, MalaLitera(c));
    }
    return w;
}

/// The names the CPV vocabulary goes by in the schemes publishers write ("CPV", "cpv", "CPV2008",
/// ProZorro's "ДК021"…), compared without case, spaces, hyphens and colons.
bool SchematCpv(std::string_view schemat) {
    std::string s;
    for (const char c : Zloz(schemat))
        if (c != ' ' && c != '-' && c != ':' && c != '_' && c != '.')
            s.push_back(c);
    static const char* const kNazwy[] = {"cpv",   "cpv2008",   "cpv2007", "eucpv",
                                         "дк021", "дк0212015", "dk021",   "dk0212015"};
    return std::any_of(std::begin(kNazwy), std::end(kNazwy), [&](const char* n) { return s == n; });
}

/// Seconds since 1970-01-01 00:00 UTC of an ISO 8601 date or date-time ("2016-06-23",
/// "2016-06-23T11:00:00+04:00", "…Z", fractions of a second cut); kBrakDaty for anything else.
std::int64_t CzytajDate(std::string_view s) {
    const auto cyfry = [&](std::size_t od, std::size_t n, int& w) {
        if (od + n > s.size())
            return false;
        w = 0;
        for (std::size_t i = od; i < od + n; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return false;
            w = w * 10 + (s[i] - '0');
        }
        return true;
    };
    int r = 0, m = 0, d = 0, g = 0, mi = 0, se = 0;
    if (!cyfry(0, 4, r) || s.size() < 10 || s[4] != '-' || !cyfry(5, 2, m) || s[7] != '-' ||
        !cyfry(8, 2, d) || m < 1 || m > 12 || d < 1 || d > 31)
        return kBrakDaty;
    std::int64_t przesuniecie = 0;
    if (s.size() > 10 && (s[10] == 'T' || s[10] == ' ')) {
        if (!cyfry(11, 2, g) || s.size() < 16 || s[13] != ':' || !cyfry(14, 2, mi) || g > 24 || mi > 59)
            return kBrakDaty;
        std::size_t i = 16;
        if (i < s.size() && s[i] == ':') {
            if (!cyfry(17, 2, se) || se > 60)
                return kBrakDaty;
            i = 19;
            if (i < s.size() && (s[i] == '.' || s[i] == ','))
                for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9';)
                    ++i;
        }
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            int hh = 0, mm = 0;
            if (!cyfry(i + 1, 2, hh))
                return kBrakDaty;
            const std::size_t j = i + 3 < s.size() && s[i + 3] == ':' ? i + 4 : i + 3;
            if (j < s.size() && !cyfry(j, 2, mm))
                return kBrakDaty;
            przesuniecie = (s[i] == '+' ? 1 : -1) * (hh * 3600 + mm * 60);
        }
    }
    // Days from the civil date (proleptic Gregorian).
    const int y = r - (m <= 2);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t dni = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
    return dni * 86400 + g * 3600 + mi * 60 + se - przesuniecie;
}

// ---------------------------------------------------------------------------------------------------------
// What the table needs of one release, kept after the release itself is dropped.

/// An organisation as a release names it (a tenderer, a supplier, the buyer): its party id, its name and
/// its legal identifier ("scheme-id", or the id alone without a scheme), each empty where absent.
struct Odwolanie {
    std::string id, nazwa, identyfikator;
};

struct RegionOcds {
    std::string klucz; ///< the region's code ("#…"), else its name compared without case and spacing
    std::string tekst; ///< as written
};

struct Strona {
    std::string nazwa, identyfikator;
    std::optional<RegionOcds> region;
    bool kupujacy = false;
};

struct Szczegol {
    std::string id;
    std::vector<Odwolanie> oferenci;
    std::vector<std::string> czesci;
    bool pojedyncza = false; ///< the lot came from "relatedLot"
    std::string status;      ///< compared form; empty: none
    double kwota = kNaN;
    std::string waluta;
    std::size_t wiersz = 0;
};

struct Nagroda {
    std::string id, status;
    std::vector<Odwolanie> dostawcy;
    std::vector<std::string> czesci;
};

struct CzescOcds {
    std::string id;
    double szacunek = kNaN;
};

struct Wydanie {
    std::string data;
    std::size_t wiersz = 0;
    bool zlozone = false;
    bool bez_nazwy = false; ///< neither ocid nor tender.id
    std::optional<std::vector<Szczegol>> szczegoly;
    std::optional<std::vector<Odwolanie>> oferenci;
    std::optional<std::vector<CzescOcds>> czesci;
    std::optional<std::vector<std::string>> kody;
    std::uint64_t spoza_cpv = 0;
    std::optional<Odwolanie> kupujacy;
    std::optional<RegionOcds> region_kupujacego;
    std::vector<std::pair<std::string, Strona>> strony;
    std::optional<std::string> koniec_ofert;
    std::optional<double> szacunek;
    std::optional<std::vector<Nagroda>> nagrody;
};

/// Merges a list by its entries' ids where every entry has one (the later entry of an id wins, new ids
/// are appended); otherwise the later list replaces the earlier, as OCDS merges arrays.
template <class T>
void ScalListe(std::optional<std::vector<T>>& a, std::optional<std::vector<T>>&& b) {
    if (!b)
        return;
    const auto z_id = [](const std::vector<T>& v) {
        return std::all_of(v.begin(), v.end(), [](const T& x) { return !x.id.empty(); });
    };
    if (!a || !z_id(*a) || !z_id(*b)) {
        a = std::move(b);
        return;
    }
    std::unordered_map<std::string, std::size_t> gdzie;
    for (std::size_t i = 0; i < a->size(); ++i)
        gdzie.emplace((*a)[i].id, i);
    for (auto& x : *b) {
        if (const auto g = gdzie.find(x.id); g != gdzie.end()) {
            (*a)[g->second] = std::move(x);
        } else {
            gdzie.emplace(x.id, a->size());
            a->push_back(std::move(x));
        }
    }
}

/// `b`, a later release of the same procedure, merged into `a`: each field it has wins.
void Scal(Wydanie& a, Wydanie&& b) {
    a.data = std::move(b.data);
    a.wiersz = b.wiersz;
    ScalListe(a.szczegoly, std::move(b.szczegoly));
    ScalListe(a.czesci, std::move(b.czesci));
    ScalListe(a.nagrody, std::move(b.nagrody));
    if (b.oferenci)
        a.oferenci = std::move(b.oferenci);
    if (b.kody) {
        a.kody = std::move(b.kody);
        a.spoza_cpv = b.spoza_cpv;
    }
    if (b.kupujacy)
        a.kupujacy = std::move(b.kupujacy);
    if (b.region_kupujacego)
        a.region_kupujacego = std::move(b.region_kupujacego);
    if (b.koniec_ofert)
        a.koniec_ofert = std::move(b.koniec_ofert);
    if (b.szacunek)
        a.szacunek = b.szacunek;
    std::unordered_map<std::string, std::size_t> gdzie;
    for (std::size_t i = 0; i < a.strony.size(); ++i)
        gdzie.emplace(a.strony[i].first, i);
    for (auto& [id, s] : b.strony) {
        const auto g = gdzie.find(id);
        if (g == gdzie.end()) {
            gdzie.emplace(id, a.strony.size());
            a.strony.emplace_back(id, std::move(s));
            continue;
        }
        const auto it = a.strony.begin() + static_cast<std::ptrdiff_t>(g->second);
        auto& d = it->second;
        if (!s.nazwa.empty())
            d.nazwa = std::move(s.nazwa);
        if (!s.identyfikator.empty())
            d.identyfikator = std::move(s.identyfikator);
        if (s.region)
            d.region = std::move(s.region);
        d.kupujacy = d.kupujacy || s.kupujacy;
    }
}

/// True for a versioned release: its fields are lists of {releaseDate, value} versions.
bool Wersjonowane(const json& w) {
    const auto wersje = [](const json* p) {
        return p && p->is_array() && !p->empty() && (*p)[0].is_object() && Pole((*p)[0], "releaseDate") &&
               Pole((*p)[0], "value");
    };
    if (wersje(Pole(w, "initiationType")) || wersje(Pole(w, "date")) || wersje(Pole(w, "tag")))
        return true;
    if (const auto* t = Obiekt(w, "tender"))
        return wersje(Pole(*t, "id")) || wersje(Pole(*t, "status")) || wersje(Pole(*t, "title"));
    return false;
}

/// A JSON number as a double; NaN for anything else.
double Liczba(const json* v) {
    if (v && v->is_number())
        return v->get<double>();
    return kNaN;
}

// ---------------------------------------------------------------------------------------------------------

class CzytnikOcds {
public:
    CzytnikOcds(std::string_view tekst, const std::string& nazwa, const OpcjeWczytywania& opcje,
                BudowaPrzetargow& budowa)
        : tekst_(tekst), nazwa_(nazwa), opcje_(opcje), budowa_(budowa), licznik_(tekst) {}

    void Czytaj();

private:
    void Dokument(std::size_t od, std::size_t do_);
    void Wydanie_(const json& w, std::size_t wiersz, bool zlozone);
    void Rekord(const json& r, std::size_t wiersz);
    /// A non-empty trimmed string, refused beyond the field limit.
    std::optional<std::string> Tekst(const json* v) const;
    /// An identifier: a string as Tekst, or an integer in decimal.
    std::optional<std::string> Id(const json* v) const;
    Odwolanie CzytajOdwolanie(const json& o) const;
    std::optional<RegionOcds> RegionAdresu(const json& o) const;
    std::vector<std::string> Czesci(const json& o, bool& pojedyncza) const;
    std::size_t Wiersz(const char* p) { return licznik_.Wiersz(static_cast<std::size_t>(p - tekst_.data())); }
    void Zbuduj();
    void Postepowanie(const std::string& ocid, Wydanie& w);
    void Uwagi();

    std::string_view tekst_;
    const std::string& nazwa_;
    const OpcjeWczytywania& opcje_;
    BudowaPrzetargow& budowa_;
    LicznikWierszy licznik_;
    std::size_t wiersz_ = 0; // of the release being read, for its messages

    std::vector<std::string> kolejnosc_; // procedures in order of first appearance
    std::unordered_map<std::string, std::vector<Wydanie>> wydania_;

    std::uint64_t bez_oferentow_ = 0, bez_obszaru_ = 0, bez_id_ = 0, bez_nazwy_ = 0, puste_rekordy_ = 0;
    std::uint64_t wersjonowane_ = 0, odnosniki_ = 0, dokumenty_ = 0, scalone_ = 0, relatedlot_ = 0;
    std::uint64_t tylko_dostawcy_ = 0; // procedures without bidders whose awards name suppliers
    std::uint64_t spoza_cpv_ = 0, wiele_czesci_ = 0, bez_waluty_ = 0;
    bool wielowierszowe_ = false;
    std::map<std::string, std::uint64_t> statusy_, pominiete_statusy_;
    std::uint64_t bez_statusu_ = 0;
    std::vector<std::string> wiele_walut_;
    // Regions: key -> index in the table, and the spellings seen of each key.
    std::unordered_map<std::string, std::uint32_t> regiony_;
    std::map<std::string, std::vector<std::string>> pisownie_;
    // Bidders: index -> the procedures they bid in (for the one found everywhere).
    std::vector<std::uint32_t> postepowania_oferenta_, ostatnie_postepowanie_;
    std::uint32_t postepowania_z_ofertami_ = 0;
};

void CzytnikOcds::Czytaj() {
    // The top-level values one after another (one a line, or pretty-printed and concatenated): each end
    // found by matching brackets outside strings. What follows a value that is not one goes to the parser
    // whole, for its syntax error.
    std::vector<std::pair<std::size_t, std::size_t>> dokumenty;
    const auto n = tekst_.size();
    std::size_t i = 0;
    while (true) {
        while (i < n && (tekst_[i] == ' ' || tekst_[i] == '\t' || tekst_[i] == '\r' || tekst_[i] == '\n'))
            ++i;
        if (i >= n)
            break;
        const std::size_t od = i;
        if (tekst_[i] != '{' && tekst_[i] != '[') {
            dokumenty.emplace_back(od, n);
            break;
        }
        std::size_t glebokosc = 0;
        bool w_tekscie = false;
        for (; i < n; ++i) {
            const char c = tekst_[i];
            if (w_tekscie) {
                if (c == '\\')
                    ++i;
                else if (c == '"')
                    w_tekscie = false;
            } else if (c == '"') {
                w_tekscie = true;
            } else if (c == '{' || c == '[') {
                ++glebokosc;
            } else if ((c == '}' || c == ']') && --glebokosc == 0) {
                ++i;
                break;
            }
        }
        dokumenty.emplace_back(od, std::min(i, n));
        if (tekst_.substr(od, dokumenty.back().second - od).find('\n') != std::string_view::npos)
            wielowierszowe_ = true;
    }
    dokumenty_ = dokumenty.size();
    if (dokumenty.size() <= 1)
        Dokument(0, n);
    else
        for (const auto& [od, do_] : dokumenty)
            Dokument(od, do_);
    Zbuduj();
    Uwagi();
}

void CzytnikOcds::Dokument(std::size_t od, std::size_t do_) {
    const char* pozycja = tekst_.data() + od;
    const Kursor poczatek{tekst_.data() + od, &pozycja}, koniec{tekst_.data() + do_, &pozycja};
    std::string klucz_korzenia;
    bool pakiet = false, tablica = false, zlozone = false, wersjonowane = false;
    std::size_t poczatki[3] = {0, 0, 0}; // lines where the objects at depths 0..2 began
    const auto zwrotna = [&](int glebokosc, json::parse_event_t zdarzenie, json& wartosc) -> bool {
        using Z = json::parse_event_t;
        switch (zdarzenie) {
        case Z::object_start:
        case Z::array_start:
            if (glebokosc >= kMaksGlebokoscJson)
                throw BladWczytywania(Miejsce(nazwa_, Wiersz(pozycja - 1)) +
                                      "zagnieżdżenie JSON głębsze niż " + TekstLiczby(kMaksGlebokoscJson) +
                                      " poziomy; tyle wynosi limit.");
            if (glebokosc == 0)
                tablica = zdarzenie == Z::array_start;
            if (zdarzenie == Z::object_start && glebokosc <= 2)
                poczatki[glebokosc] = Wiersz(pozycja - 1);
            return true;
        case Z::key:
            if (glebokosc == 1) {
                klucz_korzenia = wartosc.get<std::string>();
                pakiet = pakiet || klucz_korzenia == "releases" || klucz_korzenia == "records" ||
                         klucz_korzenia == "compiledRelease" || klucz_korzenia == "versionedRelease";
            }
            return true;
        case Z::object_end:
            if (glebokosc == 2 && !tablica && klucz_korzenia == "releases") {
                Wydanie_(wartosc, poczatki[2], false);
                return false;
            }
            if (glebokosc == 2 && !tablica && klucz_korzenia == "records") {
                Rekord(wartosc, poczatki[2]);
                return false;
            }
            if (glebokosc == 1 && !tablica && klucz_korzenia == "compiledRelease") {
                Wydanie_(wartosc, poczatki[1], true);
                zlozone = true;
                return false;
            }
            if (glebokosc == 1 && !tablica && klucz_korzenia == "versionedRelease") {
                wersjonowane = true;
                return false;
            }
            if (glebokosc == 1 && tablica) {
                Wydanie_(wartosc, poczatki[1], false);
                return false;
            }
            if (glebokosc == 0 && !tablica && !pakiet) {
                if (!Pole(wartosc, "ocid") && !Pole(wartosc, "tender"))
                    throw BladWczytywania(Miejsce(nazwa_, poczatki[0]) +
                                          "to nie są dane OCDS: obiekt nie ma pól „releases”, „records”, "
                                          "„ocid” ani „tender”.");
                Wydanie_(wartosc, poczatki[0], false);
                return false;
            }
            return true;
        default:
            return true;
        }
    };
    try {
        const auto reszta = json::parse(poczatek, koniec, zwrotna); // releases were taken in the callback
        (void)reszta;
    } catch (const json::exception&) {
        const char* gdzie = pozycja > tekst_.data() + od ? pozycja - 1 : pozycja;
        throw BladWczytywania(Miejsce(nazwa_, Wiersz(gdzie)) + "niepoprawna składnia JSON.");
    }
    // A record's versioned release says nothing its compiled release does not.
    wersjonowane_ += wersjonowane && !zlozone;
}

void CzytnikOcds::Rekord(const json& r, std::size_t wiersz) {
    if (const auto* zlozone = Obiekt(r, "compiledRelease")) {
        Wydanie_(*zlozone, wiersz, true);
        return;
    }
    // Without a compiled release, the releases embedded in full, merged; linked ones (a url and a date)
    // say nothing about the bids.
    bool jakies = false;
    if (const auto* wydania = Tablica(r, "releases"))
        for (const auto& w : *wydania)
            if (Pole(w, "tender") || Pole(w, "bids")) {
                Wydanie_(w, wiersz, false);
                jakies = true;
            }
    if (!jakies && Obiekt(r, "versionedRelease"))
        ++wersjonowane_;
    else
        puste_rekordy_ += !jakies;
}

std::optional<std::string> CzytnikOcds::Tekst(const json* v) const {
    if (!v || !v->is_string())
        return std::nullopt;
    const auto& s = v->get_ref<const std::string&>();
    if (s.size() > kMaksDlugoscPola)
        throw BladWczytywania(Miejsce(nazwa_, wiersz_) + "tekst dłuższy niż " +
                              TekstLiczby(kMaksDlugoscPola) + " bajtów: " + Cytat(s) +
                              "; tyle wynosi limit.");
    const auto t = Przytnij(s);
    if (t.empty())
        return std::nullopt;
    return std::string(t);
}

std::optional<std::string> CzytnikOcds::Id(const json* v) const {
    if (v && v->is_number_unsigned())
        return std::to_string(v->get<std::uint64_t>());
    if (v && v->is_number_integer())
        return std::to_string(v->get<std::int64_t>());
    return Tekst(v);
}

Odwolanie CzytnikOcds::CzytajOdwolanie(const json& o) const {
    Odwolanie w;
    if (auto id = Id(Pole(o, "id")))
        w.id = std::move(*id);
    if (auto n = Tekst(Pole(o, "name")))
        w.nazwa = std::move(*n);
    if (const auto* ident = Obiekt(o, "identifier")) {
        if (auto id = Id(Pole(*ident, "id"))) {
            const auto schemat = Tekst(Pole(*ident, "scheme"));
            w.identyfikator = schemat ? *schemat + "-" + *id : *id;
        }
        if (w.nazwa.empty())
            if (auto n = Tekst(Pole(*ident, "legalName")))
                w.nazwa = std::move(*n);
    }
    return w;
}

std::optional<RegionOcds> CzytnikOcds::RegionAdresu(const json& o) const {
    const auto* adres = Obiekt(o, "address");
    if (!adres)
        return std::nullopt;
    std::optional<std::string> kod, tekst;
    if (const auto* r = Obiekt(*adres, "region")) {
        kod = Id(Pole(*r, "id"));
        if (!kod)
            kod = Id(Pole(*r, "code"));
        tekst = Tekst(Pole(*r, "name"));
        if (!tekst)
            tekst = Tekst(Pole(*r, "description"));
    } else {
        tekst = Tekst(Pole(*adres, "region"));
    }
    if (!kod)
        kod = Id(Pole(*adres, "regionCode"));
    if (!kod)
        kod = Id(Pole(*adres, "regionId"));
    if (kod)
        return RegionOcds{"#" + *kod, tekst ? *tekst : *kod};
    if (tekst)
        return RegionOcds{Zloz(*tekst), *tekst};
    return std::nullopt;
}

std::vector<std::string> CzytnikOcds::Czesci(const json& o, bool& pojedyncza) const {
    std::vector<std::string> w;
    if (const auto* c = Tablica(o, "relatedLots")) {
        for (const auto& x : *c)
            if (auto id = Id(&x); id && std::find(w.begin(), w.end(), *id) == w.end())
                w.push_back(std::move(*id));
    } else if (auto id = Id(Pole(o, "relatedLot"))) {
        w.push_back(std::move(*id));
        pojedyncza = true;
    }
    return w;
}

void CzytnikOcds::Wydanie_(const json& w, std::size_t wiersz, bool zlozone) {
    wiersz_ = wiersz;
    if (Wersjonowane(w)) {
        ++wersjonowane_;
        return;
    }
    if (!Pole(w, "ocid") && !Pole(w, "tender") && !Pole(w, "bids") && !Pole(w, "awards")) {
        ++odnosniki_; // a linked release: a url and a date
        return;
    }
    Wydanie d;
    d.wiersz = wiersz;
    d.zlozone = zlozone;
    if (auto data = Tekst(Pole(w, "date")))
        d.data = std::move(*data);
    const auto* przetarg = Obiekt(w, "tender");
    auto ocid = Id(Pole(w, "ocid"));
    if (!ocid && przetarg)
        ocid = Id(Pole(*przetarg, "id"));
    if (!ocid) {
        ocid = "\x01" + std::to_string(wiersz); // its own procedure, named only if the area needs a name
        d.bez_nazwy = true;
    }

    if (const auto* s = Tablica(w, "parties"))
        for (const auto& strona : *s) {
            auto id = Id(Pole(strona, "id"));
            if (!id)
                continue;
            Strona p;
            const auto o = CzytajOdwolanie(strona);
            p.nazwa = o.nazwa;
            p.identyfikator = o.identyfikator;
            p.region = RegionAdresu(strona);
            if (const auto* role = Tablica(strona, "roles"))
                for (const auto& rola : *role)
                    p.kupujacy =
                        p.kupujacy || (rola.is_string() && rola.get_ref<const std::string&>() == "buyer");
            d.strony.emplace_back(std::move(*id), std::move(p));
        }
    if (const auto* k = Obiekt(w, "buyer")) {
        d.kupujacy = CzytajOdwolanie(*k);
        d.region_kupujacego = RegionAdresu(*k);
    }

    if (przetarg) {
        if (const auto* t = Tablica(*przetarg, "tenderers")) {
            d.oferenci.emplace();
            for (const auto& o : *t)
                d.oferenci->push_back(CzytajOdwolanie(o));
        }
        if (const auto* c = Tablica(*przetarg, "lots")) {
            d.czesci.emplace();
            for (const auto& x : *c)
                if (auto id = Id(Pole(x, "id"))) {
                    CzescOcds cz;
                    cz.id = std::move(*id);
                    if (const auto* v = Obiekt(x, "value"))
                        cz.szacunek = Liczba(Pole(*v, "amount"));
                    d.czesci->push_back(std::move(cz));
                }
        }
        if (const auto* pozycje = Tablica(*przetarg, "items")) {
            d.kody.emplace();
            const auto dodaj = [&](const json& klasyfikacja) {
                const auto schemat = Tekst(Pole(klasyfikacja, "scheme"));
                if (!schemat || !SchematCpv(*schemat)) {
                    ++d.spoza_cpv;
                    return;
                }
                if (auto kod = Id(Pole(klasyfikacja, "id")))
                    if (std::find(d.kody->begin(), d.kody->end(), *kod) == d.kody->end())
                        d.kody->push_back(std::move(*kod));
            };
            for (const auto& p : *pozycje) {
                if (const auto* k = Obiekt(p, "classification"))
                    dodaj(*k);
                if (const auto* dodatkowe = Tablica(p, "additionalClassifications"))
                    for (const auto& k : *dodatkowe)
                        dodaj(k);
            }
        }
        if (const auto* okres = Obiekt(*przetarg, "tenderPeriod"))
            if (auto koniec = Tekst(Pole(*okres, "endDate")))
                d.koniec_ofert = std::move(*koniec);
        if (const auto* v = Obiekt(*przetarg, "value"))
            if (const double s = Liczba(Pole(*v, "amount")); !std::isnan(s))
                d.szacunek = s;
    }

    if (const auto* oferty = Obiekt(w, "bids"))
        if (const auto* szczegoly = Tablica(*oferty, "details")) {
            d.szczegoly.emplace();
            for (const auto& s : *szczegoly) {
                Szczegol sz;
                sz.wiersz = wiersz;
                if (auto id = Id(Pole(s, "id")))
                    sz.id = std::move(*id);
                if (const auto* t = Tablica(s, "tenderers"))
                    for (const auto& o : *t)
                        sz.oferenci.push_back(CzytajOdwolanie(o));
                sz.czesci = Czesci(s, sz.pojedyncza);
                if (auto st = Tekst(Pole(s, "status")))
                    sz.status = Zloz(*st);
                if (const auto* v = Obiekt(s, "value")) {
                    sz.kwota = Liczba(Pole(*v, "amount"));
                    if (auto waluta = Tekst(Pole(*v, "currency")))
                        sz.waluta = std::move(*waluta);
                }
                d.szczegoly->push_back(std::move(sz));
            }
        }

    if (const auto* nagrody = Tablica(w, "awards")) {
        d.nagrody.emplace();
        for (const auto& a : *nagrody) {
            Nagroda n;
            if (auto id = Id(Pole(a, "id")))
                n.id = std::move(*id);
            if (auto st = Tekst(Pole(a, "status")))
                n.status = Zloz(*st);
            if (const auto* s = Tablica(a, "suppliers"))
                for (const auto& o : *s)
                    n.dostawcy.push_back(CzytajOdwolanie(o));
            bool pojedyncza = false;
            n.czesci = Czesci(a, pojedyncza);
            d.nagrody->push_back(std::move(n));
        }
    }

    auto& lista = wydania_[*ocid];
    if (lista.empty())
        kolejnosc_.push_back(*ocid);
    lista.push_back(std::move(d));
}

// ---------------------------------------------------------------------------------------------------------
// The table, procedure by procedure, once every release is in.

void CzytnikOcds::Zbuduj() {
    for (const auto& ocid : kolejnosc_) {
        auto& lista = wydania_[ocid];
        // A compiled release is the procedure as its publisher merged it; else the releases, oldest first
        // (ISO dates compare as text), or in the file's order when one has no date.
        const bool zlozone =
            std::any_of(lista.begin(), lista.end(), [](const Wydanie& w) { return w.zlozone; });
        if (zlozone)
            lista.erase(
                std::remove_if(lista.begin(), lista.end(), [](const Wydanie& w) { return !w.zlozone; }),
                lista.end());
        if (std::none_of(lista.begin(), lista.end(), [](const Wydanie& w) { return w.data.empty(); }))
            std::stable_sort(lista.begin(), lista.end(),
                             [](const Wydanie& a, const Wydanie& b) { return a.data < b.data; });
        scalone_ += lista.size() - 1;
        Wydanie w = std::move(lista[0]);
        for (std::size_t i = 1; i < lista.size(); ++i)
            Scal(w, std::move(lista[i]));
        lista.clear();
        lista.shrink_to_fit();
        Postepowanie(ocid, w);
    }
}

void CzytnikOcds::Postepowanie(const std::string& ocid, Wydanie& w) {
    wiersz_ = w.wiersz;
    std::unordered_map<std::string, const Strona*> strony;
    for (const auto& [id, s] : w.strony)
        strony.emplace(id, &s);

    // The bids: the details that name tenderers (and whose status counts), else tender.tenderers.
    struct Grupa {
        const std::vector<Odwolanie>* oferenci;
        const Szczegol* szczegol; // null for tender.tenderers
    };
    std::vector<Grupa> grupy;
    bool szczegoly_z_oferentami = false;
    if (w.szczegoly)
        for (const auto& s : *w.szczegoly) {
            if (s.oferenci.empty())
                continue;
            szczegoly_z_oferentami = true;
            const bool liczona = [&] {
                if (s.status.empty())
                    return true;
                if (opcje_.StatusyOfert.empty())
                    return s.status != "invited" && s.status != "withdrawn";
                std::string_view lista = opcje_.StatusyOfert;
                while (!lista.empty()) {
                    const auto p = lista.find(',');
                    const auto x = Zloz(lista.substr(0, p));
                    if (x == "all" || x == s.status)
                        return true;
                    lista = p == std::string_view::npos ? std::string_view{} : lista.substr(p + 1);
                }
                return false;
            }();
            if (s.status.empty())
                ++bez_statusu_;
            else
                ++(liczona ? statusy_ : pominiete_statusy_)[s.status];
            if (liczona)
                grupy.push_back({&s.oferenci, &s});
        }
    if (!szczegoly_z_oferentami && w.oferenci && !w.oferenci->empty())
        grupy.push_back({&*w.oferenci, nullptr});

    // Who a reference is: identity key and display name; none when it names nothing.
    const auto rozpoznaj = [&](const Odwolanie& o,
                               bool licz) -> std::optional<std::pair<std::string, std::string>> {
        std::string nazwa = o.nazwa, ident = o.identyfikator;
        if (!o.id.empty())
            if (const auto it = strony.find(o.id); it != strony.end()) {
                if (nazwa.empty())
                    nazwa = it->second->nazwa;
                if (ident.empty())
                    ident = it->second->identyfikator;
            }
        if (opcje_.ScalajPoNazwie && !nazwa.empty())
            return std::pair{Zloz(nazwa), nazwa};
        if (!ident.empty())
            return std::pair{ident, nazwa.empty() ? (o.id.empty() ? ident : o.id) : nazwa};
        if (!o.id.empty())
            return std::pair{o.id, nazwa.empty() ? o.id : nazwa};
        if (nazwa.empty()) {
            bez_nazwy_ += licz;
            return std::nullopt;
        }
        bez_id_ += licz;
        return std::pair{nazwa, nazwa};
    };

    if (grupy.empty()) {
        ++bez_oferentow_;
        tylko_dostawcy_ += w.nagrody && std::any_of(w.nagrody->begin(), w.nagrody->end(),
                                                    [](const Nagroda& n) { return !n.dostawcy.empty(); });
        return;
    }

    // The procedure's region, buyer and CPV codes.
    std::optional<RegionOcds> region;
    std::string zamawiajacy;
    if (w.kupujacy) {
        if (!w.kupujacy->id.empty())
            if (const auto it = strony.find(w.kupujacy->id); it != strony.end()) {
                region = it->second->region;
                zamawiajacy = it->second->nazwa;
            }
        if (!region)
            region = w.region_kupujacego;
        if (!w.kupujacy->nazwa.empty())
            zamawiajacy = w.kupujacy->nazwa;
    }
    if (!region)
        for (const auto& [id, s] : w.strony)
            if (s.kupujacy && s.region) {
                region = s.region;
                break;
            }
    std::uint32_t indeks_regionu = kBrak;
    if (region) {
        const auto [it, nowy] = regiony_.emplace(region->klucz, kBrak);
        if (nowy)
            it->second = budowa_.Region(region->tekst);
        indeks_regionu = it->second;
        auto& p = pisownie_[region->klucz];
        if (std::find(p.begin(), p.end(), region->tekst) == p.end())
            p.push_back(region->tekst);
    }
    std::vector<std::uint32_t> kody;
    if (w.kody)
        for (const auto& k : *w.kody)
            kody.push_back(budowa_.Cpv(k));
    if (opcje_.Klucz == KluczObszaru::Cpv)
        spoza_cpv_ += w.spoza_cpv;

    const bool bez_klucza = (opcje_.Klucz == KluczObszaru::Region && !region) ||
                            (opcje_.Klucz == KluczObszaru::Cpv && kody.empty()) ||
                            (opcje_.Klucz == KluczObszaru::Zamawiajacy && zamawiajacy.empty());
    const bool jest_oferent = std::any_of(grupy.begin(), grupy.end(), [](const Grupa& g) {
        return std::any_of(g.oferenci->begin(), g.oferenci->end(), [](const Odwolanie& o) {
            return !o.id.empty() || !o.nazwa.empty() || !o.identyfikator.empty();
        });
    });
    if (w.bez_nazwy && (opcje_.Klucz == KluczObszaru::Czesc || opcje_.Klucz == KluczObszaru::Przetarg) &&
        jest_oferent)
        throw BladWczytywania(
            Miejsce(nazwa_, wiersz_) +
            "wydanie bez „ocid” i bez „tender.id”: nie wiadomo, którego postępowania to oferty.");
    const std::string postepowanie = w.bez_nazwy ? "(wiersz " + std::to_string(w.wiersz) + ")" : ocid;

    // The winners: the suppliers of the active awards (or of those without a status), per lot.
    struct Wygrana {
        std::string oferent;
        const std::vector<std::string>* czesci;
    };
    std::vector<Wygrana> wygrane;
    if (w.nagrody)
        for (const auto& n : *w.nagrody)
            if (n.status.empty() || n.status == "active")
                for (const auto& d : n.dostawcy)
                    if (auto k = rozpoznaj(d, false))
                        wygrane.push_back({k->first, &n.czesci});
    // The outcome is known where the file lists the awards (an empty list: none was made), unless one is
    // still pending.
    const bool znani_zwyciezcy =
        w.nagrody && std::none_of(w.nagrody->begin(), w.nagrody->end(),
                                  [](const Nagroda& n) { return n.status == "pending"; });

    const auto zbiorcza = w.koniec_ofert ? CzytajDate(*w.koniec_ofert) : kBrakDaty;
    const auto data = zbiorcza != kBrakDaty ? zbiorcza : CzytajDate(w.data);
    const auto zam = budowa_.Zamawiajacy(zamawiajacy);

    bool jakas = false;
    std::set<std::uint32_t> przetargi_postepowania;
    const auto pierwsza_oferta = budowa_.LiczbaOfert();
    for (const auto& g : grupy) {
        std::vector<std::pair<std::string, double>> jednostki; // lot id (empty: the procedure), estimate
        if (g.szczegol && !g.szczegol->czesci.empty()) {
            relatedlot_ += g.szczegol->pojedyncza;
            for (const auto& c : g.szczegol->czesci) {
                double s = kNaN;
                if (w.czesci)
                    for (const auto& cz : *w.czesci)
                        if (cz.id == c)
                            s = cz.szacunek;
                jednostki.emplace_back(c, s);
            }
        } else if (w.czesci && !w.czesci->empty()) {
            for (const auto& cz : *w.czesci)
                if (std::none_of(jednostki.begin(), jednostki.end(),
                                 [&](const auto& j) { return j.first == cz.id; }))
                    jednostki.emplace_back(cz.id, cz.szacunek);
        } else {
            jednostki.emplace_back(std::string(), kNaN);
        }
        if (g.szczegol && !std::isnan(g.szczegol->kwota) && jednostki.size() > 1)
            ++wiele_czesci_;

        // The bid's tenderers, the first the bid, the others its partners.
        std::vector<std::pair<std::uint32_t, std::string>> oferenci;
        for (const auto& o : *g.oferenci) {
            const auto k = rozpoznaj(o, true);
            if (!k)
                continue;
            oferenci.emplace_back(
                budowa_.Oferent(k->first, k->second, g.szczegol ? g.szczegol->wiersz : w.wiersz), k->first);
        }
        if (oferenci.empty())
            continue;
        jakas = true;

        for (std::size_t j = 0; j < jednostki.size(); ++j) {
            const auto& [czesc, szacunek_czesci] = jednostki[j];
            const auto nazwa = czesc.empty() ? postepowanie : postepowanie + "/" + czesc;
            const auto p = budowa_.Przetarg(nazwa, postepowanie, czesc, w.wiersz);
            if (przetargi_postepowania.insert(p).second)
                budowa_.Tabela().Przetargi[p].KodyCpv = kody;
            Oferta of;
            of.Przetarg = p;
            of.Wiersz = static_cast<std::uint32_t>(std::min<std::size_t>(
                g.szczegol ? g.szczegol->wiersz : w.wiersz, std::numeric_limits<std::uint32_t>::max()));
            of.Data = data;
            of.Zamawiajacy = zam;
            of.Region = indeks_regionu;
            of.KolejnaCzesc = j > 0;
            of.Szacunek = !std::isnan(szacunek_czesci) ? szacunek_czesci : w.szacunek ? *w.szacunek : kNaN;
            if (g.szczegol && jednostki.size() == 1 && !std::isnan(g.szczegol->kwota)) {
                of.Kwota = g.szczegol->kwota;
                of.Waluta = budowa_.Waluta(g.szczegol->waluta);
                bez_waluty_ += g.szczegol->waluta.empty();
            }
            if (znani_zwyciezcy) {
                of.Zwyciezca = 0;
                for (const auto& [id, klucz] : oferenci)
                    for (const auto& wg : wygrane)
                        if (wg.oferent == klucz &&
                            (czesc.empty() || wg.czesci->empty() ||
                             std::find(wg.czesci->begin(), wg.czesci->end(), czesc) != wg.czesci->end()))
                            of.Zwyciezca = 1;
            }
            for (std::size_t t = 0; t < oferenci.size(); ++t) {
                of.Oferent = oferenci[t].first;
                of.Wspolnik = t > 0;
                if (t > 0)
                    of.Kwota = kNaN, of.Waluta = kBrak;
                budowa_.Dodaj(of);
            }
        }
        for (const auto& [id, klucz] : oferenci) {
            if (postepowania_oferenta_.size() <= id)
                postepowania_oferenta_.resize(id + 1, 0), ostatnie_postepowanie_.resize(id + 1, kBrak);
            if (ostatnie_postepowanie_[id] != postepowania_z_ofertami_) {
                ostatnie_postepowanie_[id] = postepowania_z_ofertami_;
                ++postepowania_oferenta_[id];
            }
        }
    }
    if (!jakas)
        return; // tenderers naming nobody, counted as such
    ++postepowania_z_ofertami_;
    bez_obszaru_ += bez_klucza;

    // Amounts in more than one currency within one tender: kept, left out of the price computations.
    auto& t = budowa_.Tabela();
    for (const auto p : przetargi_postepowania) {
        std::uint32_t waluta = kBrak;
        bool rozne = false;
        for (std::size_t i = pierwsza_oferta; i < t.Oferty.size(); ++i) {
            const auto& o = t.Oferty[i];
            if (o.Przetarg != p || std::isnan(o.Kwota))
                continue;
            if (waluta == kBrak)
                waluta = o.Waluta;
            else if (o.Waluta != waluta)
                rozne = true;
        }
        if (rozne && !t.Przetargi[p].WieleWalut) {
            t.Przetargi[p].WieleWalut = true;
            wiele_walut_.push_back(t.Przetargi[p].Nazwa);
        }
    }
}

void CzytnikOcds::Uwagi() {
    auto& tabela = budowa_.Tabela();
    auto& u = tabela.Ostrzezenia;
    tabela.ObszaryPostepowan = true;
    const auto uwaga = [&](std::uint64_t n, const std::string& tekst) {
        if (n)
            u.push_back(tekst + ": " + TekstLiczby(n) + ".");
    };
    const auto lista = [](const std::vector<std::string>& v, std::size_t ile) {
        std::string s;
        for (std::size_t i = 0; i < v.size() && i < ile; ++i)
            s += (i ? ", " : "") + Cytat(v[i]);
        if (v.size() > ile)
            s += " i " + TekstLiczby(v.size() - ile) + " innych";
        return s;
    };
    uwaga(bez_oferentow_, "Postępowania bez oferentów (pominięte)");
    uwaga(tylko_dostawcy_,
          "W tym postępowania, w których plik podaje tylko zwycięzców („awards[].suppliers”), "
          "bez ofert i oferentów: kto nie wygrał, nie jest znany");
    if (opcje_.Klucz == KluczObszaru::Region)
        uwaga(bez_obszaru_, "Postępowania bez regionu zamawiającego (pominięte)");
    else if (opcje_.Klucz == KluczObszaru::Cpv)
        uwaga(bez_obszaru_, "Postępowania bez kodu CPV w pozycjach zamówienia (pominięte)");
    else if (opcje_.Klucz == KluczObszaru::Zamawiajacy)
        uwaga(bez_obszaru_, "Postępowania bez zamawiającego (pominięte)");
    uwaga(bez_id_, "Oferenci bez „id”, rozpoznawani po nazwie");
    uwaga(bez_nazwy_, "Oferenci bez „id” i bez „name” (pominięci)");
    uwaga(puste_rekordy_, "Rekordy bez „compiledRelease” i bez pełnych wydań (pominięte)");
    uwaga(wersjonowane_, "Wydania wersjonowane („versionedRelease”, każde pole jako lista wersji; pominięte, "
                         "czytane są wydania złożone „compiledRelease” i zwykłe)");
    uwaga(odnosniki_, "Wydania będące tylko odnośnikiem („url”, bez treści; pominięte)");
    if (dokumenty_ > 1 && wielowierszowe_)
        u.push_back("Plik to " + TekstLiczby(dokumenty_) +
                    " dokumentów JSON zapisanych jeden po drugim; każdy przeczytano osobno, jak przy jednym "
                    "dokumencie w wierszu.");
    uwaga(scalone_, "Wydania scalone z wcześniejszymi wydaniami tego samego postępowania („ocid”; pola "
                    "najnowszego wydania mają pierwszeństwo)");
    uwaga(relatedlot_, "Oferty wskazujące część polem „relatedLot” (w liczbie pojedynczej), czytanym jak "
                       "„relatedLots”");
    if (!statusy_.empty() || !pominiete_statusy_.empty()) {
        const auto opisz = [](const std::map<std::string, std::uint64_t>& m) {
            std::string s;
            for (const auto& [st, n] : m)
                s += (s.empty() ? "" : ", ") + st + " " + TekstLiczby(n);
            return s;
        };
        std::string s = "Oferty według statusu: liczone " + (statusy_.empty() ? "żadne" : opisz(statusy_));
        if (bez_statusu_)
            s += ", bez statusu " + TekstLiczby(bez_statusu_);
        if (!pominiete_statusy_.empty())
            s += "; pominięte " + opisz(pominiete_statusy_);
        s +=
            opcje_.StatusyOfert.empty()
                ? " (domyślnie liczy się każdą złożoną ofertę, bez invited i withdrawn; --bid-status wybiera "
                  "statusy)."
                : " (--bid-status " + opcje_.StatusyOfert + ").";
        u.push_back(s);
    }
    uwaga(wiele_czesci_,
          "Oferty na kilka części naraz: ich kwota dotyczy wszystkich części łącznie, więc nie "
          "jest kwotą oferty w żadnej z nich (pominięta w cenach)");
    uwaga(bez_waluty_, "Oferty z kwotą bez waluty");
    if (!wiele_walut_.empty())
        u.push_back("Przetargi z kwotami ofert w różnych walutach (oferty zostają, przetarg jest pominięty w "
                    "obliczeniach z cen): " +
                    lista(wiele_walut_, 10) + ".");
    if (opcje_.Klucz == KluczObszaru::Cpv)
        uwaga(spoza_cpv_, "Klasyfikacje pozycji zamówienia spoza CPV (inny schemat; pominięte)");

    // Regions written in more than one way but taken for one.
    std::vector<std::string> pisownie;
    for (const auto& [klucz, p] : pisownie_)
        if (p.size() > 1) {
            std::string s;
            for (std::size_t i = 0; i < p.size(); ++i)
                s += (i ? " = " : "") + Cytat(p[i]);
            pisownie.push_back(s);
        }
    if (!pisownie.empty()) {
        std::string s = "Regiony zapisane różnie (wielkością liter, odstępami albo przy tym samym kodzie), "
                        "liczone jako jeden: ";
        for (std::size_t i = 0; i < pisownie.size() && i < 10; ++i)
            s += (i ? "; " : "") + pisownie[i];
        if (pisownie.size() > 10)
            s += " i " + TekstLiczby(pisownie.size() - 10) + " innych";
        u.push_back(s + ".");
    }

    // Bidders told apart who share a name.
    std::map<std::string, std::vector<std::uint32_t>> imiennicy;
    for (std::uint32_t b = 0; b < tabela.Oferenci.size(); ++b)
        imiennicy[Zloz(tabela.Oferenci[b])].push_back(b);
    std::vector<std::string> te_same;
    for (const auto& [n, b] : imiennicy)
        if (b.size() > 1) {
            std::string s = Cytat(tabela.Oferenci[b[0]]) + " (";
            for (std::size_t i = 0; i < b.size(); ++i)
                s += (i ? ", " : "") + tabela.Identyfikatory[b[i]];
            te_same.push_back(s + ")");
        }
    if (!te_same.empty()) {
        std::string s = "Oferenci o tej samej nazwie, a różnych identyfikatorach, liczeni osobno (--merge-by "
                        "name połączy ich po nazwie): ";
        for (std::size_t i = 0; i < te_same.size() && i < 10; ++i)
            s += (i ? "; " : "") + te_same[i];
        if (te_same.size() > 10)
            s += " i " + TekstLiczby(te_same.size() - 10) + " innych";
        u.push_back(s + ".");
    }

    // A bidder in every procedure of a file of more than a few is more likely a placeholder than a firm.
    if (postepowania_z_ofertami_ >= 5)
        for (std::uint32_t b = 0; b < postepowania_oferenta_.size(); ++b)
            if (postepowania_oferenta_[b] == postepowania_z_ofertami_)
                u.push_back("Oferent " + Cytat(tabela.Oferenci[b]) + " (" + tabela.Identyfikatory[b] +
                            ") jest w każdym z " + TekstLiczby(postepowania_z_ofertami_) +
                            " postępowań pliku: to raczej wpis zastępczy wydawcy (np. pusty wykonawca) niż "
                            "firma; sprawdź go, zanim odczytasz wynik.");
}

// ---------------------------------------------------------------------------------------------------------

/// The UTF-8 of the bytes 0x80..0x9F in Windows-1252 (0: undefined there).
constexpr char16_t k1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

/// ISO-8859-2 from 0xA0 (the bytes below are ASCII and C1 controls).
constexpr char16_t k88592[96] = {
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7, 0x00A8, 0x0160, 0x015E, 0x0164,
    0x0179, 0x00AD, 0x017D, 0x017B, 0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7,
    0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102,
    0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170,
    0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3,
    0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};

/// Offset of the first byte not part of valid UTF-8 (or a zero byte); npos when all are.
std::size_t BladUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    for (std::size_t i = 0; i < s.size();) {
        const unsigned c = p[i];
        if (c == 0)
            return i;
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t n = 0;
        unsigned min = 0;
        if (c >= 0xC2 && c <= 0xDF)
            n = 1, min = 0x80;
        else if (c >= 0xE0 && c <= 0xEF)
            n = 2, min = 0x800;
        else if (c >= 0xF0 && c <= 0xF4)
            n = 3, min = 0x10000;
        else
            return i;
        unsigned kod = c & (0x3Fu >> n);
        for (std::size_t j = 1; j <= n; ++j) {
            if (i + j >= s.size() || (p[i + j] & 0xC0) != 0x80)
                return i;
            kod = (kod << 6) | (p[i + j] & 0x3F);
        }
        if (kod < min || kod > 0x10FFFF || (kod >= 0xD800 && kod <= 0xDFFF))
            return i;
        i += n + 1;
    }
    return std::string_view::npos;
}

} // namespace

void CzytajOcds(std::string_view tekst, const std::string& nazwa, const OpcjeWczytywania& opcje,
                BudowaPrzetargow& budowa) {
    CzytnikOcds(tekst, nazwa, opcje, budowa).Czytaj();
}

TekstPliku DekodujJson(std::string_view dane, const std::string& nazwa, const OpcjeWczytywania& opcje) {
    const auto k = Zloz(opcje.Kodowanie);
    if (k.empty() || k == "utf-8" || k == "utf8") {
        TekstPliku t;
        const bool bom = dane.substr(0, 3) == "\xEF\xBB\xBF";
        t.Tekst = bom ? dane.substr(3) : dane;
        t.Kodowanie = bom ? "UTF-8 (BOM)" : "UTF-8";
        const auto blad = BladUtf8(t.Tekst);
        if (blad != std::string_view::npos) {
            const auto wiersz = NumerWiersza(dane, blad + (bom ? 3 : 0));
            if (t.Tekst[blad] == 0)
                throw BladWczytywania(
                    Miejsce(nazwa, wiersz) +
                    "bajt zerowy; plik binarny albo w UTF-16, a JSON zapisuje się w UTF-8.");
            throw BladWczytywania(
                Miejsce(nazwa, wiersz) + "bajty, które nie są znakiem UTF-8, a JSON zapisuje się w UTF-8" +
                (k.empty() ? "; jeśli plik zapisano w innym kodowaniu, podaj je (--encoding, jedno z: " +
                                 std::string(kKodowania) + ")."
                           : "."));
        }
        return t;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(dane.data());
    TekstPliku t;
    t.Bufor.reserve(dane.size() + dane.size() / 8);
    const auto zle = [&](std::size_t i) {
        throw BladWczytywania(Miejsce(nazwa, NumerWiersza(dane, i)) + "bajt 0x" +
                              std::string(1, "0123456789ABCDEF"[p[i] >> 4]) +
                              std::string(1, "0123456789ABCDEF"[p[i] & 15]) +
                              " nie jest znakiem w kodowaniu " + opcje.Kodowanie + ".");
    };
    for (std::size_t i = 0; i < dane.size(); ++i) {
        const unsigned char c = p[i];
        if (c == 0)
            zle(i);
        if (c < 0x80) {
            t.Bufor.push_back(static_cast<char>(c));
        } else if (k == "windows-1250" || k == "cp1250") {
            const auto z = Znak1250(c);
            if (z.empty())
                zle(i);
            t.Bufor.append(z);
        } else if (k == "windows-1252" || k == "cp1252") {
            const char32_t z = c < 0xA0 ? k1252[c - 0x80] : c;
            if (z == 0)
                zle(i);
            DopiszUtf8(t.Bufor, z);
        } else if (k == "iso-8859-1" || k == "latin1" || k == "latin-1") {
            DopiszUtf8(t.Bufor, c);
        } else if (k == "iso-8859-2" || k == "latin2" || k == "latin-2") {
            DopiszUtf8(t.Bufor, c < 0xA0 ? char32_t{c} : char32_t{k88592[c - 0xA0]});
        } else {
            throw BladWczytywania("Nieznane kodowanie „" + opcje.Kodowanie +
                                  "”; dozwolone: " + std::string(kKodowania) + ".");
        }
    }
    if (k != "windows-1250" && k != "cp1250" && k != "windows-1252" && k != "cp1252" && k != "iso-8859-1" &&
        k != "latin1" && k != "latin-1" && k != "iso-8859-2" && k != "latin2" && k != "latin-2")
        throw BladWczytywania("Nieznane kodowanie „" + opcje.Kodowanie +
                              "”; dozwolone: " + std::string(kKodowania) + ".");
    t.Tekst = t.Bufor;
    t.Kodowanie = opcje.Kodowanie;
    return t;
}

TabelaOfert WidokOcds(const TabelaPrzetargow& tabela, const KluczObszaruTabeli& klucz,
                      const OpcjeWczytywania& opcje, const std::string& nazwa) {
    auto widok = WidokObszarow(tabela, klucz, nazwa);
    const bool jakas = std::any_of(widok.ObszaryOferenta.begin(), widok.ObszaryOferenta.end(),
                                   [](const auto& o) { return !o.empty(); });
    if (jakas)
        return widok;
    std::string powod;
    if (tabela.Oferenci.empty()) {
        powod = "nie znaleziono w nim żadnego oferenta.";
    } else {
        const auto p = PodsumujOdczyt(tabela);
        const auto ile = [](std::uint64_t n, const char* jeden, const char* wiele) {
            return TekstLiczby(n) + " " + (n == 1 ? jeden : wiele);
        };
        const char* brak = "żadna oferta nie wyznacza obszaru";
        const char* obszar = "klucz obszaru";
        if (opcje.Klucz == KluczObszaru::Region)
            brak = "żadne postępowanie nie podaje regionu zamawiającego",
            obszar = "region (--area-key region)";
        else if (opcje.Klucz == KluczObszaru::Cpv)
            brak = "żadne postępowanie nie ma kodu CPV w pozycjach zamówienia",
            obszar = "kod CPV (--area-key cpv)";
        else if (opcje.Klucz == KluczObszaru::Zamawiajacy)
            brak = "żadne postępowanie nie podaje zamawiającego", obszar = "zamawiający (--area-key buyer)";
        powod = "znaleziono " + ile(p.Oferenci, "oferenta", "oferentów") + " w " +
                ile(p.Przetargi, "przetargu", "przetargach") + " (" + ile(p.Oferty, "oferta", "ofert") +
                "), ale " + brak + ", a obszar wyznacza " + obszar +
                "; inny klucz obszaru (--area-key lot) pokaże, kto składał oferty gdzie.";
    }
    std::string komunikat = Miejsce(nazwa, 0) + powod;
    if (!tabela.Ostrzezenia.empty()) {
        komunikat += " Uwagi odczytu:";
        for (const auto& u : tabela.Ostrzezenia)
            komunikat += " " + u;
    }
    throw BladWczytywania(komunikat);
}

} // namespace zmowy
