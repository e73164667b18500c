#include "behaviour/siatka.hpp"

#include "model/arytmetyka.hpp"
#include "numbers/liczby.hpp"
#include "behaviour/teksty_okna.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zmowy {

std::string KolumnyPartii::Tekst(std::int64_t i, int wiersz) const {
    const auto j = static_cast<std::size_t>(i);
    switch (wiersz) {
    case 0:
        return IntToStr(static_cast<std::int32_t>(i));
    case 1:
        return IntToStr(Kolizje[j]);
    case 2:
        return IntToStr(ObszaryKonkurencyjne[j]);
    case 3:
        return FloatToStr(Podziel(Kolizje[j], static_cast<long double>(N)));
    default:
        return FloatToStr(Podziel(ObszaryKonkurencyjne[j], static_cast<long double>(N)));
    }
}

SiatkaRozkladu::SiatkaRozkladu() {
    for (int w = 0; w < kWiersze; ++w)
        tytuly_[static_cast<std::size_t>(w)] = kTytulyWierszy[static_cast<std::size_t>(w)];
}

void SiatkaRozkladu::UstawLiczbeKolumn(std::int64_t n) {
    kolumny_ = std::max<std::int64_t>(n, 1);
    while (!odcinki_.empty() && odcinki_.back().od >= kolumny_)
        odcinki_.pop_back();
    if (!odcinki_.empty() && odcinki_.back().do_ > kolumny_)
        odcinki_.back().do_ = kolumny_;
}

const SiatkaRozkladu::Odcinek* SiatkaRozkladu::Znajdz(std::int64_t kolumna) const {
    auto it = std::upper_bound(odcinki_.begin(), odcinki_.end(), kolumna,
                               [](std::int64_t k, const Odcinek& o) { return k < o.od; });
    if (it == odcinki_.begin())
        return nullptr;
    --it;
    return kolumna < it->do_ ? &*it : nullptr;
}

std::string SiatkaRozkladu::Komorka(std::int64_t kolumna, int wiersz) const {
    if (wiersz < 0 || wiersz >= kWiersze || kolumna < 0 || kolumna >= kolumny_)
        return {};
    if (kolumna == 0)
        return tytuly_[static_cast<std::size_t>(wiersz)];
    const Odcinek* o = Znajdz(kolumna);
    if (o == nullptr)
        return {};
    if (o->teksty)
        return (*o->teksty)[static_cast<std::size_t>(wiersz)];
    return o->partia->Tekst(kolumna - 1, wiersz);
}

std::vector<SiatkaRozkladu::Odcinek>::iterator SiatkaRozkladu::Rozdziel(std::int64_t kolumna) {
    // Makes `kolumna` the start of a piece if a piece holds it (splitting that piece); returns the first
    // piece that starts at or after it.
    auto it = std::lower_bound(odcinki_.begin(), odcinki_.end(), kolumna,
                               [](const Odcinek& o, std::int64_t k) { return o.od < k; });
    if (it != odcinki_.begin()) {
        auto poprzedni = std::prev(it);
        if (kolumna < poprzedni->do_) {
            Odcinek prawy = *poprzedni;
            prawy.od = kolumna;
            poprzedni->do_ = kolumna;
            return odcinki_.insert(it, prawy);
        }
    }
    return it;
}

void SiatkaRozkladu::UstawKomorke(std::int64_t kolumna, int wiersz, std::string tekst) {
    if (wiersz < 0 || wiersz >= kWiersze || kolumna < 0 || kolumna >= kolumny_)
        return;
    if (kolumna == 0) {
        tytuly_[static_cast<std::size_t>(wiersz)] = std::move(tekst);
        return;
    }
    auto teksty = std::make_shared<Teksty>();
    for (int w = 0; w < kWiersze; ++w)
        (*teksty)[static_cast<std::size_t>(w)] = Komorka(kolumna, w);
    (*teksty)[static_cast<std::size_t>(wiersz)] = std::move(tekst);
    Rozdziel(kolumna + 1);
    auto it = Rozdziel(kolumna);
    Odcinek nowy{kolumna, kolumna + 1, nullptr, std::move(teksty)};
    if (it != odcinki_.end() && it->od == kolumna)
        *it = std::move(nowy);
    else
        odcinki_.insert(it, std::move(nowy));
}

void SiatkaRozkladu::WypelnijPartia(std::shared_ptr<const KolumnyPartii> partia) {
    const auto koniec =
        std::min<std::int64_t>(static_cast<std::int64_t>(partia->Kolizje.size()) + 1, kolumny_);
    // Every piece starts at column 1 or later: the batch replaces all pieces before `koniec`.
    const auto dalsze = Rozdziel(koniec);
    odcinki_.erase(odcinki_.begin(), dalsze);
    odcinki_.insert(odcinki_.begin(), Odcinek{1, koniec, std::move(partia), nullptr});
}

void WypiszSiatkeJson(std::ostream& out, const SiatkaRozkladu& siatka) {
    const std::int64_t kolumny = siatka.LiczbaKolumn();
    out << '[';
    for (int r = 0; r < SiatkaRozkladu::kWiersze; ++r) {
        out << (r ? ",[" : "[");
        for (std::int64_t c = 0; c < kolumny; ++c)
            out << (c ? "," : "") << nlohmann::json(siatka.Komorka(c, r)).dump();
        out << ']';
    }
    out << ']';
}

} // namespace zmowy
