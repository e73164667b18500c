#pragma once
// A window without widgets: the controls the handlers touch, as plain values, starting from the layout.

#include "behaviour/formularz.hpp"

#include <array>
#include <string>
#include <vector>

namespace zmowy {

class WidokPamieci : public Widok {
public:
    struct StanEtykiety {
        std::string napis;
        int lewa = 0;
        int szerokosc_bazowa = 0;
        bool widoczna = false;
    };

    WidokPamieci();

    std::string Tekst(Pole pole) const override { return pola_[Indeks(pole)]; }
    void UstawTekst(Pole pole, const std::string& tekst) override { pola_[Indeks(pole)] = tekst; }
    void Pokaz(Etykieta e) override { etykiety_[Indeks(e)].widoczna = true; }
    int Lewa(Etykieta e) const override { return etykiety_[Indeks(e)].lewa; }
    void UstawLewa(Etykieta e, int lewa) override { etykiety_[Indeks(e)].lewa = lewa; }
    int SzerokoscBazowa(Etykieta e) const override { return etykiety_[Indeks(e)].szerokosc_bazowa; }
    void UstawNapis(Etykieta e, const std::string& tekst) override { etykiety_[Indeks(e)].napis = tekst; }
    void SiatkaZmieniona() override {}
    void PokazKomunikat(const std::string& tekst) override { komunikaty_.push_back(tekst); }

    const StanEtykiety& Stan(Etykieta e) const { return etykiety_[Indeks(e)]; }
    const std::vector<std::string>& Komunikaty() const { return komunikaty_; }

private:
    static std::size_t Indeks(Pole p) { return static_cast<std::size_t>(p); }
    static std::size_t Indeks(Etykieta e) { return static_cast<std::size_t>(e); }

    std::array<std::string, 8> pola_;
    std::array<StanEtykiety, 9> etykiety_;
    std::vector<std::string> komunikaty_;
};

} // namespace zmowy
