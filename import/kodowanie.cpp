#include "import/kodowanie.hpp"

#include "import/wczytywanie.hpp"

#include <array>
#include <cstdint>
#include <cstring>

namespace zmowy {

namespace {

// Windows-1250 bytes 0x80..0xFF as Unicode code points, 0 where the code page defines no character.
// Bytes below 0x80 are ASCII.
constexpr std::array<char16_t, 128> kKod1250 = {
    0x20AC, 0,      0x201A, 0,      0x201E, 0x2026, 0x2020, 0x2021, // 80
    0,      0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179, // 88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0,      0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9, // F8
};

/// The UTF-8 of every high byte, at most 3 bytes each (every code point above is below U+10000).
struct Utf8Znaku {
    char bajty[3];
    unsigned char dlugosc;
};

constexpr std::array<Utf8Znaku, 128> ZakodujTablice() {
    std::array<Utf8Znaku, 128> t{};
    for (std::size_t i = 0; i < 128; ++i) {
        const unsigned k = kKod1250[i];
        if (k == 0) {
            t[i] = {{0, 0, 0}, 0};
        } else if (k < 0x800) {
            t[i] = {{static_cast<char>(0xC0 | (k >> 6)), static_cast<char>(0x80 | (k & 0x3F)), 0}, 2};
        } else {
            t[i] = {{static_cast<char>(0xE0 | (k >> 12)), static_cast<char>(0x80 | ((k >> 6) & 0x3F)),
                     static_cast<char>(0x80 | (k & 0x3F))},
                    3};
        }
    }
    return t;
}

constexpr std::array<Utf8Znaku, 128> kUtf8Z1250 = ZakodujTablice();

/// Offset of the first byte that does not belong to a valid UTF-8 sequence (overlong forms, surrogates
/// and code points above U+10FFFF are invalid), or of the first zero byte; npos when there is none.
std::size_t PierwszyBladUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        // Eight ASCII bytes at once, none of them zero.
        if (i + 8 <= n) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            const bool ascii = (w & 0x8080808080808080ull) == 0;
            const bool zero = ((w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull) != 0;
            if (ascii && !zero) {
                i += 8;
                continue;
            }
        }
        const unsigned c = p[i];
        if (c == 0)
            return i;
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t dl;
        unsigned dolna = 0x80, gorna = 0xBF; // the allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            dl = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            dl = 3;
            if (c == 0xE0)
                dolna = 0xA0;
            if (c == 0xED)
                gorna = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            dl = 4;
            if (c == 0xF0)
                dolna = 0x90;
            if (c == 0xF4)
                gorna = 0x8F;
        } else {
            return i;
        }
        if (n - i < dl || p[i + 1] < dolna || p[i + 1] > gorna)
            return i;
        for (std::size_t j = 2; j < dl; ++j)
            if ((p[i + j] & 0xC0) != 0x80)
                return i;
        i += dl;
    }
    return std::string_view::npos;
}

/// UTF-16 after its BOM into UTF-8; an unpaired surrogate, an odd byte at the end or a zero character is
/// refused naming its line.
void DekodujUtf16(std::string_view dane, bool le, const std::string& nazwa, std::string& wynik) {
    const auto* p = reinterpret_cast<const unsigned char*>(dane.data());
    const std::size_t n = dane.size();
    const auto jednostka = [&](std::size_t i) -> unsigned {
        return le ? p[i] | (p[i + 1] << 8) : (p[i] << 8) | p[i + 1];
    };
    const auto blad = [&](const char* co) {
        throw BladWczytywania(Miejsce(nazwa, NumerWiersza(wynik, wynik.size())) + co);
    };
    wynik.reserve(n / 2 + n / 8);
    std::size_t i = 2;
    for (; i + 1 < n; i += 2) {
        unsigned k = jednostka(i);
        if (k < 0x80) {
            if (k == 0)
                blad("znak zerowy w pliku UTF-16.");
            wynik.push_back(static_cast<char>(k));
            continue;
        }
        if (k >= 0xD800 && k <= 0xDBFF) {
            const unsigned d = i + 3 < n ? jednostka(i + 2) : 0;
            if (d < 0xDC00 || d > 0xDFFF)
                blad("niesparowany surogat UTF-16; plik jest uszkodzony.");
            k = 0x10000 + ((k - 0xD800) << 10) + (d - 0xDC00);
            i += 2;
        } else if (k >= 0xDC00 && k <= 0xDFFF) {
            blad("niesparowany surogat UTF-16; plik jest uszkodzony.");
        }
        if (k < 0x800) {
            wynik.push_back(static_cast<char>(0xC0 | (k >> 6)));
        } else if (k < 0x10000) {
            wynik.push_back(static_cast<char>(0xE0 | (k >> 12)));
            wynik.push_back(static_cast<char>(0x80 | ((k >> 6) & 0x3F)));
        } else {
            wynik.push_back(static_cast<char>(0xF0 | (k >> 18)));
            wynik.push_back(static_cast<char>(0x80 | ((k >> 12) & 0x3F)));
            wynik.push_back(static_cast<char>(0x80 | ((k >> 6) & 0x3F)));
        }
        if (k >= 0x80)
            wynik.push_back(static_cast<char>(0x80 | (k & 0x3F)));
    }
    if (i != n)
        blad("nieparzysta liczba bajtów w pliku UTF-16; plik jest ucięty.");
}

} // namespace

