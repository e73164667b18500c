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
    aktualny_ = false;
    widok_.UstawNapis(NapisRynkow::Plik, TekstPliku(plik_, tabela_->Sha256));
    widok_.UstawNapis(NapisRynkow::Wczytane, TekstWczytanychPrzetargow(*tabela_));
    widok_.UstawNapis(NapisRynkow::Wynik, "");
    widok_.UstawNapis(NapisRynkow::Uwagi, "");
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

void FormularzRynkow::PokazWynik(WynikRynkow wynik, std::vector<std::string> uwagi) {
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
}

bool FormularzRynkow::Uruchom(const std::function<void(const WynikRynku&)>& gotowy,
                              const std::function<void(const PostepRynkow&)>& postep,
                              const std::function<bool()>& stop) {
    auto z = CzytajZadanie();
    if (!z)
        return false;
    try {
        PokazWynik(AnalizujRynki(z->Rynki, z->Opcje, gotowy, postep, stop), std::move(z->Uwagi));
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
    for (const auto& w : WierszeRynkow(*wynik_, 0.05))
        t += w.Pozycja + ". " + w.Rynek + " (oferenci: " + w.Oferenci + ", przetargi: " + w.Przetargi +
             ", oferty: " + w.Oferty + ")" + (w.DoSprawdzenia ? " [do sprawdzenia]" : "") + "\n   " +
             w.Powod + "\n";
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

} // namespace zmowy
