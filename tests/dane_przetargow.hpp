#pragma once
// The files of real tenders beside the checkout (../shared/dane), read for the tests and the measurements
// of the price screens: one row a bid, a header naming the columns. A plain reading of known columns, not
// the program's reader.

#include "analysis/ekrany_cenowe.hpp"
#include "import/csv.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace zmowy::testy {

/// The tenders of one file with the values of further columns (from the tender's first row).
struct PlikPrzetargow {
    std::vector<PrzetargCenowy> Przetargi;
    std::vector<std::map<std::string, double>> Kolumny;
};

inline double Liczba(std::string_view pole) {
    return std::strtod(std::string(pole).c_str(), nullptr);
}

/// Reads `sciezka`: Tender, Bid_value, Winner, and where present Competitors, Date and the estimate; the
/// columns named in `dodatkowe` go into Kolumny. Tenders in order of first appearance.
inline PlikPrzetargow CzytajPlikPrzetargow(const std::filesystem::path& sciezka, std::uint32_t plik,
                                           const std::vector<std::string>& dodatkowe) {
    std::ifstream f(sciezka, std::ios::binary);
    std::stringstream bufor;
    bufor << f.rdbuf();
    const std::string tekst = bufor.str();
    const std::string nazwa = sciezka.filename().string();
    CzytnikCsv csv(tekst, ',', nazwa);
    csv.Nastepny();
    std::map<std::string, std::size_t> kolumna;
    for (std::size_t i = 0; i < csv.Pola().size(); ++i)
        kolumna[std::string(csv.Pola()[i])] = i;
    const auto Indeks = [&](const std::string& k) { return kolumna.count(k) ? long(kolumna[k]) : -1L; };
    const long przetarg = Indeks("Tender"), kwota = Indeks("Bid_value"), zwyciezca = Indeks("Winner"),
               firma = Indeks("Competitors"), data = Indeks("Date"),
               szacunek = Indeks("Pre-Tender Estimate (PTE)");
    PlikPrzetargow wynik;
    std::map<std::string, std::size_t> ktory;
    while (csv.Nastepny()) {
        if (csv.Pusty())
            continue;
        const auto& p = csv.Pola();
        const std::string id(p[static_cast<std::size_t>(przetarg)]);
        auto [it, nowy] = ktory.emplace(id, wynik.Przetargi.size());
        if (nowy) {
            PrzetargCenowy t;
            t.Przetarg = id;
            t.Plik = plik;
            if (data >= 0)
                t.Data = Liczba(p[static_cast<std::size_t>(data)]);
            if (szacunek >= 0)
                t.Szacunek = Liczba(p[static_cast<std::size_t>(szacunek)]);
            wynik.Przetargi.push_back(t);
            std::map<std::string, double> k;
            for (const auto& d : dodatkowe)
                if (Indeks(d) >= 0)
                    k[d] = Liczba(p[static_cast<std::size_t>(Indeks(d))]);
            wynik.Kolumny.push_back(k);
        }
        auto& t = wynik.Przetargi[it->second];
        t.Kwoty.push_back(Liczba(p[static_cast<std::size_t>(kwota)]));
        t.Zwyciezcy.push_back(zwyciezca >= 0 && Liczba(p[static_cast<std::size_t>(zwyciezca)]) == 1 ? 1 : 0);
        t.Oferenci.push_back(firma >= 0 ? std::string(p[static_cast<std::size_t>(firma)]) : std::string());
    }
    return wynik;
}

/// The folder of the shared files, empty when it is not beside the checkout.
inline std::filesystem::path FolderDanych() {
    const std::filesystem::path f = ZMOWY_DANE;
    return std::filesystem::is_directory(f) ? f : std::filesystem::path();
}

inline const std::vector<std::string>& PlikiDanych() {
    static const std::vector<std::string> p = {"DB_Collusion_Brazil_processed.csv",
                                               "DB_Collusion_America_processed.csv",
                                               "DB_Collusion_Switzerland_GR_and_See-Gaster_processed.csv",
                                               "DB_Collusion_Switzerland_Ticino_processed.csv"};
    return p;
}

} // namespace zmowy::testy
