#include "analysis/analiza.hpp"

#include "model/arytmetyka.hpp"
#include "model/symulacja.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zmowy {

namespace {

constexpr std::int64_t kMaks32 = std::numeric_limits<std::int32_t>::max();

std::string Liczba(std::int64_t v) {
    return std::to_string(v);
}

/// One exact tail, or nothing when the engine says it is beyond its budget.
std::optional<long double> Dokladny(const Rynek& rynek, std::int64_t t, std::int64_t c,
                                    const LimitRozkladu& limit, const std::string& co,
                                    std::vector<std::string>& ostrzezenia) {
    try {
        const auto w = TestPodzialuRynku(rynek, t, c, limit);
        return t >= 0 ? w.PKolizji : w.PObszarow;
    } catch (const BladDanych& e) {
        ostrzezenia.push_back(std::string("Dokładnego P(") + co +
                              ") nie da się policzyć w budżecie obliczeń dokładnych: " + e.what());
        return std::nullopt;
    }
}

} // namespace

void SprawdzOpcjeAnalizy(const TabelaOfert& tabela, const OpcjeAnalizy& opcje) {
    const auto widziane = static_cast<std::int64_t>(tabela.Obszary.size());
    if (opcje.A != 0 && (opcje.A < widziane || opcje.A > kMaks32))
        throw BladDanych("Liczba obszarów A musi być liczbą od " +
                         Liczba(std::max<std::int64_t>(widziane, 1)) + " do " + Liczba(kMaks32) +
                         ": w danych jest " + Liczba(widziane) +
                         " obszarów, a każdy z nich należy do rynku; podano " + Liczba(opcje.A) + ".");
    if (opcje.Proby < 1 || opcje.Proby > kMaks32)
        throw BladDanych("Liczba prób N musi być liczbą od 1 do " + Liczba(kMaks32) + "; podano " +
                         Liczba(opcje.Proby) + ".");
}

Obserwacja Obserwuj(const TabelaOfert& tabela, std::int64_t A) {
    Obserwacja o;
    o.A = A;
    o.F = static_cast<std::int64_t>(tabela.ObszaryOferenta.size());
    // Areas beyond those seen have no bidders; A itself may be far larger.
    std::vector<std::int64_t> n(tabela.Obszary.size(), 0);
    for (const auto& obszary : tabela.ObszaryOferenta) {
        o.k.push_back(static_cast<std::int64_t>(obszary.size()));
        for (const auto a : obszary)
            ++n[a];
    }
    for (const std::int64_t na : n) {
        // n_a <= F < 2^32, so C(n_a, 2) < 2^63; the sum is at most C(F, 2) * max k, checked as it grows.
        const std::int64_t c = na * (na - 1) / 2;
        if (o.Kolizje > std::numeric_limits<std::int64_t>::max() - c)
            throw BladDanych("Liczba kolizji w danych przekracza 2^63 - 1.");
        o.Kolizje += c;
        o.Obszary += na >= 2 ? 1 : 0;
    }
    return o;
}

PWartosciMonteCarlo LosujPWartosci(const Rynek& rynek, std::int64_t kolizje, std::int64_t obszary,
                                   std::int64_t N, std::uint32_t ziarno, const PostepAnalizy& postep) {
    // The p-value needs the collision tally up to the observed count; a chart of the law, its bulk too.
    const bool licz_kolizje = kolizje <= kMaksKolizjiMonteCarlo;
    std::int64_t zasieg = kolizje;
    if (licz_kolizje) {
        const long double srednia = DokladnaSredniaKolizji(rynek);
        const long double gora = srednia + 8 * std::sqrt(DokladnaWariancjaKolizji(rynek));
        if (gora < static_cast<long double>(kMaksKolizjiMonteCarlo))
            zasieg = std::max(zasieg, static_cast<std::int64_t>(std::ceil(gora)));
        else
            zasieg = kMaksKolizjiMonteCarlo;
    }
    std::vector<std::int32_t> kolizje_prob(static_cast<std::size_t>(licz_kolizje ? zasieg + 1 : 0), 0);
    std::vector<std::int32_t> obszary_prob(static_cast<std::size_t>(obszary + 1), 0);
    Generator g(ziarno);
    Partia partia(rynek, kolizje_prob, obszary_prob);
    // Pieces of about a million draws, so that progress comes a few times a second.
    const std::int64_t oferty = std::max<std::int64_t>(1, rynek.SumaOfert());
    const std::int64_t kawalek = std::clamp<std::int64_t>((std::int64_t{1} << 20) / oferty, 1, 1 << 16);
    PWartosciMonteCarlo w;
    std::int64_t wykonane = 0;
    while (wykonane < N) {
        const std::int64_t ile = std::min(kawalek, N - wykonane);
        partia.Wykonaj(g, ile);
        wykonane += ile;
        if (postep && wykonane < N && !postep(wykonane, N)) {
            w.Przerwana = true;
            break;
        }
    }
    const auto Zlicz = [](const std::vector<std::int32_t>& t, std::int64_t prog) {
        std::int64_t b = 0;
        for (std::int64_t i = 0; i <= prog && i < static_cast<std::int64_t>(t.size()); ++i)
            b += t[static_cast<std::size_t>(i)];
        return b;
    };
    if (licz_kolizje)
        w.Kolizje = PWartosc(Zlicz(kolizje_prob, kolizje), wykonane);
    w.Obszary = PWartosc(Zlicz(obszary_prob, obszary), wykonane);
    w.ProbyKolizji = std::move(kolizje_prob);
    w.ProbyObszarow = std::move(obszary_prob);
    return w;
}

