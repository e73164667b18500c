#include "import/czytnik_tabeli.hpp"

#include "import/kodowanie.hpp"
#include "import/kolumny.hpp"
#include "import/wartosci.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <unordered_map>

namespace zmowy {

namespace {

/// pandas' missing time (NaT) written as whole seconds: the least 64-bit count of nanoseconds, floored.
constexpr std::int64_t kBrakDatyPandas = -9223372037;

constexpr std::size_t kBrakKolumny = static_cast<std::size_t>(-1);

/// The Polish name of what a key's column holds, for messages and notes.
const char* OpisKlucza(KluczKolumny k) {
    switch (k) {
    case KluczKolumny::Przetarg:
        return "przetarg";
    case KluczKolumny::Czesc:
        return "część";
    case KluczKolumny::Oferent:
        return "oferent";
    case KluczKolumny::IdOferenta:
        return "identyfikator oferenta";
    case KluczKolumny::Kwota:
        return "kwota oferty";
    case KluczKolumny::Waluta:
        return "waluta";
    case KluczKolumny::Zwyciezca:
        return "zwycięzca";
    case KluczKolumny::Data:
        return "data";
    case KluczKolumny::Zamawiajacy:
        return "zamawiający";
    case KluczKolumny::Region:
        return "region";
    case KluczKolumny::Cpv:
        return "kod CPV";
    case KluczKolumny::Szacunek:
        return "wartość szacunkowa";
    case KluczKolumny::Etykieta:
        return "etykieta";
    }
    return "";
}

/// The columns' keys found from the headers, by the lists' order of preference.
std::array<std::size_t, kLiczbaKluczyKolumn> KolumnyZNaglowkow(const std::vector<std::string>& naglowki) {
    std::array<std::size_t, kLiczbaKluczyKolumn> kolumny;
    kolumny.fill(kBrakKolumny);
    std::vector<std::string> normalne;
    for (const auto& n : naglowki)
        normalne.push_back(NormalizujNaglowek(n));
    std::vector<bool> zajeta(naglowki.size(), false);
    for (std::size_t k = 0; k < kLiczbaKluczyKolumn; ++k)
        for (const auto wzor : NaglowkiKlucza(static_cast<KluczKolumny>(k))) {
            for (std::size_t c = 0; c < normalne.size() && kolumny[k] == kBrakKolumny; ++c)
                if (!zajeta[c] && normalne[c] == wzor) {
                    kolumny[k] = c;
                    zajeta[c] = true;
                }
            if (kolumny[k] != kBrakKolumny)
                break;
        }
    return kolumny;
}

std::vector<std::string> PierwszyWiersz(std::string_view tekst, char separator, const std::string& nazwa) {
    CzytnikCsv cz(tekst, separator, nazwa);
    while (cz.Nastepny())
        if (!cz.Pusty())
            return {cz.Pola().begin(), cz.Pola().end()};
    return {};
}

std::string Kolumna(std::size_t c, const std::vector<std::string>& naglowki) {
    std::string s = "kolumna " + TekstLiczby(c + 1);
    if (c < naglowki.size() && !naglowki[c].empty())
        s += " (" + Cytat(naglowki[c]) + ")";
    return s;
}

/// An amount column's decimal separator as its cells show it, and the cells that fit both readings.
struct DowodyKwot {
    std::size_t KolumnaPliku = kBrakKolumny;
    std::size_t WierszPrzecinka = 0, WierszKropki = 0, WierszDwuznaczny = 0;
    std::string TekstPrzecinka, TekstKropki, TekstDwuznaczny;
    struct Dwuznaczna {
        std::uint32_t Oferta;
        char Znak;
        double Dziesietna;
    };
    std::vector<Dwuznaczna> Dwuznaczne;
    bool Ulamki = false; ///< some cell had a fraction or proved a separator
};

/// A text column's values interned with the last one remembered (rows of one tender repeat them).
struct Ostatni {
    std::string Tekst;
    std::uint32_t Indeks = kBrak;
    bool Jest = false;
};

class CzytnikTabeli {
public:
    CzytnikTabeli(ZrodloWierszy& zrodlo, const std::string& nazwa, const OpcjeWczytywania& opcje,
                  BudowaPrzetargow& budowa)
        : zrodlo_(zrodlo), nazwa_(nazwa), opcje_(opcje), budowa_(budowa) {}

