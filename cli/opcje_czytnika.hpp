#pragma once
// The data reader's options, the same on every command that reads a file.

#include "import/wczytywanie.hpp"

#include <CLI/CLI.hpp>

#include <string>

namespace zmowy::cli {

/// The reader's options as typed; an option not given keeps the reader's default.
struct OpcjeCzytnika {
    std::string format, klucz, kolumny, dziesietny, arkusz;
    int cyfry_cpv = 0;
    CLI::Option* opcja_formatu = nullptr;
    CLI::Option* opcja_klucza = nullptr;
    CLI::Option* opcja_kolumn = nullptr;
    CLI::Option* opcja_dziesietnego = nullptr;
    CLI::Option* opcja_arkusza = nullptr;
};

/// Adds --format, --area-key, --cpv-digits, --columns, --decimal and --sheet to `polecenie`, their
/// values into `opcje` (which must outlive the parse).
void DodajOpcjeCzytnika(CLI::App& polecenie, OpcjeCzytnika& opcje);

/// The options given as the reader takes them; a refused value ("" included) is a BladWczytywania with
/// the reader's message.
OpcjeWczytywania CzytajOpcjeCzytnika(const OpcjeCzytnika& opcje);

} // namespace zmowy::cli