WynikAnalizy Analizuj(const TabelaOfert& tabela, const OpcjeAnalizy& opcje, const PostepAnalizy& postep) {
    SprawdzOpcjeAnalizy(tabela, opcje);
    WynikAnalizy w;
    w.Ostrzezenia = tabela.Ostrzezenia;
    const std::int64_t A = opcje.A != 0 ? opcje.A : static_cast<std::int64_t>(tabela.Obszary.size());
    w.Dane = Obserwuj(tabela, A);
    const Obserwacja& o = w.Dane;
    const Rynek rynek(A, o.k);
    SprawdzParametryLosowania(rynek);

    w.DokladneKolizje =
        Dokladny(rynek, o.Kolizje, -1, opcje.Limit, "liczba kolizji ≤ " + Liczba(o.Kolizje), w.Ostrzezenia);
    w.DokladneObszary = Dokladny(rynek, -1, o.Obszary, opcje.Limit,
                                 "liczba obszarów konkurencyjnych ≤ " + Liczba(o.Obszary), w.Ostrzezenia);

    w.ZamowioneProby = opcje.Proby;
    w.Ziarno = opcje.Ziarno;
    if (o.Kolizje > kMaksKolizjiMonteCarlo)
        w.Ostrzezenia.push_back("Liczba kolizji w danych (" + Liczba(o.Kolizje) + ") przekracza " +
                                Liczba(kMaksKolizjiMonteCarlo) +
                                "; p-wartości Monte Carlo dla liczby kolizji nie policzono.");
    auto mc = LosujPWartosci(rynek, o.Kolizje, o.Obszary, opcje.Proby, opcje.Ziarno, postep);
    w.McKolizje = mc.Kolizje;
    w.McObszary = mc.Obszary;
    w.Przerwana = mc.Przerwana;
    w.ProbyKolizji = std::move(mc.ProbyKolizji);
    w.ProbyObszarow = std::move(mc.ProbyObszarow);
    if (w.Przerwana)
        w.Ostrzezenia.push_back("Losowanie przerwano po " + Liczba(w.McObszary.N) + " próbach z " +
                                Liczba(opcje.Proby) +
                                "; p-wartości Monte Carlo opisują tylko wykonane próby.");

    const auto F = static_cast<std::uint64_t>(o.F);
    if (F * (F - (F > 0 ? 1 : 0)) / 2 > kMaksLiczbaPar) {
        w.ParyPominiete = true;
        w.Ostrzezenia.push_back("Oferentów jest " + Liczba(o.F) + ", więc par jest ponad " +
                                Liczba(static_cast<std::int64_t>(kMaksLiczbaPar)) +
                                "; tabeli par nie policzono.");
    } else {
        w.Pary = LiczPary(tabela.ObszaryOferenta, A);
        if (F <= kMaksOferentowMapy)
            w.Mapa = LiczMapePar(w.Pary, o.k, A);
        else
            w.Ostrzezenia.push_back("Oferentów jest " + Liczba(o.F) +
                                    ", więc mapy par nie narysowano (mapa " + "obejmuje do " +
                                    Liczba(static_cast<std::int64_t>(kMaksOferentowMapy)) + " oferentów).");
    }
    return w;
}

} // namespace zmowy
