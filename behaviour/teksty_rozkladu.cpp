#include "behaviour/teksty_rozkladu.hpp"

#include "model/arytmetyka.hpp"
#include "numbers/liczby.hpp"

namespace zmowy {

std::string TekstTestuPodzialu(std::int64_t t, std::int64_t c, long double pKolizji, long double pObszarow) {
    return "Jeśli oferenci wybierali obszary niezależnie, tak mało kolizji (≤ " + FloatToStr(t) +
           ") zdarza się z prawdopodobieństwem " + FloatToStr(pKolizji) +
           ", a tak mało obszarów konkurencyjnych (≤ " + FloatToStr(c) + ") z prawdopodobieństwem " +
           FloatToStr(pObszarow) +
           "; im mniejsze prawdopodobieństwo, tym mocniejsza przesłanka podziału rynku.";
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
