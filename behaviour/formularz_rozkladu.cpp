#include "behaviour/formularz_rozkladu.hpp"

#include "behaviour/teksty_okna.hpp"
#include "behaviour/teksty_rozkladu.hpp"
#include "model/arytmetyka.hpp"
#include "numbers/liczby.hpp"

#include <algorithm>
#include <utility>

namespace zmowy {

namespace {

constexpr const char* kBrakWyniku = "—";

/// The counts worth drawing: those within kProgWidocznosci of the largest probability, and those the
/// batch met.
WykresRozkladu Zakres(const std::vector<long double>& p, const std::vector<double>& czestosci) {
    WykresRozkladu z{&p, &czestosci, p.size(), 0, false, std::nullopt};
    const long double prog = *std::max_element(p.begin(), p.end()) * kProgWidocznosci;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i] >= prog || (i < czestosci.size() && czestosci[i] > 0.0)) {
            z.od = std::min(z.od, i);
            z.doo = i;
        }
    }
    z.przyciety = z.od > 0 || z.doo + 1 < p.size();
    return z;
}

/// Entry i: tally[i] / N, for i up to the length of the exact distribution (later entries are 0).
std::vector<double> Czestosci(const std::vector<std::int32_t>& tally, std::int64_t N, std::size_t dlugosc) {
    std::vector<double> wynik(dlugosc, 0.0);
    const std::size_t ile = std::min(dlugosc, tally.size());
    for (std::size_t i = 0; i < ile; ++i)
        wynik[i] = static_cast<double>(tally[i]) / static_cast<double>(N);
    return wynik;
}

} // namespace

FormularzRozkladu::FormularzRozkladu(WidokRozkladu& widok, LimitRozkladu limit, UstawieniaSzacunku szacunek)
    : widok_(widok), limit_(std::move(limit)), szacunek_(szacunek) {}

ObliczonyTest LiczTestPodzialu(const Rynek& rynek, std::int64_t t, std::int64_t c, const LimitRozkladu& limit,
                               const UstawieniaSzacunku& szacunek, const PostepSzacunku& postep) {
    // An invalid market is refused as such, never taken for the budget's refusal below.
    SprawdzParametryRozkladu(rynek);
    ObliczonyTest w;
    w.t = t;
    w.c = c;
    w.Szacunek = szacunek;

    // The two programmes are separate and a negative threshold costs its programme nothing, so each tail
    // is asked for alone: one beyond the budget leaves the other exact.
    const auto Dokladnie = [&](std::int64_t prog_kolizji,
                               std::int64_t prog_obszarow) -> std::optional<WynikTestuPodzialu> {
        try {
            return TestPodzialuRynku(rynek, prog_kolizji, prog_obszarow, limit);
        } catch (const ObliczeniePrzerwane&) {
            throw;
        } catch (const BladDanych& blad) {
            // The market was checked above: what is refused here is the budget.
            if (!w.Odmowa.empty())
                w.Odmowa += '\n';
            w.Odmowa += blad.what();
            return std::nullopt;
        }
    };
    if (const auto p = Dokladnie(t, -1))
        w.PKolizji = p->PKolizji;
    if (const auto p = Dokladnie(-1, c))
        w.PObszarow = p->PObszarow;

    // The draws of every estimated tail count as one run, so the progress is known from the start.
    const std::int64_t wszystkie = ((w.PKolizji ? 0 : 1) + (w.PObszarow ? 0 : 1)) * szacunek.Losowania;
    std::int64_t przed = 0;
    const auto Szacuj = [&](StatystykaOgona statystyka, std::int64_t prog) {
        PostepLosowaniaWazonego p;
        if (postep)
            p = [&postep, przed, wszystkie](std::int64_t wykonane, std::int64_t) {
                return postep(przed + wykonane, wszystkie);
            };
        SzacunekWazony s = SzacujOgonWazony(rynek, statystyka, prog, szacunek.Losowania, szacunek.Ziarno, p);
        // A stopped estimate describes only the draws taken; as with the exact test's stop, nothing stays.
        if (s.Przerwane)
            throw ObliczeniePrzerwane();
        przed += szacunek.Losowania;
        return s;
    };
    if (!w.PKolizji)
        w.SzacunekKolizji = Szacuj(StatystykaOgona::Kolizje, t);
    if (!w.PObszarow)
        w.SzacunekObszarow = Szacuj(StatystykaOgona::ObszaryKonkurencyjne, c);
    return w;
}

