// libFuzzer target for the data-file readers. The first byte picks the options (form, area key, decimal
// separator, CPV digits), the rest is the file. A read must either give a bids table whose indices all
// point into its lists, and a who-bid-where view of it that keeps its invariants, or refuse with
// BladWczytywania; any other exception, a crash or a sanitizer report is a finding.

#include "import/wczytywanie.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void Sprawdz(bool warunek) {
    if (!warunek)
        std::abort();
}

void SprawdzTabele(const zmowy::TabelaPrzetargow& t) {
    using zmowy::kBrak;
    Sprawdz(t.Oferenci.size() == t.Identyfikatory.size());
    const auto w = [](std::uint32_t i, std::size_t n) { return i == kBrak || i < n; };
    for (const auto& o : t.Oferty) {
        Sprawdz(o.Przetarg < t.Przetargi.size());
        Sprawdz(w(o.Oferent, t.Oferenci.size()) && w(o.Waluta, t.Waluty.size()) &&
                w(o.Zamawiajacy, t.Zamawiajacy.size()) && w(o.Region, t.Regiony.size()) &&
                w(o.Cpv, t.KodyCpv.size()));
        Sprawdz(o.Zwyciezca >= -1 && o.Zwyciezca <= 1 && o.Etykieta >= -1 && o.Etykieta <= 1);
    }
    for (const auto& k : t.Dodatkowe) {
        Sprawdz(k.Indeksy.size() == t.Oferty.size());
        for (const auto i : k.Indeksy)
            Sprawdz(w(i, k.Wartosci.size()));
    }
    Sprawdz(t.SeparatorDziesietny == 0 || t.SeparatorDziesietny == ',' || t.SeparatorDziesietny == '.');
    const auto s = zmowy::PodsumujOdczyt(t);
    Sprawdz(s.Oferty == t.Oferty.size() && s.BezKwoty <= s.Oferty && s.Zwyciezcy <= s.Oferty);
}

void SprawdzWidok(const zmowy::TabelaOfert& t) {
    Sprawdz(!t.Oferenci.empty() && t.Oferenci.size() == t.Identyfikatory.size() &&
            t.Oferenci.size() == t.ObszaryOferenta.size());
    std::uint64_t obecne = 0;
    for (const auto& o : t.ObszaryOferenta) {
        for (std::size_t i = 0; i < o.size(); ++i)
            Sprawdz(o[i] < t.Obszary.size() && (i == 0 || o[i - 1] < o[i]));
        obecne += o.size();
    }
    Sprawdz(obecne + t.Duplikaty == t.Oferty);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dane, std::size_t rozmiar) {
    if (rozmiar == 0)
        return 0;
    unsigned wybor = dane[0];
    zmowy::OpcjeWczytywania opcje;
    opcje.Format = static_cast<zmowy::FormatDanych>(wybor % 5);
    wybor /= 5;
    opcje.Klucz = static_cast<zmowy::KluczObszaru>(wybor % 6);
    if (opcje.Klucz == zmowy::KluczObszaru::Kolumna)
        opcje.KolumnaObszaru = "Uwagi";
    wybor /= 6;
    opcje.Dziesietny = "\0,."[wybor % 3];
    opcje.CyfryCpv = static_cast<int>(wybor / 3 * 4);
    const std::string_view plik(reinterpret_cast<const char*>(dane + 1), rozmiar - 1);
    try {
        const auto t = zmowy::WczytajPrzetargi(plik, "fuzz", opcje);
        SprawdzTabele(t);
        SprawdzWidok(zmowy::WidokDanych(t, opcje, "fuzz"));
    } catch (const zmowy::BladWczytywania&) {
    }
    return 0;
}
