// libFuzzer target for the reading of typed integers (StrToInt and CzytajCalkowita): the input is the
// text. Each answer is compared with a reference written here from the form the readers document, with
// the digits' value kept exactly in 128 bits; any difference in a value, in what is refused or in the
// refusal's message is a finding.

#include "numbers/liczby.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

/// What the form says of a text: nothing when it is not an integer text, else its sign, whether it had a
/// base prefix, and the magnitude of its digits (exact up to 2^100, then held there).
struct Wzorzec {
    bool ujemna = false;
    bool przedrostek = false;
    unsigned __int128 modul = 0;
};

std::optional<Wzorzec> Przeczytaj(std::string_view t) {
    if (t.size() > 255)
        return std::nullopt;
    std::size_t i = t.find_first_not_of(" \t");
    if (i == std::string_view::npos)
        return std::nullopt;
    Wzorzec w;
    if (t[i] == '+' || t[i] == '-')
        w.ujemna = t[i++] == '-';
    const std::string_view reszta = t.substr(i);
    unsigned podstawa = 10;
    std::size_t dlugosc = 0;
    for (const auto& [znaki, b] : {std::pair<std::string_view, unsigned>{"0x", 16},
                                   {"0X", 16},
                                   {"$", 16},
                                   {"x", 16},
                                   {"X", 16},
                                   {"&", 8},
                                   {"%", 2}})
        if (reszta.substr(0, znaki.size()) == znaki) {
            podstawa = b;
            dlugosc = znaki.size();
            break;
        }
    w.przedrostek = dlugosc > 0;
    const std::string_view cyfry = reszta.substr(dlugosc);
    if (cyfry.empty())
        return std::nullopt;
    const std::string_view wszystkie = "0123456789abcdef";
    constexpr unsigned __int128 kSufit = static_cast<unsigned __int128>(1) << 100;
    for (const char c : cyfry) {
        const char male = (c >= 'A' && c <= 'F') ? static_cast<char>(c - 'A' + 'a') : c;
        const std::size_t v = wszystkie.find(male);
        if (v == std::string_view::npos || v >= podstawa)
            return std::nullopt;
        w.modul = w.modul * podstawa + v;
        if (w.modul > kSufit)
            w.modul = kSufit;
    }
    return w;
}

/// StrToInt's value: a decimal text must lie in the signed 32-bit range; the digits after a prefix are
/// a 32-bit pattern, negated modulo 2^32 by a minus sign.
std::optional<std::int32_t> WartoscStrToInt(const Wzorzec& w) {
    if (!w.przedrostek) {
        const unsigned __int128 granica = w.ujemna ? 2147483648u : 2147483647u;
        if (w.modul > granica)
            return std::nullopt;
        const auto m = static_cast<std::int64_t>(w.modul);
        return static_cast<std::int32_t>(w.ujemna ? -m : m);
    }
    if (w.modul > 0xFFFFFFFFu)
        return std::nullopt;
    auto wzor = static_cast<std::uint32_t>(w.modul);
    if (w.ujemna)
        wzor = 0u - wzor;
    return static_cast<std::int32_t>(wzor);
}

void Sprawdz(bool warunek) {
    if (!warunek)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dane, std::size_t rozmiar) {
    const std::string_view tekst(reinterpret_cast<const char*>(dane), rozmiar);
    const std::string komunikat = "\"" + std::string(tekst) + "\" is an invalid integer";
    const auto wzorzec = Przeczytaj(tekst);

    std::optional<std::int32_t> odczytana;
    try {
        odczytana = zmowy::StrToInt(tekst);
    } catch (const zmowy::EConvertError& e) {
        Sprawdz(std::string(e.what()) == komunikat.c_str()); // what() ends at a zero byte
    }
    Sprawdz(odczytana == (wzorzec ? WartoscStrToInt(*wzorzec) : std::nullopt));

    std::optional<std::int64_t> calkowita;
    try {
        calkowita = zmowy::CzytajCalkowita(tekst);
    } catch (const zmowy::EConvertError& e) {
        Sprawdz(std::string(e.what()) == komunikat.c_str());
    }
    Sprawdz(calkowita.has_value() == wzorzec.has_value());
    if (wzorzec) {
        constexpr unsigned __int128 kNasycenie = static_cast<unsigned __int128>(1) << 33;
        const auto m = static_cast<std::int64_t>(wzorzec->modul < kNasycenie ? wzorzec->modul : kNasycenie);
        Sprawdz(*calkowita == (wzorzec->ujemna ? -m : m));
    }
    return 0;
}
