#include "import/wartosci.hpp"

#include <array>
#include <charconv>
#include <cstdio>
#include <string>

namespace zmowy {

namespace {

struct Waluta {
    std::string_view Tekst, Kod;
};

// Longer spellings before their prefixes ("zł." before "zł", "US$" before "$").
constexpr std::array<Waluta, 14> kWaluty = {{{"zł.", "PLN"},
                                             {"zł", "PLN"},
                                             {"zl", "PLN"},
                                             {"PLN", "PLN"},
                                             {"EUR", "EUR"},
                                             {"€", "EUR"},
                                             {"USD", "USD"},
                                             {"US$", "USD"},
                                             {"$", "USD"},
                                             {"CHF", "CHF"},
                                             {"GBP", "GBP"},
                                             {"£", "GBP"},
                                             {"BRL", "BRL"},
                                             {"R$", "BRL"}}};

char Mala(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

bool RowneBezWielkosci(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Mala(a[i]) != Mala(b[i]))
            return false;
    return true;
}

bool Litera(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (static_cast<unsigned char>(c) & 0x80);
}

/// The length of a space of any kind at the start of `s` (space, tab, U+00A0, U+202F, U+2009); 0 none.
std::size_t Spacja(std::string_view s) {
    if (s.empty())
        return 0;
    if (s[0] == ' ' || s[0] == '\t')
        return 1;
    if (s.substr(0, 2) == "\xC2\xA0")
        return 2;
    if (s.substr(0, 3) == "\xE2\x80\xAF" || s.substr(0, 3) == "\xE2\x80\x89")
        return 3;
    return 0;
}

/// The same at the end of `s`.
std::size_t SpacjaNaKoncu(std::string_view s) {
    if (s.empty())
        return 0;
    if (s.back() == ' ' || s.back() == '\t')
        return 1;
    if (s.size() >= 2 && s.substr(s.size() - 2) == "\xC2\xA0")
        return 2;
    if (s.size() >= 3 &&
        (s.substr(s.size() - 3) == "\xE2\x80\xAF" || s.substr(s.size() - 3) == "\xE2\x80\x89"))
        return 3;
    return 0;
}

std::string_view PrzytnijSpacje(std::string_view s) {
    while (const auto n = Spacja(s))
        s.remove_prefix(n);
    while (const auto n = SpacjaNaKoncu(s))
        s.remove_suffix(n);
    return s;
}

/// Cuts a currency from the start or the end of `s`; returns its code, empty when there is none.
std::string_view UtnijWalute(std::string_view& s) {
    for (const auto& w : kWaluty) {
        const auto n = w.Tekst.size();
        if (s.size() > n && RowneBezWielkosci(s.substr(0, n), w.Tekst) && !Litera(s[n])) {
            s = PrzytnijSpacje(s.substr(n));
            return w.Kod;
        }
        if (s.size() > n && RowneBezWielkosci(s.substr(s.size() - n), w.Tekst) &&
            !Litera(s[s.size() - n - 1])) {
            s = PrzytnijSpacje(s.substr(0, s.size() - n));
            return w.Kod;
        }
    }
    return {};
}

bool Cyfra(char c) {
    return c >= '0' && c <= '9';
}

bool Liczba(const char* p, const char* k, double& wynik) {
    const auto r = std::from_chars(p, k, wynik);
    return r.ec == std::errc() && r.ptr == k;
}

} // namespace

KwotaKomorki CzytajKwote(std::string_view s, char dziesietny) {
    KwotaKomorki w;
    s = PrzytnijSpacje(s);
    w.Waluta = UtnijWalute(s);
    bool ujemna = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        ujemna = s[0] == '-';
        s = PrzytnijSpacje(s.substr(1));
    }
    if (s.empty() || s.size() > 64)
        return w;