void FormularzRozkladu::UstawRynek(std::int64_t A, std::int64_t F, std::int64_t k) {
    // Checked as three numbers: a market of no bidder keeps no k to check.
    SprawdzParametryRozkladu(A, F, k);
    const Rynek rynek(A, F, k);
    const long double sk = DokladnaSredniaKolizji(rynek);
    const long double wk = DokladnaWariancjaKolizji(rynek);
    const long double so = DokladnaSredniaObszarow(A, F, k);
    const long double wo = DokladnaWariancjaObszarow(A, F, k);
    rynek_ = rynek;
    k_ = k;
    srednia_kolizji_ = sk;
    wariancja_kolizji_ = wk;
    srednia_obszarow_ = so;
    wariancja_obszarow_ = wo;
    WyczyscRozklady();
    liczone_ = false;
    if (nieaktualny_) {
        // The main window's data are these until a confirmation says otherwise.
        nieaktualny_ = false;
        widok_.UstawNapis(NapisRozkladu::Nieaktualne, "");
    }

    widok_.UstawNapis(NapisRozkladu::Parametry, "Obszary działania A = " + std::to_string(A) +
                                                    ", oferenci F = " + std::to_string(F) +
                                                    ", ofert na oferenta k = " + std::to_string(k) + ".");
    widok_.UstawNapis(NapisRozkladu::SredniaKolizji, FloatToStr(sk));
    widok_.UstawNapis(NapisRozkladu::WariancjaKolizji, FloatToStr(wk));
    widok_.UstawNapis(NapisRozkladu::SredniaObszarow, FloatToStr(so));
    widok_.UstawNapis(NapisRozkladu::WariancjaObszarow, FloatToStr(wo));
    WyczyscWynikTestu();
    PokazOpisPartii();
    widok_.WykresyZmienione();
}

RozkladyRynku LiczRozkladyRynku(const Rynek& rynek, const LimitRozkladu& limit) {
    RozkladyRynku wynik{rynek, {}, {}, {}, {}};
    // A market UstawRynek accepted: what is refused here is the budget, of each programme on its own (the
    // competitive areas' table is small where the collisions' states are far beyond it), or a stop, whose
    // result nobody takes.
    const auto Licz = [](auto&& licz, std::vector<long double>& cel, std::string& odmowa) {
        try {
            cel = licz();
        } catch (const BladDanych& blad) {
            cel.clear();
            odmowa = blad.what();
        }
    };
    Licz([&] { return LiczRozkladObszarowKonkurencyjnych(rynek, limit); }, wynik.rozklad.ObszaryKonkurencyjne,
         wynik.odmowa_obszarow);
    Licz([&] { return LiczRozkladKolizji(rynek, limit); }, wynik.rozklad.Kolizje, wynik.odmowa_kolizji);
    wynik.odmowa = !wynik.odmowa_obszarow.empty() ? wynik.odmowa_obszarow : wynik.odmowa_kolizji;
    return wynik;
}

void FormularzRozkladu::LiczRozklady() {
    UstawRozklady(LiczRozkladyRynku(rynek_, limit_));
}

void FormularzRozkladu::WyczyscRozklady() {
    rozklad_ = {};
    odmowa_.clear();
    odmowa_kolizji_.clear();
    odmowa_obszarow_.clear();
    proby_partii_ = 0;
    czestosci_kolizji_.clear();
    czestosci_obszarow_.clear();
}

