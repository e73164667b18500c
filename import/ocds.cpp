#include "import/ocds.hpp"

#include "import/csv.hpp"
#include "import/kodowanie.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zmowy {

namespace {

using json = nlohmann::json;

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

bool RownyBezWielkosci(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto m = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
               return m(x) == m(y);
           });
}

class CzytnikOcds {
public:
    CzytnikOcds(std::string_view tekst, const std::string& nazwa, const OpcjeWczytywania& opcje,
                BudowaTabeli& budowa)
        : tekst_(tekst), nazwa_(nazwa), opcje_(opcje), budowa_(budowa), licznik_(tekst) {}

    void Czytaj();

private:
    void Dokument(std::size_t od, std::size_t do_);
    void Wydanie(const json& w, std::size_t wiersz);
    void Rekord(const json& r, std::size_t wiersz);
    std::optional<std::string> Region(const json& w,
                                      const std::unordered_map<std::string, const json*>& strony) const;
    std::vector<std::string> KodyCpv(const json* przetarg) const;
    std::string NazwaPostepowania(const json& w, const json* przetarg) const;
    /// A non-empty trimmed string, refused beyond the field limit.
    std::optional<std::string> Tekst(const json* v) const;
    /// An identifier: a string as Tekst, or an integer in decimal.
    std::optional<std::string> Id(const json* v) const;
    std::size_t Wiersz(const char* p) { return licznik_.Wiersz(static_cast<std::size_t>(p - tekst_.data())); }
    void Uwagi();

    std::string_view tekst_;
    const std::string& nazwa_;
    const OpcjeWczytywania& opcje_;
    BudowaTabeli& budowa_;
    LicznikWierszy licznik_;
    std::size_t wiersz_ = 0; // of the release being read, for its messages
    std::uint64_t bez_oferentow_ = 0, bez_obszaru_ = 0, bez_id_ = 0, bez_nazwy_ = 0, puste_rekordy_ = 0;
};

void CzytnikOcds::Czytaj() {
    // One value per line when there is more than one non-empty line and the first is a whole JSON value.
    const auto puste = [](std::string_view s) {
        return s.find_first_not_of(" \t\r\n") == std::string_view::npos;
    };
    std::size_t od = 0;
    while (od < tekst_.size()) {
        const auto nl = tekst_.find('\n', od);
        const auto koniec = nl == std::string_view::npos ? tekst_.size() : nl;
        if (!puste(tekst_.substr(od, koniec - od)))
            break;
        od = koniec + 1;
    }
    const auto nl = tekst_.find('\n', od);
    const bool wiele = nl != std::string_view::npos && !puste(tekst_.substr(nl));
    if (wiele && json::accept(tekst_.data() + od, tekst_.data() + nl)) {
        for (std::size_t p = od; p < tekst_.size();) {
            const auto n = tekst_.find('\n', p);
            const auto koniec = n == std::string_view::npos ? tekst_.size() : n;
            if (!puste(tekst_.substr(p, koniec - p)))
                Dokument(p, koniec);
            p = koniec + 1;
        }
    } else {
        Dokument(0, tekst_.size());
    }
    Uwagi();
}

void CzytnikOcds::Dokument(std::size_t od, std::size_t do_) {
    const char* pozycja = tekst_.data() + od;
    const Kursor poczatek{tekst_.data() + od, &pozycja}, koniec{tekst_.data() + do_, &pozycja};
    std::string klucz_korzenia;
    bool pakiet = false, tablica = false;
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
                pakiet = pakiet || klucz_korzenia == "releases" || klucz_korzenia == "records";
            }
            return true;
        case Z::object_end:
            if (glebokosc == 2 && !tablica && klucz_korzenia == "releases") {
                Wydanie(wartosc, poczatki[2]);
                return false;
            }
            if (glebokosc == 2 && !tablica && klucz_korzenia == "records") {
                Rekord(wartosc, poczatki[2]);
                return false;
            }
            if (glebokosc == 1 && tablica) {
                Wydanie(wartosc, poczatki[1]);
                return false;
            }
            if (glebokosc == 0 && !tablica && !pakiet) {
                if (!Pole(wartosc, "ocid") && !Pole(wartosc, "tender"))
                    throw BladWczytywania(Miejsce(nazwa_, poczatki[0]) +
                                          "to nie są dane OCDS: obiekt nie ma pól „releases”, „records”, "
                                          "„ocid” ani „tender”.");
                Wydanie(wartosc, poczatki[0]);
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
}

