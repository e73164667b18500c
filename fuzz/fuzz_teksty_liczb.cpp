// libFuzzer target for the number texts (FloatToStr of a double, an extended value and a 64-bit
// integer). The first byte picks the type and the decimal separator, the next bytes are the value's bits
// (an extended value always in a valid encoding). Each text is compared character for character with a
// reference built here from the value's exact decimal expansion, which the C library prints digit for
// digit (glibc prints every digit exactly, at any precision): the same rule, reached by decimal digit
// arithmetic alone, with no binary arithmetic shared with the formatter.

#include "numbers/liczby.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Sprawdz(bool warunek) {
    if (!warunek)
        std::abort();
}

/// A positive number as its exact decimal digits: value = sum of c[i] * 10^(P - i), c[0] != 0.
struct Dziesietna {
    std::string c;
    int P = 0;
};

/// The exact expansion of |x| > 0, from printf with enough digits that the last ones printed are zeros.
Dziesietna Rozwin(long double x) {
    int E = 0;
    std::frexp(x, &E);
    // Significant digits of m * 2^e with a 64-bit m: at most the integer digits and the 64 - E fractional
    // ones.
    const int precyzja = (E < 64 ? 64 - E : 0) + (E > 0 ? E * 31 / 100 : 0) + 30;
    std::vector<char> bufor(static_cast<std::size_t>(precyzja) + 64);
    const int n = std::snprintf(bufor.data(), bufor.size(), "%.*Le", precyzja, std::fabs(x));
    Sprawdz(n > 0 && static_cast<std::size_t>(n) < bufor.size());
    const std::string t(bufor.data(), static_cast<std::size_t>(n));
    const std::size_t e = t.find('e');
    Dziesietna d;
    d.c = t.substr(0, 1) + t.substr(2, e - 2);
    d.P = std::atoi(t.c_str() + e + 1);
    const std::size_t koniec = d.c.find_last_not_of('0');
    Sprawdz(koniec + 20 < d.c.size()); // nothing was rounded away: the expansion ended well before
    d.c.resize(koniec + 1);
    Sprawdz(d.c[0] != '0');
    return d;
}

/// The digit of 10^k in d.
int Cyfra(const Dziesietna& d, int k) {
    const long i = static_cast<long>(d.P) - k;
    return i >= 0 && i < static_cast<long>(d.c.size()) ? d.c[static_cast<std::size_t>(i)] - '0' : 0;
}

/// d rounded to a multiple of 10^k, halves away from zero: the digit below decides, as the expansion is
/// exact. The result keeps at least one digit ("0" with P = k when it is zero).
Dziesietna Zaokraglij(const Dziesietna& d, int k) {
    Dziesietna r;
    for (int j = std::max(d.P, k); j >= k; --j)
        r.c += static_cast<char>('0' + Cyfra(d, j));
    r.P = std::max(d.P, k);
    if (Cyfra(d, k - 1) >= 5) {
        std::size_t i = r.c.size();
        while (i > 0 && r.c[i - 1] == '9')
            r.c[--i] = '0';
        if (i == 0) {
            r.c.insert(r.c.begin(), '1');
            ++r.P;
        } else {
            ++r.c[i - 1];
        }
    }
    // Leading zeros off, the value's own exponent.
    while (r.c.size() > 1 && r.c[0] == '0') {
        r.c.erase(0, 1);
        --r.P;
    }
    return r;
}

/// a < b for positive expansions.
bool Mniejsza(const Dziesietna& a, const Dziesietna& b) {
    if (a.P != b.P)
        return a.P < b.P;
    return a.c < b.c; // no trailing zeros and the same leading place: the digit strings order the values
}

std::string Wykladnicza(const Dziesietna& d, bool ujemna, const std::string& sep) {
    const Dziesietna r = Zaokraglij(d, d.P - 14);
    std::string m;
    for (int j = 0; j < 15; ++j)
        m += static_cast<char>('0' + Cyfra(r, r.P - j));
    m.erase(m.find_last_not_of('0') + 1);
    std::string t = ujemna ? "-" : "";
    t += m[0];
    if (m.size() > 1)
        t += sep + m.substr(1);
    t += 'E';
    if (r.P < 0)
        t += '-';
    return t + std::to_string(std::abs(r.P));
}

