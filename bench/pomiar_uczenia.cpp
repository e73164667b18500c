// Not a benchmark: the learning's detection figures on files of tender features. Each file gets its
// stratified k-fold cross-validated ROC AUC with DeLong's interval (beside −CV's AUC when the file has a
// CV column), and, with two files or more, every file is predicted by the model learned on all the others.
// The folds and the out-of-fold probabilities go to FOLDER, where bench/las_losowy.py reads them and runs
// the random-forest peer on the same tenders and folds.
//
//   build-bench/bin/pomiar_uczenia [--folds 5] [--seed 1] [--threads 0] --out FOLDER FEATURES.csv...
//   build-bench/bin/pomiar_uczenia [...] [--min-bids 4] --out FOLDER --dane ../shared/dane
//
// A features file: a header, then one tender a line, separated by commas; the column `tender` is the
// tender's id, `label` its label (0 or 1), every other column a feature, empty where it is missing.
// With --dane the four files of real cartels there are read instead: each tender's features as
// LiczCechyPrzetargow gives them, on the tenders with screens and at least --min-bids bids, labelled by
// `Collusive_competitor`; the features files are written to FOLDER too (FOLDER/<file>.csv), for the peer.
// FOLDER should lie outside the checkout: what is derived from those files is not kept in the project.

#include "analysis/auc.hpp"
#include "analysis/cechy_przetargow.hpp"
#include "analysis/uczenie.hpp"
#include "dane_przetargow.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace zmowy;

struct PlikCech {
    std::string Nazwa; ///< the file's stem
    std::vector<std::string> Przetargi;
    CechyPrzetargow Cechy;
};

std::vector<std::string> Pola(const std::string& wiersz) {
    std::vector<std::string> pola;
    std::stringstream s(wiersz);
    std::string pole;
    while (std::getline(s, pole, ','))
        pola.push_back(pole);
    if (!wiersz.empty() && wiersz.back() == ',')
        pola.emplace_back();
    return pola;
}

PlikCech WczytajCechy(const std::string& sciezka) {
    std::ifstream plik(sciezka);
    if (!plik)
        throw std::runtime_error("cannot open " + sciezka);
    PlikCech p;
    p.Nazwa = std::filesystem::path(sciezka).stem().string();
    std::string wiersz;
    std::getline(plik, wiersz);
    const std::vector<std::string> naglowek = Pola(wiersz);
    std::size_t przetarg = naglowek.size(), etykieta = naglowek.size();
    std::vector<std::size_t> cechy;
    for (std::size_t j = 0; j < naglowek.size(); ++j) {
        if (naglowek[j] == "tender")
            przetarg = j;
        else if (naglowek[j] == "label")
            etykieta = j;
        else {
            cechy.push_back(j);
            p.Cechy.Nazwy.push_back(naglowek[j]);
        }
    }
    if (przetarg == naglowek.size() || etykieta == naglowek.size())
        throw std::runtime_error(sciezka + ": no tender or label column");
    while (std::getline(plik, wiersz)) {
        if (wiersz.empty())
            continue;
        const std::vector<std::string> pola = Pola(wiersz);
        if (pola.size() != naglowek.size())
            throw std::runtime_error(sciezka + ": a line of " + std::to_string(pola.size()) + " fields");
        p.Przetargi.push_back(pola[przetarg]);
        p.Cechy.Etykiety.push_back(static_cast<std::uint8_t>(std::stoi(pola[etykieta])));
        for (std::size_t j : cechy)
            p.Cechy.Wartosci.push_back(pola[j].empty() ? std::numeric_limits<float>::quiet_NaN()
                                                       : std::stof(pola[j]));
    }
    return p;
}

