#pragma once
// The main window's layout as data: what every control is, where it stands, what it says at start.
// The Qt window reads its layout from its .ui file; this table is what that file must agree with, and
// what a window without widgets (the command line, the tests) starts from.

#include <array>
#include <stdexcept>
#include <string_view>

namespace zmowy::uklad {

struct Kontrolka {
    std::string_view nazwa;
    std::string_view klasa;
    int lewa, gora, szerokosc, wysokosc;
    std::string_view tekst;
    bool widoczna;
    int kolejnosc_tab; // -1: not focusable
};

struct PodpisPola {
    std::string_view pole;
    std::string_view tekst;
    int lewa, gora, szerokosc, wysokosc;
};

inline constexpr int kOknoLewa = 251;
inline constexpr int kOknoGora = 115;
inline constexpr int kOknoSzerokosc = 929;
inline constexpr int kOknoWysokosc = 462;
inline constexpr int kKlientSzerokosc = 929;
inline constexpr int kKlientWysokosc = 442;
inline constexpr int kOdstepPodpisu = 3;
inline constexpr int kSzerokoscTytulow = 273;
inline constexpr int kSzerokoscKolumny = 64;
inline constexpr std::string_view kMenu = "O programie";

inline constexpr std::array<Kontrolka, 20> kKontrolki{{
    {"Label1", "TLabel", 440, 72, 274, 16, "Prawdopodobieństwo niewystąpienia kolizji wynosi:", true, -1},
    {"Label2", "TLabel", 17, 104, 177, 16, "Maksymalna liczba kolizji wynosi:", true, -1},
    {"Label3", "TLabel", 440, 104, 291, 16, "Maksymalna liczba obszarów konkurencyjnych wynosi:", true, -1},
    {"Label4", "TLabel", 640, 72, 35, 16, "Label4", false, -1},
    {"Label5", "TLabel", 184, 104, 35, 16, "Label5", false, -1},
    {"Label6", "TLabel", 688, 104, 35, 16, "Label6", false, -1},
    {"Label7", "TLabel", 16, 77, 162, 16, "Liczba zdarzeń elementarnych:", true, -1},
    {"Label8", "TLabel", 159, 77, 35, 16, "Label8", false, -1},
    {"Label9", "TLabel", 224, 235, 271, 16, "95 % realizacja przedziału ufności dla średniej liczby", true,
     -1},
    {"LabeledEdit1", "TLabeledEdit", 8, 32, 168, 23, "9", true, 0},
    {"LabeledEdit2", "TLabeledEdit", 272, 32, 120, 23, "3", true, 1},
    {"LabeledEdit3", "TLabeledEdit", 464, 32, 298, 23, "3", true, 2},
    {"Button1", "TButton", 800, 30, 107, 25, "Potwierdź dane", true, 3},
    {"LabeledEdit4", "TLabeledEdit", 88, 152, 168, 23, "100", true, 4},
    {"Button2", "TButton", 440, 152, 75, 25, "OK", true, 5},
    {"StringGrid1", "TStringGrid", 0, 313, 929, 129, "", true, 6},
    {"LabeledEdit5", "TLabeledEdit", 88, 200, 176, 23, "", true, 7},
    {"LabeledEdit6", "TLabeledEdit", 440, 200, 184, 23, "", true, 8},
    {"LabeledEdit7", "TLabeledEdit", 88, 272, 264, 23, "", true, 9},
    {"LabeledEdit8", "TLabeledEdit", 440, 272, 288, 23, "", true, 10},
}};

inline constexpr std::array<PodpisPola, 8> kPodpisyPol{{
    {"LabeledEdit1", "Podaj liczbę obszarów działania", 8, 13, 166, 16},
    {"LabeledEdit2", "Podaj liczbę oferentów", 272, 13, 121, 16},
    {"LabeledEdit3", "Podaj maksymalną liczbę ofert składanych przez oferenta", 464, 13, 301, 16},
    {"LabeledEdit4", "Liczba prób przy generowaniu", 88, 133, 159, 16},
    {"LabeledEdit5", "Wartość oczekiwana liczby kolizji", 88, 181, 174, 16},
    {"LabeledEdit6", "Wartość oczekiwana liczby obszarów konkurencyjnych", 440, 181, 288, 16},
    {"LabeledEdit7", "kolizji", 88, 253, 31, 16},
    {"LabeledEdit8", "obszarów konkurencyjnych", 440, 253, 145, 16},
}};

/// Label1..Label9 are the first nine rows.
constexpr const Kontrolka& Etykieta(int numer) {
    return kKontrolki[static_cast<std::size_t>(numer - 1)];
}

/// The control of that name; the name must be in the table.
constexpr const Kontrolka& Kontrolka_(std::string_view nazwa) {
    for (const auto& k : kKontrolki)
        if (k.nazwa == nazwa)
            return k;
    throw std::out_of_range("no such control");
}

} // namespace zmowy::uklad
