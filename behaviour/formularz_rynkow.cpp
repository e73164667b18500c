#include "behaviour/formularz_rynkow.hpp"

#include "analysis/json_rynkow.hpp"
#include "behaviour/raport_rynkow.hpp"
#include "behaviour/teksty_analizy.hpp"
#include "generated/wersja.hpp"
#include "model/generator.hpp"
#include "numbers/czytelne.hpp"
#include "numbers/liczby.hpp"

#include <filesystem>
#include <sstream>
#include <string_view>
#include <unordered_map>

namespace zmowy {

namespace {

std::string Liczba(std::int64_t n) {
    return TekstLicznika(n);
}

bool Puste(const std::string& t) {
    return t.find_first_not_of(" \t") == std::string::npos;
}

} // namespace

std::string TekstWczytanychPrzetargow(const TabelaPrzetargow& t) {
    const auto p = PodsumujOdczyt(t);
    const auto n = [](std::uint64_t v) { return TekstLicznika(static_cast<std::int64_t>(v)); };
    return "Oferty: " + n(p.Oferty) + "; przetargi: " + n(p.Przetargi) + "; oferenci: " + n(p.Oferenci) + ".";
}

std::vector<WierszRynku> WierszeRynkow(const WynikRynkow& wynik, double poziom) {
    std::vector<WierszRynku> wiersze;
    for (const auto& r : wynik.Rynki) {
        WierszRynku w;
        w.PozycjaLiczba = r.Pozycja;
        w.Pozycja = Liczba(r.Pozycja);
        w.Rynek = r.Nazwa;
        w.OferentowLiczba = r.Oferenci;
        w.Oferenci = Liczba(r.Oferenci);
        w.PrzetargowLiczba = r.Przetargi;
        w.Przetargi = Liczba(r.Przetargi);
        w.OfertLiczba = r.Oferty;
        w.Oferty = Liczba(r.Oferty);
        if (r.Najsilniejszy) {
            const auto& s = r.Sygnaly[*r.Najsilniejszy];
            w.Sygnal = OpisTestu(s.Test);
            w.QLiczba = s.q;
            w.Q = TekstP(s.q);
            w.DoSprawdzenia = s.q < poziom;
        } else {
            w.Sygnal = "nie testowano";
        }
        w.Powod = r.Powod;
        wiersze.push_back(std::move(w));
    }
    return wiersze;
}

std::string TekstWynikuRynkow(const WynikRynkow& wynik, double poziom) {
    std::int64_t testowane = 0, do_sprawdzenia = 0;
    for (const auto& r : wynik.Rynki) {
        testowane += r.Najsilniejszy.has_value();
        do_sprawdzenia += r.Najsilniejszy && r.Sygnaly[*r.Najsilniejszy].q < poziom;
    }
    std::string t = "Rynki: " + Liczba(static_cast<std::int64_t>(wynik.Rynki.size())) +
                    " (przetestowane: " + Liczba(testowane) + "; za małe lub bez oferentów: " +
                    Liczba(static_cast<std::int64_t>(wynik.Rynki.size()) - testowane) +
                    "); do sprawdzenia (q < " + ZPrzecinkiem(TekstP(poziom)) +
                    " po poprawce Benjaminiego-Hochberga na wszystkie testy wszystkich rynków): " +
                    Liczba(do_sprawdzenia) + ".";
    if (wynik.Przerwane)
        t += "\nPrzerwano: gotowe rynki: " + Liczba(static_cast<std::int64_t>(wynik.Rynki.size())) + " z " +
             Liczba(wynik.Zaplanowane) + "; pozostałych nie analizowano.";
    return t;
}

bool FormularzRynkow::Otworz(const std::string& sciezka, const OpcjeWczytywania& opcje) {
    try {
        auto tabela = WczytajPlikPrzetargow(sciezka, opcje);
        UstawDane(std::move(tabela), std::filesystem::path(sciezka).filename().string());
        return true;
    } catch (const std::exception& e) {
        PokazBlad(e);
        return false;
    }
}

void FormularzRynkow::UstawDane(TabelaPrzetargow tabela, const std::string& nazwa) {
    tabela_ = std::move(tabela);
    plik_ = nazwa;
    wynik_.reset();
    rynki_.clear();
    aktualny_ = false;
    widok_.UstawWidokiRynku(false, false, false);
    widok_.UstawNapis(NapisRynkow::Plik, TekstPliku(plik_, tabela_->Sha256));
    widok_.UstawNapis(NapisRynkow::Wczytane, TekstWczytanychPrzetargow(*tabela_));
    widok_.UstawNapis(NapisRynkow::Wynik, "");
    widok_.UstawNapis(NapisRynkow::Uwagi, "");
    widok_.UstawNapis(NapisRynkow::Rynek, "");
    widok_.UstawRynki({});
    widok_.UstawWynikDostepny(false);
}

std::optional<ZadanieRynkow> FormularzRynkow::CzytajZadanie() {
    if (!tabela_) {
        widok_.PokazKomunikat("Najpierw otwórz plik z danymi przetargowymi.");
        return std::nullopt;
    }
    try {
        ZadanieRynkow z;
        const auto klucze = CzytajKluczeRynku(widok_.Tekst(PoleRynkow::Klucze));
        z.Opcje.Analiza.Proby = StrToInt(widok_.Tekst(PoleRynkow::Proby));
        if (z.Opcje.Analiza.Proby < 1 || z.Opcje.Analiza.Proby > 2147483647)
            throw BladWczytywania("Liczba prób musi należeć do przedziału od 1 do 2147483647; podano " +
                                  widok_.Tekst(PoleRynkow::Proby) + ".");
        const auto ziarno = widok_.Tekst(PoleRynkow::Ziarno);
        z.Opcje.Analiza.Ziarno = Puste(ziarno) ? LicznikMilisekund() : CzytajZiarno(ziarno);
        const auto watki = widok_.Tekst(PoleRynkow::Watki);
        if (!Puste(watki)) {
            const auto n = StrToInt(watki);
            if (n < 1 || n > 1024)
                throw BladWczytywania("Liczba wątków musi należeć do przedziału od 1 do 1024; podano " +
                                      watki + ".");
            z.Opcje.Watki = static_cast<unsigned>(n);
        }
        const auto modele = widok_.Modele();
        z.Opcje.Analiza.Niezalezni = modele != ModeleZerowe::Staly;
        z.Opcje.Analiza.Staly = modele != ModeleZerowe::Niezalezni;
        z.Rynki = PodzielNaRynki(*tabela_, klucze, z.Uwagi);
        widok_.UstawTekst(PoleRynkow::Ziarno, FloatToStr(static_cast<std::int64_t>(z.Opcje.Analiza.Ziarno)));
        return z;
    } catch (const std::exception& e) {
        PokazBlad(e);
        return std::nullopt;
    }
}

void FormularzRynkow::PokazBlad(const std::exception& blad) {
    widok_.PokazKomunikat(blad.what());
}

void FormularzRynkow::PokazWynik(WynikRynkow wynik, std::vector<std::string> uwagi,
                                 std::vector<RynekPrzetargow> rynki) {
    // The results point into the markets they were computed on: into the ones kept here, or nowhere.
    rynki_ = std::move(rynki);
    std::unordered_map<std::string_view, const TabelaPrzetargow*> tabele;
    for (const auto& r : rynki_)
        tabele.emplace(r.Nazwa, &r.Tabela);
    for (auto& r : wynik.Rynki) {
        const auto t = tabele.find(r.Nazwa);
        r.TabelaRynku = t == tabele.end() ? nullptr : t->second;
    }
    wynik.Ostrzezenia.insert(wynik.Ostrzezenia.begin(), uwagi.begin(), uwagi.end());
    if (tabela_)
        wynik.Ostrzezenia.insert(wynik.Ostrzezenia.begin(), tabela_->Ostrzezenia.begin(),
                                 tabela_->Ostrzezenia.end());
    wynik_ = std::move(wynik);
    aktualny_ = true;
    constexpr double poziom = 0.05;
    widok_.UstawNapis(NapisRynkow::Wynik, TekstWynikuRynkow(*wynik_, poziom));
    std::string u;
    for (const auto& o : wynik_->Ostrzezenia)
        u += o + "\n";
    widok_.UstawNapis(NapisRynkow::Uwagi, u + kZastrzezenie);
    widok_.UstawRynki(WierszeRynkow(*wynik_, poziom));
    widok_.UstawWynikDostepny(true);
    widok_.UstawWidokiRynku(false, false, false);
    widok_.UstawNapis(NapisRynkow::Rynek, "");
}

bool FormularzRynkow::Uruchom(const std::function<void(const WynikRynku&)>& gotowy,
                              const std::function<void(const PostepRynkow&)>& postep,
                              const std::function<bool()>& stop) {
    auto z = CzytajZadanie();
    if (!z)
        return false;
    try {
        auto wynik = AnalizujRynki(z->Rynki, z->Opcje, gotowy, postep, stop);
        PokazWynik(std::move(wynik), std::move(z->Uwagi), std::move(z->Rynki));
    } catch (const std::exception& e) {
        PokazBlad(e);
        return false;
    }
    return true;
}

void FormularzRynkow::OpcjeZmienione() {
    if (!wynik_ || !aktualny_)
        return;
    aktualny_ = false;
    widok_.UstawNapis(NapisRynkow::Wynik,
                      "Wynik poniżej policzono dla innych ustawień; uruchom analizę ponownie.\n" +
                          TekstWynikuRynkow(*wynik_, 0.05));
    widok_.UstawWynikDostepny(false);
    widok_.UstawWidokiRynku(false, false, false);
}

std::string FormularzRynkow::Json() const {
    if (!wynik_)
        return {};
    std::ostringstream out;
    ZapiszJsonRynkow(out, *wynik_, plik_);
    return out.str();
}

std::string FormularzRynkow::Podsumowanie() const {
    if (!wynik_)
        return {};
    std::string t = TekstPliku(plik_, tabela_ ? tabela_->Sha256 : std::string()) + "\n" +
                    (tabela_ ? TekstWczytanychPrzetargow(*tabela_) + "\n" : std::string()) +
                    TekstWynikuRynkow(*wynik_, 0.05) + "\n\n";
    const auto wiersze = WierszeRynkow(*wynik_, 0.05);
    for (std::size_t i = 0; i < wiersze.size(); ++i) {
        const auto& w = wiersze[i];
        t += w.Pozycja + ". " + w.Rynek + " (oferenci: " + w.Oferenci + ", przetargi: " + w.Przetargi +
             ", oferty: " + w.Oferty + ")" + (w.DoSprawdzenia ? " [do sprawdzenia]" : "") + "\n   " +
             w.Powod + "\n";
        // The market's price and rings findings, where its bids have prices.
        const auto& r = wynik_->Rynki[i];
        if (r.Ceny)
            for (const auto& z : TekstCenRynku(r.TabelaRynku, *r.Ceny))
                t += "   " + z + "\n";
    }
    for (const auto& o : wynik_->Ostrzezenia)
        t += "Uwaga: " + o + "\n";
    return t + kZastrzezenie + "\n";
}

std::optional<TrescRaportu> FormularzRynkow::Raport(const std::string& data) const {
    if (!wynik_)
        return std::nullopt;
    return ZbudujRaportRynkow(*wynik_, MetryczkaRaportu{plik_, data, kWersja});
}

const WynikRynku* FormularzRynkow::Rynek(std::size_t wiersz) const {
    return wynik_ && wiersz < wynik_->Rynki.size() ? &wynik_->Rynki[wiersz] : nullptr;
}

FormularzRynkow::WidokiRynku FormularzRynkow::Widoki(std::size_t wiersz) const {
    WidokiRynku w;
    const WynikRynku* r = Rynek(wiersz);
    if (!r)
        return w;
    w.Analiza = r->Analiza && r->KtoGdzie;
    w.Ceny = r->Ceny && !r->Ceny->Ekrany.empty() && r->TabelaRynku;
    w.Firmy = r->Ceny && r->Ceny->Pierscienie && r->TabelaRynku;
    return w;
}

void FormularzRynkow::WybranoRynek(std::optional<std::size_t> wiersz) {
    const auto w = wiersz && WynikAktualny() ? Widoki(*wiersz) : WidokiRynku{};
    widok_.UstawWidokiRynku(w.Analiza, w.Ceny, w.Firmy);
    const WynikRynku* r = wiersz ? Rynek(*wiersz) : nullptr;
    std::string t;
    if (r) {
        t = r->Nazwa + ": " + r->Powod;
        if (r->Ceny)
            for (const auto& z : TekstCenRynku(r->TabelaRynku, *r->Ceny))
                t += "\n" + z;
    }
    widok_.UstawNapis(NapisRynkow::Rynek, t);
}

namespace {

std::string TytulRynku(const std::string& plik, const WynikRynku& r) {
    return plik + " — rynek " + r.Nazwa;
}

} // namespace

bool FormularzRynkow::OtworzAnalizeRynku(std::size_t wiersz) {
    const WynikRynku* r = Rynek(wiersz);
    if (!r)
        return false;
    if (!r->Analiza || !r->KtoGdzie) {
        widok_.PokazKomunikat("Rynek „" + r->Nazwa + "” nie był testowany: " + r->Powod);
        return false;
    }
    widok_.PokazAnalizeRynku(*r->KtoGdzie, *r->Analiza, TytulRynku(plik_, *r));
    return true;
}

bool FormularzRynkow::OtworzCenyRynku(std::size_t wiersz) {
    const WynikRynku* r = Rynek(wiersz);
    if (!r)
        return false;
    if (!r->Ceny || r->Ceny->Ekrany.empty()) {
        widok_.PokazKomunikat("Oferty rynku „" + r->Nazwa +
                              "” nie podają kwot: ekranów cenowych nie da się policzyć.");
        return false;
    }
    if (!r->TabelaRynku) {
        widok_.PokazKomunikat("Ofert rynku „" + r->Nazwa +
                              "” nie ma już w pamięci; uruchom analizę ponownie.");
        return false;
    }
    widok_.PokazCenyRynku(*r->TabelaRynku, TytulRynku(plik_, *r));
    return true;
}

bool FormularzRynkow::OtworzFirmyRynku(std::size_t wiersz) {
    const WynikRynku* r = Rynek(wiersz);
    if (!r)
        return false;
    if (!r->Ceny || !r->Ceny->Pierscienie) {
        widok_.PokazKomunikat(
            "Rynek „" + r->Nazwa + "”: " +
            (r->Analiza ? std::string("oferty nie podają oferentów z kwotami ani zwycięzców, więc pierścieni "
                                      "firm nie wyznaczono.")
                        : "pierścieni firm nie wyznaczono, bo rynku nie testowano: " + r->Powod));
        return false;
    }
    if (!r->TabelaRynku) {
        widok_.PokazKomunikat("Ofert rynku „" + r->Nazwa +
                              "” nie ma już w pamięci; uruchom analizę ponownie.");
        return false;
    }
    widok_.PokazFirmyRynku(*r->TabelaRynku, *r->Ceny->Pierscienie, TytulRynku(plik_, *r));
    return true;
}

} // namespace zmowy
