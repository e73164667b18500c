#include "import/wczytywanie.hpp"

#include "import/budowa_tabeli.hpp"
#include "import/csv.hpp"
#include "import/czytnik_tabeli.hpp"
#include "import/kodowanie.hpp"
#include "import/ocds.hpp"
#include "import/sha256.hpp"
#include "import/xlsx.hpp"

#include <algorithm>
#include <fstream>
#include <thread>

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
    if (tekst == "table")
        return FormatDanych::Tabela;
    throw BladWczytywania("Nieznana postać danych „" + std::string(tekst) +
                          "”; dozwolone: long, matrix, ocds, table.");
}

KluczObszaru CzytajKluczObszaru(std::string_view tekst) {
    if (tekst == "lot")
        return KluczObszaru::Czesc;
    if (tekst == "region")
        return KluczObszaru::Region;
    if (tekst == "cpv")
        return KluczObszaru::Cpv;
    if (tekst == "tender")
        return KluczObszaru::Przetarg;
    if (tekst == "buyer")
        return KluczObszaru::Zamawiajacy;
    throw BladWczytywania(
        "Nieznany klucz obszaru „" + std::string(tekst) +
        "”; dozwolone: lot, region, cpv, tender, buyer albo nagłówek kolumny tabeli ofert.");
}

void UstawKluczObszaru(OpcjeWczytywania& opcje, std::string_view tekst) {
    for (const auto slowo : {"lot", "region", "cpv", "tender", "buyer"})
        if (tekst == slowo) {
            opcje.Klucz = CzytajKluczObszaru(tekst);
            return;
        }
    if (Przytnij(tekst).empty())
        CzytajKluczObszaru(tekst); // refused, listing the allowed values
    opcje.Klucz = KluczObszaru::Kolumna;
    opcje.KolumnaObszaru = Przytnij(tekst);
}

char CzytajSeparatorDziesietny(std::string_view tekst) {
    if (tekst == "," || tekst == ".")
        return tekst[0];
    throw BladWczytywania("Separator dziesiętny (--decimal) „" + std::string(tekst) +
                          "”; dozwolone: , (przecinek) albo . (kropka).");
}

