#include "import/xlsx.hpp"

#include "import/kodowanie.hpp"

#ifdef ZMOWY_XLSX
#include "import/csv.hpp"
#include "import/czytnik_tabeli.hpp"
#include "import/wartosci.hpp"

#include <pugixml.hpp>
#include <zip.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>
#endif

namespace zmowy {

#ifndef ZMOWY_XLSX

bool XlsxDostepny() {
    return false;
}

void CzytajXlsx(std::string_view, const std::string& nazwa, const OpcjeWczytywania&, BudowaPrzetargow&) {
    throw BladWczytywania(Miejsce(nazwa, 0) + "to skoroszyt Excela (.xlsx), a " + kBrakXlsx);
}

#else

bool XlsxDostepny() {
    return true;
}

namespace {

/// The workbook's container: its parts by name, each checked against the file size limit before it is
/// unpacked.
class Archiwum {
public:
    Archiwum(std::string_view dane, const std::string& nazwa) : nazwa_(nazwa) {
        zip_error_t blad;
        zip_error_init(&blad);
        zip_source_t* zrodlo = zip_source_buffer_create(dane.data(), dane.size(), 0, &blad);
        if (zrodlo)
            zip_ = zip_open_from_source(zrodlo, ZIP_RDONLY, &blad);
        if (!zip_) {
            if (zrodlo)
                zip_source_free(zrodlo);
            const std::string opis = zip_error_strerror(&blad);
            zip_error_fini(&blad);
            throw BladWczytywania(Miejsce(nazwa_, 0) + "skoroszyt .xlsx jest uszkodzony (" + opis +
                                  "); zapisz go w arkuszu ponownie albo jako CSV.");
        }
        zip_error_fini(&blad);
    }
    ~Archiwum() {
        if (zip_)
            zip_discard(zip_);
    }
    Archiwum(const Archiwum&) = delete;
    Archiwum& operator=(const Archiwum&) = delete;

