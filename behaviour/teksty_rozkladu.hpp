#pragma once
// Texts of the exact-distribution test and of a stopped batch, shared by the window and the command line.

#include "behaviour/etap_postepu.hpp"
#include "behaviour/formularz_rozkladu.hpp"
#include "model/losowanie_wazone.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace zmowy {

/// The meaning of the market-allocation test in one Polish sentence: how probable so few collisions
/// (at most t) and so few competitive areas (at most c) are under independent bidding. The numbers are
/// number texts (FloatToStr), so they carry the user's decimal separator.
std::string TekstTestuPodzialu(std::int64_t t, std::int64_t c, long double pKolizji, long double pObszarow);

/// The test as computed: with both tails exact the sentence above alone; otherwise the same sentence
/// with each estimated probability marked "≈" (to four significant digits), a line per estimate with
/// its relative error, interval, draws and seed, and the line that the marked values are estimates
/// followed by the budget's refusal.
std::string TekstTestuPodzialu(const ObliczonyTest& test);

/// A tail probability's label: the exact value as a number text, or the estimate marked as one:
/// "≈ 1,304E-8 (szacunek z losowania ważonego, błąd względny 0,9 %)", or that no draw reached the tail.
std::string TekstPOgona(const std::optional<long double>& dokladne,
                        const std::optional<SzacunekWazony>& szacunek);

/// What one chart shows at count `i` (z.od .. z.doo) of a distribution, for the chart's keyboard cursor and
/// a screen reader: "liczba kolizji: 3; prawdopodobieństwo dokładne: 0,125; częstość w partii: 0,1193" and,
/// at the last test's observation, "; zaobserwowane t = 3". Full number texts, as in the tooltips.
std::string TekstPunktuWykresu(KtoryRozklad ktory, const WykresRozkladu& z, std::size_t i);

/// The progress of the test's weighted draws: "Losowanie ważone: 2000 z 100000."
std::string TekstPostepuSzacunku(std::int64_t wykonane, std::int64_t wszystkie);

/// A stage and both shares, for a progress dialog whose bar shows the whole run (`calosc`, 0 .. 1) or,
/// when the whole is not known yet, the stage: "Etap 2 z 3. Próby: 66386 z 100000." and on a second line
/// "Ten etap: 66 %, całość: 88 % (pasek: całość)."; or "Etap 1. Obliczenie dokładne." and "Ten etap: 37 %
/// (pasek: ten etap)." Whole percents, rounded down.
std::string TekstPostepuEtapu(const EtapPostepu& etap, std::optional<double> calosc);

/// Reads a number of weighted draws as every typed number is read (StrToInt), refusing one outside
/// 1 .. 2147483647 with BladDanych naming `nazwa` and the range.
std::int64_t CzytajLosowania(const std::string& tekst, const char* nazwa);

/// The progress of a running batch: "Wykonano 8192 z 100000 prób."
std::string TekstPostepuPartii(std::int64_t wykonane, std::int64_t wszystkie);

/// The note after a batch stopped by the user: how many trials ran of how many asked, and that the grid
/// and the results describe exactly the trials that ran (at least two; a batch stops between pieces).
std::string TekstPrzerwanejPartii(std::int64_t wykonane, std::int64_t wszystkie);

} // namespace zmowy