void CzytnikOcds::Rekord(const json& r, std::size_t wiersz) {
    if (const auto* zlozone = Obiekt(r, "compiledRelease")) {
        Wydanie(*zlozone, wiersz);
        return;
    }
    // Without a compiled release, the releases embedded in full; linked ones (a url and a date) say
    // nothing about the bids.
    bool jakies = false;
    if (const auto* wydania = Tablica(r, "releases"))
        for (const auto& w : *wydania)
            if (Pole(w, "tender") || Pole(w, "bids")) {
                Wydanie(w, wiersz);
                jakies = true;
            }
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

std::optional<std::string>
CzytnikOcds::Region(const json& w, const std::unordered_map<std::string, const json*>& strony) const {
    const auto region = [&](const json& o) -> std::optional<std::string> {
        const auto* adres = Obiekt(o, "address");
        return adres ? Tekst(Pole(*adres, "region")) : std::nullopt;
    };
    if (const auto* kupujacy = Obiekt(w, "buyer")) {
        if (const auto id = Id(Pole(*kupujacy, "id"))) {
            if (const auto it = strony.find(*id); it != strony.end())
                if (auto r = region(*it->second))
                    return r;
        }
        if (auto r = region(*kupujacy))
            return r;
    }
    if (const auto* s = Tablica(w, "parties"))
        for (const auto& strona : *s)
            if (const auto* role = Tablica(strona, "roles"))
                for (const auto& rola : *role)
                    if (rola.is_string() && rola.get_ref<const std::string&>() == "buyer")
                        if (auto r = region(strona))
                            return r;
    return std::nullopt;
}

std::vector<std::string> CzytnikOcds::KodyCpv(const json* przetarg) const {
    std::vector<std::string> kody;
    const auto dodaj = [&](const json& klasyfikacja) {
        const auto schemat = Tekst(Pole(klasyfikacja, "scheme"));
        if (!schemat || !RownyBezWielkosci(*schemat, "CPV"))
            return;
        auto kod = Id(Pole(klasyfikacja, "id"));
        if (!kod)
            return;
        if (opcje_.CyfryCpv > 0) {
            const auto n = static_cast<std::size_t>(opcje_.CyfryCpv);
            if (kod->size() < n || !std::all_of(kod->begin(), kod->begin() + static_cast<std::ptrdiff_t>(n),
                                                [](char c) { return c >= '0' && c <= '9'; }))
                throw BladWczytywania(Miejsce(nazwa_, wiersz_) + "kod CPV " + Cytat(*kod) +
                                      " nie zaczyna się od " + TekstLiczby(n) +
                                      " cyfr, a tyle ich wyznacza obszar.");
            kod->resize(n);
        }
        if (std::find(kody.begin(), kody.end(), *kod) == kody.end())
            kody.push_back(std::move(*kod));
    };
    if (!przetarg)
        return kody;
    if (const auto* pozycje = Tablica(*przetarg, "items"))
        for (const auto& p : *pozycje) {
            if (const auto* k = Obiekt(p, "classification"))
                dodaj(*k);
            if (const auto* dodatkowe = Tablica(p, "additionalClassifications"))
                for (const auto& k : *dodatkowe)
                    dodaj(k);
        }
    return kody;
}

std::string CzytnikOcds::NazwaPostepowania(const json& w, const json* przetarg) const {
    if (auto ocid = Id(Pole(w, "ocid")))
        return *ocid;
    if (przetarg)
        if (auto id = Id(Pole(*przetarg, "id")))
            return *id;
    throw BladWczytywania(
        Miejsce(nazwa_, wiersz_) +
        "wydanie bez „ocid” i bez „tender.id”: nie wiadomo, którego postępowania to oferty.");
}

void CzytnikOcds::Wydanie(const json& w, std::size_t wiersz) {
    wiersz_ = wiersz;
    const auto* przetarg = Obiekt(w, "tender");
    std::unordered_map<std::string, const json*> strony;
    if (const auto* s = Tablica(w, "parties"))
        for (const auto& strona : *s)
            if (auto id = Id(Pole(strona, "id")))
                strony.emplace(std::move(*id), &strona);

    struct Grupa {
        const json* oferenci;
        const json* czesci; // the bid's relatedLots, if any
    };
    std::vector<Grupa> grupy;
    if (const auto* oferty = Obiekt(w, "bids"))
        if (const auto* szczegoly = Tablica(*oferty, "details"))
            for (const auto& s : *szczegoly)
                if (const auto* t = Tablica(s, "tenderers"); t && !t->empty())
                    grupy.push_back({t, Tablica(s, "relatedLots")});
    if (grupy.empty() && przetarg)
        if (const auto* t = Tablica(*przetarg, "tenderers"); t && !t->empty())
            grupy.push_back({t, nullptr});
    if (grupy.empty()) {
        ++bez_oferentow_;
        return;
    }

    // The areas every bid of the release falls in, unless its own lots say otherwise.
    std::vector<std::string> wspolne;
    switch (opcje_.Klucz) {
    case KluczObszaru::Region:
        if (auto r = Region(w, strony))
            wspolne.push_back(std::move(*r));
        break;
    case KluczObszaru::Cpv:
        wspolne = KodyCpv(przetarg);
        break;
    case KluczObszaru::Czesc: {
        const auto postepowanie = NazwaPostepowania(w, przetarg);
        if (const auto* czesci = przetarg ? Tablica(*przetarg, "lots") : nullptr)
            for (const auto& c : *czesci)
                if (auto id = Id(Pole(c, "id"))) {
                    auto n = postepowanie + "/" + *id;
                    if (std::find(wspolne.begin(), wspolne.end(), n) == wspolne.end())
                        wspolne.push_back(std::move(n));
                }
        if (wspolne.empty())
            wspolne.push_back(postepowanie);
        break;
    }
    case KluczObszaru::Przetarg:
    case KluczObszaru::Zamawiajacy:
    case KluczObszaru::Kolumna:
        break; // refused before this reader is called
    }
    if (wspolne.empty()) {
        ++bez_obszaru_;
        return;
    }

    std::vector<std::uint32_t> obszary;
    for (const auto& g : grupy) {
        std::vector<std::string> wlasne;
        if (opcje_.Klucz == KluczObszaru::Czesc && g.czesci) {
            const auto postepowanie = NazwaPostepowania(w, przetarg);
            for (const auto& c : *g.czesci)
                if (auto id = Id(&c)) {
                    auto n = postepowanie + "/" + *id;
                    if (std::find(wlasne.begin(), wlasne.end(), n) == wlasne.end())
                        wlasne.push_back(std::move(n));
                }
        }
        obszary.clear();
        for (const auto& n : wlasne.empty() ? wspolne : wlasne)
            obszary.push_back(budowa_.Obszar(n, wiersz));
        for (const auto& t : *g.oferenci) {
            auto id = Id(Pole(t, "id"));
            auto nazwa = Tekst(Pole(t, "name"));
            if (!nazwa && id)
                if (const auto it = strony.find(*id); it != strony.end())
                    nazwa = Tekst(Pole(*it->second, "name"));
            if (!id && !nazwa) {
                ++bez_nazwy_;
                continue;
            }
            if (!id) {
                ++bez_id_;
                id = nazwa;
            }
            const auto b = budowa_.Oferent(*id, nazwa ? *nazwa : *id, wiersz);
            for (const auto a : obszary)
                budowa_.Oferta(b, a, wiersz);
        }
    }
}

void CzytnikOcds::Uwagi() {
    auto& u = budowa_.Tabela().Ostrzezenia;
    const auto uwaga = [&](std::uint64_t n, const std::string& tekst) {
        if (n)
            u.push_back(tekst + ": " + TekstLiczby(n) + ".");
    };
    uwaga(bez_oferentow_, "Postępowania bez oferentów (pominięte)");
    uwaga(bez_obszaru_, opcje_.Klucz == KluczObszaru::Region
                            ? "Postępowania bez regionu zamawiającego (pominięte)"
                            : "Postępowania bez kodu CPV w pozycjach zamówienia (pominięte)");
    uwaga(bez_id_, "Oferenci bez „id”, rozpoznawani po nazwie");
    uwaga(bez_nazwy_, "Oferenci bez „id” i bez „name” (pominięci)");
    uwaga(puste_rekordy_, "Rekordy bez „compiledRelease” i bez pełnych wydań (pominięte)");
}

} // namespace

void CzytajOcds(std::string_view tekst, const std::string& nazwa, const OpcjeWczytywania& opcje,
                BudowaTabeli& budowa) {
    CzytnikOcds(tekst, nazwa, opcje, budowa).Czytaj();
}

} // namespace zmowy