void FormularzRozkladu::RozpocznijLiczenie() {
    WyczyscRozklady();
    liczone_ = true;
    PokazOpisPartii();
    widok_.WykresyZmienione();
}

bool FormularzRozkladu::UstawRozklady(RozkladyRynku wynik) {
    if (!(wynik.rynek == rynek_))
        return false;
    rozklad_ = std::move(wynik.rozklad);
    odmowa_ = std::move(wynik.odmowa);
    odmowa_kolizji_ = std::move(wynik.odmowa_kolizji);
    odmowa_obszarow_ = std::move(wynik.odmowa_obszarow);
    liczone_ = false;
    proby_partii_ = 0;
    czestosci_kolizji_.clear();
    czestosci_obszarow_.clear();
    PokazOpisPartii();
    widok_.WykresyZmienione();
    return true;
}

std::string FormularzRozkladu::ZamiastWykresow() const {
    return liczone_ ? "Trwa liczenie dokładnych rozkładów; test podziału rynku można liczyć już teraz."
                    : odmowa_;
}

const std::string& FormularzRozkladu::Odmowa(KtoryRozklad ktory) const {
    return ktory == KtoryRozklad::Kolizje ? odmowa_kolizji_ : odmowa_obszarow_;
}

std::string FormularzRozkladu::ZamiastWykresu(KtoryRozklad ktory) const {
    if (liczone_)
        return ZamiastWykresow();
    return Odmowa(ktory);
}

void FormularzRozkladu::PorownajZDanymi(std::int64_t A, std::int64_t F, std::int64_t k) {
    // The market keeps no k without a bidder: the k given to UstawRynek is compared instead.
    const bool zgodne = rynek_.LiczbaObszarow() == A && rynek_.LiczbaFirm() == F && k_ == k;
    nieaktualny_ = !zgodne;
    if (zgodne) {
        widok_.UstawNapis(NapisRozkladu::Nieaktualne, "");
        return;
    }
    widok_.UstawNapis(NapisRozkladu::Nieaktualne,
                      "Nieaktualne: dane okna głównego to teraz A = " + std::to_string(A) +
                          ", F = " + std::to_string(F) + ", k = " + std::to_string(k) +
                          "; rozkłady i test poniżej dotyczą wcześniejszych danych. Aby je przeliczyć, "
                          "wybierz ponownie „Rozkład dokładny” w oknie głównym.");
}

void FormularzRozkladu::UstawPartie(const std::optional<PartiaRozkladu>& partia) {
    proby_partii_ = 0;
    czestosci_kolizji_.clear();
    czestosci_obszarow_.clear();
    if (partia && partia->rynek == rynek_ && partia->N > 0 && partia->Kolizje &&
        partia->ObszaryKonkurencyjne &&
        !(rozklad_.Kolizje.empty() && rozklad_.ObszaryKonkurencyjne.empty())) {
        proby_partii_ = partia->N;
        // Beside each distribution that is there.
        if (!rozklad_.Kolizje.empty())
            czestosci_kolizji_ = Czestosci(*partia->Kolizje, partia->N, rozklad_.Kolizje.size());
        if (!rozklad_.ObszaryKonkurencyjne.empty())
            czestosci_obszarow_ =
                Czestosci(*partia->ObszaryKonkurencyjne, partia->N, rozklad_.ObszaryKonkurencyjne.size());
    }
    PokazOpisPartii();
    widok_.WykresyZmienione();
}