/// The tenders of one of the shared files with screens and at least `minimum` bids, their features and
/// labels.
PlikCech CzytajDaneWspolne(const std::filesystem::path& sciezka, std::uint32_t numer, std::size_t minimum) {
    const testy::PlikPrzetargow plik = testy::CzytajPlikPrzetargow(sciezka, numer, {"Collusive_competitor"});
    const std::vector<EkranyPrzetargu> ekrany = LiczEkranyPrzetargow(plik.Przetargi);
    const CechyPrzetargow wszystkie = LiczCechyPrzetargow(plik.Przetargi, ekrany);
    PlikCech p;
    p.Nazwa = sciezka.stem().string();
    for (const char* obciete : {"DB_Collusion_", "_processed"})
        if (const auto gdzie = p.Nazwa.find(obciete); gdzie != std::string::npos)
            p.Nazwa.erase(gdzie, std::strlen(obciete));
    p.Cechy.Nazwy = wszystkie.Nazwy;
    for (std::size_t i = 0; i < ekrany.size(); ++i) {
        if (!ekrany[i].BrakEkranow.empty() || ekrany[i].Oferty < minimum)
            continue;
        p.Przetargi.push_back(ekrany[i].Przetarg);
        p.Cechy.Etykiety.push_back(plik.Kolumny[i].at("Collusive_competitor") == 1);
        const auto od = wszystkie.Wartosci.begin() + static_cast<std::ptrdiff_t>(i * wszystkie.Nazwy.size());
        p.Cechy.Wartosci.insert(p.Cechy.Wartosci.end(), od,
                                od + static_cast<std::ptrdiff_t>(wszystkie.Nazwy.size()));
    }
    return p;
}

void ZapiszCechy(const std::string& sciezka, const PlikCech& p) {
    std::ofstream plik(sciezka);
    plik << "tender,label";
    for (const std::string& n : p.Cechy.Nazwy)
        plik << ',' << n;
    plik << '\n';
    char liczba[32];
    for (std::size_t i = 0; i < p.Przetargi.size(); ++i) {
        plik << p.Przetargi[i] << ',' << int{p.Cechy.Etykiety[i]};
        for (std::size_t j = 0; j < p.Cechy.Nazwy.size(); ++j) {
            const float x = p.Cechy.Wartosc(i, j);
            std::snprintf(liczba, sizeof liczba, "%.9g", static_cast<double>(x));
            plik << ',' << (std::isnan(x) ? "" : liczba);
        }
        plik << '\n';
    }
}

/// −CV's AUC, when the file has a CV column.
double AucMinusCv(const CechyPrzetargow& c) {
    for (std::size_t j = 0; j < c.Nazwy.size(); ++j)
        if (c.Nazwy[j] == "CV") {
            std::vector<double> w;
            for (std::size_t i = 0; i < c.LiczbaWierszy(); ++i)
                w.push_back(-static_cast<double>(c.Wartosc(i, j)));
            return LiczAuc(w, c.Etykiety);
        }
    return std::numeric_limits<double>::quiet_NaN();
}

void ZapiszFoldy(const std::string& sciezka, const std::vector<std::string>& przetargi,
                 const std::vector<std::uint8_t>& etykiety, const std::vector<std::uint32_t>& grupy,
                 const WynikWalidacji& w) {
    std::ofstream plik(sciezka);
    plik << "tender,label,group,fold,p\n";
    char liczba[32];
    for (std::size_t i = 0; i < przetargi.size(); ++i) {
        std::snprintf(liczba, sizeof liczba, "%.9g", w.PPozaFoldem[i]);
        plik << przetargi[i] << ',' << int{etykiety[i]} << ',' << (grupy.empty() ? 0 : grupy[i]) << ','
             << w.Foldy[i] << ',' << liczba << '\n';
    }
}

double Sekundy(std::chrono::steady_clock::time_point od) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - od).count();
}

} // namespace

