#include "behaviour/widok_pamieci.hpp"

#include "behaviour/uklad.hpp"

namespace zmowy {

WidokPamieci::WidokPamieci() {
    for (int i = 0; i < 9; ++i) {
        const auto& k = uklad::Etykieta(i + 1);
        etykiety_[static_cast<std::size_t>(i)] = {std::string(k.tekst), k.lewa, k.szerokosc, k.widoczna};
    }
    for (std::size_t i = 0; i < pola_.size(); ++i)
        pola_[i] = std::string(uklad::Kontrolka_("LabeledEdit" + std::to_string(i + 1)).tekst);
}

} // namespace zmowy
