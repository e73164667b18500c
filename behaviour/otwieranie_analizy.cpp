// Reading the data file: the analysis window's one step that touches the file system, apart from the
// rest so that its behaviour can be tested on tables made in memory.

#include "behaviour/formularz_analizy.hpp"

#include <filesystem>

namespace zmowy {

bool FormularzAnalizy::Otworz(const std::string& sciezka, const OpcjeWczytywania& opcje) {
    // The path is UTF-8, as every text of the window.
    const std::filesystem::path p(std::u8string(sciezka.begin(), sciezka.end()));
    TabelaOfert tabela;
    try {
        tabela = WczytajPlik(p, opcje);
    } catch (const std::exception& e) {
        widok_.PokazKomunikat(e.what());
        return false;
    }
    const std::u8string nazwa = p.filename().u8string();
    UstawDane(std::move(tabela), std::string(nazwa.begin(), nazwa.end()));
    return true;
}

} // namespace zmowy
