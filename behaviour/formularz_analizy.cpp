#include "behaviour/formularz_analizy.hpp"

#include "analysis/json_analizy.hpp"
#include "behaviour/teksty_analizy.hpp"
#include "generated/wersja.hpp"
#include "model/arytmetyka.hpp"
#include "model/generator.hpp"
#include "numbers/liczby.hpp"

#include <sstream>

namespace zmowy {

void FormularzAnalizy::UstawDane(TabelaOfert tabela, const std::string& nazwa,
                                 std::optional<OpisOdczytu> odczyt) {
    tabela_ = std::move(tabela);
    odczyt_ = std::move(odczyt);
    plik_ = nazwa;
    wynik_.reset();
    widok_.UstawNapis(NapisAnalizy::Plik, TekstPliku(plik_, tabela_->Sha256));
    std::string wczytane = TekstWczytanych(*tabela_);
    if (odczyt_)
        wczytane.append("\n").append(TekstOdczytu(*odczyt_));
    widok_.UstawNapis(NapisAnalizy::Wczytane, wczytane);
    std::vector<WierszOferenta> wiersze;
    wiersze.reserve(tabela_->Oferenci.size());
    for (std::size_t i = 0; i < tabela_->Oferenci.size(); ++i)
        wiersze.push_back({tabela_->Oferenci[i],
                           FloatToStr(static_cast<std::int64_t>(tabela_->ObszaryOferenta[i].size()))});
    widok_.UstawOferentow(wiersze);
    widok_.UstawTekst(PoleAnalizy::Obszary, FloatToStr(static_cast<std::int64_t>(tabela_->Obszary.size())));
    for (const auto n : {NapisAnalizy::Obserwacja, NapisAnalizy::TestKolizji, NapisAnalizy::TestObszarow,
                         NapisAnalizy::TestStalego, NapisAnalizy::Pary})
        widok_.UstawNapis(n, "");
    widok_.UstawNapis(NapisAnalizy::Uwagi, "");
    widok_.UstawWerdykt(nullptr);
    nieaktualny_.clear();
    widok_.UstawNieaktualny("");
    widok_.ParyZmienione();
    widok_.UstawWynikDostepny(false);
}

namespace {

/// The boxes' names as the staleness note lists them.
constexpr const char* kNazwyPol[kLiczbaPolAnalizy] = {"liczba obszarów A", "liczba prób N", "ziarno",
                                                      "rozgrzewka", "próbka co"};

} // namespace

std::string TekstNieaktualnego(const std::string& zmiany) {
    return "Wynik nie odpowiada bieżącym ustawieniom (zmieniono: " + zmiany +
           "). Uruchom analizę ponownie („Analizuj”); do tego czasu wyniku nie można zapisać.";
}

void FormularzAnalizy::OpcjeZmienione() {
    std::string zmiany;
    if (wynik_) {
        for (int i = 0; i < kLiczbaPolAnalizy; ++i)
            if (widok_.Tekst(static_cast<PoleAnalizy>(i)) != pola_wyniku_[static_cast<std::size_t>(i)])
                zmiany.append(zmiany.empty() ? "" : ", ").append(kNazwyPol[i]);
        if (widok_.Modele() != modele_wyniku_)
            zmiany.append(zmiany.empty() ? "" : ", ").append("model zerowy");
    }
    const std::string powod = zmiany.empty() ? std::string() : TekstNieaktualnego(zmiany);
    if (powod == nieaktualny_)
        return;
    nieaktualny_ = powod;
    widok_.UstawNieaktualny(nieaktualny_);
    widok_.UstawWynikDostepny(WynikAktualny());
}

bool FormularzAnalizy::WynikAktualny() const {
    return wynik_ && nieaktualny_.empty();
}

std::string FormularzAnalizy::PowodOdmowyZapisu() const {
    if (!wynik_)
        return kBrakWynikuDoZapisu;
    return nieaktualny_;
}

bool FormularzAnalizy::Uruchom(const PostepAnalizy& postep, const std::function<bool(double)>& dokladne) {
    auto opcje = CzytajOpcje();
    if (!opcje)
        return false;
    opcje->Limit.Postep = dokladne;
    try {
        PokazWynik(Analizuj(*tabela_, *opcje, postep));
    } catch (const std::exception& e) {
        PokazBlad(e);
        return false;
    }
    return true;
}

std::optional<OpcjeAnalizy> FormularzAnalizy::CzytajOpcje() {
    if (!tabela_) {
        widok_.PokazKomunikat("Najpierw otwórz plik z danymi przetargowymi.");
        return std::nullopt;
    }
    const auto Puste = [](const std::string& t) { return t.find_first_not_of(" \t") == std::string::npos; };
    try {
        OpcjeAnalizy opcje;
        const std::string A = widok_.Tekst(PoleAnalizy::Obszary);
        opcje.A = Puste(A) ? 0 : StrToInt(A);
        // An empty N box: the default, at most N = 100000 by the sequential rule.
        const std::string proby = widok_.Tekst(PoleAnalizy::Proby);
        opcje.Sekwencyjnie = Puste(proby);
        if (!opcje.Sekwencyjnie)
            opcje.Proby = StrToInt(proby);
        const std::string ziarno = widok_.Tekst(PoleAnalizy::Ziarno);
        opcje.Ziarno = Puste(ziarno) ? LicznikMilisekund() : CzytajZiarno(ziarno);
        const std::string rozgrzewka = widok_.Tekst(PoleAnalizy::Rozgrzewka);
        if (!Puste(rozgrzewka))
            opcje.Rozgrzewka = StrToInt(rozgrzewka);
        const std::string przerzedzenie = widok_.Tekst(PoleAnalizy::Przerzedzenie);
        if (!Puste(przerzedzenie))
            opcje.Przerzedzenie = StrToInt(przerzedzenie);
        const ModeleZerowe modele = widok_.Modele();
        opcje.Niezalezni = modele != ModeleZerowe::Staly;
        opcje.Staly = modele != ModeleZerowe::Niezalezni;
        SprawdzOpcjeAnalizy(*tabela_, opcje);
        widok_.UstawTekst(PoleAnalizy::Ziarno, FloatToStr(static_cast<std::int64_t>(opcje.Ziarno)));
        return opcje;
    } catch (const std::exception& e) {
        PokazBlad(e);
        OpcjeZmienione();
        return std::nullopt;
    }
}

void FormularzAnalizy::PokazBlad(const std::exception& blad) {
    widok_.PokazKomunikat(blad.what());
}

void FormularzAnalizy::PokazWynik(WynikAnalizy wynik) {
    wynik_ = std::move(wynik);
    const WynikAnalizy& w = *wynik_;
    widok_.UstawTekst(PoleAnalizy::Obszary, FloatToStr(w.Dane.A));
    widok_.UstawNapis(NapisAnalizy::Obserwacja, TekstObserwacji(w.Dane));
    widok_.UstawNapis(NapisAnalizy::TestKolizji, TekstTestuKolizji(w));
    widok_.UstawNapis(NapisAnalizy::TestObszarow, TekstTestuObszarow(w));
    widok_.UstawNapis(NapisAnalizy::TestStalego, TekstTestuStalego(w));
    widok_.UstawNapis(NapisAnalizy::Pary, TekstPar(w));
    const std::string uwagi = TekstUwag(w);
    widok_.UstawNapis(NapisAnalizy::Uwagi, (uwagi.empty() ? "" : uwagi + "\n") + kZastrzezenie);
    const Werdykt werdykt = LiczWerdykt(w);
    widok_.UstawWerdykt(&werdykt);
    widok_.ParyZmienione();
    for (int i = 0; i < kLiczbaPolAnalizy; ++i)
        pola_wyniku_[static_cast<std::size_t>(i)] = widok_.Tekst(static_cast<PoleAnalizy>(i));
    modele_wyniku_ = widok_.Modele();
    nieaktualny_.clear();
    widok_.UstawNieaktualny("");
    widok_.UstawWynikDostepny(true);
}

std::string FormularzAnalizy::Json() const {
    if (!wynik_)
        return {};
    std::ostringstream out;
    ZapiszJsonAnalizy(out, *tabela_, *wynik_, plik_, Odczyt());
    return out.str();
}

std::string FormularzAnalizy::Csv() const {
    return wynik_ ? CsvPar(*tabela_, *wynik_) : std::string();
}

std::string FormularzAnalizy::Podsumowanie() const {
    return wynik_ ? TekstPodsumowania(*tabela_, *wynik_, plik_, Odczyt()) : std::string();
}

} // namespace zmowy

namespace zmowy {

std::optional<TrescRaportu> FormularzAnalizy::Raport(const std::string& data) const {
    if (!wynik_)
        return std::nullopt;
    return ZbudujRaport(*tabela_, *wynik_, MetryczkaRaportu{plik_, data, kWersja});
}

} // namespace zmowy
