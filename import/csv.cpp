#include "import/csv.hpp"

#include "import/kodowanie.hpp"
#include "import/wczytywanie.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace zmowy {

namespace {

bool Odstep(char c, char sep) {
    return c == ' ' || (c == '\t' && sep != '\t');
}

constexpr std::array<std::string_view, 22> kTytulyOferenta = {
    "oferent",     "oferenci",       "wykonawca",       "wykonawcy",        "firma",   "firmy",    "nazwa",
    "nazwa firmy", "nazwa oferenta", "nazwa wykonawcy", "przedsiębiorstwo", "podmiot", "dostawca", "bidder",
    "bidders",     "tenderer",       "tenderers",       "supplier",         "firm",    "company",  "name",
    "vendor"};

constexpr std::array<std::string_view, 24> kTytulyObszaru = {
    "obszar",       "obszary",    "obszar działania", "region",       "województwo", "rynek",
    "część",        "czesc",      "nr części",        "numer części", "pakiet",      "zadanie",
    "lot",          "area",       "market",           "cpv",          "kod cpv",     "przetarg",
    "postępowanie", "zamówienie", "tender",           "lokalizacja",  "miejsce",     "segment"};

template <std::size_t N>
bool Jest(const std::array<std::string_view, N>& tytuly, std::string_view pole) {
    const auto m = MaleLitery(pole);
    for (auto t : tytuly)
        if (m == t)
            return true;
    return false;
}

std::string Para(std::string_view a, std::string_view b) {
    std::string p = "(";
    p += Cytat(a);
    p += ", ";
    p += Cytat(b);
    p += ")";
    return p;
}

} // namespace

std::string MaleLitery(std::string_view s) {
    std::string m(s);
    for (std::size_t i = 0; i < m.size(); ++i) {
        const auto c = static_cast<unsigned char>(m[i]);
        if (c >= 'A' && c <= 'Z') {
            m[i] = static_cast<char>(c + 32);
        } else if (i + 1 < m.size()) {
            const auto d = static_cast<unsigned char>(m[i + 1]);
            // Ą Ć Ę (C4 84, 86, 98), Ł Ń Ś Ź Ż (C5 81, 83, 9A, B9, BB): the small letter follows each.
            const bool c4 = c == 0xC4 && (d == 0x84 || d == 0x86 || d == 0x98);
            const bool c5 = c == 0xC5 && (d == 0x81 || d == 0x83 || d == 0x9A || d == 0xB9 || d == 0xBB);
            if (c4 || c5)
                m[i + 1] = static_cast<char>(d + 1);
            else if (c == 0xC3 && d == 0x93) // Ó
                m[i + 1] = static_cast<char>(0xB3);
        }
    }
    return m;
}

