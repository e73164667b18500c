#include "behaviour/teksty_analizy.hpp"

#include "behaviour/teksty_rozkladu.hpp"
#include "import/wartosci.hpp"
#include "model/arytmetyka.hpp"
#include "numbers/czytelne.hpp"
#include "numbers/liczby.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <limits>

namespace zmowy {

namespace {

std::string Calkowita(std::int64_t v) {
    return FloatToStr(v);
}

std::string NazwaFormatu(const std::string& f) {
    if (f == "long")
        return "długi (oferent, obszar)";
    if (f == "matrix")
        return "macierz obecności";
    if (f == "ocds")
        return "OCDS";
    if (f == "table")
        return "tabela ofert";
    return f;
}

std::string NazwaSeparatora(char s) {
    switch (s) {
    case ';':
        return "„;”";
    case ',':
        return "„,”";
    case '\t':
        return "tabulator";
    default:
        return std::string(1, s);
    }
}

std::string PoleCsv(const std::string& tekst) {
    if (tekst.find_first_of(";\"\r\n") == std::string::npos)
        return tekst;
    std::string w = "\"";
    for (const char c : tekst) {
        if (c == '"')
            w += '"';
        w += c;
    }
    return w + "\"";
}

} // namespace

std::string ZPrzecinkiem(std::string tekst) {
    const std::string& s = SeparatorDziesietny();
    if (s != ",")
        if (const auto i = tekst.find(s); i != std::string::npos)
            return std::string(tekst, 0, i).append(",").append(tekst, i + s.size());
    return tekst;
}

std::string TekstP(double p) {
    char bufor[40];
    std::snprintf(bufor, sizeof bufor, "%.4g", p);
    return FloatToStr(std::strtod(bufor, nullptr));
}

std::string TekstPliku(const std::string& plik, const std::string& sha256) {
    return "Plik: " + plik + (sha256.empty() ? "" : "\nSHA-256: " + sha256);
}

std::string TekstWczytanych(const TabelaOfert& t) {
    // "label: number" throughout, so that no count needs its Polish plural form.
    const auto Ile = [](std::size_t n) { return Calkowita(static_cast<std::int64_t>(n)); };
    std::string s = "Wczytane oferty: " + Ile(t.Oferty) + "; oferenci: " + Ile(t.Oferenci.size()) +
                    "; obszary: " + Ile(t.Obszary.size()) +
                    "; powtórzone oferty złożone w jedną: " + Ile(t.Duplikaty) +
                    ".\nFormat: " + NazwaFormatu(t.Format);
    if (t.Separator)
        s += ", separator " + NazwaSeparatora(t.Separator);
    s += ", kodowanie " + t.Kodowanie;
    if (t.Format != "ocds")
        s += std::string(", wiersz nagłówka: ") + (t.Naglowek ? "rozpoznany" : "brak");
    return s + ".";
}

std::string TekstOdczytu(const OpisOdczytu& o) {
    const auto Ile = [](std::uint64_t n) { return Calkowita(static_cast<std::int64_t>(n)); };
    const auto& l = o.Liczby;
    std::string s = "Odczytane oferty: " + Ile(l.Oferty) + "; przetargi: " + Ile(l.Przetargi) +
                    "; oferenci: " + Ile(l.Oferenci) +
                    "; przetargi z jedną ofertą: " + Ile(l.PrzetargiJednejOferty) +
                    (o.MaKwoty ? "; oferty bez kwoty: " + Ile(l.BezKwoty) : std::string()) + ".";
    if (o.MaZwyciezcow)
        s += "\nZwycięskie oferty: " + Ile(l.Zwyciezcy) +
             "; przetargi bez zwycięzcy: " + Ile(l.BezZwyciezcy) +
             "; przetargi z kilkoma zwycięzcami: " + Ile(l.WieluZwyciezcow) + ".";
    if (!o.MaKwoty || !o.MaZwyciezcow)
        s += std::string("\nPlik nie podaje ") + (!o.MaKwoty && !o.MaZwyciezcow
                                                      ? "kwot ofert ani tego, które wygrały."
                                                  : !o.MaKwoty ? "kwot ofert."
                                                               : "tego, które oferty wygrały.");
    if (!o.MaOferentow)
        s += "\nPlik nie wymienia oferentów: są przetargi i kwoty, ale analiza tego, kto gdzie składał "
             "oferty, "
             "wymaga oferentów.";
    if (l.DataOd != kBrakDaty) {
        char od[32], do_[32];
        s += "\nDaty: od " + std::string(TekstDaty(l.DataOd, od)) + " do " +
             std::string(TekstDaty(l.DataDo, do_)) + ".";
    }
    if (!o.Waluty.empty()) {
        s += "\nWaluty:";
        for (std::size_t i = 0; i < o.Waluty.size(); ++i)
            s += (i ? ", " : " ") + o.Waluty[i];
        s += ".";
    }
    if (o.SeparatorDziesietny)
        s += std::string("\nSeparator dziesiętny kwot: „") + o.SeparatorDziesietny + "”.";
    if (l.Powtorzone)
        s += "\nKolejne oferty tego samego oferenta w jednym przetargu (wariant, konsorcjum): " +
             Ile(l.Powtorzone) +
             "; każda zostaje ofertą, w tym, kto gdzie składał oferty, oferent liczy się raz.";
    if (!o.Kolumny.empty()) {
        s += "\nKolumny:";
        for (std::size_t i = 0; i < o.Kolumny.size(); ++i) {
            const auto& k = o.Kolumny[i];
            s += (i ? "; " : " ") + k.Klucz + " — kolumna " + Ile(k.Numer) +
                 (k.Naglowek.empty() ? "" : " „" + k.Naglowek + "”") +
                 (k.Powod == "--columns"  ? " (opcja --columns)"
                  : k.Powod == "nagłówek" ? " (rozpoznana po nagłówku)"
                                          : " (" + k.Powod + ")");
        }
        s += ".";
    }
    return s;
}

std::string TekstObserwacji(const Obserwacja& o) {
    std::string s = "A = " + TekstLicznika(o.A) + ", F = " + TekstLicznika(o.F) +
                    "; kolizje: " + TekstLicznika(o.Kolizje) +
                    "; obszary konkurencyjne: " + TekstLicznika(o.Obszary);
    if (o.Rozlaczne)
        s += "; pary bez wspólnych obszarów (Z): " + TekstLicznika(*o.Rozlaczne);
    if (o.CScore)
        s += "; C-score: " + TekstCzytelnejStatystyki(*o.CScore);
    return s + ".";
}

std::string TekstTestu(const char* co, std::int64_t obserwowana, const std::optional<long double>& dokladne,
                       const std::optional<PWartoscMonteCarlo>& mc, std::uint32_t ziarno,
                       const std::optional<SzacunekWazony>& wazony) {
    std::string s = std::string("P(") + co + " ≤ " + TekstLicznika(obserwowana) + "): dokładnie ";
    s += dokladne ? TekstCzytelnyP(static_cast<double>(*dokladne))
                  : "nie do policzenia w budżecie obliczeń dokładnych";
    s += "; Monte Carlo ";
    if (mc)
        s += TekstCzytelnyP(mc->p) + ", przedział 95 % [" + TekstCzytelnyP(mc->Dolna) + "; " +
             TekstCzytelnyP(mc->Gorna) + "] (" + TekstLicznika(mc->b) + " z " + TekstLicznika(mc->N) +
             " prób, ziarno " + Calkowita(ziarno) + ")";
    else
        s += "nie policzono";
    if (wazony)
        s += "; " + TekstSzacunkuWazonego(*wazony);
    return s + ".";
}

std::string TekstSzacunkuWazonego(const SzacunekWazony& w) {
    const std::string losowania = TekstLicznika(w.Losowania) + " losowań";
    if (!w.p)
        return "losowanie ważone: żadne z " + losowania + " nie trafiło w ogon, więc szacunku brak";
    // An estimate is never 0 (a draw hit the tail); one below the doubles' range is shown by its bound.
    const auto Dodatnia = [](long double v) {
        return v > 0 && static_cast<double>(v) == 0 ? std::numeric_limits<double>::denorm_min()
                                                    : static_cast<double>(v);
    };
    return "szacunek z losowania ważonego " + TekstCzytelnyP(Dodatnia(*w.p)) + " (błąd względny " +
           TekstCzytelnejStatystyki(static_cast<double>(100 * w.BladWzgledny)) +
           " %, przedział 95 % z przybliżenia normalnego [" + TekstCzytelnyP(static_cast<double>(w.Dolna)) +
           "; " + TekstCzytelnyP(Dodatnia(w.Gorna)) + "]; " + losowania + ", " + TekstLicznika(w.Trafienia) +
           " w ogonie, θ = " + TekstCzytelnejStatystyki(w.Theta) + ")";
}

std::string TekstTestuKolizji(const WynikAnalizy& w) {
    if (!w.Niezalezni)
        return "Modelu niezależnych oferentów nie wybrano.";
    return TekstTestu("liczba kolizji", w.Dane.Kolizje, w.DokladneKolizje, w.McKolizje, w.Ziarno,
                      w.WazoneKolizje);
}

std::string TekstTestuObszarow(const WynikAnalizy& w) {
    if (!w.Niezalezni)
        return "";
    return TekstTestu("liczba obszarów konkurencyjnych", w.Dane.Obszary, w.DokladneObszary, w.McObszary,
                      w.Ziarno, w.WazoneObszary);
}

std::string TekstTestuStalego(const WynikAnalizy& w) {
    if (!w.StalyZamowiony)
        return "Modelu o stałych brzegach nie wybrano.";
    if (!w.Staly)
        return "Model o stałych brzegach: nie policzono (zob. uwagi).";
    const WynikModeluStalego& f = *w.Staly;
    const auto Ogon = [](const std::string& co, const PWartoscMonteCarlo& p) {
        return "P(" + co + ") = " + TekstCzytelnyP(p.p) + ", przedział 95 % [" + TekstCzytelnyP(p.Dolna) +
               "; " + TekstCzytelnyP(p.Gorna) + "] (" + TekstLicznika(p.b) + " z " + TekstLicznika(p.N) +
               " próbek)";
    };
    return "Model o stałych brzegach (każdy oferent z tyloma obszarami, a każdy obszar z tyloma oferentami, "
           "co w danych; kolizje i obszary konkurencyjne są w nim stałe): " +
           Ogon("pary bez wspólnych obszarów ≥ " + TekstLicznika(w.Dane.Rozlaczne.value_or(0)), f.Rozlaczne) +
           "; " + Ogon("C-score ≥ " + TekstCzytelnejStatystyki(w.Dane.CScore.value_or(0)), f.CScore) +
           ". Łańcuch: rozgrzewka " + Calkowita(f.Rozgrzewka) + " wymian, próbka co " +
           Calkowita(f.Przerzedzenie) + " wymian, wymieniający się oferenci: " + Calkowita(f.Aktywni) +
           ", ziarno " + Calkowita(static_cast<std::int64_t>(f.Ziarno)) + ".";
}

std::string TekstPar(const WynikAnalizy& w) {
    if (w.ParyPominiete)
        return "Tabeli par nie policzono: oferentów jest zbyt wielu.";
    std::int64_t podejrzane = 0, stale = 0;
    for (const Para& p : w.Pary) {
        podejrzane += Podejrzana(p) ? 1 : 0;
        stale += PodejrzanaStala(p) ? 1 : 0;
    }
    std::string s = "Par oferentów: " + TekstLicznika(static_cast<std::int64_t>(w.Pary.size())) +
                    "; podejrzanych (q < " + FloatToStr(kProgPodejrzanejPary) +
                    "): " + TekstLicznika(podejrzane);
    if (w.Staly)
        s += " przy niezależnych oferentach, " + TekstLicznika(stale) + " przy stałych brzegach";
    return s + ".";
}

std::string TekstUwag(const WynikAnalizy& w) {
    std::string s;
    for (const auto& u : w.Ostrzezenia)
        s.append(s.empty() ? "" : "\n").append(u);
    return s;
}

std::string TekstKomorkiPary(const TabelaOfert& t, const WynikAnalizy& w, const Para& p, KolumnaPary k,
                             bool pelna) {
    switch (k) {
    case KolumnaPary::OferentA:
        return t.Oferenci[p.a];
    case KolumnaPary::OferentB:
        return t.Oferenci[p.b];
    case KolumnaPary::Podejrzana:
        return Podejrzana(p) ? "tak" : "";
    case KolumnaPary::PodejrzanaStala:
        return w.Staly && PodejrzanaStala(p) ? "tak" : "";
    case KolumnaPary::PDolnyStaly:
    case KolumnaPary::QDolnyStaly:
        if (!w.Staly)
            return "";
        break;
    default:
        break;
    }
    const double v = WartoscKomorkiPary(w, p, k);
    if (k == KolumnaPary::KA || k == KolumnaPary::KB || k == KolumnaPary::Wspolne)
        return pelna ? Calkowita(static_cast<std::int64_t>(v)) : TekstLicznika(static_cast<std::int64_t>(v));
    if (pelna)
        return FloatToStr(v);
    return k == KolumnaPary::Oczekiwane ? TekstCzytelnejStatystyki(v) : TekstCzytelnyP(v);
}

double WartoscKomorkiPary(const WynikAnalizy& w, const Para& p, KolumnaPary k) {
    const auto& kk = w.Dane.k;
    switch (k) {
    case KolumnaPary::KA:
        return static_cast<double>(kk[p.a]);
    case KolumnaPary::KB:
        return static_cast<double>(kk[p.b]);
    case KolumnaPary::Wspolne:
        return p.Wspolne;
    case KolumnaPary::Oczekiwane:
        return static_cast<double>(OczekiwaneWspolne(kk[p.a], kk[p.b], w.Dane.A));
    case KolumnaPary::PDolny:
        return p.PDolny;
    case KolumnaPary::QDolny:
        return p.QDolny;
    case KolumnaPary::PDolnyStaly:
        return p.PDolnyStaly;
    case KolumnaPary::QDolnyStaly:
        return p.QDolnyStaly;
    default:
        return 0;
    }
}

std::string CsvPar(const TabelaOfert& t, const WynikAnalizy& w) {
    std::string s = "\xEF\xBB\xBF";
    const int kolumny = LiczbaKolumnPar(w);
    for (int c = 0; c < kolumny; ++c)
        s.append(c ? ";" : "").append(PoleCsv(kNaglowkiPar[static_cast<std::size_t>(c)]));
    s += "\r\n";
    for (const Para& p : w.Pary) {
        for (int c = 0; c < kolumny; ++c)
            s.append(c ? ";" : "")
                .append(PoleCsv(ZPrzecinkiem(TekstKomorkiPary(t, w, p, static_cast<KolumnaPary>(c), true))));
        s += "\r\n";
    }
    return s;
}

std::string TsvPar(const TabelaOfert& t, const WynikAnalizy& w, const std::vector<std::size_t>& pary,
                   const std::vector<KolumnaPary>& kolumny) {
    const auto Pole = [](const std::string& tekst) {
        if (tekst.find_first_of("\t\r\n\"") == std::string::npos)
            return tekst;
        std::string s = "\"";
        for (const char c : tekst) {
            if (c == '"')
                s += '"';
            s += c;
        }
        return s + "\"";
    };
    std::string s;
    for (std::size_t c = 0; c < kolumny.size(); ++c)
        s.append(c ? "\t" : "").append(Pole(kNaglowkiPar[static_cast<std::size_t>(kolumny[c])]));
    s += "\n";
    for (const std::size_t i : pary) {
        for (std::size_t c = 0; c < kolumny.size(); ++c)
            s.append(c ? "\t" : "").append(Pole(TekstKomorkiPary(t, w, w.Pary[i], kolumny[c], true)));
        s += "\n";
    }
    return s;
}

std::string NazwaProponowana(const std::string& plik_danych, const std::string& przyrostek,
                             const std::string& rozszerzenie) {
    std::string nazwa = plik_danych.substr(plik_danych.find_last_of("/\\") + 1);
    if (const auto kropka = nazwa.find_last_of('.'); kropka != std::string::npos && kropka > 0)
        nazwa.resize(kropka);
    if (nazwa.empty())
        nazwa = "analiza";
    return nazwa + przyrostek + rozszerzenie;
}

std::string ZRozszerzeniem(const std::string& sciezka, const std::string& rozszerzenie) {
    const auto Male = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    if (sciezka.size() > rozszerzenie.size() &&
        Male(sciezka.substr(sciezka.size() - rozszerzenie.size())) == Male(rozszerzenie))
        return sciezka;
    return sciezka + rozszerzenie;
}

std::string TekstParyNaMapie(const TabelaOfert& t, const WynikAnalizy& w, const Para& p) {
    const auto Komorka = [&](KolumnaPary k) { return TekstKomorkiPary(t, w, p, k); };
    return Komorka(KolumnaPary::OferentA) + " – " + Komorka(KolumnaPary::OferentB) +
           "\nk: " + Komorka(KolumnaPary::KA) + " i " + Komorka(KolumnaPary::KB) +
           "; wspólne obszary: " + Komorka(KolumnaPary::Wspolne) +
           ", oczekiwane: " + Komorka(KolumnaPary::Oczekiwane) +
           "\nP(wspólnych ≤ obs.) = " + Komorka(KolumnaPary::PDolny) +
           "; q = " + Komorka(KolumnaPary::QDolny) + (Podejrzana(p) ? "; para podejrzana" : "");
}

std::string TekstPodsumowania(const TabelaOfert& t, const WynikAnalizy& w, const std::string& plik,
                              const OpisOdczytu* odczyt) {
    std::string s = TekstPliku(plik, t.Sha256) + "\n" + TekstWczytanych(t) + "\n";
    if (odczyt)
        s.append(TekstOdczytu(*odczyt)).append("\n");
    s.append(TekstObserwacji(w.Dane)).append("\n").append(TekstTestuKolizji(w)).append("\n");
    if (const auto obszary = TekstTestuObszarow(w); !obszary.empty())
        s += obszary + "\n";
    s += TekstTestuStalego(w) + "\n" + TekstPar(w) + "\n";
    // The suspicious pairs, or the ten with the smallest tails when none is.
    const int kolumny = LiczbaKolumnPar(w);
    const auto podejrzane = static_cast<std::size_t>(
        std::count_if(w.Pary.begin(), w.Pary.end(), [&](const Para& p) { return PodejrzanaWWyniku(w, p); }));
    const std::size_t ile = std::min<std::size_t>(w.Pary.size(), podejrzane > 0 ? podejrzane : 10);
    if (ile > 0) {
        s += podejrzane > 0 ? "Pary podejrzane:\n" : "Pary o najmniejszym P (żadna nie jest podejrzana):\n";
        for (int c = 0; c < kolumny; ++c)
            s.append(c ? "\t" : "").append(kNaglowkiPar[static_cast<std::size_t>(c)]);
        s += "\n";
    }
    for (std::size_t i = 0, wypisane = 0; i < w.Pary.size() && wypisane < ile; ++i) {
        if (podejrzane > 0 && !PodejrzanaWWyniku(w, w.Pary[i]))
            continue;
        for (int c = 0; c < kolumny; ++c)
            s.append(c ? "\t" : "").append(TekstKomorkiPary(t, w, w.Pary[i], static_cast<KolumnaPary>(c)));
        s += "\n";
        ++wypisane;
    }
    if (const auto uwagi = TekstUwag(w); !uwagi.empty())
        s += "Uwagi:\n" + uwagi + "\n";
    return s + kZastrzezenie + "\n";
}

std::string TekstPostepuAnalizy(std::int64_t wykonane, std::int64_t wszystkie) {
    return "Próby: " + Calkowita(wykonane) + " z " + Calkowita(wszystkie) + ".";
}

std::string TekstPostepuAnalizy(const OpcjeAnalizy& opcje, std::int64_t wykonane) {
    return TekstPostepuAnalizy(opcje, wykonane,
                               (opcje.Niezalezni ? opcje.Proby : 0) + (opcje.Staly ? opcje.Proby : 0));
}

std::string TekstPostepuAnalizy(const OpcjeAnalizy& opcje, std::int64_t wykonane, std::int64_t wszystkie) {
    if (!opcje.Niezalezni)
        return "Próbki łańcucha (stałe brzegi): " + Calkowita(wykonane) + " z " + Calkowita(opcje.Proby) +
               ".";
    if (wykonane < opcje.Proby)
        return TekstPostepuAnalizy(wykonane, opcje.Proby);
    const std::int64_t wazone =
        std::max<std::int64_t>(0, wszystkie - opcje.Proby - (opcje.Staly ? opcje.Proby : 0));
    if (wykonane < opcje.Proby + wazone)
        return TekstPostepuSzacunku(wykonane - opcje.Proby, wazone);
    return "Próbki łańcucha (stałe brzegi): " + Calkowita(wykonane - opcje.Proby - wazone) + " z " +
           Calkowita(opcje.Proby) + ".";
}

EtapPostepu EtapAnalizy(const OpcjeAnalizy& opcje, std::int64_t wykonane, std::int64_t wszystkie) {
    const auto Udzial = [](std::int64_t w, std::int64_t n) {
        return n > 0 ? std::clamp(static_cast<double>(w) / static_cast<double>(n), 0.0, 1.0) : 1.0;
    };
    const std::string opis = TekstPostepuAnalizy(opcje, wykonane, wszystkie);
    if (!opcje.Niezalezni)
        return {1, 1, opis, Udzial(wykonane, opcje.Proby)};
    const std::int64_t wazone =
        std::max<std::int64_t>(0, wszystkie - opcje.Proby - (opcje.Staly ? opcje.Proby : 0));
    const int etapow = 2 + (wazone > 0 ? 1 : 0) + (opcje.Staly ? 1 : 0);
    if (wykonane < opcje.Proby)
        return {2, etapow, opis, Udzial(wykonane, opcje.Proby)};
    if (wykonane < opcje.Proby + wazone)
        return {3, etapow, opis, Udzial(wykonane - opcje.Proby, wazone)};
    return {etapow, etapow, opis, Udzial(wykonane - opcje.Proby - wazone, opcje.Staly ? opcje.Proby : 0)};
}

std::string TekstPostepuDokladnego(double udzial) {
    const auto procent = static_cast<std::int64_t>(std::clamp(udzial, 0.0, 1.0) * 100.0);
    return "Obliczenie dokładne: " + Calkowita(procent) + " %";
}

std::string TekstBleduZapisu(const std::string& plik, const std::string& powod) {
    return "Nie zapisano pliku „" + plik + "”: " + powod +
           ". Poprzednia zawartość pliku, jeśli był, "
           "pozostała bez zmian.";
}

std::uint32_t CzytajZiarno(const std::string& tekst) {
    const std::int64_t v = CzytajCalkowita(tekst);
    if (v < 0 || v > std::int64_t{0xFFFFFFFF})
        throw BladDanych("Ziarno musi być liczbą od 0 do 4294967295; podano „" + tekst + "”.");
    return static_cast<std::uint32_t>(v);
}

} // namespace zmowy
