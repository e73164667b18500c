#pragma once
// The case report's content, free of any drawing library: the sections of Polish text, the tables, the
// series of the charts and the heat map, built from the analysis result. A painter lays it out on pages;
// what the report says is decided here, once, for the window's save and the command line alike.

#include "analysis/analiza.hpp"
#include "analysis/mapa_par.hpp"
#include "import/tabela_ofert.hpp"
#include "model/rozklad.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zmowy {

/// A section heading; the painter keeps it on the page of what follows it.
struct NaglowekRaportu {
    std::string Tekst;
};

/// A paragraph of running text; `Drobny` ones (notes, captions) in a smaller type.
struct AkapitRaportu {
    std::string Tekst;
    bool Drobny = false;
};

/// Label and value lines ("Plik:", "dane.csv").
struct PolaRaportu {
    std::vector<std::pair<std::string, std::string>> Pola;
};

/// A table of texts, repeated with its header on each page it runs on to.
struct TabelaRaportu {
    std::vector<std::string> Naglowki;
    std::vector<double> Szerokosci; ///< relative widths, one per column
    std::vector<bool> Liczbowe;     ///< right-aligned columns
    std::vector<std::vector<std::string>> Wiersze;
    std::vector<bool> Wyroznione; ///< rows marked (one per row)
    bool Zawijaj = false;         ///< cells wrap to more lines; otherwise one line each, elided
    std::string Podpis;           ///< under the table; may be empty
};

/// A bar chart of a law on the integers: bar i is P(X = Od + i); the observed value is marked.
struct WykresRaportu {
    std::string Tytul;
    std::string OpisX;
    std::string Podpis;
    std::int64_t Od = 0;
    std::vector<double> Wartosci;
    std::int64_t Obserwowana = 0;
    bool Dokladny = false; ///< the exact law, not a tally of trials
};

/// One series of a chart on numeric axes: a histogram's bars, points, or a line through its points.
struct SeriaWykresu {
    enum class Rodzaj { Slupki, Punkty, Linia };
    Rodzaj Ksztalt = Rodzaj::Punkty;
    std::string Nazwa;                             ///< in the legend; empty: none
    std::vector<std::pair<double, double>> Punkty; ///< (x, y); bars: (left edge, height), Szerokosc wide
    double Szerokosc = 0;
    bool Wyrozniona = false; ///< in the colour of what is marked
    bool Przerywana = false; ///< a line drawn dashed, for a reference (chance)
};

/// A value marked on the horizontal axis, with its label (a tender's name).
struct ZnacznikWykresu {
    double X = 0;
    std::string Opis;
};

/// A chart on two numeric axes over [OdX, DoX] x [OdY, DoY]: the series in order, the marks as dashed
/// vertical lines. With `CzasX` the horizontal axis is time in seconds, labelled by dates.
struct WykresXYRaportu {
    std::string Tytul;
    std::string OpisX, OpisY;
    std::string Podpis;
    double OdX = 0, DoX = 1, OdY = 0, DoY = 1;
    bool CzasX = false;
    std::vector<SeriaWykresu> Serie;
    std::vector<ZnacznikWykresu> Znaczniki;
};

/// The heat map of the pairs, in its order, with the names in that order.
struct MapaRaportu {
    MapaPar Mapa;
    std::vector<std::string> Nazwy;
    std::string Podpis;
};

using BlokRaportu = std::variant<NaglowekRaportu, AkapitRaportu, PolaRaportu, TabelaRaportu, WykresRaportu,
                                 MapaRaportu, WykresXYRaportu>;

struct TrescRaportu {
    std::string Tytul;
    std::string Stopka; ///< at the foot of every page, beside the page number
    std::vector<BlokRaportu> Bloki;
};

/// What the report is of and when; the date as the user reads it.
struct MetryczkaRaportu {
    std::string Plik;
    std::string Data;
    std::string Wersja;
};

/// The budget of the whole exact distributions the report's charts show, far below the window's so that
/// a save never waits long for them: beyond it the charts show the trials' tallies instead.
inline const LimitRozkladu kLimitWykresowRaportu{1'000'000, std::size_t{256} << 20, 20'000'000};

/// Pairs listed in the report's table at most.
inline constexpr std::size_t kParWRaporcie = 20;
/// Bidders named along the heat map's edges at most; a bigger map is drawn without names.
inline constexpr std::size_t kNazwNaMapie = 40;

/// "Strona 2 z 5".
std::string TekstStrony(int strona, int stron);

/// The chart of one count: the exact law when `rozklad` holds it, else the trials' tally `proby` of
/// `wykonane` trials (the trials above the tally's end noted), trimmed to the bars above a ten-thousandth
/// of the tallest and always reaching the observed value.
WykresRaportu LiczWykres(const std::string& tytul, const std::string& opis_x, std::int64_t obserwowana,
                         const std::vector<long double>* rozklad, const std::vector<std::int32_t>& proby,
                         std::int64_t wykonane);

/// The plain-language reading of a result, one paragraph an entry: what the tests say, what the pairs say,
/// and the caveats.
std::vector<std::string> TekstInterpretacji(const WynikAnalizy& w);

/// The whole report of one result.
TrescRaportu ZbudujRaport(const TabelaOfert& t, const WynikAnalizy& w, const MetryczkaRaportu& m,
                          const LimitRozkladu& limit = kLimitWykresowRaportu);

} // namespace zmowy