std::string_view Przytnij(std::string_view s) {
    for (;;) {
        if (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
            s.remove_prefix(1);
        else if (s.substr(0, 2) == "\xC2\xA0")
            s.remove_prefix(2);
        else
            break;
    }
    for (;;) {
        if (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
            s.remove_suffix(1);
        else if (s.size() >= 2 && s.substr(s.size() - 2) == "\xC2\xA0")
            s.remove_suffix(2);
        else
            break;
    }
    return s;
}

CzytnikCsv::CzytnikCsv(std::string_view tekst, char separator, const std::string& nazwa)
    : p_(tekst.data()), koniec_(tekst.data() + tekst.size()), sep_(separator), nazwa_(nazwa) {}

bool CzytnikCsv::Nastepny() {
    pola_.clear();
    uzyte_zapasy_ = 0;
    if (p_ == koniec_)
        return false;
    wiersz_rekordu_ = wiersz_;
    for (;;) {
        pola_.push_back(CzytajPole());
        if (p_ == koniec_)
            return true;
        const char c = *p_++;
        if (c == sep_)
            continue;
        if (c == '\r' && p_ != koniec_ && *p_ == '\n')
            ++p_;
        ++wiersz_;
        return true;
    }
}

bool CzytnikCsv::Pusty() const {
    for (auto p : pola_)
        if (!p.empty())
            return false;
    return true;
}

void CzytnikCsv::SprawdzDlugosc(std::size_t dlugosc, std::size_t wiersz) const {
    if (dlugosc > kMaksDlugoscPola)
        throw BladWczytywania(Miejsce(nazwa_, wiersz) + "pole dłuższe niż " + TekstLiczby(kMaksDlugoscPola) +
                              " bajtów; tyle wynosi limit.");
}

std::string_view CzytnikCsv::CzytajPole() {
    const char* poczatek = p_;
    const char* q = p_;
    while (q != koniec_ && Odstep(*q, sep_))
        ++q;
    if (q != koniec_ && *q == '"') {
        p_ = q + 1;
        return CzytajCytowane();
    }
    while (p_ != koniec_ && *p_ != sep_ && *p_ != '\n' && *p_ != '\r')
        ++p_;
    SprawdzDlugosc(static_cast<std::size_t>(p_ - poczatek), wiersz_);
    return Przytnij({poczatek, static_cast<std::size_t>(p_ - poczatek)});
}

std::string_view CzytnikCsv::CzytajCytowane() {
    const std::size_t wiersz_poczatku = wiersz_;
    const char* tresc = p_;
    std::string* bufor = nullptr;
    for (;;) {
        const auto* q =
            static_cast<const char*>(std::memchr(p_, '"', static_cast<std::size_t>(koniec_ - p_)));
        if (!q)
            throw BladWczytywania(Miejsce(nazwa_, wiersz_poczatku) +
                                  "cudzysłów otwarty w tym wierszu nie jest zamknięty do końca pliku.");
        for (const char* c = p_; c != q; ++c)
            if (*c == '\n' || (*c == '\r' && c[1] != '\n'))
                ++wiersz_;
        const std::size_t dotad =
            bufor ? bufor->size() + static_cast<std::size_t>(q - p_) : static_cast<std::size_t>(q - tresc);
        SprawdzDlugosc(dotad, wiersz_poczatku);
        if (bufor)
            bufor->append(p_, q);
        if (q + 1 != koniec_ && q[1] == '"') {
            if (!bufor) {
                if (uzyte_zapasy_ == zapas_.size())
                    zapas_.emplace_back();
                bufor = &zapas_[uzyte_zapasy_++];
                bufor->assign(tresc, q);
            }
            bufor->push_back('"');
            p_ = q + 2;
            continue;
        }
        p_ = q + 1;
        while (p_ != koniec_ && Odstep(*p_, sep_))
            ++p_;
        if (p_ != koniec_ && *p_ != sep_ && *p_ != '\n' && *p_ != '\r')
            throw BladWczytywania(
                Miejsce(nazwa_, wiersz_) +
                "po cudzysłowie zamykającym pole oczekiwano separatora albo końca wiersza.");
        return Przytnij(bufor ? std::string_view(*bufor)
                              : std::string_view(tresc, static_cast<std::size_t>(q - tresc)));
    }
}

char WykryjSeparator(std::string_view tekst, const std::string& nazwa) {
    constexpr std::array<char, 3> kKandydaci = {'\t', ';', ','};
    constexpr std::size_t kRekordy = 100;
    std::array<std::vector<std::size_t>, 3> liczby;
    std::array<std::size_t, 3> biezace{};
    bool cytat = false, tresc = false;
    std::size_t rekordy = 0;
    const auto zamknij = [&] {
        if (tresc) {
            for (std::size_t k = 0; k < 3; ++k)
                liczby[k].push_back(biezace[k]);
            ++rekordy;
        }
        biezace = {};
        tresc = false;
    };
    for (std::size_t i = 0; i < tekst.size() && rekordy < kRekordy; ++i) {
        const char c = tekst[i];
        if (c == '"') {
            cytat = !cytat;
            tresc = true;
        } else if (cytat) {
            continue;
        } else if (c == '\n' || c == '\r') {
            zamknij();
        } else if (c == kKandydaci[0] || c == kKandydaci[1] || c == kKandydaci[2]) {
            for (std::size_t k = 0; k < 3; ++k)
                biezace[k] += c == kKandydaci[k];
        } else if (c != ' ') {
            tresc = true;
        }
    }
    if (rekordy < kRekordy)
        zamknij();
    for (std::size_t k = 0; k < 3; ++k) {
        const auto& l = liczby[k];
        bool stale = !l.empty() && l[0] > 0;
        for (auto n : l)
            stale = stale && n == l[0];
        if (stale)
            return kKandydaci[k];
    }
    std::size_t najlepszy = 0, najwiecej = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        std::size_t z = 0;
        for (auto n : liczby[k])
            z += n > 0;
        if (z > najwiecej) {
            najwiecej = z;
            najlepszy = k;
        }
    }
    if (najwiecej == 0)
        throw BladWczytywania(Miejsce(nazwa, 0) + "nie rozpoznano separatora pól: w pierwszych wierszach nie "
                                                  "ma średnika, przecinka ani tabulatora.");
    return kKandydaci[najlepszy];
}

Komorka CzytajKomorke(std::string_view s) {
    if (s.empty())
        return Komorka::Brak;
    std::size_t i = s[0] == '+' ? 1 : 0;
    bool cyfry = false, calosc = false, ulamek = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        cyfry = true;
        calosc = calosc || s[i] != '0';
    }
    if (i < s.size() && (s[i] == ',' || s[i] == '.'))
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            cyfry = true;
            ulamek = ulamek || s[i] != '0';
        }
    if (!cyfry || i != s.size())
        return Komorka::Zla;
    if (calosc)
        return Komorka::Jest;
    return ulamek ? Komorka::Zla : Komorka::Brak;
}