int main(int argc, char** argv) {
    UstawieniaUczenia u;
    std::string folder, dane;
    std::size_t minimum = 4;
    std::vector<std::string> sciezki;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--folds" && i + 1 < argc)
            u.LiczbaFoldow = std::atoi(argv[++i]);
        else if (a == "--seed" && i + 1 < argc)
            u.Ziarno = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--threads" && i + 1 < argc)
            u.LiczbaWatkow = std::atoi(argv[++i]);
        else if (a == "--dane" && i + 1 < argc)
            dane = argv[++i];
        else if (a == "--min-bids" && i + 1 < argc)
            minimum = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--out" && i + 1 < argc)
            folder = argv[++i];
        else
            sciezki.push_back(a);
    }
    if (folder.empty() || sciezki.empty() == dane.empty()) {
        std::fprintf(stderr, "usage: pomiar_uczenia [--folds K] [--seed S] [--threads T] --out FOLDER "
                             "(FILE... | [--min-bids N] --dane FOLDER)\n");
        return 2;
    }
    try {
        std::filesystem::create_directories(folder);
        std::vector<PlikCech> pliki;
        for (const std::string& s : sciezki)
            pliki.push_back(WczytajCechy(s));
        for (std::uint32_t f = 0; !dane.empty() && f < testy::PlikiDanych().size(); ++f) {
            pliki.push_back(
                CzytajDaneWspolne(std::filesystem::path(dane) / testy::PlikiDanych()[f], f, minimum));
            ZapiszCechy(folder + "/" + pliki.back().Nazwa + ".csv", pliki.back());
        }
        std::printf("%d-fold cross-validation, seed %llu, %d trees (%s)\n\n", u.LiczbaFoldow,
                    static_cast<unsigned long long>(u.Ziarno), kLiczbaDrzew, kParametryDrzew);
        std::printf("%-28s %8s %8s %8s %22s %8s\n", "file", "tenders", "rigged", "-CV", "learning, CV [95 %]",
                    "seconds");
        for (const PlikCech& p : pliki) {
            const auto od = std::chrono::steady_clock::now();
            const WynikWalidacji w = WalidujKrzyzowo(p.Cechy, u);
            const double s = Sekundy(od);
            std::printf("%-28s %8zu %8zu %8.3f %8.3f [%.3f, %.3f] %8.2f\n", p.Nazwa.c_str(),
                        p.Cechy.LiczbaWierszy(), w.Auc.LiczbaDodatnich, AucMinusCv(p.Cechy), w.Auc.Auc,
                        w.Auc.Dolna, w.Auc.Gorna, s);
            ZapiszFoldy(folder + "/" + p.Nazwa + ".folds.csv", p.Przetargi, p.Cechy.Etykiety, {}, w);
        }
        if (pliki.size() < 2)
            return 0;
        std::vector<CechyPrzetargow> czesci;
        std::vector<std::string> przetargi;
        for (const PlikCech& p : pliki) {
            czesci.push_back(p.Cechy);
            przetargi.insert(przetargi.end(), p.Przetargi.begin(), p.Przetargi.end());
        }
        const CechyPrzetargow razem = PolaczCechy(czesci);
        const auto od = std::chrono::steady_clock::now();
        const WynikWalidacji w = WalidujNaFoldach(razem, razem.Grupy, u);
        const double s = Sekundy(od);
        std::printf("\nlearned on the other files, applied to this one (%.2f s in all)\n", s);
        std::printf("%-28s %8s %8s\n", "file", "-CV", "learning");
        for (std::uint32_t g = 0; g < pliki.size(); ++g) {
            std::vector<double> p;
            std::vector<std::uint8_t> e;
            for (std::size_t i = 0; i < razem.LiczbaWierszy(); ++i)
                if (razem.Grupy[i] == g) {
                    p.push_back(w.PPozaFoldem[i]);
                    e.push_back(razem.Etykiety[i]);
                }
            std::printf("%-28s %8.3f %8.3f\n", pliki[g].Nazwa.c_str(), AucMinusCv(pliki[g].Cechy),
                        LiczAuc(p, e));
        }
        ZapiszFoldy(folder + "/razem.folds.csv", przetargi, razem.Etykiety, razem.Grupy, w);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