    /// The part's bytes; false when the workbook has no such part.
    bool Czytaj(const std::string& czesc, std::string& wynik) const {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(zip_, czesc.c_str(), 0, &st) != 0)
            return false;
        if (!(st.valid & ZIP_STAT_SIZE) || st.size > kMaksRozmiarPliku)
            throw BladWczytywania(Miejsce(nazwa_, 0) + "część „" + czesc +
                                  "” skoroszytu po rozpakowaniu przekracza 1 GiB; tyle wynosi limit.");
        zip_file_t* plik = zip_fopen(zip_, czesc.c_str(), 0);
        if (!plik)
            throw BladWczytywania(Miejsce(nazwa_, 0) + "nie można rozpakować części „" + czesc +
                                  "” skoroszytu; zapisz go w arkuszu ponownie albo jako CSV.");
        wynik.resize(static_cast<std::size_t>(st.size));
        const auto n = zip_fread(plik, wynik.data(), st.size);
        zip_fclose(plik);
        if (n < 0 || static_cast<zip_uint64_t>(n) != st.size)
            throw BladWczytywania(
                Miejsce(nazwa_, 0) + "część „" + czesc +
                "” skoroszytu jest uszkodzona; zapisz go w arkuszu ponownie albo jako CSV.");
        return true;
    }

private:
    const std::string& nazwa_;
    zip_t* zip_ = nullptr;
};

void Parsuj(pugi::xml_document& dok, const std::string& tekst, const std::string& czesc,
            const std::string& nazwa) {
    const auto w = dok.load_buffer(tekst.data(), tekst.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!w)
        throw BladWczytywania(Miejsce(nazwa, 0) + "część „" + czesc +
                              "” skoroszytu nie jest poprawnym XML (" + w.description() + ", bajt " +
                              TekstLiczby(static_cast<unsigned long long>(w.offset)) + ").");
}

/// The name without its namespace prefix ("x:row" is "row").
std::string_view Lokalna(const pugi::xml_node& n) {
    std::string_view s = n.name();
    const auto d = s.find(':');
    return d == std::string_view::npos ? s : s.substr(d + 1);
}

pugi::xml_node Dziecko(const pugi::xml_node& n, std::string_view nazwa) {
    for (auto d = n.first_child(); d; d = d.next_sibling())
        if (Lokalna(d) == nazwa)
            return d;
    return {};
}

/// Every <t> under the node, phonetic runs left out: a shared or inline string's text.
void Tekst(const pugi::xml_node& n, std::string& wynik) {
    for (auto d = n.first_child(); d; d = d.next_sibling()) {
        const auto l = Lokalna(d);
        if (l == "t")
            wynik += d.text().get();
        else if (l == "r")
            Tekst(d, wynik);
    }
}

/// Whether a number format shows a date or a time: the built-in ones, or a code with a day, month, year,
/// hour or second outside quotes and brackets.
bool FormatDaty(int id, std::string_view kod) {
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return true;
    bool cytat = false, nawias = false;
    for (std::size_t i = 0; i < kod.size(); ++i) {
        const char c = kod[i];
        if (c == '"')
            cytat = !cytat;
        else if (cytat)
            continue;
        else if (c == '\\' || c == '_' || c == '*')
            ++i;
        else if (c == '[')
            nawias = true;
        else if (c == ']')
            nawias = false;
        else if (!nawias && (c == 'd' || c == 'D' || c == 'm' || c == 'M' || c == 'y' || c == 'Y' ||
                             c == 'h' || c == 'H' || c == 's' || c == 'S'))
            return true;
    }
    return false;
}

/// The column (0-based) of a reference like "AB12"; npos when it has no letters.
std::size_t KolumnaOdwolania(std::string_view r) {
    std::size_t c = 0, i = 0;
    for (; i < r.size() && r[i] >= 'A' && r[i] <= 'Z'; ++i) {
        c = c * 26 + static_cast<std::size_t>(r[i] - 'A' + 1);
        if (c > 16384)
            return std::string_view::npos;
    }
    return i == 0 ? std::string_view::npos : c - 1;
}

class ZrodloArkusza : public ZrodloWierszy {
public:
    ZrodloArkusza(pugi::xml_node dane, const std::vector<std::string>& wspolne, const std::vector<bool>& daty,
                  bool od1904, const std::string& nazwa)
        : wiersz_(dane.first_child()), wspolne_(wspolne), daty_(daty), od1904_(od1904), nazwa_(nazwa) {}

