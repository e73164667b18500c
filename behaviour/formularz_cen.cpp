#include "behaviour/formularz_cen.hpp"

#include "analysis/cechy_przetargow.hpp"
#include "analysis/json_ekranow.hpp"
#include "analysis/przetargi_cenowe.hpp"
#include "analysis/uczenie.hpp"
#include "behaviour/teksty_analizy.hpp"
#include "numbers/liczby.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <numeric>

namespace zmowy {

namespace {

constexpr double kBrakLiczby = std::numeric_limits<double>::quiet_NaN();
/// Tenders marked in the table as the first to look at: the highest scores, this share of those scored.
constexpr double kUdzialPodejrzanych = 0.05;

enum : int { KPrzetarg, KOferty, KZwyciezca, KNajnizsza, KPierwszyEkran };
constexpr int KWynik = KPierwszyEkran + kLiczbaEkranow;
constexpr int KUczenie = KWynik + 1;
constexpr int KPowody = KWynik + 2;

std::string Liczba(std::optional<double> v) {
    return v ? ZPrzecinkiem(TekstP(*v)) : std::string("—");
}

} // namespace

const char* NaglowekKolumnyCen(int k) {
    static const char* const stale[] = {"Przetarg", "Oferty", "Zwycięzca", "Najniższa wygrała"};
    if (k < KPierwszyEkran)
        return stale[k];
    if (k < KWynik)
        return NazwaEkranu(static_cast<Ekran>(k - KPierwszyEkran));
    if (k == KWynik)
        return "Wynik podejrzenia";
    if (k == KUczenie)
        return "P(zmowa) z uczenia";
    return "Powody";
}

const char* OpisKolumnyCen(int k) {
    static const char* const ekrany[kLiczbaEkranow] = {
        "Współczynnik zmienności ofert: odchylenie standardowe przez średnią. Niski, gdy oferty osłonowe "
        "skupiają się tuż nad zwycięzcą.",
        "Rozstęp ofert względem najniższej: (najwyższa − najniższa) / najniższa. Niski przy zmowie.",
        "Różnica dwóch najniższych ofert względem najniższej. Wysoka, gdy zwycięzca odstaje od reszty.",
        "Odległość względna: różnica dwóch najniższych przez odchylenie standardowe ofert przegranych. "
        "Powyżej 1: zwycięzca odstaje bardziej, niż przegrani różnią się między sobą.",
        "Odległość względna znormalizowana: różnica dwóch najniższych przez średnią różnicę sąsiednich ofert "
        "przegranych.",
        "Odległość względna alternatywna: różnica dwóch najniższych przez średnie odchylenie bezwzględne "
        "ofert "
        "przegranych.",
        "Skośność ofert (z poprawką na małą próbę).",
        "Kurtoza ofert (z poprawką na małą próbę): wysoka, gdy większość ofert leży blisko siebie.",
        "Odległość Kołmogorowa–Smirnowa ofert od rozkładu jednostajnego między najniższą a najwyższą."};
    if (k == KPrzetarg)
        return "Przetarg (postępowanie albo część) tak, jak zapisano go w pliku.";
    if (k == KOferty)
        return "Liczba ofert w przetargu.";
    if (k == KZwyciezca)
        return "Oferent oznaczony w pliku jako zwycięzca.";
    if (k == KNajnizsza)
        return "Czy wygrała najniższa oferta.";
    if (k < KWynik)
        return ekrany[k - KPierwszyEkran];
    if (k == KWynik)
        return "Wynik podejrzenia bez etykiet: im wyższy, tym bardziej ekrany odbiegają od przetargów tego "
               "samego "
               "pliku i okresu oraz od progów z literatury (w obie strony). Powód, by przyjrzeć się bliżej, "
               "nie "
               "dowód.";
    if (k == KUczenie)
        return "Prawdopodobieństwo zmowy z modelu nauczonego na etykietach, który nie widział tego przetargu "
               "(walidacja krzyżowa).";
    return "Które ekrany są nietypowe i względem czego.";
}

std::vector<std::pair<double, double>> KrzywaRoc(const std::vector<double>& wyniki,
                                                 const std::vector<std::uint8_t>& etykiety) {
    std::vector<std::size_t> i(wyniki.size());
    std::iota(i.begin(), i.end(), std::size_t{0});
    i.erase(std::remove_if(i.begin(), i.end(), [&](std::size_t a) { return std::isnan(wyniki[a]); }),
            i.end());
    std::sort(i.begin(), i.end(), [&](std::size_t a, std::size_t b) { return wyniki[a] > wyniki[b]; });
    double P = 0, N = 0;
    for (const auto a : i)
        (etykiety[a] ? P : N) += 1;
    if (P == 0 || N == 0)
        return {};
    std::vector<std::pair<double, double>> punkty{{0, 0}};
    double tp = 0, fp = 0;
    for (std::size_t j = 0; j < i.size(); ++j) {
        (etykiety[i[j]] ? tp : fp) += 1;
        // Tied scores pass the threshold together: one point after the last of them.
        if (j + 1 == i.size() || wyniki[i[j + 1]] != wyniki[i[j]])
            punkty.emplace_back(fp / N, tp / P);
    }
    return punkty;
}

bool FormularzCen::Otworz(const std::string& sciezka, const OpcjeWczytywania& opcje, int foldy,
                          std::uint64_t ziarno) {
    try {
        auto tabela = WczytajPlikPrzetargow(sciezka, opcje);
        UstawDane(std::move(tabela), std::filesystem::path(sciezka).filename().string(), foldy, ziarno);
        return true;
    } catch (const std::exception& e) {
        widok_.PokazKomunikat(e.what());
        return false;
    }
}

void FormularzCen::UstawDane(TabelaPrzetargow tabela, const std::string& nazwa, int foldy,
                             std::uint64_t ziarno) {
    const auto przetargi = PrzetargiCenowe(tabela);
    auto ekrany = LiczEkranyPrzetargow(przetargi);
    std::vector<std::string> uwagi;

    // The learning, where the file has labels and this build can learn.
    std::optional<UczenieCen> uczenie;
    const auto etykiety = EtykietyPrzetargow(tabela);
    const bool sa_etykiety = etykiety.size() == ekrany.size() &&
                             std::any_of(etykiety.begin(), etykiety.end(), [](auto e) { return e >= 0; });
    if (sa_etykiety && !JestUczenie()) {
        uwagi.push_back(kBrakUczenia);
    } else if (sa_etykiety) {
        const auto cechy = LiczCechyPrzetargow(przetargi, ekrany);
        CechyPrzetargow dane;
        dane.Nazwy = cechy.Nazwy;
        std::vector<std::size_t> wiersze;
        for (std::size_t t = 0; t < ekrany.size(); ++t)
            if (etykiety[t] >= 0 && ekrany[t].Wynik) {
                wiersze.push_back(t);
                dane.Etykiety.push_back(static_cast<std::uint8_t>(etykiety[t]));
                for (std::size_t k = 0; k < cechy.Nazwy.size(); ++k)
                    dane.Wartosci.push_back(cechy.Wartosc(t, k));
            }
        try {
            UstawieniaUczenia u;
            u.LiczbaFoldow = foldy;
            u.Ziarno = ziarno;
            const auto w = WalidujKrzyzowo(dane, u);
            UczenieCen wynik;
            wynik.Foldy = foldy;
            wynik.Ziarno = ziarno;
            wynik.Auc = w.Auc;
            wynik.Roc = KrzywaRoc(w.PPozaFoldem, dane.Etykiety);
            wynik.PPozaFoldem.assign(ekrany.size(), std::nullopt);
            for (std::size_t i = 0; i < wiersze.size(); ++i)
                wynik.PPozaFoldem[wiersze[i]] = w.PPozaFoldem[i];
            uczenie = std::move(wynik);
        } catch (const std::exception& e) {
            uwagi.push_back(std::string("Uczenie na etykietach: ") + e.what());
        }
    }

    tabela_ = std::move(tabela);
    plik_ = nazwa;
    ekrany_ = std::move(ekrany);
    uczenie_ = std::move(uczenie);
    daty_.clear();
    for (const auto& p : przetargi)
        daty_.push_back(p.Data);

    // The rows, and which are the first to look at.
    std::vector<double> wyniki;
    for (const auto& e : ekrany_)
        if (e.Wynik)
            wyniki.push_back(*e.Wynik);
    std::sort(wyniki.begin(), wyniki.end(), std::greater<>());
    const double prog = wyniki.empty()
                            ? std::numeric_limits<double>::infinity()
                            : wyniki[std::min(wyniki.size() - 1,
                                              static_cast<std::size_t>(kUdzialPodejrzanych *
                                                                       static_cast<double>(wyniki.size())))];
    wiersze_.clear();
    for (std::size_t t = 0; t < ekrany_.size(); ++t) {
        const auto& e = ekrany_[t];
        WierszCen w;
        w.Teksty.resize(kLiczbaKolumnCen);
        w.Liczby.assign(kLiczbaKolumnCen, kBrakLiczby);
        w.Teksty[KPrzetarg] = e.Przetarg;
        w.Teksty[KOferty] = FloatToStr(static_cast<std::int64_t>(e.Oferty));
        w.Liczby[KOferty] = static_cast<double>(e.Oferty);
        w.Teksty[KZwyciezca] = e.Zwyciezca.value_or("");
        w.Teksty[KNajnizsza] = e.NajnizszaWygrala ? (*e.NajnizszaWygrala ? "tak" : "nie") : "—";
        for (int s = 0; s < kLiczbaEkranow; ++s) {
            w.Teksty[KPierwszyEkran + s] = Liczba(e.Wartosci[s]);
            if (e.Wartosci[s])
                w.Liczby[KPierwszyEkran + s] = *e.Wartosci[s];
        }
        w.Teksty[KWynik] = Liczba(e.Wynik);
        if (e.Wynik)
            w.Liczby[KWynik] = *e.Wynik;
        const auto p = uczenie_ && t < uczenie_->PPozaFoldem.size() ? uczenie_->PPozaFoldem[t] : std::nullopt;
        w.Teksty[KUczenie] = Liczba(p);
        if (p)
            w.Liczby[KUczenie] = *p;
        std::string powody = e.BrakEkranow;
        for (const auto& r : e.Powody)
            powody += (powody.empty() ? "" : "; ") + r;
        w.Teksty[KPowody] = powody;
        w.Podejrzany = e.Wynik && *e.Wynik >= prog && *e.Wynik > 0;
        wiersze_.push_back(std::move(w));
    }

    widok_.UstawNapis(NapisCen::Plik, TekstPliku(plik_, tabela_->Sha256));
    const auto odczyt = PodsumujOdczyt(*tabela_);
    std::size_t z_ekranami = 0;
    for (const auto& e : ekrany_)
        z_ekranami += e.Wynik.has_value();
    widok_.UstawNapis(NapisCen::Wczytane,
                      "Oferty: " + FloatToStr(static_cast<std::int64_t>(odczyt.Oferty)) +
                          "; przetargi: " + FloatToStr(static_cast<std::int64_t>(odczyt.Przetargi)) +
                          "; z ekranami cenowymi: " + FloatToStr(static_cast<std::int64_t>(z_ekranami)) +
                          ".");
    widok_.UstawNapis(NapisCen::Wynik, TekstEkranow(ekrany_, 5));
    if (uczenie_) {
        const auto& a = uczenie_->Auc;
        widok_.UstawNapis(NapisCen::Uczenie,
                          "Uczenie na etykietach (XGBoost, " + std::to_string(uczenie_->Foldy) +
                              "-krotna walidacja krzyżowa, ziarno " + std::to_string(uczenie_->Ziarno) +
                              "): ROC AUC " + ZPrzecinkiem(TekstP(a.Auc)) +
                              " (95 %: " + ZPrzecinkiem(TekstP(a.Dolna)) + " – " +
                              ZPrzecinkiem(TekstP(a.Gorna)) + ") na " +
                              std::to_string(a.LiczbaDodatnich + a.LiczbaUjemnych) + " przetargach, w tym " +
                              std::to_string(a.LiczbaDodatnich) + " oznaczonych jako zmowa.");
    } else {
        widok_.UstawNapis(NapisCen::Uczenie, sa_etykiety
                                                 ? "Uczenie na etykietach: nie policzono (zob. uwagi)."
                                                 : "Plik nie ma kolumny etykiet (label): bez uczenia.");
    }
    std::string u;
    for (const auto& o : tabela_->Ostrzezenia)
        u += o + "\n";
    for (const auto& o : uwagi)
        u += o + "\n";
    widok_.UstawNapis(NapisCen::Uwagi,
                      u + "Ekrany wskazują wzorce; mają też uczciwe przyczyny (mało wykonawców, "
                          "jednolite cenniki). Wynik to powód, by przyjrzeć się bliżej, nie dowód.");
    widok_.WierszeZmienione();
}

RozkladEkranu FormularzCen::Rozklad(Ekran e, int przedzialy, std::optional<std::size_t> zaznaczony) const {
    RozkladEkranu r;
    std::vector<double> v;
    for (const auto& x : ekrany_)
        if (const auto& w = x.Wartosc(e); w && std::isfinite(*w))
            v.push_back(*w);
    if (v.empty() || przedzialy < 1)
        return r;
    std::sort(v.begin(), v.end());
    // The bulk of the values: from the 1st to the 99th percentile, so that one outlier does not squeeze the
    // rest into a bar; values beyond go to the end bins.
    const auto kwantyl = [&](double q) {
        return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
    };
    r.Od = kwantyl(0.01);
    r.Do = kwantyl(0.99);
    if (r.Do <= r.Od)
        r.Do = r.Od + 1e-12;
    r.Liczebnosci.assign(static_cast<std::size_t>(przedzialy), 0);
    for (const double x : v) {
        const auto i =
            std::clamp(static_cast<int>((x - r.Od) / (r.Do - r.Od) * przedzialy), 0, przedzialy - 1);
        ++r.Liczebnosci[static_cast<std::size_t>(i)];
    }
    if (zaznaczony && *zaznaczony < ekrany_.size())
        r.Zaznaczona = ekrany_[*zaznaczony].Wartosc(e);
    return r;
}

std::vector<std::pair<double, double>> FormularzCen::WCzasie(Ekran e) const {
    std::vector<std::pair<double, double>> punkty;
    for (std::size_t t = 0; t < ekrany_.size() && t < daty_.size(); ++t)
        if (daty_[t] && ekrany_[t].Wartosc(e))
            punkty.emplace_back(*daty_[t], *ekrany_[t].Wartosc(e));
    std::sort(punkty.begin(), punkty.end());
    return punkty;
}

std::string FormularzCen::Json() const {
    if (!tabela_)
        return {};
    nlohmann::json j;
    j["file"] = plik_;
    auto przetargi = nlohmann::json::array();
    for (std::size_t t = 0; t < ekrany_.size(); ++t) {
        auto p = JsonEkranowPrzetargu(ekrany_[t]);
        if (uczenie_ && t < uczenie_->PPozaFoldem.size())
            p["p_cv"] = uczenie_->PPozaFoldem[t] ? nlohmann::json(*uczenie_->PPozaFoldem[t])
                                                 : nlohmann::json(nullptr);
        przetargi.push_back(std::move(p));
    }
    j["tenders"] = std::move(przetargi);
    if (uczenie_)
        j["learn"] = {{"folds", uczenie_->Foldy},
                      {"seed", uczenie_->Ziarno},
                      {"auc", uczenie_->Auc.Auc},
                      {"auc_interval", {uczenie_->Auc.Dolna, uczenie_->Auc.Gorna}},
                      {"tenders", uczenie_->Auc.LiczbaDodatnich + uczenie_->Auc.LiczbaUjemnych},
                      {"positives", uczenie_->Auc.LiczbaDodatnich}};
    else
        j["learn"] = nullptr;
    j["warnings"] = tabela_->Ostrzezenia;
    return j.dump() + "\n";
}

} // namespace zmowy
