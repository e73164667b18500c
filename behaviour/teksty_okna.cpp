#include "behaviour/teksty_okna.hpp"

#include "model/arytmetyka.hpp"
#include "numbers/liczby.hpp"
#include "generated/wersja.hpp"

namespace zmowy {

std::int64_t CzytajNieujemna(const std::string& tekst, const char* nazwa) {
    const std::int32_t v = StrToInt(tekst);
    if (v < 0)
        throw BladDanych(std::string(nazwa) + " musi być liczbą od 0 do 2147483647; podano " + IntToStr(v) +
                         ".");
    return v;
}

std::string TekstTrzyMiejsca(double x) {
    // 1000 * x is exact in the 64-bit significand; the rounded thousandths go back through extended.
    const long double tysieczne = static_cast<long double>(x) * 1000.0L;
    const auto calkowite = ZaokraglijDoParzystej(tysieczne);
    return FloatToStr(static_cast<long double>(calkowite) / 1000.0L);
}

std::string TekstPrzedzialu(double lewy, double prawy) {
    std::string tekst = "[";
    tekst.append(TekstTrzyMiejsca(lewy)).append(" ; ").append(TekstTrzyMiejsca(prawy)).append("]");
    return tekst;
}

std::string TekstOProgramie() {
    return std::string(kNazwa) + " " + kWersja + "\n\n" + kTytulOkna +
           ".\n\nModel rynku: A obszarów działania, F oferentów, każdy składa oferty w k różnych obszarach "
           "wybranych losowo i niezależnie od innych. Program oblicza dokładną liczbę zdarzeń "
           "elementarnych, prawdopodobieństwo niewystąpienia kolizji oraz największe możliwe liczby "
           "kolizji i obszarów konkurencyjnych, a w serii losowych prób – rozkłady liczby kolizji i "
           "liczby obszarów konkurencyjnych, ich średnie i przedziały ufności.";
}

std::string TekstBleduAplikacji(const std::string& komunikat) {
    std::string tekst = komunikat;
    if (!tekst.empty() && tekst.back() != '.')
        tekst += '.';
    return tekst + "\r\rPress OK to ignore and risk data corruption.\rPress Cancel to kill the program.";
}

std::string TytulAplikacji(const std::string& sciezka_programu) {
    const auto ukosnik = sciezka_programu.find_last_of("/\\");
    std::string nazwa =
        ukosnik == std::string::npos ? sciezka_programu : sciezka_programu.substr(ukosnik + 1);
    const auto kropka = nazwa.rfind('.');
    if (kropka != std::string::npos && kropka > 0)
        nazwa.erase(kropka);
    return nazwa;
}

} // namespace zmowy