    // Digits into `cyfry` without their separators, noting each separator and where it stood.
    char cyfry[72];
    std::size_t n = 0;
    struct Separator {
        char znak;      // ',', '.', or ' ' for a space or an apostrophe
        std::size_t po; // digits before it
    };
    std::array<Separator, 32> seps;
    std::size_t ile = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (Cyfra(c)) {
            cyfry[n++] = c;
            ++i;
            continue;
        }
        if (c == 'e' || c == 'E') {
            // An exponent: the number as the C locale writes it, with a point or no separator at all.
            for (std::size_t j = 0; j < ile; ++j)
                if (seps[j].znak != '.' || ile > 1)
                    return w;
            if (n == 0 || dziesietny == ',')
                return w;
            std::string t(s);
            double v;
            if (!Liczba(t.data(), t.data() + t.size(), v))
                return w;
            w.Poprawna = true;
            w.Wskazuje = ile ? '.' : 0;
            w.Wartosc = ujemna ? -v : v;
            return w;
        }
        std::size_t dl = Spacja(s.substr(i));
        char znak = ' ';
        if (dl == 0 && (c == '\'' || c == ','))
            dl = 1, znak = c == ',' ? ',' : ' ';
        else if (dl == 0 && c == '.')
            dl = 1, znak = '.';
        else if (dl == 0 && s.substr(i, 3) == "\xE2\x80\x99") // ’
            dl = 3;
        if (dl == 0 || ile == seps.size())
            return w;
        if (ile && seps[ile - 1].po == n)
            return w; // two separators in a row
        seps[ile++] = {znak, n};
        i += dl;
    }
    if (n == 0)
        return w;

    // Which separator is the decimal one: the last ',' or '.' unless the cell shows it groups thousands.
    const auto grupuje = [&](std::size_t koniec, std::size_t cyfr_do) {
        // Separators 0..koniec-1 group thousands: 1-3 digits first, then exactly 3 between each.
        std::size_t przed = 0;
        for (std::size_t j = 0; j < koniec; ++j) {
            const std::size_t grupa = seps[j].po - przed;
            if (j == 0 ? (grupa < 1 || grupa > 3) : grupa != 3)
                return false;
            przed = seps[j].po;
        }
        return koniec == 0 || cyfr_do - przed == 3;
    };
    std::size_t przecinki = 0, kropki = 0;
    for (std::size_t j = 0; j < ile; ++j) {
        przecinki += seps[j].znak == ',';
        kropki += seps[j].znak == '.';
    }
    const bool spacje = ile > przecinki + kropki;
    const char ostatni = ile ? seps[ile - 1].znak : 0;
    std::size_t cale = n; // digits before the decimal separator
    char przyjety = 0;    // the decimal separator taken
    if (przecinki + kropki == 0) {
        if (!grupuje(ile, n))
            return w;
    } else if (przecinki && kropki) {
        // Both: the last is the decimal one and appears once; the other groups.
        if ((ostatni == ',' ? przecinki : kropki) != 1)
            return w;
        przyjety = ostatni;
        cale = seps[ile - 1].po;
        if (!grupuje(ile - 1, cale))
            return w;
        w.Wskazuje = przyjety;
    } else {
        const char znak = przecinki ? ',' : '.';
        const std::size_t razy = przecinki + kropki;
        if (razy > 1) {
            // "1.234.567": the repeated one groups, so the other would be the decimal separator.
            if (!grupuje(ile, n))
                return w;
            w.Wskazuje = znak == ',' ? '.' : ',';
        } else if (ostatni != znak) {
            return w; // "1,234 567": a decimal separator before a group
        } else {
            const std::size_t przed = seps[ile - 1].po, po = n - przed;
            const bool jak_tysiace = grupuje(ile, n) && !(przed == 1 && cyfry[0] == '0' && ile == 1);
            if (spacje || !jak_tysiace || po != 3) {
                // Spaces group already, or the digits do not fall in threes: the decimal separator.
                if (po == 0 || !grupuje(ile - 1, przed))
                    return w;
                przyjety = znak;
                cale = przed;
                w.Wskazuje = znak;
            } else {
                w.Dwuznaczna = true;
                w.Znak = znak;
            }
        }
    }
    if (dziesietny) {
        if (w.Wskazuje && w.Wskazuje != dziesietny)
            return w;
        if (w.Dwuznaczna) {
            w.Dwuznaczna = false;
            if (w.Znak == dziesietny) {
                przyjety = w.Znak;
                cale = seps[ile - 1].po;
            }
        }
        w.Wskazuje = 0;
    }

    // The digits as the C locale writes them, read correctly rounded.
    char tekst[80];
    std::size_t d = 0;
    if (ujemna)
        tekst[d++] = '-';
    for (std::size_t j = 0; j < n; ++j) {
        if (j == cale && przyjety)
            tekst[d++] = '.';
        tekst[d++] = cyfry[j];
    }
    if (!Liczba(tekst, tekst + d, w.Wartosc))
        return w;
    if (w.Dwuznaczna) {
        const std::size_t przed = seps[ile - 1].po;
        d = 0;
        if (ujemna)
            tekst[d++] = '-';
        for (std::size_t j = 0; j < n; ++j) {
            if (j == przed)
                tekst[d++] = '.';
            tekst[d++] = cyfry[j];
        }
        if (!Liczba(tekst, tekst + d, w.WartoscDziesietna))
            return w;
    }
    w.Poprawna = true;
    return w;
}

