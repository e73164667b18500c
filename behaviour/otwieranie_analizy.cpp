// Reading the data file: the analysis window's one step that touches the file system, apart from the
// rest so that its behaviour can be tested on tables made in memory.

#include "behaviour/formularz_analizy.hpp"

#include <filesystem>

namespace zmowy {

bool FormularzAnalizy::Otworz(const std::string& sciezka, const OpcjeWczytywania& opcje) {
    // The path is UTF-8, as every text of the window.
    const std::filesystem::path p(std::u8string(sciezka.begin(), sciezka.end()));
    const std::u8string u8nazwa = p.filename().u8string();
    const std::string nazwa(u8nazwa.begin(), u8nazwa.end());
    TabelaOfert tabela;
    OpisOdczytu odczyt;
    try {
        const auto przetargi = WczytajPlikPrzetargow(p, opcje);
        odczyt = OpiszOdczyt(przetargi);
        tabela = WidokDanych(przetargi, opcje, nazwa);
    } catch (const std::exception& e) {
        widok_.PokazKomunikat(e.what());
        return false;
    }
    UstawDane(std::move(tabela), nazwa, std::move(odczyt));
    return true;
}

} // namespace zmowy
