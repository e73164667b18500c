#pragma once
// A Monte Carlo p-value and the exact binomial interval beside it.

#include <cstdint>

namespace zmowy {

/// b of N simulated counts were at most the observed one.
struct PWartoscMonteCarlo {
    std::int64_t b = 0;
    std::int64_t N = 0;
    double p = 1;     ///< (b + 1) / (N + 1): never zero, as a permutation p-value should not be
    double Dolna = 0; ///< Clopper-Pearson 95 % interval for b / N
    double Gorna = 1;
};

/// The Clopper-Pearson (exact binomial) 95 % interval for b / N: [Beta^-1(0.025; b, N - b + 1),
/// Beta^-1(0.975; b + 1, N - b)], 0 when b = 0 and 1 when b = N. Requires 0 <= b <= N, N >= 1.
void PrzedzialClopperaPearsona(std::int64_t b, std::int64_t N, double& dolna, double& gorna);

/// The p-value and its interval for b of N trials (N >= 1).
PWartoscMonteCarlo PWartosc(std::int64_t b, std::int64_t N);

/// The sequential rule of the analysis's defaults: trials (or samples) are looked at after
/// kPierwszyPrzeglad, then at each doubling (1 000, 2 000, 4 000, ... up to 64 000 below N = 10^5), and
/// stop at the first look where every test they carry is decided: the Clopper-Pearson interval of b / n
/// at the level 1 - kPoziomPrzegladu lies wholly on one side of the level of the verdict (0.05), on the
/// same side as p = (b + 1) / (n + 1). Each look errs about a side with a chance of at most
/// kPoziomPrzegladu, so a stopped run reads a test differently from unlimited trials with a chance below
/// 0.7 % (seven looks). The trials (samples) taken are a prefix of those of N asked for explicitly.
inline constexpr std::int64_t kPierwszyPrzeglad = 1000;
inline constexpr double kPoziomPrzegladu = 0.001;
/// The next look after n (0 before the first), at most N.
std::int64_t NastepnyPrzeglad(std::int64_t n, std::int64_t N);
/// Whether b of n (n >= 1) decides on which side of `prog` the tail lies, as the rule above asks.
bool Rozstrzygniety(std::int64_t b, std::int64_t n, double prog);

/// Why trials or samples stopped where they did.
enum class PowodKonca {
    Zamowione,      ///< the N asked for were taken (or the default's most, N, with nothing decided before)
    Rozstrzygniete, ///< the sequential rule: every test it carries was decided
    Budzet,         ///< the sequential rule: the tests decided, the pairs not within the chain's budget
    Przerwane,      ///< stopped by the user
};
/// The JSON's name of a reason: "requested", "decided", "budget", "stopped".
const char* NazwaPowoduKonca(PowodKonca powod);

} // namespace zmowy
