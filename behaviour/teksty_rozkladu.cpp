#include "behaviour/teksty_rozkladu.hpp"

#include "behaviour/teksty_analizy.hpp"
#include "model/arytmetyka.hpp"
#include "numbers/liczby.hpp"

#include <algorithm>

namespace zmowy {

namespace {

std::string Zdanie(std::int64_t t, std::int64_t c, const std::string& pKolizji,
                   const std::string& pObszarow) {
    return "Jeśli oferenci wybierali obszary niezależnie, tak mało kolizji (≤ " + FloatToStr(t) +
           ") zdarza się z prawdopodobieństwem " + pKolizji + ", a tak mało obszarów konkurencyjnych (≤ " +
           FloatToStr(c) + ") z prawdopodobieństwem " + pObszarow +
           "; im mniejsze prawdopodobieństwo, tym mocniejsza przesłanka podziału rynku.";
}

/// A probability within the sentence: exact in full, an estimate to four digits marked "≈".
std::string WZdaniu(const std::optional<long double>& dokladne, const std::optional<SzacunekWazony>& s) {
    if (dokladne)
        return FloatToStr(*dokladne);
    if (s && s->p)
        return "≈ " + TekstP(static_cast<double>(*s->p));
    return "nieznanym (losowanie ważone nie trafiło w ogon)";
}

} // namespace

std::string TekstTestuPodzialu(std::int64_t t, std::int64_t c, long double pKolizji, long double pObszarow) {
    return Zdanie(t, c, FloatToStr(pKolizji), FloatToStr(pObszarow));
}

std::string TekstTestuPodzialu(const ObliczonyTest& w) {
    if (w.Dokladny())
        return TekstTestuPodzialu(w.t, w.c, *w.PKolizji, *w.PObszarow);
    std::string s =
        Zdanie(w.t, w.c, WZdaniu(w.PKolizji, w.SzacunekKolizji), WZdaniu(w.PObszarow, w.SzacunekObszarow));
    const auto Linia = [&](const char* co, std::int64_t prog, const std::optional<SzacunekWazony>& szacunek) {
        if (szacunek)
            s += std::string("\nP(") + co + " ≤ " + FloatToStr(prog) +
                 "): " + TekstSzacunkuWazonego(*szacunek) + ", ziarno " +
                 FloatToStr(static_cast<std::int64_t>(w.Szacunek.Ziarno)) + ".";
    };
    Linia("liczba kolizji", w.t, w.SzacunekKolizji);
    Linia("liczba obszarów konkurencyjnych", w.c, w.SzacunekObszarow);
    // The refusals' reasons (one per tail refused), without their advice to take the batch's estimate:
    // the estimate is here.
    std::string odmowa = w.Odmowa;
    const std::string rada = kRadaSymulacji;
    for (auto i = odmowa.find(rada); i != std::string::npos; i = odmowa.find(rada, i))
        odmowa.erase(i, rada.size());
    return s + "\nWartości oznaczone „≈” to szacunki, nie wartości dokładne. " + odmowa;
}

std::string TekstPOgona(const std::optional<long double>& dokladne, const std::optional<SzacunekWazony>& s) {
    if (dokladne)
        return FloatToStr(*dokladne);
    if (!s)
        return "—";
    if (!s->p)
        return "brak szacunku (żadne z " + FloatToStr(s->Losowania) + " losowań ważonych nie trafiło w ogon)";
    return "≈ " + TekstP(static_cast<double>(*s->p)) + " (szacunek z losowania ważonego, błąd względny " +
           TekstP(static_cast<double>(100 * s->BladWzgledny)) + " %)";
}

std::string TekstPunktuWykresu(KtoryRozklad ktory, const WykresRozkladu& z, std::size_t i) {
    const bool kolizje = ktory == KtoryRozklad::Kolizje;
    std::string tekst = std::string(kolizje ? "liczba kolizji: " : "liczba obszarów konkurencyjnych: ") +
                        FloatToStr(static_cast<std::int64_t>(i));
    if (z.Dokladny && i < z.Dokladny->size())
        tekst += "; prawdopodobieństwo dokładne: " + FloatToStr((*z.Dokladny)[i]);
    if (z.Czestosci && i < z.Czestosci->size())
        tekst += "; częstość w partii: " + FloatToStr(static_cast<long double>((*z.Czestosci)[i]));
    if (z.obserwacja && *z.obserwacja >= 0 && static_cast<std::size_t>(*z.obserwacja) == i)
        tekst += std::string("; zaobserwowane ") + (kolizje ? "t" : "c") + " = " + FloatToStr(*z.obserwacja);
    return tekst;
}

std::string TekstPostepuSzacunku(std::int64_t wykonane, std::int64_t wszystkie) {
    return "Losowanie ważone: " + FloatToStr(wykonane) + " z " + FloatToStr(wszystkie) + ".";
}

std::string TekstPostepuEtapu(const EtapPostepu& etap, std::optional<double> calosc) {
    const auto Procent = [](double u) {
        return std::to_string(static_cast<int>(std::clamp(u, 0.0, 1.0) * 100.0)) + " %";
    };
    std::string s = "Etap " + std::to_string(etap.Numer);
    if (etap.Etapow > 0)
        s += " z " + std::to_string(etap.Etapow);
    s += ". " + etap.Opis + "\nTen etap: " + Procent(etap.Udzial);
    if (calosc)
        return s + ", całość: " + Procent(*calosc) + " (pasek: całość).";
    return s + " (pasek: ten etap).";
}

std::int64_t CzytajLosowania(const std::string& tekst, const char* nazwa) {
    const std::int32_t v = StrToInt(tekst);
    if (v < 1)
        throw BladDanych(std::string(nazwa) + " musi być liczbą od 1 do 2147483647; podano " + IntToStr(v) +
                         ".");
    return v;
}

std::string TekstPostepuPartii(std::int64_t wykonane, std::int64_t wszystkie) {
    return "Wykonano " + FloatToStr(wykonane) + " z " + FloatToStr(wszystkie) + " prób.";
}

std::string TekstPrzerwanejPartii(std::int64_t wykonane, std::int64_t wszystkie) {
    return "Losowanie przerwano po " + FloatToStr(wykonane) + " próbach z " + FloatToStr(wszystkie) +
           " zamówionych. Siatka, średnie i przedziały ufności opisują tylko wykonane próby; ich liczba "
           "jest teraz w polu „Liczba prób przy generowaniu”.";
}

} // namespace zmowy