std::string_view Znak1250(unsigned char bajt) {
    if (bajt < 0x80)
        return {};
    const auto& z = kUtf8Z1250[bajt - 0x80];
    return {z.bajty, z.dlugosc};
}

TekstPliku Dekoduj(std::string_view dane, const std::string& nazwa) {
    TekstPliku wynik;
    if (dane.substr(0, 2) == "\xFF\xFE" || dane.substr(0, 2) == "\xFE\xFF") {
        const bool le = dane[0] == '\xFF';
        DekodujUtf16(dane, le, nazwa, wynik.Bufor);
        wynik.Tekst = wynik.Bufor;
        wynik.Kodowanie = le ? "UTF-16 LE (BOM)" : "UTF-16 BE (BOM)";
        return wynik;
    }
    if (dane.substr(0, 3) == "\xEF\xBB\xBF") {
        wynik.Tekst = dane.substr(3);
        wynik.Kodowanie = "UTF-8 (BOM)";
        const auto blad = PierwszyBladUtf8(wynik.Tekst);
        if (blad != std::string_view::npos)
            throw BladWczytywania(Miejsce(nazwa, NumerWiersza(dane, blad + 3)) +
                                  (wynik.Tekst[blad] == 0
                                       ? "bajt zerowy; plik binarny albo w UTF-16, a czytane są UTF-8 i "
                                         "Windows-1250."
                                       : "niepoprawny znak UTF-8, choć plik zaczyna się znacznikiem UTF-8 "
                                         "(BOM)."));
        return wynik;
    }
    const auto blad = PierwszyBladUtf8(dane);
    if (blad == std::string_view::npos) {
        wynik.Tekst = dane;
        wynik.Kodowanie = "UTF-8";
        return wynik;
    }
    // Windows-1250: every byte but five is a character, so only those (and zero) can fail.
    const auto* p = reinterpret_cast<const unsigned char*>(dane.data());
    std::size_t wysokie = 0;
    for (std::size_t i = 0; i < dane.size(); ++i) {
        if (p[i] == 0 || (p[i] >= 0x80 && Znak1250(p[i]).empty()))
            throw BladWczytywania(Miejsce(nazwa, NumerWiersza(dane, i)) +
                                  (p[i] == 0
                                       ? "bajt zerowy; plik binarny albo w UTF-16, a czytane są UTF-8 i "
                                         "Windows-1250."
                                       : "bajty niepoprawne zarówno w UTF-8, jak i w Windows-1250."));
        wysokie += p[i] >= 0x80;
    }
    wynik.Bufor.reserve(dane.size() + 2 * wysokie);
    for (std::size_t i = 0; i < dane.size(); ++i) {
        if (p[i] < 0x80)
            wynik.Bufor.push_back(static_cast<char>(p[i]));
        else
            wynik.Bufor.append(Znak1250(p[i]));
    }
    wynik.Tekst = wynik.Bufor;
    wynik.Kodowanie = "Windows-1250";
    wynik.Uwaga = "Plik nie jest poprawnym UTF-8 (pierwszy niepoprawny znak w wierszu " +
                  TekstLiczby(NumerWiersza(dane, blad)) + "); odczytano go jako Windows-1250.";
    return wynik;
}

std::size_t NumerWiersza(std::string_view tekst, std::size_t pozycja) {
    LicznikWierszy l(tekst);
    return l.Wiersz(pozycja);
}

std::size_t LicznikWierszy::Wiersz(std::size_t pozycja) {
    if (pozycja > tekst_.size())
        pozycja = tekst_.size();
    for (; pozycja_ < pozycja; ++pozycja_) {
        const char c = tekst_[pozycja_];
        // "\r\n" counts once, at its "\n".
        if (c == '\n' || (c == '\r' && (pozycja_ + 1 == tekst_.size() || tekst_[pozycja_ + 1] != '\n')))
            ++wiersz_;
    }
    return wiersz_;
}

std::string Miejsce(const std::string& nazwa, std::size_t wiersz) {
    std::string m = "Plik „" + nazwa + "”";
    if (wiersz)
        m += ", wiersz " + TekstLiczby(wiersz);
    return m + ": ";
}

std::string Cytat(std::string_view wartosc) {
    constexpr std::size_t kNajwyzej = 40;
    if (wartosc.size() <= kNajwyzej)
        return "„" + std::string(wartosc) + "”";
    std::size_t n = kNajwyzej;
    while (n && (static_cast<unsigned char>(wartosc[n]) & 0xC0) == 0x80)
        --n;
    return "„" + std::string(wartosc.substr(0, n)) + "…”";
}

std::string TekstLiczby(unsigned long long n) {
    std::string cyfry = std::to_string(n), wynik;
    for (std::size_t i = 0; i < cyfry.size(); ++i) {
        if (i && (cyfry.size() - i) % 3 == 0)
            wynik.push_back(' ');
        wynik.push_back(cyfry[i]);
    }
    return wynik;
}

} // namespace zmowy
