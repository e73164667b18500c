// libFuzzer target for the data-file readers. The first byte picks the options (form, area key, CPV
// digits), the rest is the file. A read must either give a table that keeps its invariants or refuse
// with BladWczytywania; any other exception, a crash or a sanitizer report is a finding.

#include "import/wczytywanie.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dane, std::size_t rozmiar) {
    if (rozmiar == 0)
        return 0;
    const unsigned wybor = dane[0];
    zmowy::OpcjeWczytywania opcje;
    opcje.Format = static_cast<zmowy::FormatDanych>(wybor & 3);
    opcje.Klucz = static_cast<zmowy::KluczObszaru>((wybor >> 2) % 3);
    opcje.CyfryCpv = static_cast<int>((wybor >> 4) % 9);
    const std::string_view plik(reinterpret_cast<const char*>(dane + 1), rozmiar - 1);
    try {
        const auto t = zmowy::WczytajDane(plik, "fuzz", opcje);
        if (t.Oferenci.empty() || t.Oferenci.size() != t.Identyfikatory.size() ||
            t.Oferenci.size() != t.ObszaryOferenta.size())
            std::abort();
        std::uint64_t obecne = 0;
        for (const auto& o : t.ObszaryOferenta) {
            for (std::size_t i = 0; i < o.size(); ++i)
                if (o[i] >= t.Obszary.size() || (i && o[i - 1] >= o[i]))
                    std::abort();
            obecne += o.size();
        }
        if (obecne + t.Duplikaty != t.Oferty)
            std::abort();
    } catch (const zmowy::BladWczytywania&) {
    }
    return 0;
}
