#include "cli/polecenia.hpp"

#include "analysis/json_analizy.hpp"
#include "analysis/json_szacunku.hpp"
#include "analysis/pierscienie.hpp"
#include "behaviour/formularz.hpp"
#include "behaviour/formularz_analizy.hpp"
#include "behaviour/formularz_rozkladu.hpp"
#include "behaviour/teksty_analizy.hpp"
#include "behaviour/teksty_rozkladu.hpp"
#include "analysis/json_odczytu.hpp"
#include "import/wczytywanie.hpp"
#include "behaviour/uklad.hpp"
#include "behaviour/widok_pamieci.hpp"
#include "behaviour/widok_rozkladu_pamieci.hpp"
#include "model/arytmetyka.hpp"
#include "model/model_zmowy.hpp"
#include "model/rozklad.hpp"
#include "numbers/liczby.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>

namespace zmowy::cli {

namespace {

using nlohmann::json;

/// The share of trials (or of other draws, named by `co`) done, on stderr, rewritten in place whenever the
/// whole percentage changes (nothing when not asked for: stderr is not a terminal), and the stop asked for
/// by a signal.
class PostepProb {
public:
    PostepProb(const Wyjscie& w, bool wlaczony, std::string co = "Próby")
        : err_(w.err), wlaczony_(wlaczony), stop_(w.stop), co_(std::move(co)) {}

    /// What a batch calls between its pieces; empty when there is neither progress to show nor a stop to
    /// look at.
    std::function<bool(std::int64_t, std::int64_t)> Raport() {
        if (!wlaczony_ && stop_ == nullptr)
            return {};
        return [this](std::int64_t wykonane, std::int64_t wszystkie) {
            const int procent = static_cast<int>(100 * wykonane / wszystkie);
            if (wlaczony_ && procent != ostatni_) {
                ostatni_ = procent;
                err_ << '\r' << co_ << ": " << procent << " %" << std::flush;
            }
            return stop_ == nullptr || stop_->load() == 0;
        };
    }

