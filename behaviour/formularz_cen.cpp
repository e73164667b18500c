/*
 * Reads bid files into tables, computes every tender's price screens and suspicion score, and
 * optionally the rings of firms, cross-validated learning on labels and a saved model's
 * probabilities, then shows them through a WidokCen. Otworz and UstawDane gather everything into a
 * local StanCen via Policz, and only when that has not thrown does Przyjmij move it into the
 * members and Pokaz rebuild the table rows and the view's labels. The outputs (Json, JsonEkranow,
 * Podsumowanie, Raport, Rozklad, WCzasie) read those members afterwards, and an empty tabele_
 * means no data. The per-tender vectors ekrany_, daty_, PPozaFoldem and p_model_ share one tender
 * order.
 */
#include "behaviour/formularz_cen.hpp"

#include "analysis/cechy_przetargow.hpp"
#include "analysis/json_ekranow.hpp"
#include "analysis/json_odczytu.hpp"
#include "analysis/json_pierscieni.hpp"
#include "analysis/przetargi_cenowe.hpp"
#include "analysis/uczenie.hpp"
#include "behaviour/raport_ekranow.hpp"
#include "behaviour/raport_pierscieni.hpp"
#include "behaviour/widok_firm.hpp"
#include "behaviour/teksty_analizy.hpp"
#include "generated/wersja.hpp"
#include "numbers/liczby.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <numeric>
#include <sstream>
#include <stdexcept>

