#include "model/rozklad_wspolne.hpp"

#include <algorithm>

namespace zmowy::szczegoly {

std::string OpisParametrow(const Rynek& r) {
    std::string k = std::to_string(r.NajmniejOfert());
    if (!r.RowneOferty())
        k = "od " + k + " do " + std::to_string(r.NajwiecejOfert());
    return "A = " + std::to_string(r.LiczbaObszarow()) + ", F = " + std::to_string(r.LiczbaFirm()) +
           ", k = " + k;
}

/// The refusal beyond the budget: names the distribution, the market and the limit that was hit.
[[noreturn]] void PozaLimitem(const char* czego, const Rynek& r, const std::string& powod) {
    throw BladDanych(std::string("Dokładnego rozkładu ") + czego + " dla " + OpisParametrow(r) +
                     " nie da się policzyć w granicach limitu obliczeń (" + powod + ")." + kRadaSymulacji);
}

std::string PowodStany(const LimitRozkladu& limit) {
    return "ponad " + std::to_string(limit.MaksStanow) + " stanów albo ponad " +
           std::to_string(limit.MaksPamieci >> 20) + " MiB pamięci na stany";
}
std::string PowodKroki(std::uint64_t limit) {
    return "ponad " + std::to_string(limit) + " kroków obliczeń";
}
std::string PowodDlugosc(std::size_t limit) {
    return "wynik miałby ponad " + std::to_string(limit) + " pozycji";
}

/// Checks shared by both programmes once the market is valid and the case is not degenerate (two
/// drawing bidders or more): every bidder costs at least one step, and the binomial table needs k + 1
/// columns for the largest k. Returns S, the offers of all bidders, which then fits comfortably.
std::int64_t ZakresKolizji(const Rynek& r, std::int64_t maks, const LimitRozkladu& limit) {
    // Beyond the 64-bit range only a smaller maks can be computed.
    const unsigned __int128 najwiecej = r.NajwiecejKolizji();
    const std::int64_t R =
        najwiecej > static_cast<unsigned __int128>(kMaks64) ? kMaks64 : static_cast<std::int64_t>(najwiecej);
    const std::int64_t zakres = std::min(R, maks);
    if (static_cast<std::uint64_t>(zakres) >= limit.MaksStanow)
        PozaLimitem(kKolizji, r, PowodDlugosc(limit.MaksStanow));
    return zakres;
}

std::int64_t SprawdzBudzet(const Rynek& r, const LimitRozkladu& limit, const char* czego) {
    if (static_cast<std::uint64_t>(r.LiczbaFirm()) > limit.MaksKrokow)
        PozaLimitem(czego, r, PowodKroki(limit.MaksKrokow));
    if (static_cast<std::uint64_t>(r.NajwiecejOfert()) >= limit.MaksStanow)
        PozaLimitem(czego, r, PowodStany(limit));
    const std::int64_t S = r.SumaOfert();
    if (S == std::numeric_limits<std::int64_t>::max())
        PozaLimitem(czego, r, PowodKroki(limit.MaksKrokow));
    return S;
}

/// The offers of the last drawing bidder.
std::int64_t OfertyOstatniej(const Rynek& r) {
    for (auto g = r.Grupy().rbegin(); g != r.Grupy().rend(); ++g)
        if (g->OfertNaFirme >= 1)
            return g->OfertNaFirme;
    return 0;
}

} // namespace zmowy::szczegoly
