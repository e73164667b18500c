#pragma once
// The batch drawn step by step as the model states it, for comparing the fast batch with: per bidder a
// fresh mark for every area, the marks added into the per-area counts, every area scanned to count and
// to clear. Shared by the tests and the benchmarks.

#include "model/symbol_newtona.hpp"

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace zmowy::wzorzec {

/// The draw of the model taken literally from std::mt19937: two outputs u1, u2, then
/// ((u2 & 0x7fffffff) * 2^32 + u1) % r, or 0 for r <= 0.
struct LosowanieDoslowne {
    std::mt19937 mt;

    explicit LosowanieDoslowne(std::uint32_t ziarno) : mt(ziarno) {}

    std::int64_t Losuj(std::int64_t zakres) {
        const std::uint64_t u1 = mt();
        const std::uint64_t u2 = mt() & 0x7fffffffu;
        const std::uint64_t q = (u2 << 32) | u1;
        return zakres > 0 ? static_cast<std::int64_t>(q % static_cast<std::uint64_t>(zakres)) : 0;
    }

    std::uint32_t Nastepne() { return static_cast<std::uint32_t>(mt()); }
};

/// Runs N trials from `g` (anything with Losuj(range)) into tallies of R + 1 collision entries and
/// max(R, A) + 1 competitive-area entries; bidder i makes oferty[i] offers (or F bidders k each). The
/// steps are the model's own, one routine each, as a trial is described: draw every bidder
/// (WylosujFirme, WylosujObserwacje), count (ZliczObszaryKonkurencyjne, ZliczKolizje), clear
/// (CzyscTablice).
struct PartiaDoslowna {
    std::vector<std::int32_t> Kolizje, ObszaryKonkurencyjne;

    template <class G>
    PartiaDoslowna(std::int64_t A, const std::vector<std::int64_t>& oferty, std::int64_t N, G& g,
                   std::size_t R) {
        const auto a = static_cast<std::size_t>(std::max<std::int64_t>(A, 0));
        Kolizje.assign(R + 1, 0);
        ObszaryKonkurencyjne.assign(std::max(R, a) + 1, 0);
        Dopisz(A, oferty, N, g);
    }

    template <class G>
    PartiaDoslowna(std::int64_t A, std::int64_t F, std::int64_t k, std::int64_t N, G& g, std::size_t R)
        : PartiaDoslowna(A, Rowne(F, k), N, g, R) {}

    /// N more trials into the same tallies.
    template <class G>
    void Dopisz(std::int64_t A, std::int64_t F, std::int64_t k, std::int64_t N, G& g) {
        Dopisz(A, Rowne(F, k), N, g);
    }

    // Not inlined: GCC 12 then sees a vector's storage freed at an offset that cannot occur.
    template <class G>
    [[gnu::noinline]] void Dopisz(std::int64_t A, const std::vector<std::int64_t>& oferty, std::int64_t N,
                                  G& g) {
        Obszary.assign(static_cast<std::size_t>(std::max<std::int64_t>(A, 0)), 0);
        Pom.assign(Obszary.size(), 0);
        for (std::int64_t t = 0; t < N; ++t) {
            WylosujObserwacje(A, oferty, g);
            ZliczObszaryKonkurencyjne();
            ZliczKolizje();
            CzyscTablice();
        }
    }

private:
    static std::vector<std::int64_t> Rowne(std::int64_t F, std::int64_t k) {
        return std::vector<std::int64_t>(static_cast<std::size_t>(std::max<std::int64_t>(F, 0)), k);
    }

    /// One bidder's k areas: marks cleared, k draws for the range A, a marked area drawn again, then the
    /// marks added into the per-area counts.
    template <class G>
    void WylosujFirme(std::int64_t A, std::int64_t k, G& g) {
        std::fill(Pom.begin(), Pom.end(), 0);
        for (std::int64_t j = 0; j < k; ++j) {
            auto Liczba = static_cast<std::size_t>(g.Losuj(A));
            while (Pom[Liczba] == 1)
                Liczba = static_cast<std::size_t>(g.Losuj(A));
            Pom[Liczba] = 1;
        }
        for (std::size_t i = 0; i < Obszary.size(); ++i)
            Obszary[i] += Pom[i];
    }

    /// One trial: every bidder in turn.
    template <class G>
    void WylosujObserwacje(std::int64_t A, const std::vector<std::int64_t>& oferty, G& g) {
        for (const std::int64_t k : oferty)
            WylosujFirme(A, k, g);
    }

    void ZliczObszaryKonkurencyjne() {
        std::size_t c = 0;
        for (auto n : Obszary)
            c += n > 1 ? 1 : 0;
        ++ObszaryKonkurencyjne[c];
    }

    void ZliczKolizje() {
        std::int64_t c = 0;
        for (auto n : Obszary)
            if (n > 1)
                c += SymbolNewtona(n, 2);
        if (static_cast<std::size_t>(c) < Kolizje.size())
            ++Kolizje[static_cast<std::size_t>(c)];
    }

    void CzyscTablice() { std::fill(Obszary.begin(), Obszary.end(), 0); }

    std::vector<std::int32_t> Obszary; // bidders of the current trial per area
    std::vector<std::int32_t> Pom;     // the current bidder's marks
};

} // namespace zmowy::wzorzec
