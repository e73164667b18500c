#pragma once
// The distribution window without widgets: its edit boxes and value labels as plain texts.

#include "behaviour/formularz_rozkladu.hpp"

#include <array>
#include <string>

namespace zmowy {

class WidokRozkladuPamieci : public WidokRozkladu {
public:
    std::string Tekst(PoleRozkladu pole) const override { return pola_[Indeks(pole)]; }
    void UstawTekst(PoleRozkladu pole, const std::string& tekst) { pola_[Indeks(pole)] = tekst; }
    void UstawNapis(NapisRozkladu napis, const std::string& tekst) override {
        napisy_[Indeks(napis)] = tekst;
    }
    void WykresyZmienione() override { ++rysowania_; }

    const std::string& Napis(NapisRozkladu napis) const { return napisy_[Indeks(napis)]; }
    /// How often the charts were to be drawn again.
    int Rysowania() const { return rysowania_; }

private:
    static std::size_t Indeks(PoleRozkladu p) { return static_cast<std::size_t>(p); }
    static std::size_t Indeks(NapisRozkladu n) { return static_cast<std::size_t>(n); }

    std::array<std::string, 2> pola_;
    std::array<std::string, 10> napisy_;
    int rysowania_ = 0;
};

} // namespace zmowy
