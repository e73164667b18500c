#pragma once
// A refusal that keeps what was read: for a file whose bids were read but give nothing the analysis can use.

#include "import/tabela_przetargow.hpp"
#include "import/wczytywanie.hpp"

#include <string>
#include <utility>
#include <vector>

namespace zmowy {

/// A file that was read but gives nothing the analysis can use: the message says what was found and why
/// it cannot be used; the reader's notes and what was read go with it, for `--json` and the window.
class BladOdczytu : public BladWczytywania {
public:
    BladOdczytu(const std::string& komunikat, std::vector<std::string> uwagi, PodsumowanieOdczytu odczyt)
        : BladWczytywania(komunikat), Uwagi(std::move(uwagi)), Odczyt(odczyt) {}
    std::vector<std::string> Uwagi;
    PodsumowanieOdczytu Odczyt;
};

} // namespace zmowy
