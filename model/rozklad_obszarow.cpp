/*
 * Computes the exact distribution of the number of competitive areas by adding drawing bidders one
 * at a time to a dense table of cells (a1, a2), swapping two buffers after each bidder. Before any
 * work it sizes the table and bounds the steps against the budget, refusing through PozaLimitem,
 * and records the usage when asked. The binomial table supplies C(n, j) and 1 / C(A, k). Summing
 * the final table over a1 gives the result.
 */
#include "model/rozklad_wspolne.hpp"

#include <algorithm>
#include <utility>

namespace zmowy::szczegoly {

// Competitive areas: the state is (areas with one bidder, areas with two or more), a dense table.

std::vector<long double> RozkladObszarow(const Rynek& r, std::int64_t maks, const LimitRozkladu& limit) {
    SprawdzParametryRozkladu(r);
    // With fewer than two drawing bidders no area can hold two, so the count is zero with
    // probability 1.
    if (r.LiczbaLosujacychFirm() <= 1)
        return {1.0L};
    const std::int64_t A = r.LiczbaObszarow();
    const std::int64_t S = SprawdzBudzet(r, limit, kObszarow);
    // Cells (a1, a2): a1 areas with one bidder, a2 with two or more.
    const std::int64_t M1 = std::min(A, S);
    // A single-bidder area uses at least one offer and a competitive one at least two, hence these
    // caps; maks cuts a2 further.
    const std::int64_t M2 = std::min({A, S / 2, maks});
    const std::uint64_t komorki = static_cast<std::uint64_t>(M2 + 1);
    // Both tests divide the limit instead of multiplying the sizes, so the product cannot wrap;
    // the memory test counts two tables.
    if (static_cast<std::uint64_t>(M1 + 1) > limit.MaksStanow / komorki ||
        static_cast<std::uint64_t>(M1 + 1) > limit.MaksPamieci / (2 * sizeof(long double)) / komorki)
        PozaLimitem(kObszarow, r, PowodStany(limit));
    // Each bidder visits every cell and takes at most (k + 1)^2 splits from it.
    const std::uint64_t kol = static_cast<std::uint64_t>(r.NajwiecejOfert() + 1);
    const unsigned __int128 ograniczenie =
        static_cast<unsigned __int128>(static_cast<std::uint64_t>(M1 + 1) * komorki) * (1 + kol * kol) *
        static_cast<std::uint64_t>(r.LiczbaLosujacychFirm());
    if (ograniczenie > limit.MaksKrokow)
        PozaLimitem(kObszarow, r, PowodKroki(limit.MaksKrokow));
    if (limit.Zuzycie) {
        *limit.Zuzycie = {};
        limit.Zuzycie->Stany = static_cast<std::size_t>(M1 + 1) * komorki;
        limit.Zuzycie->Bajty = limit.Zuzycie->Stany * 2 * sizeof(long double);
        limit.Zuzycie->Ograniczenie = static_cast<std::uint64_t>(ograniczenie);
    }
    const Dwumiany C(r, S, limit.MaksStanow, kObszarow);
    const auto szer = static_cast<std::size_t>(M2 + 1);
    std::vector<long double> biezaca(static_cast<std::size_t>(M1 + 1) * szer, 0.0L);
    std::vector<long double> nastepna(biezaca.size(), 0.0L);
    biezaca[0] = 1.0L;
    std::uint64_t kroki = 0;
    std::int64_t dotad = 0; // offers of the bidders added so far
    for (const auto& grupa : r.Grupy()) {
        const std::int64_t k = grupa.OfertNaFirme;
        if (k < 1)
            continue;
        const long double odwrotnosc = C.Odwrotnosc(k);
        for (std::int64_t f = 0; f < grupa.LiczbaFirm; ++f, dotad += k) {
            // After the swap this buffer holds the table from two bidders back, so it must be
            // cleared first.
            std::fill(nastepna.begin(), nastepna.end(), 0.0L);
            const std::int64_t g1 = std::min(M1, dotad);
            // After dotad offers at most dotad areas hold one bidder and dotad / 2 hold two or
            // more, so the cells beyond are unreachable and skipped.
            const std::int64_t g2 = std::min(M2, dotad / 2);
            for (std::int64_t a1 = 0; a1 <= g1; ++a1) {
                kroki += static_cast<std::uint64_t>(g2 + 1);
                for (std::int64_t a2 = 0; a2 <= g2 && a1 + a2 <= A; ++a2) {
                    const long double p =
                        biezaca[static_cast<std::size_t>(a1) * szer + static_cast<std::size_t>(a2)];
                    if (!(p > 0.0L))
                        continue;
                    const std::int64_t a0 = A - a1 - a2;
                    const long double pw = p * odwrotnosc;
                    // a2 never falls (n2 = a2 + j1), so mass dropped past M2 could never return
                    // below it, and the kept entries stay exact.
                    const std::int64_t j1do = std::min({a1, k, M2 - a2}); // a2 + j1 competitive afterwards
                    for (std::int64_t j1 = 0; j1 <= j1do; ++j1) {
                        const long double w1 = pw * C(a1, j1);
                        // j0 = k - j1 - j2 must lie in 0..a0. Example: A = 5, cell (1, 0), k = 2:
                        // j1 = 0 gives j0 = 2, weight C(4,2)/C(5,2) = 0.6, to (3, 0); j1 = 1 gives
                        // j0 = 1, weight 4/10 = 0.4, to (1, 1).
                        const std::int64_t j2od = std::max<std::int64_t>(0, k - j1 - a0);
                        const std::int64_t j2do = std::min(a2, k - j1);
                        for (std::int64_t j2 = j2od; j2 <= j2do; ++j2) {
                            const std::int64_t j0 = k - j1 - j2;
                            const long double w = w1 * C(a2, j2) * C(a0, j0);
                            const auto n1 = static_cast<std::size_t>(a1 + j0 - j1);
                            const auto n2 = static_cast<std::size_t>(a2 + j1);
                            nastepna[n1 * szer + n2] += w;
                        }
                        kroki += static_cast<std::uint64_t>(std::max<std::int64_t>(0, j2do - j2od + 1));
                    }
                }
                // Checked after each row, so a run past the budget stops partway through a bidder
                // instead of at the end.
                if (kroki > limit.MaksKrokow)
                    PozaLimitem(kObszarow, r, PowodKroki(limit.MaksKrokow));
            }
            std::swap(biezaca, nastepna);
        }
    }
    if (limit.Zuzycie)
        limit.Zuzycie->Kroki = kroki;
    // Summing over a1 leaves P(a2 = i) for i = 0..M2.
    std::vector<long double> wynik(static_cast<std::size_t>(M2 + 1), 0.0L);
    for (std::size_t a1 = 0; a1 <= static_cast<std::size_t>(M1); ++a1)
        for (std::size_t a2 = 0; a2 < szer; ++a2)
            wynik[a2] += biezaca[a1 * szer + a2];
    return wynik;
}

} // namespace zmowy::szczegoly