bool WygladaNaMacierz(std::string_view tekst, char separator, const std::string& nazwa) {
    CzytnikCsv cz(tekst, separator, nazwa);
    while (cz.Nastepny()) {
        if (cz.Pusty())
            continue;
        auto pola = cz.Pola();
        while (pola.size() > 2 && pola.back().empty())
            pola.pop_back();
        return pola.size() > 2;
    }
    return false;
}

void CzytajDlugi(std::string_view tekst, char separator, const std::string& nazwa, BudowaPrzetargow& budowa) {
    auto& t = budowa.Tabela();
    budowa.NazwijPrzetargi("różnych obszarów");
    CzytnikCsv cz(tekst, separator, nazwa);
    std::uint64_t puste = 0, wiersze_obszaru0 = 0, oferty_oferenta0 = 0;
    bool pierwszy = true, niepewny = false;
    std::string pierwszy_oferent, pierwszy_obszar;
    while (cz.Nastepny()) {
        if (cz.Pusty()) {
            ++puste;
            continue;
        }
        const auto& pola = cz.Pola();
        const auto w = cz.Wiersz();
        if (pola.size() < 2)
            throw BladWczytywania(Miejsce(nazwa, w) + "jedna kolumna, a w postaci długiej wiersz ma dwie: "
                                                      "oferenta i obszar.");
        for (std::size_t c = 2; c < pola.size(); ++c)
            if (!pola[c].empty())
                throw BladWczytywania(Miejsce(nazwa, w) + "niepusta kolumna " + TekstLiczby(c + 1) +
                                      ", a w postaci długiej wiersz ma dwie: oferenta i obszar.");
        if (pola[0].empty())
            throw BladWczytywania(Miejsce(nazwa, w) + "pusta nazwa oferenta (kolumna 1).");
        if (pola[1].empty())
            throw BladWczytywania(Miejsce(nazwa, w) + "pusta nazwa obszaru (kolumna 2).");
        if (pierwszy) {
            pierwszy = false;
            if (Jest(kTytulyOferenta, pola[0]) && Jest(kTytulyObszaru, pola[1])) {
                t.Naglowek = true;
                t.Ostrzezenia.push_back("Pierwszy wiersz " + Para(pola[0], pola[1]) +
                                        " uznano za nagłówek: to nazwy kolumn.");
                continue;
            }
            niepewny = true;
            pierwszy_oferent = pola[0];
            pierwszy_obszar = pola[1];
            budowa.DopuscJedenWiecej(true);
        }
        Oferta o;
        o.Oferent = budowa.Oferent(pola[0], pola[0], w);
        o.Przetarg = budowa.Przetarg(pola[1], w);
        o.Wiersz = static_cast<std::uint32_t>(w);
        wiersze_obszaru0 += niepewny && o.Przetarg == 0;
        oferty_oferenta0 += niepewny && o.Oferent == 0;
        budowa.Dodaj(o);
    }
    if (niepewny) {
        // The first row's values, met nowhere below, in data where a bidder or an area comes up twice on
        // average: a header with titles not in the lists.
        const auto reszta = budowa.LiczbaOfert() - 1;
        const bool naglowek = oferty_oferenta0 == 1 && wiersze_obszaru0 == 1 && reszta > 0 &&
                              reszta >= 2 * (budowa.LiczbaOferentow() - 1) &&
                              reszta >= 2 * (budowa.LiczbaPrzetargow() - 1);
        if (naglowek) {
            budowa.UsunPierwszyWiersz();
            t.Naglowek = true;
            t.Ostrzezenia.push_back("Pierwszy wiersz " + Para(pierwszy_oferent, pierwszy_obszar) +
                                    " uznano za nagłówek: jego wartości nie występują w dalszych wierszach, "
                                    "choć oferenci i obszary powtarzają się w nich średnio co najmniej dwa "
                                    "razy.");
        } else {
            t.Ostrzezenia.push_back("Pierwszy wiersz " + Para(pierwszy_oferent, pierwszy_obszar) +
                                    " uznano za dane, nie za nagłówek.");
        }
        budowa.DopuscJedenWiecej(false);
    }
    if (puste)
        t.Ostrzezenia.push_back("Pominięte puste wiersze: " + TekstLiczby(puste) + ".");
}

