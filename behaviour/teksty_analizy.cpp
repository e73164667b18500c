#include "behaviour/teksty_analizy.hpp"

#include "behaviour/teksty_rozkladu.hpp"
#include "import/wartosci.hpp"
#include "model/arytmetyka.hpp"
#include "numbers/liczby.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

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
                    "; oferty bez kwoty: " + Ile(l.BezKwoty) + ".";
    if (o.MaZwyciezcow)
        s += "\nZwycięskie oferty: " + Ile(l.Zwyciezcy) +
             "; przetargi bez zwycięzcy: " + Ile(l.BezZwyciezcy) +
             "; przetargi z kilkoma zwycięzcami: " + Ile(l.WieluZwyciezcow) + ".";
    else
        s += "\nPlik nie mówi, które oferty wygrały.";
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
    std::string s = "A = " + Calkowita(o.A) + ", F = " + Calkowita(o.F) +
                    "; kolizje: " + Calkowita(o.Kolizje) + "; obszary konkurencyjne: " + Calkowita(o.Obszary);
    if (o.Rozlaczne)
        s += "; pary bez wspólnych obszarów (Z): " + Calkowita(*o.Rozlaczne);
    if (o.CScore)
        s += "; C-score: " + TekstP(*o.CScore);
    return s + ".";
}

std::string TekstTestu(const char* co, std::int64_t obserwowana, const std::optional<long double>& dokladne,
                       const std::optional<PWartoscMonteCarlo>& mc, std::uint32_t ziarno,
                       const std::optional<SzacunekWazony>& wazony) {
    std::string s = std::string("P(") + co + " ≤ " + Calkowita(obserwowana) + "): dokładnie ";
    s += dokladne ? TekstP(static_cast<double>(*dokladne))
                  : "nie do policzenia w budżecie obliczeń dokładnych";
    s += "; Monte Carlo ";
    if (mc)
        s += TekstP(mc->p) + ", przedział 95 % [" + TekstP(mc->Dolna) + "; " + TekstP(mc->Gorna) + "] (" +
             Calkowita(mc->b) + " z " + Calkowita(mc->N) + " prób, ziarno " + Calkowita(ziarno) + ")";
    else
        s += "nie policzono";
    if (wazony)
        s += "; " + TekstSzacunkuWazonego(*wazony);
    return s + ".";
}

std::string TekstSzacunkuWazonego(const SzacunekWazony& w) {
    const std::string losowania = Calkowita(w.Losowania) + " losowań";
    if (!w.p)
        return "losowanie ważone: żadne z " + losowania + " nie trafiło w ogon, więc szacunku brak";
    return "szacunek z losowania ważonego " + TekstP(static_cast<double>(*w.p)) + " (błąd względny " +
           TekstP(static_cast<double>(100 * w.BladWzgledny)) +
           " %, przedział 95 % z przybliżenia normalnego [" + TekstP(static_cast<double>(w.Dolna)) + "; " +
           TekstP(static_cast<double>(w.Gorna)) + "]; " + losowania + ", " + Calkowita(w.Trafienia) +
           " w ogonie, θ = " + TekstP(w.Theta) + ")";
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
        return "P(" + co + ") = " + TekstP(p.p) + ", przedział 95 % [" + TekstP(p.Dolna) + "; " +
               TekstP(p.Gorna) + "] (" + Calkowita(p.b) + " z " + Calkowita(p.N) + " próbek)";
    };
    return "Model o stałych brzegach (każdy oferent z tyloma obszarami, a każdy obszar z tyloma oferentami, "
           "co w danych; kolizje i obszary konkurencyjne są w nim stałe): " +
           Ogon("pary bez wspólnych obszarów ≥ " + Calkowita(w.Dane.Rozlaczne.value_or(0)), f.Rozlaczne) +
           "; " + Ogon("C-score ≥ " + TekstP(w.Dane.CScore.value_or(0)), f.CScore) +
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
    std::string s = "Par oferentów: " + Calkowita(static_cast<std::int64_t>(w.Pary.size())) +
                    "; podejrzanych (q < " + FloatToStr(kProgPodejrzanejPary) + "): " + Calkowita(podejrzane);
    if (w.Staly)
        s += " przy niezależnych oferentach, " + Calkowita(stale) + " przy stałych brzegach";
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
        return Calkowita(static_cast<std::int64_t>(v));
    return pelna ? FloatToStr(v) : TekstP(v);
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