namespace {

/// A file of a kind no reader takes, told from its first bytes: what it is and what to save it as; empty
/// for anything else (text, an .xlsx workbook).
std::string RodzajNieczytany(std::string_view dane) {
    if (dane.substr(0, 8) == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return "to arkusz w starym formacie Excela (.xls, Excel 97–2003) albo inny dokument Microsoft Office "
               "sprzed 2007 roku; zapisz go w arkuszu jako skoroszyt .xlsx albo jako CSV (UTF-8, rozdzielany "
               "średnikami).";
    if (dane.substr(0, 5) == "%PDF-")
        return "to dokument PDF, a nie tabela; wyeksportuj tabelę ofert do CSV albo .xlsx (np. z systemu, z "
               "którego pochodzi PDF, albo przez arkusz kalkulacyjny).";
    if (dane.substr(0, 4) == std::string_view("PK\x03\x04", 4)) {
        if (dane.find("application/vnd.oasis.opendocument.spreadsheet") != std::string_view::npos)
            return "to arkusz OpenDocument (.ods); zapisz go w arkuszu jako CSV (UTF-8, rozdzielany "
                   "średnikami) "
                   "albo jako skoroszyt .xlsx.";
        if (dane.find("application/vnd.oasis.opendocument") != std::string_view::npos)
            return "to dokument OpenDocument, a nie arkusz; tabelę ofert zapisz jako CSV albo .xlsx.";
        if (dane.find("word/document.xml") != std::string_view::npos)
            return "to dokument Worda (.docx), a nie arkusz; tabelę ofert zapisz jako CSV albo .xlsx.";
        if (dane.find("xl/workbook.xml") == std::string_view::npos)
            return "to archiwum ZIP, a nie skoroszyt .xlsx; rozpakuj je i otwórz plik z danymi (CSV, .xlsx "
                   "albo OCDS JSON).";
    }
    return {};
}

bool Xlsx(std::string_view dane) {
    return dane.substr(0, 4) == std::string_view("PK\x03\x04", 4) &&
           dane.find("xl/workbook.xml") != std::string_view::npos;
}

/// The old OCDS reader's who-bid-where, each bidder-area pair a bid of a tender named by the area, so that
/// the view by tender gives back exactly what it read (its folded bids included).
void CzytajOcdsJakoObszary(std::string_view tekst, const std::string& nazwa, const OpcjeWczytywania& opcje,
                           BudowaPrzetargow& wynik) {
    if (opcje.Klucz != KluczObszaru::Czesc && opcje.Klucz != KluczObszaru::Region &&
        opcje.Klucz != KluczObszaru::Cpv)
        throw BladWczytywania(Miejsce(nazwa, 0) +
                              "w pliku OCDS obszar wyznacza klucz lot, region albo cpv (--area-key).");
    BudowaTabeli budowa(nazwa);
    CzytajOcds(tekst, nazwa, opcje, budowa);
    auto& t = budowa.Tabela();
    for (const auto& a : t.Obszary)
        wynik.Przetarg(a, 0);
    for (std::size_t b = 0; b < t.Oferenci.size(); ++b) {
        const auto oferent = wynik.Oferent(t.Identyfikatory[b], t.Oferenci[b], 0);
        for (const auto a : t.ObszaryOferenta[b]) {
            Oferta o;
            o.Oferent = oferent;
            o.Przetarg = a;
            wynik.Dodaj(o);
        }
    }
    auto& w = wynik.Tabela().Ostrzezenia;
    w.insert(w.end(), t.Ostrzezenia.begin(), t.Ostrzezenia.end());
}

} // namespace

TabelaPrzetargow WczytajPrzetargi(std::string_view dane, const std::string& nazwa,
                                  const OpcjeWczytywania& opcje) {
    SprawdzOpcje(opcje);
    if (dane.size() > kMaksRozmiarPliku)
        throw BladWczytywania(Miejsce(nazwa, 0) + "za duży: " + TekstLiczby(dane.size()) +
                              " bajtów, a czytane są pliki do " + TekstLiczby(kMaksRozmiarPliku) +
                              " bajtów (1 GiB).");
    if (const auto rodzaj = RodzajNieczytany(dane); !rodzaj.empty())
        throw BladWczytywania(Miejsce(nazwa, 0) + rodzaj);

    // The digest of the bytes on a thread of its own while they are read: it takes as long as a
    // quarter of a big table's reading and depends on nothing read.
    std::string skrot;
    std::thread skrot_w_tle([&] { skrot = Sha256Hex(dane); });
    struct Dolacz { // a refusal waits for the thread too
        std::thread& w;
        ~Dolacz() {
            if (w.joinable())
                w.join();
        }
    } dolacz{skrot_w_tle};
    const auto Zakoncz = [&](BudowaPrzetargow& b) {
        skrot_w_tle.join();
        b.Tabela().Sha256 = std::move(skrot);
        return b.Zakoncz();
    };

    BudowaPrzetargow budowa(nazwa);
    auto& t = budowa.Tabela();
    if (Xlsx(dane)) {
        t.Format = "table";
        t.Kodowanie = "xlsx";
        CzytajXlsx(dane, nazwa, opcje, budowa);
        return Zakoncz(budowa);
    }

    const auto tekst = Dekoduj(dane, nazwa);
    if (tekst.Tekst.find_first_not_of(" \t\r\n") == std::string_view::npos)
        throw BladWczytywania(Miejsce(nazwa, 0) + "plik jest pusty.");
    t.Kodowanie = tekst.Kodowanie;
    if (!tekst.Uwaga.empty())
        t.Ostrzezenia.push_back(tekst.Uwaga);

    auto format = opcje.Format;
    if (format == FormatDanych::Wykryj && WygladaNaJson(tekst.Tekst))
        format = FormatDanych::Ocds;
    if (format == FormatDanych::Ocds) {
        t.Format = "ocds";
        CzytajOcdsJakoObszary(tekst.Tekst, nazwa, opcje, budowa);
        return Zakoncz(budowa);
    }
    t.Separator = WykryjSeparator(tekst.Tekst, nazwa);
    if (format == FormatDanych::Wykryj) {
        if (!opcje.Kolumny.empty() || WygladaNaTabele(tekst.Tekst, t.Separator, nazwa))
            format = FormatDanych::Tabela;
        else if (WygladaNaMacierz(tekst.Tekst, t.Separator, nazwa))
            format = FormatDanych::Macierz;
        else
            format = FormatDanych::Dlugi;
    }
    if (format != FormatDanych::Tabela && !opcje.Kolumny.empty())
        throw BladWczytywania(Miejsce(nazwa, 0) + "opcja --columns dotyczy tabeli ofert (--format table), "
                                                  "a nie postaci długiej ani macierzy.");
    if (format != FormatDanych::Macierz) {
        // A bid a line at most: room for all of them at once, not grown by copies of every bid read.
        const auto linie =
            static_cast<std::size_t>(std::count(tekst.Tekst.begin(), tekst.Tekst.end(), '\n')) + 1;
        t.Oferty.reserve(std::min<std::size_t>(linie, kMaksOfert + 1));
    }
    if (format == FormatDanych::Tabela) {
        t.Format = "table";
        ZrodloCsv zrodlo(tekst.Tekst, t.Separator, nazwa);
        CzytajTabele(zrodlo, nazwa, opcje, budowa);
    } else if (format == FormatDanych::Macierz) {
        t.Format = "matrix";
        CzytajMacierz(tekst.Tekst, t.Separator, nazwa, budowa, opcje.Format == FormatDanych::Wykryj);
    } else {
        t.Format = "long";
        CzytajDlugi(tekst.Tekst, t.Separator, nazwa, budowa);
    }
    return Zakoncz(budowa);
}

KluczObszaruTabeli KluczWidoku(const TabelaPrzetargow& tabela, const OpcjeWczytywania& opcje) {
    KluczObszaruTabeli k;
    k.CyfryCpv = opcje.CyfryCpv;
    // The long form and the matrix have only their areas (and the old OCDS reader put its areas in the
    // tenders' place): every key but a named column reads those.
    if (tabela.Format != "table") {
        if (opcje.Klucz == KluczObszaru::Kolumna) {
            k.Rodzaj = RodzajObszaru::Kolumna;
            k.Kolumna = opcje.KolumnaObszaru;
        }
        return k;
    }
    switch (opcje.Klucz) {
    case KluczObszaru::Czesc:
        k.Rodzaj = RodzajObszaru::Przetarg;
        break;
    case KluczObszaru::Przetarg:
        k.Rodzaj = RodzajObszaru::Postepowanie;
        break;
    case KluczObszaru::Region:
        k.Rodzaj = RodzajObszaru::Region;
        break;
    case KluczObszaru::Cpv:
        k.Rodzaj = RodzajObszaru::Cpv;
        break;
    case KluczObszaru::Zamawiajacy:
        k.Rodzaj = RodzajObszaru::Zamawiajacy;
        break;
    case KluczObszaru::Kolumna:
        k.Rodzaj = RodzajObszaru::Kolumna;
        k.Kolumna = opcje.KolumnaObszaru;
        break;
    }
    return k;
}

TabelaOfert WidokDanych(const TabelaPrzetargow& tabela, const OpcjeWczytywania& opcje,
                        const std::string& nazwa) {
    if (tabela.Oferenci.empty()) {
        std::string powod = "nie znaleziono w nim żadnego oferenta.";
        if (tabela.Format == "table")
            powod += " Odczytano przetargi: " + TekstLiczby(tabela.Przetargi.size()) +
                     ", oferty: " + TekstLiczby(tabela.Oferty.size()) +
                     ", ale bez kolumny oferenta; analiza tego, kto gdzie składał oferty, nie może się bez "
                     "oferentów odbyć (wskaż ich kolumnę: --columns bidder=…).";
        throw BladWczytywania(Miejsce(nazwa, 0) + powod);
    }
    return WidokObszarow(tabela, KluczWidoku(tabela, opcje), nazwa);
}

TabelaOfert WczytajDane(std::string_view dane, const std::string& nazwa, const OpcjeWczytywania& opcje) {
    return WidokDanych(WczytajPrzetargi(dane, nazwa, opcje), opcje, nazwa);
}

TabelaPrzetargow WczytajPlikPrzetargow(const std::filesystem::path& sciezka, const OpcjeWczytywania& opcje) {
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
    return WczytajPrzetargi(dane, nazwa, opcje);
}

TabelaOfert WczytajPlik(const std::filesystem::path& sciezka, const OpcjeWczytywania& opcje) {
    return WidokDanych(WczytajPlikPrzetargow(sciezka, opcje), opcje, sciezka.filename().string());
}

} // namespace zmowy