    /// Ends the line once something was shown: at 100 % after a whole batch, as it stands otherwise.
    void Zakoncz(bool calosc) {
        if (ostatni_ >= 0)
            err_ << (calosc ? '\r' + co_ + ": 100 %\n" : std::string("\n"));
    }

private:
    std::ostream& err_;
    bool wlaczony_;
    const std::atomic<int>* stop_;
    std::string co_;
    int ostatni_ = -1;
};

std::string Podpis(const char* nazwa) {
    return std::string(uklad::Kontrolka_(nazwa).tekst);
}

std::string PodpisPola(const char* pole) {
    for (const auto& p : uklad::kPodpisyPol)
        if (p.pole == pole)
            return std::string(p.tekst);
    return pole;
}

json JsonParametrow(std::int64_t A, std::int64_t F, std::int64_t k) {
    return {{"A", A}, {"F", F}, {"k", k}};
}

/// The heading of the two interval boxes, completed by each box's caption.
std::string PodpisPrzedzialu(const char* pole) {
    return Podpis("Label9") + " " + PodpisPola(pole);
}

void WypiszTablice(std::ostream& out, const std::vector<std::int32_t>& t, std::size_t ile) {
    out << '[';
    for (std::size_t i = 0; i < ile; ++i)
        out << (i ? "," : "") << t[i];
    out << ']';
}

/// Closes a JSON object written by nlohmann and appends members streamed one value at a time, so that a
/// grid of millions of cells never has to be held as JSON values.
class DopisanyObiekt {
public:
    DopisanyObiekt(std::ostream& out, const json& poczatek) : out_(out) {
        std::string tekst = poczatek.dump();
        tekst.pop_back(); // the closing brace
        out_ << tekst;
        pusty_ = poczatek.empty();
    }
    std::ostream& Klucz(const char* nazwa) {
        out_ << (pusty_ ? "" : ",") << json(nazwa).dump() << ':';
        pusty_ = false;
        return out_;
    }
    ~DopisanyObiekt() { out_ << "}\n"; }

private:
    std::ostream& out_;
    bool pusty_ = true;
};

} // namespace

void PolecenieExact(const Wyjscie& w, const std::string& A, const std::string& F, const std::string& k) {
    WidokPamieci widok;
    widok.UstawTekst(Pole::LabeledEdit1, A);
    widok.UstawTekst(Pole::LabeledEdit2, F);
    widok.UstawTekst(Pole::LabeledEdit3, k);
    Formularz formularz(widok);
    formularz.FormCreate();
    formularz.Button1Click();

    const auto& m = formularz.Model();
    const auto napis = [&](Etykieta e) { return widok.Stan(e).napis; };
    if (w.json) {
        json j = JsonParametrow(m.LiczbaOfert, m.LiczbaFirm, m.OfertNaFirme);
        j["Omega"] = m.Omega;
        j["ZdarzenNaZero"] = m.ZdarzenNaZero;
        j["probability"] = LiczPrawdopodobienstwoBrakuKolizji(m.ZdarzenNaZero, m.Omega);
        j["LiczbaKolizji"] = m.LiczbaKolizji;
        j["LiczbaObszarowKonkurencyjnych"] = m.LiczbaObszarowKonkurencyjnych;
        j["texts"] = {{"Label8", napis(Etykieta::Label8)},
                      {"Label4", napis(Etykieta::Label4)},
                      {"Label5", napis(Etykieta::Label5)},
                      {"Label6", napis(Etykieta::Label6)}};
        w.out << j.dump() << '\n';
        return;
    }
    w.out << Podpis("Label7") << ' ' << napis(Etykieta::Label8) << '\n'
          << Podpis("Label1") << ' ' << napis(Etykieta::Label4) << '\n'
          << Podpis("Label2") << ' ' << napis(Etykieta::Label5) << '\n'
          << Podpis("Label3") << ' ' << napis(Etykieta::Label6) << '\n';
}

void PolecenieSimulate(const Wyjscie& w, const std::string& A, const std::string& F, const std::string& k,
                       const std::string& N, const std::optional<std::string>& ziarno, bool postep) {
    WidokPamieci widok;
    widok.UstawTekst(Pole::LabeledEdit4, N);
    Formularz formularz(widok);
    const std::uint32_t seed = ziarno ? CzytajZiarno(*ziarno) : LicznikMilisekund();
    formularz.FormCreate(seed);
    formularz.UstawParametry(A, F, k);

    PostepProb proby(w, postep);
    try {
        formularz.Button2Click(proby.Raport());
    } catch (...) {
        proby.Zakoncz(false);
        throw;
    }
    const bool przerwana = formularz.PrzerwanaPo() >= 0;
    proby.Zakoncz(!przerwana);
    const std::int64_t zamowione = StrToInt(N);

    const auto& m = formularz.Model();
    const auto& siatka = formularz.Siatka();
    const std::int64_t kolumny = siatka.LiczbaKolumn();
    const auto R1 = static_cast<std::size_t>(kolumny - 1);
    const auto tekst = [&](Pole p) { return widok.Tekst(p); };

    if (w.json) {
        json j = JsonParametrow(m.LiczbaOfert, m.LiczbaFirm, m.OfertNaFirme);
        j["N"] = m.LiczbaPowtorzen;
        j["seed"] = seed;
        if (przerwana) {
            j["stopped"] = true;
            j["trials_requested"] = zamowione;
        }
        j["SredniaKolizji"] = m.SredniaKolizji;
        j["SredniaObszarow"] = m.SredniaObszarow;
        j["WariancjaKolizji"] = m.WariancjaKolizji;
        j["WariancjaObszarow"] = m.WariancjaObszarow;
        j["LKonKol"] = m.LKonKol;
        j["PKonKol"] = m.PKonKol;
        j["LKonObs"] = m.LKonObs;
        j["PKonObs"] = m.PKonObs;
        j["texts"] = {{"LabeledEdit5", tekst(Pole::LabeledEdit5)},
                      {"LabeledEdit6", tekst(Pole::LabeledEdit6)},
                      {"LabeledEdit7", tekst(Pole::LabeledEdit7)},
                      {"LabeledEdit8", tekst(Pole::LabeledEdit8)}};
        DopisanyObiekt obiekt(w.out, j);
        WypiszTablice(obiekt.Klucz("Kolizje"), m.Kolizje, R1);
        WypiszTablice(obiekt.Klucz("ObszaryKonkurencyjne"), m.ObszaryKonkurencyjne, R1);
        WypiszSiatkeJson(obiekt.Klucz("grid"), siatka);
        return;
    }
    if (przerwana)
        w.out << "Losowanie przerwano po " << FloatToStr(m.LiczbaPowtorzen) << " próbach z "
              << FloatToStr(zamowione) << " zamówionych; wyniki opisują tylko wykonane próby.\n";
    w.out << PodpisPola("LabeledEdit5") << ": " << tekst(Pole::LabeledEdit5) << '\n'
          << PodpisPola("LabeledEdit6") << ": " << tekst(Pole::LabeledEdit6) << '\n'
          << PodpisPrzedzialu("LabeledEdit7") << ": " << tekst(Pole::LabeledEdit7) << '\n'
          << PodpisPrzedzialu("LabeledEdit8") << ": " << tekst(Pole::LabeledEdit8) << '\n';
    for (int r = 0; r < SiatkaRozkladu::kWiersze; ++r) {
        for (std::int64_t c = 0; c < kolumny; ++c)
            w.out << (c ? "\t" : "") << siatka.Komorka(c, r);
        w.out << '\n';
    }
}

namespace {

/// A fresh main window with A, F, k stored (read as it reads them, without the exact counts, which a
/// market beyond a double's reach would not have) and its distribution window given them; returns them
/// as JSON.
json OtworzRozklad(FormularzRozkladu& rozklad, const std::string& A, const std::string& F,
                   const std::string& k) {
    WidokPamieci okno;
    Formularz glowny(okno);
    glowny.UstawParametry(A, F, k);
    const auto& m = glowny.Model();
    rozklad.UstawRynek(m.LiczbaOfert, m.LiczbaFirm, m.OfertNaFirme);
    return JsonParametrow(m.LiczbaOfert, m.LiczbaFirm, m.OfertNaFirme);
}

/// Probabilities as JSON numbers: each rounded to the nearest double, which reads back to itself.
json Liczby(const std::vector<long double>& p) {
    json tablica = json::array();
    for (const long double v : p)
        tablica.push_back(static_cast<double>(v));
    return tablica;
}

void WypiszRozklad(std::ostream& out, const char* tytul, const std::vector<long double>& p) {
    out << tytul << '\n';
    for (std::size_t i = 0; i < p.size(); ++i)
        out << i << '\t' << FloatToStr(p[i]) << '\n';
}

} // namespace

void PolecenieDistribution(const Wyjscie& w, const std::string& A, const std::string& F,
                           const std::string& k) {
    WidokRozkladuPamieci widok;
    FormularzRozkladu okno(widok);
    json j = OtworzRozklad(okno, A, F, k);
    okno.LiczRozklady();
    // The window would show the refusal in place of the charts; here it is the command's failure.
    if (!okno.Odmowa().empty())
        throw BladDanych(okno.Odmowa());
    const auto& rozklad = okno.Rozklad();
    if (w.json) {
        j["collisions"] = Liczby(rozklad.Kolizje);
        j["competitive"] = Liczby(rozklad.ObszaryKonkurencyjne);
        j["mean_collisions"] = static_cast<double>(okno.SredniaKolizji());
        j["var_collisions"] = static_cast<double>(okno.WariancjaKolizji());
        j["mean_competitive"] = static_cast<double>(okno.SredniaObszarow());
        j["var_competitive"] = static_cast<double>(okno.WariancjaObszarow());
        w.out << j.dump() << '\n';
        return;
    }
    const auto napis = [&](NapisRozkladu n) { return widok.Napis(n); };
    w.out << "Wartość oczekiwana liczby kolizji: " << napis(NapisRozkladu::SredniaKolizji) << '\n'
          << "Wariancja liczby kolizji: " << napis(NapisRozkladu::WariancjaKolizji) << '\n'
          << "Wartość oczekiwana liczby obszarów konkurencyjnych: " << napis(NapisRozkladu::SredniaObszarow)
          << '\n'
          << "Wariancja liczby obszarów konkurencyjnych: " << napis(NapisRozkladu::WariancjaObszarow) << '\n';
    WypiszRozklad(w.out, "Rozkład liczby kolizji (liczba, prawdopodobieństwo):", rozklad.Kolizje);
    WypiszRozklad(w.out, "Rozkład liczby obszarów konkurencyjnych (liczba, prawdopodobieństwo):",
                  rozklad.ObszaryKonkurencyjne);
}

void PolecenieTest(const Wyjscie& w, const std::string& A, const std::string& F, const std::string& k,
                   const std::string& t, const std::string& c, const std::optional<std::string>& losowania,
                   const std::optional<std::string>& ziarno, bool postep) {
    // Refused before any work, whether or not a tail turns out to need the draws.
    UstawieniaSzacunku szacunek;
    if (losowania)
        szacunek.Losowania = CzytajLosowania(*losowania, "Liczba losowań ważonych (--draws)");
    if (ziarno)
        szacunek.Ziarno = CzytajZiarno(*ziarno);
    // The test alone, as "Oblicz" computes it: the whole distributions are not needed for it.
    WidokRozkladuPamieci widok;
    FormularzRozkladu okno(widok, {}, szacunek);
    OtworzRozklad(okno, A, F, k);
    widok.UstawTekst(PoleRozkladu::PoleKolizji, t);
    widok.UstawTekst(PoleRozkladu::PoleObszarow, c);
    PostepProb losowania_wazone(w, postep, "Losowanie ważone");
    okno.Oblicz(losowania_wazone.Raport());
    losowania_wazone.Zakoncz(true);
    const ObliczonyTest& wynik = *okno.WynikTestu();
    const std::string& tekst = widok.Napis(NapisRozkladu::TekstTestu);
    if (w.json) {
        // An estimated tail has no exact number: its p is null here and its estimate is in `is`.
        const auto Dokladne = [](const std::optional<long double>& p) {
            return p ? json(static_cast<double>(*p)) : json(nullptr);
        };
        json j;
        j["exact"] = wynik.Dokladny();
        j["p_collisions"] = Dokladne(wynik.PKolizji);
        j["p_competitive"] = Dokladne(wynik.PObszarow);
        j["is"] = wynik.Dokladny() ? json(nullptr)
                                   : JsonSzacunkuWazonego(wynik.Szacunek.Losowania, wynik.Szacunek.Ziarno,
                                                          wynik.SzacunekKolizji, wynik.SzacunekObszarow);
        j["refusal"] = wynik.Dokladny() ? json(nullptr) : json(wynik.Odmowa);
        j["text"] = tekst;
        w.out << j.dump() << '\n';
        return;
    }
    w.out << "P(liczba kolizji ≤ " << wynik.t << ") = " << widok.Napis(NapisRozkladu::POgonaKolizji) << '\n'
          << "P(liczba obszarów konkurencyjnych ≤ " << wynik.c
          << ") = " << widok.Napis(NapisRozkladu::POgonaObszarow) << '\n'
          << tekst << '\n';
}

bool RaportDostepny() {
#ifdef ZMOWY_RAPORT
    return true;
#else
    return false;
#endif
}

#ifndef ZMOWY_RAPORT
void ZapiszRaportAnalizy(const FormularzAnalizy&, const std::string&, const TabelaPrzetargow*,
                         const WynikPierscieni*) {
    throw std::runtime_error(kBrakRaportu);
}
void ZapiszRaportRynkow(const FormularzRynkow&, const std::string&) {
    throw std::runtime_error(kBrakRaportu);
}
#endif

void PolecenieAnalyze(const Wyjscie& w, const OpcjeAnalyze& o, bool postep) {
    // Refused before the file is read, not after a long run.
    if (!o.raport.empty() && !RaportDostepny())
        throw std::runtime_error(kBrakRaportu);
    WidokAnalizyPamieci widok;
    FormularzAnalizy formularz(widok);
    const auto Blad = [&] { return std::runtime_error(widok.Komunikaty().back()); };
    // The file read here in the window's Otworz steps, so that a refusal keeps what was read and the
    // notes for --json.
    // The bids table is kept for the rings of firms that --json adds when it has prices and winners.
    std::optional<TabelaPrzetargow> przetargi;
    {
        const std::filesystem::path p(std::u8string(o.plik.begin(), o.plik.end()));
        const std::u8string u8nazwa = p.filename().u8string();
        const std::string nazwa(u8nazwa.begin(), u8nazwa.end());
        TabelaOfert tabela;
        OpisOdczytu odczyt;
        try {
            przetargi = WczytajPlikPrzetargow(p, o.wczytywanie);
            odczyt = OpiszOdczyt(*przetargi);
            tabela = WidokDanych(*przetargi, o.wczytywanie, nazwa);
        } catch (const BladWczytywania& e) {
            if (w.json) {
                json j;
                j["error"] = e.what();
                j["read"] = przetargi ? JsonOdczytu(odczyt) : json(nullptr);
                j["warnings"] = przetargi ? json(przetargi->Ostrzezenia) : json::array();
                w.out << j.dump() << '\n';
            }
            throw;
        }
        formularz.UstawDane(std::move(tabela), nazwa, std::move(odczyt));
    }
    // A value given goes into its box as typed, but an empty box is the window's default: a value that
    // is no number, "" included, is refused here as the box's reader refuses it (the range is left to it).
    if (o.A) {
        StrToInt(*o.A);
        widok.UstawTekst(PoleAnalizy::Obszary, *o.A);
    }
    if (!o.domyslne_proby)
        StrToInt(o.N);
    widok.UstawTekst(PoleAnalizy::Proby, o.domyslne_proby ? std::string() : o.N);
    if (o.ziarno) {
        CzytajZiarno(*o.ziarno);
        widok.UstawTekst(PoleAnalizy::Ziarno, *o.ziarno);
    }
    if (o.rozgrzewka) {
        StrToInt(*o.rozgrzewka);
        widok.UstawTekst(PoleAnalizy::Rozgrzewka, *o.rozgrzewka);
    }
    if (o.przerzedzenie) {
        StrToInt(*o.przerzedzenie);
        widok.UstawTekst(PoleAnalizy::Przerzedzenie, *o.przerzedzenie);
    }
    widok.UstawModele(o.modele == "independent" ? ModeleZerowe::Niezalezni
                      : o.modele == "fixed"     ? ModeleZerowe::Staly
                                                : ModeleZerowe::Oba);

    PostepProb proby(w, postep);
    // A signal during the exact tails stops them too, without output: nothing of the trials ran yet.
    const auto dokladne = [stop = w.stop](double) { return stop == nullptr || stop->load() == 0; };
    const bool gotowe = formularz.Uruchom(proby.Raport(), dokladne);
    proby.Zakoncz(gotowe && !formularz.Wynik()->Przerwana);
    if (!gotowe)
        throw Blad();
    // With prices and winners, and the same bidders in the same order, the rings of firms: in the report
    // their section, in --json the pairs' wins and cover margins and the groups and firms, every other key
    // as without them.
    std::optional<WynikPierscieni> pierscienie;
    if ((w.json || !o.raport.empty()) && przetargi->MaOferentow() && przetargi->MaKwoty() &&
        przetargi->MaZwyciezcow() && formularz.Tabela()->Oferenci == przetargi->Oferenci)
        pierscienie = AnalizujPierscienie(*przetargi);
    if (!o.raport.empty())
        ZapiszRaportAnalizy(formularz, o.raport, pierscienie ? &*przetargi : nullptr,
                            pierscienie ? &*pierscienie : nullptr);
    if (w.json && pierscienie) {
        ZapiszJsonAnalizy(w.out, *formularz.Tabela(), *formularz.Wynik(), formularz.NazwaPliku(), *przetargi,
                          *pierscienie, formularz.Odczyt());
        return;
    }
    w.out << (w.json ? formularz.Json() : formularz.Podsumowanie());
}

} // namespace zmowy::cli