/// The text of a finite nonzero value with D significant digits.
std::string Tekst(const Dziesietna& d, bool ujemna, int D, const std::string& sep, const Dziesietna& prog) {
    if (Mniejsza(d, prog))
        return Wykladnicza(d, ujemna, sep);
    const int graniczny = ujemna ? 14 : 15;
    if (d.P >= graniczny)
        return Wykladnicza(d, ujemna, sep);
    // Rounded at the coarser of the 15th decimal and the D-th significant digit.
    const Dziesietna r = Zaokraglij(d, std::max(-15, d.P - D + 1));
    std::string calkowite;
    for (int j = std::max(r.P, 0); j >= 0; --j)
        calkowite += static_cast<char>('0' + Cyfra(r, j));
    const int c = static_cast<int>(calkowite.size());
    if (c + (ujemna ? 1 : 0) >= 16)
        return Wykladnicza(d, ujemna, sep);
    // The decimals cut (never rounded again) so that the text has 16 characters, besides a minus sign.
    const int ulamkowych = c <= 14 ? 15 - c : 15;
    std::string ulamek;
    for (int j = 1; j <= ulamkowych; ++j)
        ulamek += static_cast<char>('0' + Cyfra(r, -j));
    ulamek.erase(ulamek.find_last_not_of('0') + 1);
    std::string t = ujemna ? "-" : "";
    t += calkowite;
    if (!ulamek.empty())
        t += sep + ulamek;
    return t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dane, std::size_t rozmiar) {
    if (rozmiar < 1)
        return 0;
    static const char* const kSeparatory[] = {".", ",", "\xD9\xAB"}; // the last: the Arabic decimal separator
    const std::string sep = kSeparatory[(dane[0] >> 2) % 3];
    zmowy::UstawSeparatorDziesietny(sep);
    // The threshold of the exponent form for small magnitudes: the extended value nearest 0.00001.
    static const Dziesietna prog = Rozwin(std::ldexp(12089258196146291747.0L, -80));
    std::uint8_t bajty[10] = {};
    std::memcpy(bajty, dane + 1, std::min<std::size_t>(rozmiar - 1, sizeof bajty));

    switch (dane[0] & 3) {
    case 0: { // a double, every bit pattern
        double x = 0;
        std::memcpy(&x, bajty, sizeof x);
        const std::string t = zmowy::FloatToStr(x);
        if (std::isnan(x))
            Sprawdz(t == "Nan");
        else if (std::isinf(x))
            Sprawdz(t == (x < 0 ? "-Inf" : "Inf"));
        else if (x == 0)
            Sprawdz(t == (std::signbit(x) ? "-0" : "0"));
        else
            Sprawdz(t == Tekst(Rozwin(x), x < 0, 15, sep, prog));
        break;
    }
    case 1: { // an extended value: its integer bit as the exponent says, so the encoding is a valid one
        std::uint64_t m = 0;
        std::uint16_t se = 0;
        std::memcpy(&m, bajty, 8);
        std::memcpy(&se, bajty + 8, 2);
        const int wykladnik = se & 0x7FFF;
        if (wykladnik == 0)
            m &= ~(std::uint64_t{1} << 63);
        else
            m |= std::uint64_t{1} << 63;
        long double x = 0;
        unsigned char wartosc[sizeof(long double)] = {};
        std::memcpy(wartosc, &m, 8);
        std::memcpy(wartosc + 8, &se, 2);
        std::memcpy(&x, wartosc, sizeof x);
        const std::string t = zmowy::FloatToStr(x);
        if (std::isnan(x))
            Sprawdz(t == "Nan");
        else if (std::isinf(x))
            Sprawdz(t == (x < 0 ? "-Inf" : "Inf"));
        else if (x == 0)
            Sprawdz(t == (std::signbit(x) ? "-0" : "0"));
        else
            Sprawdz(t == Tekst(Rozwin(x), x < 0, 17, sep, prog));
        break;
    }
    default: { // a 64-bit integer: plain digits up to 15 of them (14 with a minus sign), else 17 digits
        std::int64_t v = 0;
        std::memcpy(&v, bajty, sizeof v);
        const std::string t = zmowy::FloatToStr(v);
        const bool ujemna = v < 0;
        const std::uint64_t modul =
            ujemna ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
        const std::string cyfry = std::to_string(modul);
        if (cyfry.size() <= (ujemna ? 14u : 15u)) {
            Sprawdz(t == (ujemna ? "-" : "") + cyfry);
        } else {
            Dziesietna d{cyfry, static_cast<int>(cyfry.size()) - 1};
            d.c.erase(d.c.find_last_not_of('0') + 1);
            Sprawdz(t == Tekst(d, ujemna, 17, sep, prog));
        }
        break;
    }
    }
    return 0;
}
