#include "numbers/liczby.hpp"

#include "numbers/duza_liczba.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX // std::min and std::max, not the macros
#endif
#include <windows.h>
#else
#include <langinfo.h>
#include <locale.h>
#endif

namespace zmowy {

namespace {

static_assert(std::numeric_limits<long double>::digits == 64 && std::endian::native == std::endian::little,
              "the extended type must be the little-endian x87 format with a 64-bit significand");

__extension__ using u128 = unsigned __int128;

// ---------------------------------------------------------------------------------------------------------
// Tables

constexpr std::array<std::uint64_t, 20> kPotega10 = [] {
    std::array<std::uint64_t, 20> t{};
    t[0] = 1;
    for (std::size_t i = 1; i < t.size(); ++i) {
        t[i] = t[i - 1] * 10;
    }
    return t;
}();

// 5^27 is the largest power of five below 2^63, so m · 5^q stays below 2^127 for q <= 27.
constexpr int kMaxSzybkaPiatka = 27;
constexpr std::array<std::uint64_t, kMaxSzybkaPiatka + 1> kPotega5 = [] {
    std::array<std::uint64_t, kMaxSzybkaPiatka + 1> t{};
    t[0] = 1;
    for (std::size_t i = 1; i < t.size(); ++i) {
        t[i] = t[i - 1] * 5;
    }
    return t;
}();

int LiczbaCyfr(std::uint64_t v) {
    int n = 1;
    while (n < 20 && v >= kPotega10[static_cast<std::size_t>(n)]) {
        ++n;
    }
    return n;
}

// Writes the decimal digits of v right-aligned into [koniec - width, koniec), padded with zeros on the left;
// width must be at least the digit count.
void ZapiszCyfry(char* koniec, std::uint64_t v, int szerokosc) {
    for (int i = 0; i < szerokosc; ++i) {
        *--koniec = static_cast<char>('0' + v % 10);
        v /= 10;
    }
}

// floor(k · log10 2) for |k| <= 17000 (checked against an exact computation over the whole range), which
// covers every binary exponent of a double or an extended value.
int Log10Potegi2(int k) {
    return static_cast<int>((static_cast<std::int64_t>(k) * 1292913986) >> 32);
}

// ---------------------------------------------------------------------------------------------------------
// Exact value m · 2^e

// A finite value as sign, integer significand and binary exponent; the value is exactly m · 2^e.
struct Rozklad {
    std::uint64_t m = 0;
    int e = 0;
    bool ujemna = false;
};

enum class Rodzaj { skonczona, nieskonczonosc, nieliczba };

Rodzaj Rozloz(double x, Rozklad& r) {
    const auto bity = std::bit_cast<std::uint64_t>(x);
    const auto wykladnik = static_cast<int>((bity >> 52) & 0x7FF);
    const std::uint64_t ulamek = bity & ((std::uint64_t{1} << 52) - 1);
    r.ujemna = (bity >> 63) != 0;
    if (wykladnik == 0x7FF) {
        return ulamek == 0 ? Rodzaj::nieskonczonosc : Rodzaj::nieliczba;
    }
    if (wykladnik == 0) {
        r.m = ulamek;
        r.e = -1074;
    } else {
        r.m = ulamek | (std::uint64_t{1} << 52);
        r.e = wykladnik - 1075;
    }
    return Rodzaj::skonczona;
}

// The x87 format keeps the integer bit explicitly, so the 64 significand bits are m as they stand, whatever
// the encoding (normal, denormal, or the unnormal forms the processor no longer produces).
Rodzaj Rozloz(long double x, Rozklad& r) {
    unsigned char bajty[sizeof(long double)];
    std::memcpy(bajty, &x, sizeof bajty);
    std::uint64_t znaczaca = 0;
    std::uint16_t znakWykladnik = 0;
    std::memcpy(&znaczaca, bajty, sizeof znaczaca);
    std::memcpy(&znakWykladnik, bajty + 8, sizeof znakWykladnik);
    const int wykladnik = znakWykladnik & 0x7FFF;
    r.ujemna = (znakWykladnik >> 15) != 0;
    if (wykladnik == 0x7FFF) {
        return (znaczaca << 1) == 0 ? Rodzaj::nieskonczonosc : Rodzaj::nieliczba;
    }
    r.m = znaczaca;
    r.e = (wykladnik == 0 ? 1 : wykladnik) - 16383 - 63;
    return Rodzaj::skonczona;
}

// |x| < 0.00001L, compared exactly on the decomposition so that no floating-point operation (and no trap)
// is involved. The extended value nearest 0.00001 is 12089258196146291747 · 2^-80 (2^80 / 10^5 =
// 12089258196146291747.06...), slightly below 0.00001 itself.
bool PonizejStutysiecznej(const Rozklad& r) {
    constexpr std::uint64_t kM = 12089258196146291747u; // highest bit set, so its leading bit is 2^-17
    constexpr int kWiodacy = -80 + 63;
    const int wiodacy = r.e + 63 - std::countl_zero(r.m);
    if (wiodacy != kWiodacy) {
        return wiodacy < kWiodacy;
    }
    return (r.m << std::countl_zero(r.m)) < kM;
}

// floor(m · 2^e · 10^q) through the bignum, for exponents the 128-bit path cannot hold.
[[gnu::noinline]] std::uint64_t PodlogaDuza(std::uint64_t m, int e, int q) {
    DuzaLiczba liczba(m);
    if (q >= 0) {
        // m · 10^q · 2^e = (m · 5^q) · 2^(e + q)
        int r = q;
        for (; r >= 13; r -= 13) {
            liczba.Pomnoz<1220703125u>(); // 5^13
        }
        liczba.Pomnoz(static_cast<std::uint32_t>(kPotega5[static_cast<std::size_t>(r)]));
        const int s = e + q;
        if (s >= 0) {
            liczba.PrzesunWLewo(s);
            return liczba.Bity(0);
        }
        return liczba.Bity(-s);
    }
    // The integer part first, then the decimal places dropped.
    if (e >= 0) {
        liczba.PrzesunWLewo(e);
    } else {
        liczba = DuzaLiczba(liczba.Bity(-e));
    }
    int k = -q;
    for (; k >= 9; k -= 9) {
        liczba.Podziel<1000000000u>();
    }
    liczba.Podziel(static_cast<std::uint32_t>(kPotega10[static_cast<std::size_t>(k)]));
    return liczba.Bity(0);
}

// floor(m · 2^e · 10^q), exactly. The callers choose q so that the result has at most 19 digits, so it
// always fits; the common magnitudes never leave 128-bit arithmetic.
std::uint64_t Podloga(std::uint64_t m, int e, int q) {
    if (q >= 0 && q <= kMaxSzybkaPiatka) {
        const u128 iloczyn = u128{m} * kPotega5[static_cast<std::size_t>(q)];
        const int s = e + q;
        if (s >= 0) {
            return s < 64 ? static_cast<std::uint64_t>(iloczyn << s) : PodlogaDuza(m, e, q);
        }
        return -s >= 128 ? 0 : static_cast<std::uint64_t>(iloczyn >> -s);
    }
    if (q < 0 && -q < 20) {
        const auto dzielnik = kPotega10[static_cast<std::size_t>(-q)];
        if (e <= 0) {
            return -e >= 64 ? 0 : (m >> -e) / dzielnik;
        }
        if (e < 64) {
            return static_cast<std::uint64_t>((u128{m} << e) / dzielnik);
        }
    }
    return PodlogaDuza(m, e, q);
}

// ---------------------------------------------------------------------------------------------------------
// The two forms of the general number text

std::string& Separator() {
    static std::string separator(".");
    return separator;
}

// The leading binary place of m · 2^e gives the decimal exponent up to one: the result is p or p - 1.
int OszacujWykladnik10(const Rozklad& r) {
    return Log10Potegi2(r.e + 63 - std::countl_zero(r.m));
}

std::string FormaWykladnicza(const Rozklad& r) {
    int p = OszacujWykladnik10(r);
    // 16 digits: the 15 shown and the one that decides the rounding.
    std::uint64_t t = Podloga(r.m, r.e, 15 - p);
    if (t >= kPotega10[16]) {
        t /= 10; // floor(floor(y) / 10) = floor(y / 10): nothing is lost by dividing the floor
        ++p;
    }
    std::uint64_t cyfry = t / 10 + (t % 10 >= 5 ? 1 : 0); // halves away from zero
    if (cyfry == kPotega10[15]) {
        cyfry = kPotega10[14];
        ++p;
    }
    char mantysa[15];
    ZapiszCyfry(mantysa + 15, cyfry, 15);
    int ulamkowych = 14;
    while (ulamkowych > 0 && mantysa[ulamkowych] == '0') {
        --ulamkowych;
    }
    char wykladnik[8];
    const auto wartoscWykladnika = static_cast<std::uint64_t>(p < 0 ? -p : p);
    const int cyfrWykladnika = LiczbaCyfr(wartoscWykladnika);
    ZapiszCyfry(wykladnik + cyfrWykladnika, wartoscWykladnika, cyfrWykladnika);

    const std::string& separator = Separator();
    std::string tekst;
    tekst.reserve(static_cast<std::size_t>(ulamkowych + cyfrWykladnika + 4) + separator.size());
    if (r.ujemna) {
        tekst += '-';
    }
    tekst += mantysa[0];
    if (ulamkowych > 0) {
        tekst += separator;
        tekst.append(mantysa + 1, static_cast<std::size_t>(ulamkowych));
    }
    tekst += 'E';
    if (p < 0) {
        tekst += '-';
    }
    tekst.append(wykladnik, static_cast<std::size_t>(cyfrWykladnika));
    return tekst;
}

// D: the significant digits the type carries (15 for a double, 17 for an extended value).
std::string TekstLiczby(const Rozklad& r, int znaczacych) {
    if (r.m == 0) {
        return r.ujemna ? "-0" : "0";
    }
    if (PonizejStutysiecznej(r)) {
        return FormaWykladnicza(r);
    }
    // From 16 integer digits on (15 with a minus sign) the fixed text is never used; p >= p_est.
    const int graniczny = r.ujemna ? 14 : 15;
    const int pSzacowany = OszacujWykladnik10(r);
    if (pSzacowany >= graniczny) {
        return FormaWykladnicza(r);
    }
    // The rounding place is 10^(1 - q) with q = min(16, D - p): the coarser of the 15th decimal and the D-th
    // significant digit. q from the estimate is q(p) or q(p) + 1; t keeps one digit below the place.
    const int q0 = std::min(16, znaczacych - pSzacowany);
    std::uint64_t t = Podloga(r.m, r.e, q0);
    const int p = LiczbaCyfr(t) - 1 - q0; // t >= 10^(p + q0) > 0 here, as |x| >= 0.00001L
    if (p >= graniczny) {
        return FormaWykladnicza(r);
    }
    const int q = std::min(16, znaczacych - p);
    if (q < q0) {
        t /= 10;
    }
    const std::uint64_t zaokraglona = t / 10 + (t % 10 >= 5 ? 1 : 0); // units of 10^(1 - q)
    const int miejscUlamka = q - 1;                                   // 0..15
    const std::uint64_t calkowita = zaokraglona / kPotega10[static_cast<std::size_t>(miejscUlamka)];
    const std::uint64_t ulamek = zaokraglona % kPotega10[static_cast<std::size_t>(miejscUlamka)];
    const int cyfrCalkowitych = LiczbaCyfr(calkowita);
    // The separator at the 17th character or later (a leading "-" counts).
    if (cyfrCalkowitych + (r.ujemna ? 1 : 0) >= 16) {
        return FormaWykladnicza(r);
    }
    // The 15-decimal text is cut to 16 characters (17 with "-") when the separator lies among the first 15
    // (16), i.e. for at most 14 integer digits; the cut never rounds again.
    char dziesietne[15];
    ZapiszCyfry(dziesietne + miejscUlamka, ulamek, miejscUlamka);
    std::fill(dziesietne + miejscUlamka, dziesietne + 15, '0');
    int ulamkowych = cyfrCalkowitych <= 14 ? 15 - cyfrCalkowitych : 15;
    while (ulamkowych > 0 && dziesietne[ulamkowych - 1] == '0') {
        --ulamkowych;
    }
    char calkowite[20];
    ZapiszCyfry(calkowite + cyfrCalkowitych, calkowita, cyfrCalkowitych);

    const std::string& separator = Separator();
    std::string tekst;
    tekst.reserve(static_cast<std::size_t>(cyfrCalkowitych + ulamkowych + 1) + separator.size());
    if (r.ujemna) {
        tekst += '-';
    }
    tekst.append(calkowite, static_cast<std::size_t>(cyfrCalkowitych));
    if (ulamkowych > 0) {
        tekst += separator;
        tekst.append(dziesietne, static_cast<std::size_t>(ulamkowych));
    }
    return tekst;
}

std::string TekstNieskonczony(Rodzaj rodzaj, bool ujemna) {
    if (rodzaj == Rodzaj::nieliczba) {
        return "Nan";
    }
    return ujemna ? "-Inf" : "Inf";
}

std::string CyfryCalkowitej(std::uint64_t modul, bool ujemna) {
    char bufor[21];
    const int n = LiczbaCyfr(modul);
    ZapiszCyfry(bufor + 1 + n, modul, n);
    bufor[0] = '-';
    return ujemna ? std::string(bufor, static_cast<std::size_t>(n + 1))
                  : std::string(bufor + 1, static_cast<std::size_t>(n));
}

// ---------------------------------------------------------------------------------------------------------
// The locale's separator

// The first UTF-8 character of t, or "" when t is empty or does not start with a well-formed character.
std::string PierwszyZnakUtf8(const char* t) {
    if (t == nullptr || *t == '\0') {
        return {};
    }
    const auto b = static_cast<unsigned char>(t[0]);
    std::size_t dlugosc = 0;
    if (b < 0x80) {
        dlugosc = 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        dlugosc = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        dlugosc = 3;
    } else if (b >= 0xF0 && b <= 0xF4) {
        dlugosc = 4;
    } else {
        return {};
    }
    for (std::size_t i = 1; i < dlugosc; ++i) {
        const auto c = static_cast<unsigned char>(t[i]);
        if (c < 0x80 || c > 0xBF) { // also stops at the terminating zero
            return {};
        }
    }
    return std::string(t, dlugosc);
}

#ifdef _WIN32
// The thread's locale, which starts as the user's, as the window reads it. The ANSI text is asked for in
// the ANSI code page (without LOCALE_USE_CP_ACP it would come in the locale's own code page, which need
// not be the one it is decoded from) and goes through UTF-16 into UTF-8, which every number text uses.
std::string SeparatorZSystemu() {
    char bufor[16] = {};
    const int n = GetLocaleInfoA(GetThreadLocale(), LOCALE_SDECIMAL | LOCALE_USE_CP_ACP, bufor,
                                 static_cast<int>(sizeof bufor));
    if (n <= 1) {
        return {};
    }
    wchar_t szeroki[16] = {};
    const int w = MultiByteToWideChar(CP_ACP, 0, bufor, n, szeroki, 16);
    char utf8[64] = {};
    if (w <= 0 || WideCharToMultiByte(CP_UTF8, 0, szeroki, w, utf8, static_cast<int>(sizeof utf8), nullptr,
                                      nullptr) <= 0) {
        return {};
    }
    return PierwszyZnakUtf8(utf8);
}
#else
// The locale named by the environment as the C library would choose it for LC_NUMERIC, built on its own:
// the process locale is left alone (the toolkit sets it as it likes).
std::string SeparatorZSystemu() {
    const char* nazwa = nullptr;
    for (const char* zmienna : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* wartosc = std::getenv(zmienna);
        if (wartosc != nullptr && *wartosc != '\0') {
            nazwa = wartosc;
            break;
        }
    }
    if (nazwa == nullptr) {
        return {};
    }
    const locale_t lokalizacja = newlocale(LC_NUMERIC_MASK, nazwa, locale_t{});
    if (lokalizacja == locale_t{}) {
        return {};
    }
    std::string znak = PierwszyZnakUtf8(nl_langinfo_l(RADIXCHAR, lokalizacja));
    freelocale(lokalizacja);
    return znak;
}
#endif

// ---------------------------------------------------------------------------------------------------------
// Parsing

[[noreturn]] void Odrzuc(std::string_view tekst) {
    std::string komunikat;
    komunikat.reserve(tekst.size() + 24);
    komunikat += '"';
    komunikat += tekst;
    komunikat += "\" is an invalid integer";
    throw EConvertError(komunikat);
}

int WartoscCyfry(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return 99;
}

} // namespace

std::string IntToStr(std::int32_t wartosc) {
    const auto modul = wartosc < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(wartosc)
                                   : static_cast<std::uint64_t>(wartosc);
    return CyfryCalkowitej(modul, wartosc < 0);
}

std::string CyfryNaturalnej(unsigned __int128 wartosc) {
    constexpr std::uint64_t k10do19 = 10'000'000'000'000'000'000u;
    if (wartosc <= std::numeric_limits<std::uint64_t>::max())
        return CyfryCalkowitej(static_cast<std::uint64_t>(wartosc), false);
    // The lowest 19 digits with their zeros, the rest on its own.
    const auto dol = static_cast<std::uint64_t>(wartosc % k10do19);
    char bufor[19];
    ZapiszCyfry(bufor + 19, dol, 19);
    return CyfryNaturalnej(wartosc / k10do19) + std::string(bufor, 19);
}

std::string FloatToStr(double wartosc) {
    Rozklad r;
    const Rodzaj rodzaj = Rozloz(wartosc, r);
    if (rodzaj != Rodzaj::skonczona) {
        return TekstNieskonczony(rodzaj, r.ujemna);
    }
    return TekstLiczby(r, 15);
}

std::string FloatToStr(long double wartosc) {
    Rozklad r;
    const Rodzaj rodzaj = Rozloz(wartosc, r);
    if (rodzaj != Rodzaj::skonczona) {
        return TekstNieskonczony(rodzaj, r.ujemna);
    }
    return TekstLiczby(r, 17);
}

std::string FloatToStr(std::int64_t wartosc) {
    // Every 64-bit integer is exact in the extended type, so the decomposition is the integer itself.
    Rozklad r;
    r.ujemna = wartosc < 0;
    r.m = r.ujemna ? std::uint64_t{0} - static_cast<std::uint64_t>(wartosc)
                   : static_cast<std::uint64_t>(wartosc);
    r.e = 0;
    // Plain digits up to 15 of them (14 with a minus sign); no rounding can touch an integer there.
    if (r.m < kPotega10[r.ujemna ? 14 : 15]) {
        return CyfryCalkowitej(r.m, r.ujemna);
    }
    return TekstLiczby(r, 17);
}

namespace {

/// An integer text taken apart: its sign, its base and the magnitude of its digits, which saturates just
/// above 2^32 (at 2^33), so that anything beyond every 32-bit range is seen as such and nothing can
/// overflow. Refuses (EConvertError) a text that is not of the form.
struct RozbiorCalkowitej {
    bool ujemna = false;
    int podstawa = 10;
    std::uint64_t modul = 0;
};

constexpr std::uint64_t kNasycenie = std::uint64_t{1} << 33;

RozbiorCalkowitej Rozbierz(std::string_view tekst) {
    if (tekst.size() > 255) {
        Odrzuc(tekst);
    }
    RozbiorCalkowitej r;
    std::size_t i = 0;
    const std::size_t n = tekst.size();
    while (i < n && (tekst[i] == ' ' || tekst[i] == '\t')) {
        ++i;
    }
    if (i < n && (tekst[i] == '+' || tekst[i] == '-')) {
        r.ujemna = tekst[i] == '-';
        ++i;
    }
    if (i < n) {
        const char c = tekst[i];
        if (c == '$' || c == 'x' || c == 'X') {
            r.podstawa = 16;
            ++i;
        } else if (c == '0' && i + 1 < n && (tekst[i + 1] == 'x' || tekst[i + 1] == 'X')) {
            r.podstawa = 16;
            i += 2;
        } else if (c == '&') {
            r.podstawa = 8;
            ++i;
        } else if (c == '%') {
            r.podstawa = 2;
            ++i;
        }
    }
    if (i == n) {
        Odrzuc(tekst); // no digits at all
    }
    for (; i < n; ++i) {
        const int cyfra = WartoscCyfry(tekst[i]);
        if (cyfra >= r.podstawa) {
            Odrzuc(tekst);
        }
        r.modul = std::min(kNasycenie, r.modul * static_cast<std::uint64_t>(r.podstawa) +
                                           static_cast<std::uint64_t>(cyfra));
    }
    return r;
}

} // namespace

std::int32_t StrToInt(std::string_view tekst) {
    const RozbiorCalkowitej r = Rozbierz(tekst);
    if (r.podstawa == 10) {
        if (r.modul > (r.ujemna ? std::uint64_t{2147483648u} : std::uint64_t{2147483647u})) {
            Odrzuc(tekst);
        }
        return static_cast<std::int32_t>(r.ujemna ? -static_cast<std::int64_t>(r.modul)
                                                  : static_cast<std::int64_t>(r.modul));
    }
    // With a prefix the digits are a 32-bit pattern read as signed; "-" negates it modulo 2^32.
    if (r.modul > 0xFFFFFFFFu) {
        Odrzuc(tekst);
    }
    std::uint32_t wzor = static_cast<std::uint32_t>(r.modul);
    if (r.ujemna) {
        wzor = 0u - wzor;
    }
    return static_cast<std::int32_t>(wzor);
}

std::int64_t CzytajCalkowita(std::string_view tekst) {
    const RozbiorCalkowitej r = Rozbierz(tekst);
    const auto modul = static_cast<std::int64_t>(r.modul);
    return r.ujemna ? -modul : modul;
}

const std::string& SeparatorDziesietny() {
    return Separator();
}

void WczytajSeparatorDziesietny() {
    std::string znak = SeparatorZSystemu();
    Separator() = znak.empty() ? std::string(".") : std::move(znak);
}

void UstawSeparatorDziesietny(std::string separator) {
    Separator() = std::move(separator);
}

} // namespace zmowy