    void Czytaj();

private:
    void UstalKolumny();
    void Wiersz(const std::vector<std::string_view>& pola, std::size_t w);
    double Kwota(std::string_view pole, std::size_t c, std::size_t w, bool liczba, DowodyKwot& dowody,
                 std::string_view& waluta);
    std::int8_t Flaga(std::string_view pole, std::size_t c, std::size_t w, bool& iks);
    void Zakoncz();
    void RozstrzygnijKwoty(DowodyKwot& d, bool szacunek);
    std::string_view Pole(const std::vector<std::string_view>& pola, KluczKolumny k) const {
        const auto c = kol_[static_cast<std::size_t>(k)];
        return c < pola.size() ? pola[c] : std::string_view();
    }
    template <typename F>
    std::uint32_t Wpisz(Ostatni& o, std::string_view s, F wpisz) {
        if (!o.Jest || o.Tekst != s) {
            o.Tekst.assign(s);
            o.Indeks = wpisz(s);
            o.Jest = true;
        }
        return o.Indeks;
    }

    ZrodloWierszy& zrodlo_;
    const std::string& nazwa_;
    const OpcjeWczytywania& opcje_;
    BudowaPrzetargow& budowa_;
    std::vector<std::string> naglowki_;
    std::size_t wiersz_naglowka_ = 0;
    std::array<std::size_t, kLiczbaKluczyKolumn> kol_{};
    std::array<std::string, kLiczbaKluczyKolumn> powod_;
    struct Dodatkowa {
        std::size_t Kolumna;
        std::unordered_map<std::string, std::uint32_t> Indeks;
        Ostatni Ostatnia;
    };
    std::vector<Dodatkowa> dodatkowe_;
    DowodyKwot kwoty_, szacunki_;
    bool iks_zwyciezcy_ = false, iks_etykiety_ = false;
    /// Bids whose date was four digits, read as a year; seconds when the column has other integers.
    struct Rok {
        std::uint32_t Oferta;
        std::int64_t Liczba; ///< the four digits as an integer
    };
    std::vector<Rok> lata_;
    bool sekundy_ = false;
    std::uint64_t daty_pandas_ = 0;
    Ostatni przetarg_, oferent_, waluta_, zamawiajacy_, region_, cpv_;
    std::uint64_t puste_ = 0, bez_oferenta_ = 0;
    std::string klucz_przetargu_;
};

void CzytnikTabeli::UstalKolumny() {
    kol_.fill(kBrakKolumny);
    const bool wybrane = !opcje_.Kolumny.empty();
    if (wybrane) {
        std::vector<bool> zajeta(naglowki_.size(), false);
        for (const auto& w : CzytajWyborKolumn(opcje_.Kolumny)) {
            const auto k = static_cast<std::size_t>(w.Klucz);
            std::size_t c = kBrakKolumny;
            if (w.Numer) {
                if (w.Numer > naglowki_.size())
                    throw BladWczytywania(
                        Miejsce(nazwa_, wiersz_naglowka_) + "opcja --columns wskazuje " +
                        std::string(NazwaKluczaKolumny(w.Klucz)) + "=" + TekstLiczby(w.Numer) +
                        ", a wiersz nagłówka ma kolumn: " + TekstLiczby(naglowki_.size()) + ".");
                c = w.Numer - 1;
            } else {
                for (std::size_t i = 0; i < naglowki_.size() && c == kBrakKolumny; ++i)
                    if (naglowki_[i] == w.Naglowek)
                        c = i;
                const auto szukany = NormalizujNaglowek(w.Naglowek);
                for (std::size_t i = 0; i < naglowki_.size() && c == kBrakKolumny; ++i)
                    if (NormalizujNaglowek(naglowki_[i]) == szukany)
                        c = i;
                if (c == kBrakKolumny) {
                    std::string lista;
                    for (std::size_t i = 0; i < naglowki_.size() && i < 30; ++i)
                        lista += (i ? ", " : "") + Cytat(naglowki_[i]);
                    throw BladWczytywania(Miejsce(nazwa_, wiersz_naglowka_) + "nie ma kolumny " +
                                          Cytat(w.Naglowek) + " wskazanej opcją --columns jako " +
                                          std::string(NazwaKluczaKolumny(w.Klucz)) + "; nagłówki: " + lista +
                                          ".");
                }
            }
            if (zajeta[c])
                throw BladWczytywania(Miejsce(nazwa_, wiersz_naglowka_) + "opcja --columns wskazuje " +
                                      Kolumna(c, naglowki_) + " dla dwóch kluczy.");
            zajeta[c] = true;
            kol_[k] = c;
            powod_[k] = "--columns";
        }
    } else {
        kol_ = KolumnyZNaglowkow(naglowki_);
        for (std::size_t k = 0; k < kLiczbaKluczyKolumn; ++k)
            if (kol_[k] != kBrakKolumny)
                powod_[k] = "nagłówek";
    }
    if (kol_[static_cast<std::size_t>(KluczKolumny::Przetarg)] == kBrakKolumny)
        throw BladWczytywania(Miejsce(nazwa_, wiersz_naglowka_) +
                              (wybrane ? "opcja --columns nie wskazuje kolumny przetargu (tender=…), a każda "
                                         "oferta musi należeć do przetargu."
                                       : "nie rozpoznano kolumny przetargu po nagłówku (np. „Numer "
                                         "postępowania”, „Tender”); wskaż ją opcją --columns "
                                         "tender=nagłówek albo numer kolumny."));

    auto& t = budowa_.Tabela();
    std::string znalezione;
    for (std::size_t k = 0; k < kLiczbaKluczyKolumn; ++k) {
        const auto c = kol_[k];
        if (c == kBrakKolumny)
            continue;
        const auto klucz = static_cast<KluczKolumny>(k);
        t.Kolumny.push_back({std::string(NazwaKluczaKolumny(klucz)), c < naglowki_.size() ? naglowki_[c] : "",
                             c + 1, powod_[k]});
        if (!wybrane)
            znalezione += std::string(znalezione.empty() ? "" : "; ") + OpisKlucza(klucz) + " — " +
                          Kolumna(c, naglowki_);
    }
    if (!wybrane)
        t.Ostrzezenia.push_back("Kolumny rozpoznane po nagłówkach: " + znalezione + ".");

    // Every other column, and the one the areas are read from, kept by its header.
    for (std::size_t c = 0; c < naglowki_.size(); ++c) {
        bool uzyta = false;
        for (const auto k : kol_)
            uzyta = uzyta || k == c;
        const bool obszar = opcje_.Klucz == KluczObszaru::Kolumna && naglowki_[c] == opcje_.KolumnaObszaru;
        if ((uzyta && !obszar) || naglowki_[c].empty())
            continue;
        t.Dodatkowe.push_back({naglowki_[c], {}, {}});
        dodatkowe_.push_back({c, {}, {}});
    }
    kwoty_.KolumnaPliku = kol_[static_cast<std::size_t>(KluczKolumny::Kwota)];
    szacunki_.KolumnaPliku = kol_[static_cast<std::size_t>(KluczKolumny::Szacunek)];
}

double CzytnikTabeli::Kwota(std::string_view pole, std::size_t c, std::size_t w, bool liczba, DowodyKwot& d,
                            std::string_view& waluta) {
    if (pole.empty())
        return std::numeric_limits<double>::quiet_NaN();
    if (liczba) {
        double v;
        const auto r = std::from_chars(pole.data(), pole.data() + pole.size(), v);
        if (r.ec == std::errc() && r.ptr == pole.data() + pole.size())
            return v;
    }
    const auto k = CzytajKwote(pole, opcje_.Dziesietny);
    if (!k.Poprawna)
        throw BladWczytywania(
            Miejsce(nazwa_, w) + Kolumna(c, naglowki_) + ": " + Cytat(pole) + " nie jest kwotą" +
            (opcje_.Dziesietny ? std::string(" z separatorem dziesiętnym „") + opcje_.Dziesietny + "”"
                               : std::string()) +
            "; oczekiwano liczby, np. 1 234 567,89 albo 1234567.89, z walutą (zł, PLN, EUR, €, "
            "USD) lub bez.");
    waluta = k.Waluta;
    if (k.Wskazuje == ',' && !d.WierszPrzecinka) {
        d.WierszPrzecinka = w;
        d.TekstPrzecinka = pole;
    } else if (k.Wskazuje == '.' && !d.WierszKropki) {
        d.WierszKropki = w;
        d.TekstKropki = pole;
    }
    if (k.Dwuznaczna) {
        if (!d.WierszDwuznaczny) {
            d.WierszDwuznaczny = w;
            d.TekstDwuznaczny = pole;
        }
        d.Dwuznaczne.push_back(
            {static_cast<std::uint32_t>(budowa_.LiczbaOfert()), k.Znak, k.WartoscDziesietna});
    }
    d.Ulamki = d.Ulamki || k.Wskazuje || k.Wartosc != std::floor(k.Wartosc);
    return k.Wartosc;
}

std::int8_t CzytnikTabeli::Flaga(std::string_view pole, std::size_t c, std::size_t w, bool& iks) {
    const int f = CzytajFlage(pole);
    if (f == -2)
        throw BladWczytywania(Miejsce(nazwa_, w) + Kolumna(c, naglowki_) + ": " + Cytat(pole) +
                              " nie jest znacznikiem; dozwolone: 1/0, 1.0/0.0, TAK/NIE, yes/no, true/false, "
                              "X/pusta.");
    if (f == 1 && (pole == "X" || pole == "x"))
        iks = true;
    return static_cast<std::int8_t>(f);
}

void CzytnikTabeli::Wiersz(const std::vector<std::string_view>& pola, std::size_t w) {
    for (std::size_t c = naglowki_.size(); c < pola.size(); ++c)
        if (!pola[c].empty())
            throw BladWczytywania(Miejsce(nazwa_, w) + "kolumna " + TekstLiczby(c + 1) +
                                  " niepusta, a nagłówek ma kolumn: " + TekstLiczby(naglowki_.size()) + ".");
    Oferta o;
    o.Wiersz = static_cast<std::uint32_t>(w);
    const auto kp = kol_[static_cast<std::size_t>(KluczKolumny::Przetarg)];
    const auto przetarg = Pole(pola, KluczKolumny::Przetarg);
    if (przetarg.empty())
        throw BladWczytywania(Miejsce(nazwa_, w) + Kolumna(kp, naglowki_) +
                              ": pusty identyfikator przetargu.");
    const auto czesc = Pole(pola, KluczKolumny::Czesc);
    if (czesc.empty()) {
        o.Przetarg = Wpisz(przetarg_, przetarg, [&](std::string_view s) { return budowa_.Przetarg(s, w); });
    } else {
        klucz_przetargu_.assign(przetarg);
        klucz_przetargu_ += " / ";
        klucz_przetargu_ += czesc;
        o.Przetarg = Wpisz(przetarg_, klucz_przetargu_,
                           [&](std::string_view s) { return budowa_.Przetarg(s, przetarg, czesc, w); });
    }

    const auto oferent = Pole(pola, KluczKolumny::Oferent), id = Pole(pola, KluczKolumny::IdOferenta);
    if (!oferent.empty() || !id.empty()) {
        const auto klucz = id.empty() ? oferent : id;
        o.Oferent = Wpisz(oferent_, klucz, [&](std::string_view s) {
            return budowa_.Oferent(s, oferent.empty() ? id : oferent, w);
        });
    } else if (kol_[static_cast<std::size_t>(KluczKolumny::Oferent)] != kBrakKolumny ||
               kol_[static_cast<std::size_t>(KluczKolumny::IdOferenta)] != kBrakKolumny) {
        ++bez_oferenta_;
    }

    std::string_view waluta_kwoty, waluta_szacunku;
    const auto liczba = [&](KluczKolumny k) {
        const auto c = kol_[static_cast<std::size_t>(k)];
        return c < pola.size() && zrodlo_.Liczba(c);
    };
    if (kwoty_.KolumnaPliku != kBrakKolumny)
        o.Kwota = Kwota(Pole(pola, KluczKolumny::Kwota), kwoty_.KolumnaPliku, w, liczba(KluczKolumny::Kwota),
                        kwoty_, waluta_kwoty);
    if (szacunki_.KolumnaPliku != kBrakKolumny)
        o.Szacunek = Kwota(Pole(pola, KluczKolumny::Szacunek), szacunki_.KolumnaPliku, w,
                           liczba(KluczKolumny::Szacunek), szacunki_, waluta_szacunku);
    auto waluta = Pole(pola, KluczKolumny::Waluta);
    if (waluta.empty())
        waluta = waluta_kwoty.empty() ? waluta_szacunku : waluta_kwoty;
    if (!waluta.empty())
        o.Waluta = Wpisz(waluta_, waluta, [&](std::string_view s) { return budowa_.Waluta(s); });

    if (const auto c = kol_[static_cast<std::size_t>(KluczKolumny::Zwyciezca)]; c != kBrakKolumny)
        o.Zwyciezca = Flaga(Pole(pola, KluczKolumny::Zwyciezca), c, w, iks_zwyciezcy_);
    if (const auto c = kol_[static_cast<std::size_t>(KluczKolumny::Etykieta)]; c != kBrakKolumny)
        o.Etykieta = Flaga(Pole(pola, KluczKolumny::Etykieta), c, w, iks_etykiety_);
    if (const auto c = kol_[static_cast<std::size_t>(KluczKolumny::Data)]; c != kBrakKolumny) {
        const auto data = Pole(pola, KluczKolumny::Data);
        int rodzaj = 0;
        if (!data.empty() && !CzytajDate(data, o.Data, &rodzaj))
            throw BladWczytywania(Miejsce(nazwa_, w) + Kolumna(c, naglowki_) + ": " + Cytat(data) +
                                  " nie jest datą; dozwolone: 2024-03-05 (ISO 8601, z godziną lub bez), "
                                  "05.03.2024, sam rok 2024 albo sekundy od 1970 (czas uniksowy).");
        if (rodzaj == 1)
            lata_.push_back(
                {static_cast<std::uint32_t>(budowa_.LiczbaOfert()), std::atoll(std::string(data).c_str())});
        sekundy_ = sekundy_ || rodzaj == 2;
        // pandas writes its missing time (NaT, the least 64-bit count of nanoseconds) as these seconds.
        if (rodzaj == 2 && o.Data == kBrakDatyPandas) {
            o.Data = kBrakDaty;
            ++daty_pandas_;
        }
    }
    if (const auto s = Pole(pola, KluczKolumny::Zamawiajacy); !s.empty())
        o.Zamawiajacy = Wpisz(zamawiajacy_, s, [&](std::string_view v) { return budowa_.Zamawiajacy(v); });
    if (const auto s = Pole(pola, KluczKolumny::Region); !s.empty())
        o.Region = Wpisz(region_, s, [&](std::string_view v) { return budowa_.Region(v); });
    if (const auto s = Pole(pola, KluczKolumny::Cpv); !s.empty())
        o.Cpv = Wpisz(cpv_, s, [&](std::string_view v) { return budowa_.Cpv(v); });

    auto& t = budowa_.Tabela();
    for (std::size_t i = 0; i < dodatkowe_.size(); ++i) {
        auto& d = dodatkowe_[i];
        auto& k = t.Dodatkowe[i];
        const auto s = d.Kolumna < pola.size() ? pola[d.Kolumna] : std::string_view();
        std::uint32_t indeks = kBrak;
        if (!s.empty())
            indeks = Wpisz(d.Ostatnia, s, [&](std::string_view v) {
                const auto [it, nowy] =
                    d.Indeks.try_emplace(std::string(v), static_cast<std::uint32_t>(k.Wartosci.size()));
                if (nowy)
                    k.Wartosci.emplace_back(v);
                return it->second;
            });
        k.Indeksy.push_back(indeks);
    }
    budowa_.Dodaj(o);
}

void CzytnikTabeli::RozstrzygnijKwoty(DowodyKwot& d, bool szacunek) {
    if (d.KolumnaPliku == kBrakKolumny)
        return;
    auto& t = budowa_.Tabela();
    const auto kolumna = Kolumna(d.KolumnaPliku, naglowki_);
    char sep = opcje_.Dziesietny;
    if (!sep) {
        if (d.WierszPrzecinka && d.WierszKropki)
            throw BladWczytywania(Miejsce(nazwa_, 0) + kolumna + ": komórka " + Cytat(d.TekstPrzecinka) +
                                  " (wiersz " + TekstLiczby(d.WierszPrzecinka) +
                                  ") ma przecinek dziesiętny, a komórka " + Cytat(d.TekstKropki) +
                                  " (wiersz " + TekstLiczby(d.WierszKropki) +
                                  ") kropkę dziesiętną; w jednej kolumnie separator musi być jeden. Wskaż go "
                                  "opcją --decimal , albo --decimal .");
        sep = d.WierszPrzecinka ? ',' : d.WierszKropki ? '.' : 0;
        if (!sep && d.WierszDwuznaczny)
            throw BladWczytywania(Miejsce(nazwa_, d.WierszDwuznaczny) + kolumna + ": " +
                                  Cytat(d.TekstDwuznaczny) +
                                  " można odczytać na dwa sposoby (tysiące albo ułamek), a żadna komórka "
                                  "kolumny tego nie rozstrzyga; wskaż separator dziesiętny opcją --decimal , "
                                  "albo --decimal .");
        for (const auto& a : d.Dwuznaczne)
            if (a.Znak == sep)
                (szacunek ? t.Oferty[a.Oferta].Szacunek : t.Oferty[a.Oferta].Kwota) = a.Dziesietna;
    }
    std::string uwaga = "Kwoty, " + kolumna + ": ";
    if (opcje_.Dziesietny)
        uwaga += std::string("separator dziesiętny „") + sep + "” (opcja --decimal).";
    else if (sep)
        uwaga += std::string("separator dziesiętny „") + sep +
                 "”, rozpoznany ze wszystkich komórek kolumny (np. " +
                 Cytat(sep == ',' ? d.TekstPrzecinka : d.TekstKropki) + " w wierszu " +
                 TekstLiczby(sep == ',' ? d.WierszPrzecinka : d.WierszKropki) + ").";
    else
        uwaga += "same liczby całkowite, bez separatora dziesiętnego.";
    t.Ostrzezenia.push_back(uwaga);
    if (!szacunek && (d.Ulamki || opcje_.Dziesietny))
        t.SeparatorDziesietny = sep;
}

void CzytnikTabeli::Zakoncz() {
    auto& t = budowa_.Tabela();
    RozstrzygnijKwoty(kwoty_, false);
    RozstrzygnijKwoty(szacunki_, true);
    if (sekundy_ && !lata_.empty()) {
        for (const auto& r : lata_)
            t.Oferty[r.Oferta].Data = r.Liczba;
        t.Ostrzezenia.push_back(
            "Daty: kolumna ma liczby całkowite różnej długości, więc wszystkie, także "
            "czterocyfrowe, odczytano jako sekundy od 1970 (czas uniksowy), nie jako lata.");
    }
    if (daty_pandas_)
        t.Ostrzezenia.push_back(
            "Daty: " + TekstLiczby(daty_pandas_) +
            " komórek z liczbą -9223372037, którą biblioteka pandas zapisuje brak daty (NaT), "
            "odczytano jako brak daty.");
    if (iks_zwyciezcy_ || iks_etykiety_)
        for (auto& o : t.Oferty) {
            if (iks_zwyciezcy_ && o.Zwyciezca < 0)
                o.Zwyciezca = 0;
            if (iks_etykiety_ && o.Etykieta < 0)
                o.Etykieta = 0;
        }
    if (iks_zwyciezcy_)
        t.Ostrzezenia.push_back("Zwycięzców oznaczono znakiem X: pusta komórka to oferta niewybrana.");
    if (bez_oferenta_)
        t.Ostrzezenia.push_back("Oferty bez oferenta (pusta komórka): " + TekstLiczby(bez_oferenta_) +
                                "; liczą się w cenach, nie w tym, kto gdzie składał oferty.");
    if (puste_)
        t.Ostrzezenia.push_back("Pominięte puste wiersze: " + TekstLiczby(puste_) + ".");
}

void CzytnikTabeli::Czytaj() {
    auto& t = budowa_.Tabela();
    t.Naglowek = true;
    bool naglowek = false;
    while (zrodlo_.Nastepny()) {
        const auto& pola = zrodlo_.Pola();
        bool pusty = true;
        for (const auto p : pola)
            pusty = pusty && p.empty();
        if (pusty) {
            ++puste_;
            continue;
        }
        if (!naglowek) {
            naglowek = true;
            wiersz_naglowka_ = zrodlo_.Wiersz();
            naglowki_.assign(pola.begin(), pola.end());
            while (!naglowki_.empty() && naglowki_.back().empty())
                naglowki_.pop_back();
            UstalKolumny();
            continue;
        }
        Wiersz(pola, zrodlo_.Wiersz());
    }
    if (!naglowek)
        throw BladWczytywania(Miejsce(nazwa_, 0) + "brak wiersza nagłówka z nazwami kolumn.");
    Zakoncz();
}

} // namespace

bool WygladaNaTabele(std::string_view tekst, char separator, const std::string& nazwa) {
    auto naglowki = PierwszyWiersz(tekst, separator, nazwa);
    while (!naglowki.empty() && naglowki.back().empty())
        naglowki.pop_back();
    if (naglowki.size() < 2)
        return false;
    const auto k = KolumnyZNaglowkow(naglowki);
    const auto jest = [&](KluczKolumny klucz) { return k[static_cast<std::size_t>(klucz)] != kBrakKolumny; };
    // Two columns are the long form (bidder, area) unless they are a tender and its amounts or winners.
    const bool ceny = jest(KluczKolumny::Kwota) || jest(KluczKolumny::Zwyciezca);
    if (naglowki.size() == 2)
        return jest(KluczKolumny::Przetarg) && ceny;
    return jest(KluczKolumny::Przetarg) &&
           (jest(KluczKolumny::Oferent) || jest(KluczKolumny::IdOferenta) || ceny);
}

void CzytajTabele(ZrodloWierszy& zrodlo, const std::string& nazwa, const OpcjeWczytywania& opcje,
                  BudowaPrzetargow& budowa) {
    CzytnikTabeli(zrodlo, nazwa, opcje, budowa).Czytaj();
}

} // namespace zmowy