    bool Nastepny() override {
        while (wiersz_ && Lokalna(wiersz_) != "row")
            wiersz_ = wiersz_.next_sibling();
        if (!wiersz_)
            return false;
        const auto r = wiersz_.attribute("r").as_ullong(0);
        numer_ = r ? static_cast<std::size_t>(r) : numer_ + 1;
        komorki_.clear();
        liczby_.clear();
        std::size_t nastepna = 0;
        for (auto c = wiersz_.first_child(); c; c = c.next_sibling()) {
            if (Lokalna(c) != "c")
                continue;
            std::size_t k = nastepna;
            if (const auto ref = c.attribute("r"); ref) {
                k = KolumnaOdwolania(ref.value());
                if (k == std::string_view::npos)
                    throw BladWczytywania(Miejsce(nazwa_, numer_) + "komórka o niepoprawnym adresie " +
                                          Cytat(ref.value()) + ".");
            }
            if (k < nastepna)
                throw BladWczytywania(Miejsce(nazwa_, numer_) +
                                      "komórki wiersza nie są w kolejności kolumn.");
            komorki_.resize(k + 1);
            liczby_.resize(k + 1, false);
            bool liczba = false;
            komorki_[k] = Wartosc(c, liczba);
            liczby_[k] = liczba;
            nastepna = k + 1;
        }
        pola_.assign(komorki_.begin(), komorki_.end());
        for (auto& p : pola_)
            p = Przytnij(p);
        wiersz_ = wiersz_.next_sibling();
        return true;
    }
    const std::vector<std::string_view>& Pola() const override { return pola_; }
    std::size_t Wiersz() const override { return numer_; }
    bool Liczba(std::size_t pole) const override { return pole < liczby_.size() && liczby_[pole]; }

private:
    std::string Wartosc(const pugi::xml_node& c, bool& liczba) {
        const std::string_view typ = c.attribute("t").value();
        const auto v = Dziecko(c, "v");
        const std::string_view tekst = v ? v.text().get() : "";
        if (typ == "s") {
            std::size_t i = 0;
            const auto r = std::from_chars(tekst.data(), tekst.data() + tekst.size(), i);
            if (r.ec != std::errc() || r.ptr != tekst.data() + tekst.size() || i >= wspolne_.size())
                throw BladWczytywania(Miejsce(nazwa_, numer_) +
                                      "komórka wskazuje nieistniejący tekst wspólny " + Cytat(tekst) + ".");
            return wspolne_[i];
        }
        if (typ == "inlineStr") {
            std::string s;
            if (const auto is = Dziecko(c, "is"))
                Tekst(is, s);
            return s;
        }
        if (typ == "b") {
            liczba = true;
            return tekst == "1" ? "1" : "0";
        }
        if (typ == "str" || typ == "e" || typ == "d" || tekst.empty())
            return std::string(tekst);
        // A number; a date when its style's format shows one.
        const auto styl = c.attribute("s").as_uint(0);
        if (styl < daty_.size() && daty_[styl]) {
            double dni = 0;
            const auto r = std::from_chars(tekst.data(), tekst.data() + tekst.size(), dni);
            if (r.ec == std::errc() && r.ptr == tekst.data() + tekst.size() && dni >= 0 && dni < 3e6) {
                // Day 1 is 1900-01-01 in the 1900 system, which counts a 29 February 1900 that never was
                // (day 60): from day 61 on, day 0 is 1899-12-30. The 1904 system counts from 1904-01-01.
                const std::int64_t zero = od1904_    ? DniOdEpoki(1904, 1, 1)
                                          : dni < 61 ? DniOdEpoki(1899, 12, 31)
                                                     : DniOdEpoki(1899, 12, 30);
                const auto sekundy = static_cast<std::int64_t>(std::llround(dni * 86400.0));
                char bufor[32];
                return std::string(TekstDaty(zero * 86400 + sekundy, bufor));
            }
        }
        liczba = true;
        return std::string(tekst);
    }

    pugi::xml_node wiersz_;
    const std::vector<std::string>& wspolne_;
    const std::vector<bool>& daty_;
    bool od1904_;
    const std::string& nazwa_;
    std::size_t numer_ = 0;
    std::vector<std::string> komorki_;
    std::vector<bool> liczby_;
    std::vector<std::string_view> pola_;
};

/// A part's path from a relationship's target: relative to xl/, or absolute from the container's root.
std::string SciezkaCzesci(std::string_view cel) {
    if (!cel.empty() && cel[0] == '/')
        return std::string(cel.substr(1));
    std::string s = "xl/";
    while (cel.substr(0, 3) == "../") {
        cel.remove_prefix(3);
        s.clear();
    }
    return s + std::string(cel);
}

} // namespace