int CzytajFlage(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    if (s.empty())
        return -1;
    for (const auto t : {"1", "1.0", "1,0", "tak", "yes", "true", "x", "t", "y"})
        if (RowneBezWielkosci(s, t))
            return 1;
    for (const auto t : {"0", "0.0", "0,0", "nie", "no", "false", "n", "f"})
        if (RowneBezWielkosci(s, t))
            return 0;
    return -2;
}

std::int64_t DniOdEpoki(std::int64_t rok, unsigned miesiac, unsigned dzien) {
    // The civil-from-days inverse of the proleptic Gregorian calendar, by eras of 400 years.
    rok -= miesiac <= 2;
    const std::int64_t era = (rok >= 0 ? rok : rok - 399) / 400;
    const auto rok_ery = static_cast<unsigned>(rok - era * 400);
    const unsigned dzien_roku = (153 * (miesiac > 2 ? miesiac - 3 : miesiac + 9) + 2) / 5 + dzien - 1;
    const unsigned dzien_ery = rok_ery * 365 + rok_ery / 4 - rok_ery / 100 + dzien_roku;
    return era * 146097 + static_cast<std::int64_t>(dzien_ery) - 719468;
}

namespace {

bool Przestepny(std::int64_t r) {
    return (r % 4 == 0 && r % 100 != 0) || r % 400 == 0;
}

unsigned DniMiesiaca(std::int64_t r, unsigned m) {
    constexpr unsigned kDni[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && Przestepny(r) ? 29 : kDni[m - 1];
}

/// Exactly `n` digits at `p` of `s` into `v`.
bool Cyfry(std::string_view s, std::size_t p, std::size_t n, unsigned& v) {
    if (p + n > s.size())
        return false;
    v = 0;
    for (std::size_t i = p; i < p + n; ++i) {
        if (!Cyfra(s[i]))
            return false;
        v = v * 10 + static_cast<unsigned>(s[i] - '0');
    }
    return true;
}

/// "hh:mm[:ss[.fff]]" from `p` into seconds; `p` moves past it.
bool Godzina(std::string_view s, std::size_t& p, std::int64_t& sekundy) {
    unsigned h, m, sek = 0;
    if (!Cyfry(s, p, 2, h) || p + 2 >= s.size() || s[p + 2] != ':' || !Cyfry(s, p + 3, 2, m))
        return false;
    p += 5;
    if (p < s.size() && s[p] == ':') {
        if (!Cyfry(s, p + 1, 2, sek))
            return false;
        p += 3;
        if (p < s.size() && (s[p] == '.' || s[p] == ',')) {
            ++p;
            const std::size_t od = p;
            while (p < s.size() && Cyfra(s[p]))
                ++p;
            if (p == od)
                return false;
        }
    }
    if (h > 24 || m > 59 || sek > 60 || (h == 24 && (m || sek)))
        return false;
    sekundy = h * 3600 + m * 60 + sek;
    return true;
}

} // namespace

bool CzytajDate(std::string_view s, std::int64_t& sekundy, int* rodzaj) {
    if (rodzaj)
        *rodzaj = 0;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    if (s.empty())
        return false;
    unsigned r = 0, m = 0, d = 0;
    std::size_t p = 0;
    if (s.size() >= 10 && Cyfry(s, 0, 4, r) && s[4] == '-' && Cyfry(s, 5, 2, m) && s[7] == '-' &&
        Cyfry(s, 8, 2, d)) {
        p = 10;
    } else if (s.size() >= 10 && Cyfry(s, 0, 2, d) && s[2] == '.' && Cyfry(s, 3, 2, m) && s[5] == '.' &&
               Cyfry(s, 6, 4, r)) {
        p = 10;
    } else if (s.size() == 4 && Cyfry(s, 0, 4, r)) {
        sekundy = DniOdEpoki(r, 1, 1) * 86400;
        if (rodzaj)
            *rodzaj = 1;
        return true;
    } else {
        std::int64_t v = 0;
        const auto w = std::from_chars(s.data() + (s[0] == '+'), s.data() + s.size(), v);
        if (w.ec != std::errc() || w.ptr != s.data() + s.size())
            return false;
        sekundy = v;
        if (rodzaj)
            *rodzaj = 2;
        return true;
    }
    if (m < 1 || m > 12 || d < 1 || d > DniMiesiaca(r, m))
        return false;
    std::int64_t czas = 0;
    if (p < s.size()) {
        if (s[p] != 'T' && s[p] != ' ')
            return false;
        ++p;
        if (!Godzina(s, p, czas))
            return false;
        if (p < s.size()) {
            if (s[p] == 'Z') {
                ++p;
            } else if (s[p] == '+' || s[p] == '-') {
                unsigned h, mm = 0;
                const int znak = s[p] == '+' ? 1 : -1;
                if (!Cyfry(s, p + 1, 2, h))
                    return false;
                p += 3;
                if (p < s.size() && s[p] == ':')
                    ++p;
                if (p < s.size()) {
                    if (!Cyfry(s, p, 2, mm))
                        return false;
                    p += 2;
                }
                if (h > 14 || mm > 59)
                    return false;
                czas -= znak * static_cast<std::int64_t>(h * 3600 + mm * 60);
            }
        }
        if (p != s.size())
            return false;
    }
    sekundy = DniOdEpoki(r, m, d) * 86400 + czas;
    return true;
}

std::string_view TekstDaty(std::int64_t sekundy, char (&bufor)[32]) {
    std::int64_t dni = sekundy >= 0 ? sekundy / 86400 : -((-sekundy + 86399) / 86400);
    const std::int64_t reszta = sekundy - dni * 86400;
    // Days to the civil date (the inverse of DniOdEpoki).
    dni += 719468;
    const std::int64_t era = (dni >= 0 ? dni : dni - 146096) / 146097;
    const auto dzien_ery = static_cast<unsigned>(dni - era * 146097);
    const unsigned rok_ery = (dzien_ery - dzien_ery / 1460 + dzien_ery / 36524 - dzien_ery / 146096) / 365;
    const unsigned dzien_roku = dzien_ery - (365 * rok_ery + rok_ery / 4 - rok_ery / 100);
    const unsigned mp = (5 * dzien_roku + 2) / 153;
    const unsigned d = dzien_roku - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t r = static_cast<std::int64_t>(rok_ery) + era * 400 + (m <= 2);
    int n;
    if (reszta == 0)
        n = std::snprintf(bufor, sizeof bufor, "%04lld-%02u-%02u", static_cast<long long>(r), m, d);
    else
        n = std::snprintf(bufor, sizeof bufor, "%04lld-%02u-%02uT%02d:%02d:%02dZ", static_cast<long long>(r),
                          m, d, static_cast<int>(reszta / 3600), static_cast<int>(reszta / 60 % 60),
                          static_cast<int>(reszta % 60));
    return {bufor, n > 0 ? static_cast<std::size_t>(n) : 0};
}

} // namespace zmowy