WykresRozkladu FormularzRozkladu::Wykres(KtoryRozklad ktory) const {
    const bool kolizje = ktory == KtoryRozklad::Kolizje;
    const auto& p = kolizje ? rozklad_.Kolizje : rozklad_.ObszaryKonkurencyjne;
    if (p.empty())
        return {};
    WykresRozkladu z = Zakres(p, kolizje ? czestosci_kolizji_ : czestosci_obszarow_);
    if (wynik_) {
        const std::int64_t x = kolizje ? wynik_->t : wynik_->c;
        z.obserwacja = x;
        // A count the distribution can take is drawn with its chart, however far in the tail.
        if (x >= 0 && static_cast<std::size_t>(x) < p.size()) {
            z.od = std::min(z.od, static_cast<std::size_t>(x));
            z.doo = std::max(z.doo, static_cast<std::size_t>(x));
            z.przyciety = z.od > 0 || z.doo + 1 < p.size();
        }
    }
    return z;
}

void FormularzRozkladu::PokazOpisPartii() {
    // Without the distributions there is nothing to set the frequencies beside.
    if (rozklad_.Kolizje.empty() && rozklad_.ObszaryKonkurencyjne.empty()) {
        widok_.UstawNapis(NapisRozkladu::OpisPartii, "");
        return;
    }
    std::string opis = proby_partii_ > 0
                           ? "Częstości względne z ostatniej partii: " + FloatToStr(proby_partii_) + " prób."
                           : "Częstości względne: brak partii prób dla tych danych.";
    const auto Przyciety = [this](KtoryRozklad ktory) {
        const WykresRozkladu z = Wykres(ktory);
        return z.Dokladny && z.przyciety;
    };
    if (Przyciety(KtoryRozklad::Kolizje) || Przyciety(KtoryRozklad::ObszaryKonkurencyjne))
        opis += " Wykresy pomijają wartości o prawdopodobieństwie poniżej jednej miliardowej największego.";
    widok_.UstawNapis(NapisRozkladu::OpisPartii, opis);
}

void FormularzRozkladu::WyczyscWynikTestu() {
    const bool byl = wynik_.has_value();
    wynik_.reset();
    widok_.UstawNapis(NapisRozkladu::POgonaKolizji, kBrakWyniku);
    widok_.UstawNapis(NapisRozkladu::POgonaObszarow, kBrakWyniku);
    widok_.UstawNapis(NapisRozkladu::TekstTestu,
                      "Wpisz zaobserwowane liczby kolizji i obszarów konkurencyjnych i naciśnij „Oblicz”.");
    // The charts mark the observations of a test shown.
    if (byl)
        widok_.WykresyZmienione();
}

std::pair<std::int64_t, std::int64_t> FormularzRozkladu::CzytajObserwacje() {
    try {
        const std::int64_t t = CzytajNieujemna(widok_.Tekst(PoleRozkladu::PoleKolizji), "Liczba kolizji");
        const std::int64_t c =
            CzytajNieujemna(widok_.Tekst(PoleRozkladu::PoleObszarow), "Liczba obszarów konkurencyjnych");
        return {t, c};
    } catch (...) {
        WyczyscWynikTestu();
        throw;
    }
}

void FormularzRozkladu::PokazTest(const ObliczonyTest& wynik) {
    wynik_ = wynik;
    widok_.UstawNapis(NapisRozkladu::POgonaKolizji, TekstPOgona(wynik.PKolizji, wynik.SzacunekKolizji));
    widok_.UstawNapis(NapisRozkladu::POgonaObszarow, TekstPOgona(wynik.PObszarow, wynik.SzacunekObszarow));
    widok_.UstawNapis(NapisRozkladu::TekstTestu, TekstTestuPodzialu(wynik));
    widok_.WykresyZmienione();
}

void FormularzRozkladu::OdrzucTest() {
    WyczyscWynikTestu();
}

void FormularzRozkladu::Oblicz(const PostepSzacunku& postep) {
    const auto [t, c] = CzytajObserwacje();
    try {
        PokazTest(LiczTestPodzialu(rynek_, t, c, limit_, szacunek_, postep));
    } catch (...) {
        WyczyscWynikTestu();
        throw;
    }
}

} // namespace zmowy
