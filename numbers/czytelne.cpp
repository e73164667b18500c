#include "numbers/czytelne.hpp"

#include "numbers/liczby.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace zmowy {

namespace {

std::string Wykladnik(int wykladnik) {
    static constexpr const char* kCyfry[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
    std::string s = wykladnik < 0 ? "⁻" : "";
    const std::string cyfry = std::to_string(std::abs(wykladnik));
    for (const char c : cyfry)
        s += kCyfry[c - '0'];
    return s;
}

/// The digits of a plain decimal text ("-0.0195", "1234") with its decimal point (whatever the C library's
/// locale made it) as the user's separator and the whole part grouped when it has more than four digits.
std::string ZSeparatorem(std::string_view tekst) {
    std::string znak;
    if (!tekst.empty() && tekst.front() == '-') {
        znak = "-";
        tekst.remove_prefix(1);
    }
    auto kropka = tekst.find_first_not_of("0123456789");
    std::string_view calosc = tekst.substr(0, kropka);
    std::string s;
    if (calosc.size() > 4)
        for (std::size_t i = 0; i < calosc.size(); ++i) {
            if (i > 0 && (calosc.size() - i) % 3 == 0)
                s += kSeparatorTysiecy;
            s += calosc[i];
        }
    else
        s = calosc;
    if (kropka != std::string_view::npos) {
        // The point may be several bytes long in some locales; the fraction's digits follow it.
        const auto ulamek = tekst.find_first_of("0123456789", kropka);
        s.append(SeparatorDziesietny()).append(ulamek == std::string_view::npos ? "" : tekst.substr(ulamek));
    }
    return znak + s;
}

/// `wartosc` (finite, non-zero) to `cyfry` significant digits: in powers of ten outside [10^od, 10^do),
/// else plain with trailing zeros kept (or dropped with `bez_zer`).
std::string Zaokraglona(double wartosc, int cyfry, int od, int do_, bool bez_zer) {
    char bufor[64];
    std::snprintf(bufor, sizeof bufor, "%.*e", cyfry - 1, wartosc);
    // The exponent after rounding: 9.996e-2 to 3 digits is 1.00e-1.
    const char* e = std::strchr(bufor, 'e');
    const int wykladnik = std::atoi(e + 1);
    if (wykladnik < od || wykladnik >= do_) {
        std::string mantysa(bufor, static_cast<std::size_t>(e - bufor));
        if (bez_zer && mantysa.find_first_not_of("-0123456789") != std::string::npos) {
            while (mantysa.back() == '0')
                mantysa.pop_back();
            while (!mantysa.empty() && !std::isdigit(static_cast<unsigned char>(mantysa.back())))
                mantysa.pop_back();
        }
        return ZSeparatorem(mantysa) + "·10" + Wykladnik(wykladnik);
    }
    const int miejsca = std::max(0, cyfry - 1 - wykladnik);
    std::snprintf(bufor, sizeof bufor, "%.*f", miejsca, wartosc);
    std::string s = bufor;
    if (bez_zer && s.find_first_not_of("-0123456789") != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        while (!s.empty() && !std::isdigit(static_cast<unsigned char>(s.back())))
            s.pop_back();
    }
    return ZSeparatorem(s);
}

} // namespace

std::string TekstLicznika(std::int64_t wartosc) {
    const std::string cyfry = std::to_string(wartosc);
    const std::size_t od = cyfry[0] == '-' ? 1 : 0;
    std::string s = cyfry.substr(0, od);
    for (std::size_t i = od; i < cyfry.size(); ++i) {
        if (i > od && (cyfry.size() - i) % 3 == 0)
            s += kSeparatorTysiecy;
        s += cyfry[i];
    }
    return s;
}

std::string TekstPotegiDziesieciu(int wykladnik) {
    return "10" + Wykladnik(wykladnik);
}

std::string TekstCzytelnyP(double p) {
    if (std::isnan(p))
        return "—";
    if (p == 0)
        return "0";
    if (p == 1)
        return "1";
    if (std::fabs(p) < std::pow(10.0, -kWykladnikGranicyP))
        return "< " + TekstPotegiDziesieciu(-kWykladnikGranicyP);
    return Zaokraglona(p, kCyfryP, -4, 1, false);
}

std::string TekstCzytelnejStatystyki(double v) {
    if (std::isnan(v))
        return "—";
    if (std::isinf(v))
        return v > 0 ? "∞" : "-∞";
    if (v == 0)
        return "0";
    const double a = std::fabs(v);
    if (a >= 1e4 && a < 1e15) {
        char bufor[64];
        std::snprintf(bufor, sizeof bufor, "%.0f", v);
        return ZSeparatorem(bufor);
    }
    return Zaokraglona(v, kCyfryStatystyki, -4, 15, true);
}

} // namespace zmowy