void CzytajXlsx(std::string_view dane, const std::string& nazwa, const OpcjeWczytywania& opcje,
                BudowaPrzetargow& budowa) {
    Archiwum zip(dane, nazwa);
    std::string tekst;
    if (!zip.Czytaj("xl/workbook.xml", tekst))
        throw BladWczytywania(Miejsce(nazwa, 0) + "skoroszyt .xlsx bez części xl/workbook.xml; zapisz go w "
                                                  "arkuszu ponownie albo jako CSV.");
    pugi::xml_document skoroszyt;
    Parsuj(skoroszyt, tekst, "xl/workbook.xml", nazwa);
    const auto wb = skoroszyt.document_element();
    const bool od1904 = Dziecko(wb, "workbookPr").attribute("date1904").as_bool(false);

    // The sheet: the first, or the one named by --sheet.
    std::string id_arkusza, nazwy;
    std::string nazwa_arkusza;
    for (auto a = Dziecko(Dziecko(wb, "sheets"), "sheet"); a; a = a.next_sibling()) {
        if (Lokalna(a) != "sheet")
            continue;
        const std::string n = a.attribute("name").value();
        nazwy += (nazwy.empty() ? "" : ", ") + Cytat(n);
        if (id_arkusza.empty() && (opcje.Arkusz.empty() || opcje.Arkusz == n)) {
            for (auto at = a.first_attribute(); at; at = at.next_attribute()) {
                const std::string_view an = at.name();
                if (an == "r:id" || (an.size() > 3 && an.substr(an.size() - 3) == ":id"))
                    id_arkusza = at.value();
            }
            nazwa_arkusza = n;
        }
    }
    if (id_arkusza.empty())
        throw BladWczytywania(Miejsce(nazwa, 0) + (opcje.Arkusz.empty()
                                                       ? std::string("skoroszyt nie ma żadnego arkusza.")
                                                       : "skoroszyt nie ma arkusza " + Cytat(opcje.Arkusz) +
                                                             " (--sheet); arkusze: " + nazwy + "."));

    std::string czesc_arkusza;
    if (zip.Czytaj("xl/_rels/workbook.xml.rels", tekst)) {
        pugi::xml_document rel;
        Parsuj(rel, tekst, "xl/_rels/workbook.xml.rels", nazwa);
        for (auto r = rel.document_element().first_child(); r; r = r.next_sibling())
            if (std::string_view(r.attribute("Id").value()) == id_arkusza)
                czesc_arkusza = SciezkaCzesci(r.attribute("Target").value());
    }
    if (czesc_arkusza.empty())
        throw BladWczytywania(Miejsce(nazwa, 0) + "skoroszyt nie wskazuje części z arkuszem " +
                              Cytat(nazwa_arkusza) + "; zapisz go w arkuszu ponownie albo jako CSV.");

    std::vector<std::string> wspolne;
    if (zip.Czytaj("xl/sharedStrings.xml", tekst)) {
        pugi::xml_document sst;
        Parsuj(sst, tekst, "xl/sharedStrings.xml", nazwa);
        for (auto si = sst.document_element().first_child(); si; si = si.next_sibling())
            if (Lokalna(si) == "si") {
                wspolne.emplace_back();
                Tekst(si, wspolne.back());
            }
    }

    std::vector<bool> daty;
    if (zip.Czytaj("xl/styles.xml", tekst)) {
        pugi::xml_document style;
        Parsuj(style, tekst, "xl/styles.xml", nazwa);
        const auto ss = style.document_element();
        std::unordered_map<int, std::string> formaty;
        for (auto f = Dziecko(Dziecko(ss, "numFmts"), "numFmt"); f; f = f.next_sibling())
            formaty[f.attribute("numFmtId").as_int(-1)] = f.attribute("formatCode").value();
        for (auto xf = Dziecko(Dziecko(ss, "cellXfs"), "xf"); xf; xf = xf.next_sibling()) {
            if (Lokalna(xf) != "xf")
                continue;
            const int id = xf.attribute("numFmtId").as_int(0);
            const auto it = formaty.find(id);
            daty.push_back(FormatDaty(it == formaty.end() ? id : -1, it == formaty.end() ? "" : it->second));
        }
    }

    if (!zip.Czytaj(czesc_arkusza, tekst))
        throw BladWczytywania(Miejsce(nazwa, 0) + "skoroszyt nie ma części „" + czesc_arkusza +
                              "” z arkuszem " + Cytat(nazwa_arkusza) + ".");
    pugi::xml_document arkusz;
    Parsuj(arkusz, tekst, czesc_arkusza, nazwa);
    tekst.clear();
    tekst.shrink_to_fit();
    const auto dane_arkusza = Dziecko(arkusz.document_element(), "sheetData");
    if (!opcje.Arkusz.empty() || nazwy.find(',') != std::string::npos)
        budowa.Tabela().Ostrzezenia.push_back("Odczytano arkusz " + Cytat(nazwa_arkusza) +
                                              " (arkusze: " + nazwy + ").");
    ZrodloArkusza zrodlo(dane_arkusza, wspolne, daty, od1904, nazwa);
    CzytajTabele(zrodlo, nazwa, opcje, budowa);
}

#endif

} // namespace zmowy
