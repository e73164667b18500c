#include "import/wczytywanie.hpp"

#include "import/budowa_tabeli.hpp"
#include "import/csv.hpp"
#include "import/kodowanie.hpp"
#include "import/ocds.hpp"
#include "import/sha256.hpp"

#include <fstream>

namespace zmowy {

namespace {

bool WygladaNaJson(std::string_view tekst) {
    const auto i = tekst.find_first_not_of(" \t\r\n");
    return i != std::string_view::npos && (tekst[i] == '{' || tekst[i] == '[');
}

} // namespace

void SprawdzOpcje(const OpcjeWczytywania& opcje) {
    if (opcje.CyfryCpv < 0 || opcje.CyfryCpv > 8)
        throw BladWczytywania(
            "Liczba cyfr kodu CPV wyznaczających obszar musi należeć do przedziału od 1 do 8 "
            "(0: cały kod); podano " +
            std::to_string(opcje.CyfryCpv) + ".");
}

FormatDanych CzytajFormatDanych(std::string_view tekst) {
    if (tekst == "long")
        return FormatDanych::Dlugi;
    if (tekst == "matrix")
        return FormatDanych::Macierz;
    if (tekst == "ocds")
        return FormatDanych::Ocds;
    throw BladWczytywania("Nieznana postać danych „" + std::string(tekst) +
                          "”; dozwolone: long, matrix, ocds.");
}

KluczObszaru CzytajKluczObszaru(std::string_view tekst) {
    if (tekst == "lot")
        return KluczObszaru::Czesc;
    if (tekst == "region")
        return KluczObszaru::Region;
    if (tekst == "cpv")
        return KluczObszaru::Cpv;
    throw BladWczytywania("Nieznany klucz obszaru „" + std::string(tekst) +
                          "”; dozwolone: lot, region, cpv.");
}

TabelaOfert WczytajDane(std::string_view dane, const std::string& nazwa, const OpcjeWczytywania& opcje) {
    SprawdzOpcje(opcje);
    if (dane.size() > kMaksRozmiarPliku)
        throw BladWczytywania(Miejsce(nazwa, 0) + "za duży: " + TekstLiczby(dane.size()) +
                              " bajtów, a czytane są pliki do " + TekstLiczby(kMaksRozmiarPliku) +
                              " bajtów (1 GiB).");
    if (opcje.Format == FormatDanych::Ocds ||
        (opcje.Format == FormatDanych::Wykryj &&
         WygladaNaJson(dane.substr(0, 3) == "\xEF\xBB\xBF" ? dane.substr(3) : dane))) {
        // JSON is UTF-8 by its standard: another encoding only when the user names it.
        const auto tekst = DekodujJson(dane, nazwa, opcje);
        BudowaPrzetargow budowa(nazwa);
        auto& t = budowa.Tabela();
        t.Format = "ocds";
        t.Kodowanie = tekst.Kodowanie;
        t.Sha256 = Sha256Hex(dane);
        if (tekst.Tekst.find_first_not_of(" \t\r\n") == std::string_view::npos)
            throw BladWczytywania(Miejsce(nazwa, 0) + "plik jest pusty.");
        CzytajOcds(tekst.Tekst, nazwa, opcje, budowa);
        return WidokOfert(budowa.Zakoncz(), opcje, nazwa);
    }
    const auto tekst = Dekoduj(dane, nazwa);
    if (tekst.Tekst.find_first_not_of(" \t\r\n") == std::string_view::npos)
        throw BladWczytywania(Miejsce(nazwa, 0) + "plik jest pusty.");

    BudowaTabeli budowa(nazwa);
    auto& t = budowa.Tabela();
    t.Kodowanie = tekst.Kodowanie;
    t.Sha256 = Sha256Hex(dane);
    if (!tekst.Uwaga.empty())
        t.Ostrzezenia.push_back(tekst.Uwaga);

    auto format = opcje.Format;
    {
        t.Separator = WykryjSeparator(tekst.Tekst, nazwa);
        if (format == FormatDanych::Wykryj)
            format = WygladaNaMacierz(tekst.Tekst, t.Separator, nazwa) ? FormatDanych::Macierz
                                                                       : FormatDanych::Dlugi;
        if (format == FormatDanych::Macierz) {
            t.Format = "matrix";
            CzytajMacierz(tekst.Tekst, t.Separator, nazwa, budowa, opcje.Format == FormatDanych::Wykryj);
        } else {
            t.Format = "long";
            CzytajDlugi(tekst.Tekst, t.Separator, nazwa, budowa);
        }
    }
    if (budowa.LiczbaOferentow() == 0)
        throw BladWczytywania(Miejsce(nazwa, 0) + "nie znaleziono w nim żadnego oferenta.");
    return budowa.Zakoncz();
}

TabelaOfert WczytajPlik(const std::filesystem::path& sciezka, const OpcjeWczytywania& opcje) {
    const auto nazwa = sciezka.filename().string();
    std::error_code blad;
    if (std::filesystem::is_directory(sciezka, blad))
        throw BladWczytywania(Miejsce(nazwa, 0) + "to katalog, nie plik.");
    const auto rozmiar = std::filesystem::file_size(sciezka, blad);
    if (!blad && rozmiar > kMaksRozmiarPliku)
        throw BladWczytywania(Miejsce(nazwa, 0) + "za duży: " + TekstLiczby(rozmiar) +
                              " bajtów, a czytane są pliki do " + TekstLiczby(kMaksRozmiarPliku) +
                              " bajtów (1 GiB).");
    std::ifstream plik(sciezka, std::ios::binary);
    if (!plik)
        throw BladWczytywania(Miejsce(nazwa, 0) + "nie można go otworzyć.");
    std::string dane;
    if (!blad)
        dane.reserve(static_cast<std::size_t>(rozmiar));
    // Read in pieces and stop past the limit: a pipe or a growing file has no size to trust.
    char kawalek[1 << 16];
    while (plik.read(kawalek, sizeof kawalek) || plik.gcount() > 0) {
        dane.append(kawalek, static_cast<std::size_t>(plik.gcount()));
        if (dane.size() > kMaksRozmiarPliku)
            throw BladWczytywania(Miejsce(nazwa, 0) + "za duży: ponad " + TekstLiczby(kMaksRozmiarPliku) +
                                  " bajtów (1 GiB), a tyle wynosi limit.");
    }
    if (plik.bad())
        throw BladWczytywania(Miejsce(nazwa, 0) + "błąd odczytu.");
    return WczytajDane(dane, nazwa, opcje);
}

} // namespace zmowy