namespace zmowy {

namespace {

// The "no number" in WierszCen::Liczby, for text-only columns and absent values.
constexpr double kBrakLiczby = std::numeric_limits<double>::quiet_NaN();
/// Tenders marked in the table as the first to look at: the highest scores, this share of those scored.
constexpr double kUdzialPodejrzanych = 0.05;

// Column indices: the four fixed columns, then one per screen from KPierwszyEkran; with nine
// screens KWynik is 13, KUczenie 14 and KPowody 15, for kLiczbaKolumnCen = 4 + 9 + 3 = 16 columns.
enum : int { KPrzetarg, KOferty, KZwyciezca, KNajnizsza, KPierwszyEkran };
constexpr int KWynik = KPierwszyEkran + kLiczbaEkranow;
constexpr int KUczenie = KWynik + 1;
constexpr int KPowody = KWynik + 2;

// An absent value is shown as an em dash rather than an empty cell.
std::string Liczba(std::optional<double> v) {
    return v ? ZPrzecinkiem(TekstP(*v)) : std::string("—");
}

/// A share or an AUC to three decimals, with a decimal comma.
std::string Ulamek(double v) {
    std::ostringstream o;
    o.precision(3);
    o << std::fixed << v;
    std::string s = o.str();
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

} // namespace

// Expects k in [0, kLiczbaKolumnCen); any k at or past KPowody gets the "Powody" header.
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

// The screen descriptions are indexed by k − KPierwszyEkran, so their order must follow the Ekran
// enumeration that NazwaEkranu uses for the headers.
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

// Scores that are NaN are dropped; the rest are sorted highest first and walked, counting true and
// false positives. For example, scores {0.9, 0.5, 0.5, 0.1} with labels {1, 1, 0, 0} give P = 2
// and N = 2 and the points (0,0), (0,0.5), (0.5,1), (1,1). `etykiety` must be at least as long as
// `wyniki`; any non-zero label counts as positive.
std::vector<std::pair<double, double>> KrzywaRoc(const std::vector<double>& wyniki,
                                                 const std::vector<std::uint8_t>& etykiety) {
    std::vector<std::size_t> i(wyniki.size());
    std::iota(i.begin(), i.end(), std::size_t{0});
    i.erase(std::remove_if(i.begin(), i.end(), [&](std::size_t a) { return std::isnan(wyniki[a]); }),
            i.end());
    // The sort is not stable, but the order within equal scores never shows, because a point is
    // emitted only after the last of a tie group.
    std::sort(i.begin(), i.end(), [&](std::size_t a, std::size_t b) { return wyniki[a] > wyniki[b]; });
    double P = 0, N = 0;
    for (const auto a : i)
        (etykiety[a] ? P : N) += 1;
    // With one class missing, one of the rates would divide by zero, so there is no curve.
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

// Without a label column this is a plain read. With one, the label entry is appended to the column
// specification and the file is read with it.
TabelaPrzetargow WczytajDoEkranow(const std::string& sciezka, const OpcjeWczytywania& opcje,
                                  const std::string& etykieta) {
    if (etykieta.empty())
        return WczytajPlikPrzetargow(sciezka, opcje);
    OpcjeWczytywania z_etykieta = opcje;
    // No columns given: the file is read once just to learn the key and number of each column,
    // building for example "a=1,b=3," before "label=<etykieta>" is appended, and then read a
    // second time.
    if (z_etykieta.Kolumny.empty()) {
        // The columns the headers give, by number, and the label column named.
        const TabelaPrzetargow t = WczytajPlikPrzetargow(sciezka, opcje);
        // A column already keyed "label" is left out so the named one replaces it.
        for (const auto& k : t.Kolumny)
            if (k.Klucz != "label")
                z_etykieta.Kolumny += k.Klucz + "=" + std::to_string(k.Numer) + ",";
    } else {
        z_etykieta.Kolumny += ",";
    }
    z_etykieta.Kolumny += "label=" + etykieta;
    return WczytajPlikPrzetargow(sciezka, z_etykieta);
}

std::string TekstUczeniaCen(const UczenieCen& u) {
    return "Uczenie na etykietach z kolumny „" + u.Kolumna + "”: " + std::to_string(u.Przetargi) +
           " przetargów, w tym " + std::to_string(u.Dodatnie) + " oznaczonych jako zmowa; ROC AUC w " +
           std::to_string(u.Foldy) + "-krotnej walidacji krzyżowej " + Ulamek(u.Auc.Auc) +
           " (95 % przedział " + Ulamek(u.Auc.Dolna) + "–" + Ulamek(u.Auc.Gorna) + "), ziarno " +
           std::to_string(u.Ziarno) + ".";
}

/// Everything one opening computes, kept apart until it has all succeeded.
struct StanCen {
    // One table per file read, in the order of the paths; Pliki holds the matching file names.
    std::vector<TabelaPrzetargow> Tabele;
    std::vector<std::string> Pliki;
    // Tenders and their labels from every file, concatenated in file order; a negative label means
    // the tender has none.
    std::vector<PrzetargCenowy> Przetargi;
    std::vector<std::int8_t> Etykiety;
    // One entry per tender of Przetargi, computed over all files together.
    std::vector<EkranyPrzetargu> Ekrany;
    std::optional<WynikPierscieni> Pierscienie;
    std::optional<UczenieCen> Uczenie;
    // The model's probability per tender, filled only when a model file is set.
    std::vector<std::optional<double>> PModel;
    // Notes shown under the warnings, such as a learning on the file's own labels that failed.
    std::vector<std::string> Uwagi;
    // Whether there were labels to learn from, which picks the window's message when there is no
    // learning result.
    bool SaEtykiety = false;
};

namespace {

/// The label column's header as the reader took it, for a table whose columns name one.
std::string NaglowekEtykiet(const TabelaPrzetargow& t) {
    for (const auto& k : t.Kolumny)
        if (k.Klucz == "label")
            return k.Naglowek.empty() ? std::string("label") : k.Naglowek;
    return "label";
}

/// The screens of the tables read, the rings and the learning as `u` asks. Throws what the learning asked
/// for by name (u.Etykieta) or a model cannot do; the learning of a file's own labels that fails is a note.
void Policz(StanCen& s, const UstawieniaCen& u) {
    // The file index f goes with each file's tenders, and the labels are appended in the same
    // order, so Przetargi and Etykiety stay aligned.
    for (std::size_t f = 0; f < s.Tabele.size(); ++f) {
        auto p = PrzetargiCenowe(s.Tabele[f], static_cast<std::uint32_t>(f));
        const auto e = EtykietyPrzetargow(s.Tabele[f]);
        s.Przetargi.insert(s.Przetargi.end(), std::make_move_iterator(p.begin()),
                           std::make_move_iterator(p.end()));
        s.Etykiety.insert(s.Etykiety.end(), e.begin(), e.end());
    }
    s.Ekrany = LiczEkranyPrzetargow(s.Przetargi);
    const auto& ekrany = s.Ekrany;

    // The rings of firms of a single file with firms, the screens' score as their hook.
    if (u.Pierscienie && s.Tabele.size() == 1 && s.Tabele.front().MaOferentow())
        s.Pierscienie = PierscienieZEkranami(s.Tabele.front(), ekrany);

    // The learning on the tenders with screens and a label: asked for by the label column's name, or
    // taken up when the reader's columns give labels.
    const bool nazwane = !u.Etykieta.empty();
    // A named column always counts. Otherwise the file's labels count only when UczZPliku is set,
    // there is one label per tender and at least one is non-negative.
    s.SaEtykiety =
        nazwane || (u.UczZPliku && s.Etykiety.size() == ekrany.size() &&
                    std::any_of(s.Etykiety.begin(), s.Etykiety.end(), [](auto e) { return e >= 0; }));
    // Labels from the file are learned on only when JestUczenie() holds; otherwise kBrakUczenia
    // becomes a note.
    const bool z_etykiet = s.SaEtykiety && (nazwane || JestUczenie());
    if (s.SaEtykiety && !z_etykiet)
        s.Uwagi.push_back(kBrakUczenia);
    // With neither learning nor a model, the features are never computed.
    if (!z_etykiet && u.Model.empty())
        return;
    // Features for every tender, row-major with `kol` values per tender.
    const CechyPrzetargow wszystkie = LiczCechyPrzetargow(s.Przetargi, ekrany);
    const std::size_t kol = wszystkie.Nazwy.size();
    // Copies the feature rows of the chosen tenders in the given order; with kol = 3, tender 2 is
    // values 6 to 8. Groups are copied only when the features have them.
    const auto Wiersze = [&](const std::vector<std::size_t>& ktore) {
        CechyPrzetargow c;
        c.Nazwy = wszystkie.Nazwy;
        for (const std::size_t i : ktore) {
            c.Wartosci.insert(c.Wartosci.end(),
                              wszystkie.Wartosci.begin() + static_cast<std::ptrdiff_t>(i * kol),
                              wszystkie.Wartosci.begin() + static_cast<std::ptrdiff_t>((i + 1) * kol));
            if (!wszystkie.Grupy.empty())
                c.Grupy.push_back(wszystkie.Grupy[i]);
        }
        return c;
    };
    if (z_etykiet) {
        const std::string kolumna = nazwane ? u.Etykieta : NaglowekEtykiet(s.Tabele.front());
        try {
            std::vector<std::size_t> ktore;
            // Only tenders with a score and a label (≥ 0) are learned on; row r of `c` is tender
            // ktore[r].
            for (std::size_t i = 0; i < ekrany.size(); ++i)
                if (ekrany[i].Wynik && s.Etykiety[i] >= 0)
                    ktore.push_back(i);
            CechyPrzetargow c = Wiersze(ktore);
            for (const std::size_t i : ktore)
                c.Etykiety.push_back(static_cast<std::uint8_t>(s.Etykiety[i]));
            const std::size_t dodatnie =
                static_cast<std::size_t>(std::count(c.Etykiety.begin(), c.Etykiety.end(), 1));
            // Cross-validation and the AUC need both classes; this throw is handled like any other
            // learning failure below.
            if (dodatnie == 0 || dodatnie == c.Etykiety.size())
                throw std::runtime_error("Kolumna etykiet „" + kolumna +
                                         "”: wśród przetargów z ekranami potrzebne są obie etykiety, 0 i 1.");
            UstawieniaUczenia ustawienia;
            ustawienia.LiczbaFoldow = u.Foldy;
            ustawienia.Ziarno = u.Ziarno;
            // The folds and seed reported are those of the validation result, not those requested.
            const WynikWalidacji v = WalidujKrzyzowo(c, ustawienia);
            UczenieCen wynik;
            wynik.Foldy = v.LiczbaFoldow;
            wynik.Ziarno = v.Ziarno;
            wynik.Auc = v.Auc;
            wynik.Roc = KrzywaRoc(v.PPozaFoldem, c.Etykiety);
            // Out-of-fold probabilities are mapped back to tender positions; tenders not learned
            // on stay empty.
            wynik.PPozaFoldem.assign(ekrany.size(), std::nullopt);
            for (std::size_t r = 0; r < ktore.size(); ++r)
                wynik.PPozaFoldem[ktore[r]] = v.PPozaFoldem[r];
            wynik.Kolumna = kolumna;
            wynik.Przetargi = c.Etykiety.size();
            wynik.Dodatnie = dodatnie;
            wynik.Cechy = c.Nazwy.size();
            s.Uczenie = std::move(wynik);
            // The saved model is trained on all labelled rows, not on one fold.
            if (!u.ZapiszModel.empty())
                ZapiszModel(Naucz(c, ustawienia), u.ZapiszModel);
        } catch (const std::exception& e) {
            if (nazwane)
                throw;
            s.Uwagi.push_back(std::string("Uczenie na etykietach: ") + e.what());
        }
    }
    if (!u.Model.empty()) {
        // A model that cannot be loaded or applied is not caught here, so Otworz reports it and
        // keeps its previous state.
        const ModelPrzetargow model = WczytajModel(u.Model);
        std::vector<std::size_t> ktore;
        for (std::size_t i = 0; i < ekrany.size(); ++i)
            if (ekrany[i].Wynik)
                ktore.push_back(i);
        // The predictions come back in row order, so p[r] belongs to tender ktore[r].
        const auto p = Przewiduj(model, Wiersze(ktore));
        s.PModel.assign(ekrany.size(), std::nullopt);
        for (std::size_t r = 0; r < ktore.size(); ++r)
            s.PModel[ktore[r]] = p[r];
    }
}

} // namespace

// The other settings keep their defaults: labels from the file are learned on, and there are no
// rings, no named column and no model.
bool FormularzCen::Otworz(const std::string& sciezka, const OpcjeWczytywania& opcje, int foldy,
                          std::uint64_t ziarno) {
    UstawieniaCen u;
    u.Foldy = foldy;
    u.Ziarno = ziarno;
    return Otworz(std::vector<std::string>{sciezka}, opcje, u);
}

// Everything is read and computed into the local `s` first, so any exception leaves the members
// untouched, shows its message and returns false.
bool FormularzCen::Otworz(const std::vector<std::string>& sciezki, const OpcjeWczytywania& opcje,
                          const UstawieniaCen& ustawienia) {
    StanCen s;
    try {
        for (const auto& sciezka : sciezki) {
            s.Tabele.push_back(WczytajDoEkranow(sciezka, opcje, ustawienia.Etykieta));
            // Only the file name, without directories, is kept for the window, JSON and report.
            s.Pliki.push_back(std::filesystem::path(sciezka).filename().string());
        }
        Policz(s, ustawienia);
    } catch (const std::exception& e) {
        widok_.PokazKomunikat(e.what());
        return false;
    }
    Przyjmij(s, ustawienia);
    return true;
}

// There is no catch here: anything Policz still throws reaches the caller, and the members stay as
// they were because Przyjmij is not reached.
void FormularzCen::UstawDane(TabelaPrzetargow tabela, const std::string& nazwa, int foldy,
                             std::uint64_t ziarno) {
    UstawieniaCen u;
    u.Foldy = foldy;
    u.Ziarno = ziarno;
    StanCen s;
    s.Tabele.push_back(std::move(tabela));
    s.Pliki.push_back(nazwa);
    // Without a label column named and a model, what fails is a note, not a refusal.
    Policz(s, u);
    Przyjmij(s, u);
}

// The settings are kept so that the JSON and summary later know whether a label column, a model or
// a model to save was asked for. `s` is left moved-from.
void FormularzCen::Przyjmij(StanCen& s, const UstawieniaCen& u) {
    ustawienia_ = u;
    tabele_ = std::move(s.Tabele);
    pliki_ = std::move(s.Pliki);
    ekrany_ = std::move(s.Ekrany);
    etykiety_ = std::move(s.Etykiety);
    pierscienie_ = std::move(s.Pierscienie);
    uczenie_ = std::move(s.Uczenie);
    p_model_ = std::move(s.PModel);
    // One date per tender, in the same order as ekrany_, rebuilt from the tenders just computed.
    daty_.clear();
    for (const auto& p : s.Przetargi)
        daty_.push_back(p.Data);
    Pokaz(s.Uwagi, s.SaEtykiety);
}

// The suspicious rows are those scoring at least the value at index floor(0.05 × n) of the scores
// sorted highest first, clamped to n − 1. With 40 scored tenders that is the third highest, ties
// included; with 10 it is the top one. Without scores the threshold is infinity, so nothing is
// marked.
void FormularzCen::Pokaz(const std::vector<std::string>& uwagi, bool sa_etykiety) {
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
        // Columns without a number keep NaN, so they sort last.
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
        // The out-of-fold probability is read only when learning ran and covers this tender.
        const auto p = uczenie_ && t < uczenie_->PPozaFoldem.size() ? uczenie_->PPozaFoldem[t] : std::nullopt;
        w.Teksty[KUczenie] = Liczba(p);
        if (p)
            w.Liczby[KUczenie] = *p;
        // The reason why screens are missing comes first, then each reason joined with "; ".
        std::string powody = e.BrakEkranow;
        for (const auto& r : e.Powody)
            powody += (powody.empty() ? "" : "; ") + r;
        w.Teksty[KPowody] = powody;
        // A score of zero or below is never marked, even when it reaches the threshold.
        w.Podejrzany = e.Wynik && *e.Wynik >= prog && *e.Wynik > 0;
        wiersze_.push_back(std::move(w));
    }

    std::string plik;
    std::uint64_t oferty = 0, przetargi = 0;
    // The file line joins each file's name and hash; the bid and tender counts are summed over the
    // files' read summaries.
    for (std::size_t f = 0; f < tabele_.size(); ++f) {
        plik += (plik.empty() ? "" : "; ") + TekstPliku(pliki_[f], tabele_[f].Sha256);
        const auto odczyt = PodsumujOdczyt(tabele_[f]);
        oferty += odczyt.Oferty;
        przetargi += odczyt.Przetargi;
    }
    widok_.UstawNapis(NapisCen::Plik, plik);
    std::size_t z_ekranami = 0;
    for (const auto& e : ekrany_)
        z_ekranami += e.Wynik.has_value();
    widok_.UstawNapis(NapisCen::Wczytane,
                      "Oferty: " + FloatToStr(static_cast<std::int64_t>(oferty)) +
                          "; przetargi: " + FloatToStr(static_cast<std::int64_t>(przetargi)) +
                          "; z ekranami cenowymi: " + FloatToStr(static_cast<std::int64_t>(z_ekranami)) +
                          ".");
    widok_.UstawNapis(NapisCen::Wynik, TekstEkranow(ekrany_, 5));
    if (uczenie_)
        widok_.UstawNapis(NapisCen::Uczenie, TekstUczeniaCen(*uczenie_));
    else
        widok_.UstawNapis(NapisCen::Uczenie, sa_etykiety
                                                 ? "Uczenie na etykietach: nie policzono (zob. uwagi)."
                                                 : "Plik nie ma kolumny etykiet (label): bez uczenia.");
    // The tables' warnings, then the computation's notes, then the fixed caution about what the
    // screens mean.
    std::string u;
    for (const auto& t : tabele_)
        for (const auto& o : t.Ostrzezenia)
            u += o + "\n";
    for (const auto& o : uwagi)
        u += o + "\n";
    widok_.UstawNapis(NapisCen::Uwagi,
                      u + "Ekrany wskazują wzorce; mają też uczciwe przyczyny (mało wykonawców, "
                          "jednolite cenniki). Wynik to powód, by przyjrzeć się bliżej, nie dowód.");
    // Called last, so the view reads rows that have already been rebuilt.
    widok_.WierszeZmienione();
}

// Only finite values count. The range runs from the value at index floor(0.01 × (n − 1)) to the
// one at floor(0.99 × (n − 1)) of the sorted values; with 201 values that is indices 2 and 198.
// With no values or fewer than one bin, an empty result is returned.
RozkladEkranu LiczRozkladEkranu(const std::vector<EkranyPrzetargu>& ekrany, Ekran e, int przedzialy,
                                std::optional<std::size_t> zaznaczony) {
    RozkladEkranu r;
    std::vector<double> v;
    for (const auto& x : ekrany)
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
    // All values equal: the range is widened slightly so the division below is never by zero.
    if (r.Do <= r.Od)
        r.Do = r.Od + 1e-12;
    r.Liczebnosci.assign(static_cast<std::size_t>(przedzialy), 0);
    for (const double x : v) {
        // Bin = floor((x − Od) / (Do − Od) × bins), clamped to the ends. With Od = 0, Do = 1 and
        // 10 bins, x = 0.25 goes to bin 2, and x = 1 gives 10, clamped to 9.
        const auto i =
            std::clamp(static_cast<int>((x - r.Od) / (r.Do - r.Od) * przedzialy), 0, przedzialy - 1);
        ++r.Liczebnosci[static_cast<std::size_t>(i)];
    }
    // An index out of range marks nothing.
    if (zaznaczony && *zaznaczony < ekrany.size())
        r.Zaznaczona = ekrany[*zaznaczony].Wartosc(e);
    return r;
}

std::vector<std::pair<double, double>> EkranWCzasie(const std::vector<EkranyPrzetargu>& ekrany,
                                                    const std::vector<std::optional<double>>& daty, Ekran e) {
    std::vector<std::pair<double, double>> punkty;
    // Stops at the shorter of the two vectors; the pairs are sorted by time, then by value.
    for (std::size_t t = 0; t < ekrany.size() && t < daty.size(); ++t)
        if (daty[t] && ekrany[t].Wartosc(e))
            punkty.emplace_back(*daty[t], *ekrany[t].Wartosc(e));
    std::sort(punkty.begin(), punkty.end());
    return punkty;
}

RozkladEkranu FormularzCen::Rozklad(Ekran e, int przedzialy, std::optional<std::size_t> zaznaczony) const {
    return LiczRozkladEkranu(ekrany_, e, przedzialy, zaznaczony);
}

std::vector<std::pair<double, double>> FormularzCen::WCzasie(Ekran e) const {
    return EkranWCzasie(ekrany_, daty_, e);
}

// The file names are joined with ", ". Only the tables' warnings are included, not the
// computation's notes. The JSON is compact and ends with a newline.
std::string FormularzCen::Json() const {
    if (tabele_.empty())
        return {};
    nlohmann::json j;
    std::string pliki;
    for (const auto& p : pliki_)
        pliki += (pliki.empty() ? "" : ", ") + p;
    j["file"] = pliki;
    auto przetargi = nlohmann::json::array();
    for (std::size_t t = 0; t < ekrany_.size(); ++t) {
        auto p = JsonEkranowPrzetargu(ekrany_[t]);
        // p_cv appears only when learning ran, and is null for tenders that were not learned on.
        if (uczenie_ && t < uczenie_->PPozaFoldem.size())
            p["p_cv"] = uczenie_->PPozaFoldem[t] ? nlohmann::json(*uczenie_->PPozaFoldem[t])
                                                 : nlohmann::json(nullptr);
        przetargi.push_back(std::move(p));
    }
    j["tenders"] = std::move(przetargi);
    if (uczenie_)
        j["learn"] = {
            {"folds", uczenie_->Foldy},       {"seed", uczenie_->Ziarno},
            {"auc", uczenie_->Auc.Auc},       {"auc_interval", {uczenie_->Auc.Dolna, uczenie_->Auc.Gorna}},
            {"tenders", uczenie_->Przetargi}, {"positives", uczenie_->Dodatnie}};
    else
        j["learn"] = nullptr;
    auto ostrzezenia = nlohmann::json::array();
    for (const auto& t : tabele_)
        for (const auto& o : t.Ostrzezenia)
            ostrzezenia.push_back(o);
    j["warnings"] = std::move(ostrzezenia);
    return j.dump() + "\n";
}

// One "read" entry per file with its name and warnings. Label and p_cv are added only when a label
// column was named, and p_model only with a model; both probability vectors are sized to ekrany_
// when filled.
std::string FormularzCen::JsonEkranow() const {
    using nlohmann::json;
    if (tabele_.empty())
        return {};
    json odczyt = json::array();
    for (std::size_t f = 0; f < tabele_.size(); ++f) {
        json j = JsonOdczytu(OpiszOdczyt(tabele_[f]));
        j["file"] = pliki_[f];
        j["warnings"] = tabele_[f].Ostrzezenia;
        odczyt.push_back(std::move(j));
    }
    const bool z_etykieta = !ustawienia_.Etykieta.empty(), z_modelem = !ustawienia_.Model.empty();
    json przetargi = json::array();
    for (std::size_t i = 0; i < ekrany_.size(); ++i) {
        json j = JsonEkranowPrzetargu(ekrany_[i]);
        if (z_etykieta) {
            const std::optional<double>* p = uczenie_ ? &uczenie_->PPozaFoldem[i] : nullptr;
            j["label"] = etykiety_[i] >= 0 ? json(etykiety_[i]) : json(nullptr);
            j["p_cv"] = p && *p ? json(**p) : json(nullptr);
        }
        if (z_modelem)
            j["p_model"] = p_model_[i] ? json(*p_model_[i]) : json(nullptr);
        przetargi.push_back(std::move(j));
    }
    json nauka = nullptr;
    if (uczenie_)
        nauka = {
            {"folds", uczenie_->Foldy},       {"seed", uczenie_->Ziarno},
            {"auc", uczenie_->Auc.Auc},       {"auc_interval", {uczenie_->Auc.Dolna, uczenie_->Auc.Gorna}},
            {"tenders", uczenie_->Przetargi}, {"positives", uczenie_->Dodatnie},
            {"features", uczenie_->Cechy}};
    json wynik = {{"read", odczyt}, {"tenders", przetargi}, {"learn", nauka}};
    if (pierscienie_)
        DodajPierscienie(wynik, tabele_.front(), *pierscienie_, true);
    std::vector<std::string> ostrzezenia;
    // This warning is given only when nothing about labels or models was asked for.
    if (!z_etykieta && !z_modelem && ustawienia_.ZapiszModel.empty())
        ostrzezenia.push_back("Bez etykiet (--label) nie ma uczenia: learn jest null.");
    wynik["warnings"] = ostrzezenia;
    return wynik.dump(2) + "\n";
}

// The number of tenders the model was applied to is the number with a p_model value.
std::string FormularzCen::Podsumowanie() const {
    if (tabele_.empty())
        return {};
    std::string s = TekstEkranow(ekrany_);
    if (pierscienie_)
        s += TekstPierscieni(tabele_.front(), *pierscienie_);
    if (uczenie_)
        s += "\n" + TekstUczeniaCen(*uczenie_) + "\n";
    if (!ustawienia_.Model.empty()) {
        std::size_t n = 0;
        for (const auto& p : p_model_)
            n += p.has_value();
        s += "\nModel z pliku " + ustawienia_.Model + " zastosowany do " + std::to_string(n) +
             " przetargów (p_model w --json).\n";
    }
    if (!ustawienia_.ZapiszModel.empty())
        s += "Model zapisano do pliku " + ustawienia_.ZapiszModel + ".\n";
    return s;
}

// The report's header carries the joined file names, the given date and the program version; the
// ring blocks follow the screens' blocks.
std::optional<TrescRaportu> FormularzCen::Raport(const std::string& data) const {
    if (tabele_.empty())
        return std::nullopt;
    std::string pliki;
    for (const auto& p : pliki_)
        pliki += (pliki.empty() ? "" : ", ") + p;
    auto tresc = ZbudujRaportEkranow(ekrany_, daty_, uczenie_, MetryczkaRaportu{pliki, data, kWersja});
    if (pierscienie_)
        for (auto& blok : BlokiPierscieni(tabele_.front(), *pierscienie_))
            tresc.Bloki.push_back(std::move(blok));
    return tresc;
}

} // namespace zmowy
