#pragma once
// What the exact programmes share: the refusals beyond the budget, the binomial table, the checks of a
// market before the work, and the two pruned programmes the public functions are built on. Internal to
// the model.

#include "model/arytmetyka.hpp"
#include "model/rozklad.hpp"
#include "model/rynek.hpp"
#include "model/symbol_newtona.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace zmowy::szczegoly {

inline constexpr std::int64_t kMaks64 = std::numeric_limits<std::int64_t>::max();

std::string OpisParametrow(const Rynek& r);

/// The refusal beyond the budget: names the distribution, the market and the limit that was hit.
[[noreturn]] void PozaLimitem(const char* czego, const Rynek& r, const std::string& powod);

inline constexpr const char* kKolizji = "liczby kolizji";
inline constexpr const char* kObszarow = "liczby obszarów konkurencyjnych";

std::string PowodStany(const LimitRozkladu& limit);
std::string PowodKroki(std::uint64_t limit);
std::string PowodDlugosc(std::size_t limit);

/// Common preparation of both programmes: the binomials C(n, j), j <= k (the most offers of a bidder),
/// for every n an occupancy group can hold, and 1 / C(A, k_i) for every bidder's k_i.
///
/// After any number of bidders every group other than the empty areas holds at most min(A, S) areas,
/// S the offers of all bidders, and the empty areas number at least A - S, so the table keeps two blocks
/// of rows: 0..L and H..A, stored one after the other: where H = L + 1 the rows run on without a break,
/// so a walk along a diagonal (n + 1, j + 1) is one stride.
class Dwumiany {
public:
    /// `nazwa`: the market a refusal names, when not r itself.
    Dwumiany(const Rynek& r, std::int64_t S, std::size_t maks, const char* czego,
             const Rynek* nazwa = nullptr)
        : k_(r.NajwiecejOfert()) {
        const Rynek& opis = nazwa ? *nazwa : r;
        const std::int64_t A = r.LiczbaObszarow();
        const std::int64_t k = k_;
        A_ = A;
        L_ = std::min(A, S);
        H_ = std::max(L_ + 1, A - S);
        const std::int64_t wiersze = (L_ + 1) + (H_ <= A ? A - H_ + 1 : 0);
        const auto kolumny = static_cast<std::size_t>(k + 1);
        if (static_cast<std::uint64_t>(wiersze) > maks / kolumny)
            PozaLimitem(czego, opis,
                        "tablica współczynników dwumianowych miałaby ponad " + std::to_string(maks) +
                            " pozycji");
        dol_.assign(static_cast<std::size_t>(L_ + 1) * kolumny, 0.0L);
        for (std::int64_t n = 0; n <= L_; ++n) {
            long double* w = Wiersz(dol_, n);
            w[0] = 1.0L;
            if (n > 0) {
                const long double* p = Wiersz(dol_, n - 1);
                for (std::int64_t j = 1; j <= k; ++j)
                    w[j] = p[j - 1] + p[j];
            }
        }
        if (H_ <= A) {
            gora_.assign(static_cast<std::size_t>(A - H_ + 1) * kolumny, 0.0L);
            long double* w = Wiersz(gora_, 0);
            w[0] = 1.0L;
            for (std::int64_t j = 1; j <= k; ++j)
                w[j] = j <= 64
                           ? SymbolNewtonaExt(H_, j)
                           : w[j - 1] * static_cast<long double>(H_ - j + 1) / static_cast<long double>(j);
            for (std::int64_t n = H_ + 1; n <= A; ++n) {
                long double* v = Wiersz(gora_, n - H_);
                const long double* p = Wiersz(gora_, n - H_ - 1);
                v[0] = 1.0L;
                for (std::int64_t j = 1; j <= k; ++j)
                    v[j] = p[j - 1] + p[j];
            }
        }
        dol_.insert(dol_.end(), gora_.begin(), gora_.end());
        gora_.clear();
        gora_.shrink_to_fit();
        odwrotnosc_.assign(static_cast<std::size_t>(k + 1), 0.0L);
        for (const auto& g : r.Grupy()) {
            long double& o = odwrotnosc_[static_cast<std::size_t>(g.OfertNaFirme)];
            if (o > 0.0L)
                continue;
            const long double wszystkie = (*this)(A, g.OfertNaFirme);
            if (!std::isfinite(wszystkie) || !(wszystkie > 0.0L))
                PozaLimitem(czego, opis, "liczba C(A, k) wykracza poza zakres liczb zmiennoprzecinkowych");
            o = 1.0L / wszystkie;
        }
    }

    /// C(n, j) for 0 <= j <= k and n in one of the two blocks.
    long double operator()(std::int64_t n, std::int64_t j) const { return Rzad(n)[j]; }

    /// The row C(n, 0 .. k) for n in one of the two blocks.
    const long double* Rzad(std::int64_t n) const {
        const auto kol = static_cast<std::size_t>(k_ + 1);
        const std::int64_t i = n <= L_ ? n : L_ + 1 + (n - H_);
        return dol_.data() + static_cast<std::size_t>(i) * kol;
    }

    /// Whether n lies in one of the two blocks.
    bool Ma(std::int64_t n) const { return n >= 0 && (n <= L_ || (n >= H_ && n <= A_)); }

    /// 1 / C(A, k) for a bidder's k.
    long double Odwrotnosc(std::int64_t k) const { return odwrotnosc_[static_cast<std::size_t>(k)]; }

private:
    long double* Wiersz(std::vector<long double>& blok, std::int64_t i) {
        return blok.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(k_ + 1);
    }

    std::int64_t k_;
    std::int64_t A_ = 0;
    std::int64_t L_ = 0;
    std::int64_t H_ = 0;
    std::vector<long double> dol_, gora_;
    std::vector<long double> odwrotnosc_;
};

/// Checks shared by both programmes once the market is valid and the case is not degenerate (two
/// drawing bidders or more): every bidder costs at least one step, and the binomial table needs k + 1
/// columns for the largest k. Returns S, the offers of all bidders, which then fits comfortably.
std::int64_t SprawdzBudzet(const Rynek& r, const LimitRozkladu& limit, const char* czego);

/// The collision counts a collision programme keeps, 0 .. the returned value: min(maks, the market's largest
/// count, 2^63 - 1), refused (BladDanych) when that many entries exceed the result-length budget. For a valid
/// market of two drawing bidders or more.
std::int64_t ZakresKolizji(const Rynek& r, std::int64_t maks, const LimitRozkladu& limit);

/// The offers of the last drawing bidder.
std::int64_t OfertyOstatniej(const Rynek& r);

/// P(collisions = i) for i = 0 .. min(maks, R), R the largest count, maks >= 0; kMaks64 gives the whole
/// distribution. The states past maks are dropped, so a small maks needs far fewer states and steps.
std::vector<long double> RozkladKolizji(const Rynek& r, std::int64_t maks, const LimitRozkladu& limit);

/// P(competitive areas = i) for i = 0 .. min(maks, A, floor(S/2)), S the offers of all bidders, maks >= 0;
/// kMaks64 gives the whole distribution. The cells with more than maks competitive areas are never formed.
std::vector<long double> RozkladObszarow(const Rynek& r, std::int64_t maks, const LimitRozkladu& limit);

} // namespace zmowy::szczegoly