void CzytajMacierz(std::string_view tekst, char separator, const std::string& nazwa, BudowaPrzetargow& budowa,
                   bool wykryta) {
    auto& t = budowa.Tabela();
    t.Naglowek = true;
    budowa.NazwijPrzetargi("różnych obszarów");
    CzytnikCsv cz(tekst, separator, nazwa);
    std::uint64_t puste = 0, powtorzeni = 0, powtorzone_obszary = 0;
    std::vector<std::uint32_t> kolumny; // area of each column from the second on
    std::vector<std::string> nazwy_kolumn;
    bool naglowek = false;
    while (cz.Nastepny()) {
        if (cz.Pusty()) {
            ++puste;
            continue;
        }
        auto pola = cz.Pola();
        const auto w = cz.Wiersz();
        if (!naglowek) {
            naglowek = true;
            while (pola.size() > 1 && pola.back().empty())
                pola.pop_back(); // separators a spreadsheet left after the last title
            if (pola.size() < 2)
                throw BladWczytywania(Miejsce(nazwa, w) + "nagłówek macierzy ma jedną kolumnę, a nazwy "
                                                          "obszarów powinny stać od kolumny 2.");
            for (std::size_t c = 1; c < pola.size(); ++c) {
                if (pola[c].empty())
                    throw BladWczytywania(Miejsce(nazwa, w) + "kolumna " + TekstLiczby(c + 1) +
                                          ": pusta nazwa obszaru w nagłówku.");
                const auto przed = budowa.LiczbaPrzetargow();
                kolumny.push_back(budowa.Przetarg(pola[c], w));
                nazwy_kolumn.emplace_back(pola[c]);
                powtorzone_obszary += budowa.LiczbaPrzetargow() == przed;
            }
            continue;
        }
        const std::size_t szerokosc = kolumny.size() + 1;
        if (pola.size() < szerokosc)
            throw BladWczytywania(Miejsce(nazwa, w) + "kolumn: " + TekstLiczby(pola.size()) +
                                  ", a w nagłówku: " + TekstLiczby(szerokosc) + ".");
        for (std::size_t c = szerokosc; c < pola.size(); ++c)
            if (!pola[c].empty())
                throw BladWczytywania(Miejsce(nazwa, w) + "kolumna " + TekstLiczby(c + 1) +
                                      " niepusta, a nagłówek ma kolumn: " + TekstLiczby(szerokosc) + ".");
        if (pola[0].empty())
            throw BladWczytywania(Miejsce(nazwa, w) + "pusta nazwa oferenta (kolumna 1).");
        const auto przed = budowa.LiczbaOferentow();
        const auto b = budowa.Oferent(pola[0], pola[0], w);
        powtorzeni += budowa.LiczbaOferentow() == przed;
        for (std::size_t c = 1; c < szerokosc; ++c) {
            const auto k = CzytajKomorke(pola[c]);
            if (k == Komorka::Zla)
                throw BladWczytywania(Miejsce(nazwa, w) + "kolumna " + TekstLiczby(c + 1) + " (obszar " +
                                      Cytat(nazwy_kolumn[c - 1]) + "): " + Cytat(pola[c]) +
                                      " nie jest komórką macierzy; dozwolone: pusta, 0, 1 albo liczba "
                                      "większa od 1." +
                                      (wykryta ? " Plik uznano za macierz, bo jego pierwszy wiersz ma więcej "
                                                 "niż dwie kolumny; w postaci długiej są dokładnie dwie."
                                               : ""));
            if (k == Komorka::Jest) {
                Oferta o;
                o.Oferent = b;
                o.Przetarg = kolumny[c - 1];
                o.Wiersz = static_cast<std::uint32_t>(w);
                budowa.Dodaj(o);
            }
        }
    }
    if (!naglowek)
        throw BladWczytywania(Miejsce(nazwa, 0) + "brak wiersza z nazwami obszarów.");
    std::vector<bool> ma_oferte(budowa.LiczbaOferentow(), false);
    for (const auto& o : t.Oferty)
        ma_oferte[o.Oferent] = true;
    const auto bez_obszaru =
        static_cast<std::uint64_t>(std::count(ma_oferte.begin(), ma_oferte.end(), false));
    if (powtorzone_obszary)
        t.Ostrzezenia.push_back("Obszary powtórzone w nagłówku (ich kolumny połączono): " +
                                TekstLiczby(powtorzone_obszary) + ".");
    if (powtorzeni)
        t.Ostrzezenia.push_back(
            "Oferenci w więcej niż jednym wierszu (wiersze połączono): " + TekstLiczby(powtorzeni) + ".");
    if (bez_obszaru)
        t.Ostrzezenia.push_back("Oferenci bez żadnego obszaru (same zera): " + TekstLiczby(bez_obszaru) +
                                ".");
    if (puste)
        t.Ostrzezenia.push_back("Pominięte puste wiersze: " + TekstLiczby(puste) + ".");
}

} // namespace zmowy
