// Writes a generated market (bench/rynek_realny.hpp) as a long CSV, one bid a row:
//   generuj_rynek FILE [FIRMS TENDERS BIDS [SEED]]
// With no sizes, a market of 1 665 firms with 13 515 bids in 1 080 tenders.

#include "bench/rynek_realny.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 5 && argc != 6) {
        std::fprintf(stderr, "użycie: %s PLIK [FIRMY PRZETARGI OFERTY [ZIARNO]]\n", argv[0]);
        return 2;
    }
    zmowy::pomiary::KsztaltRynku r;
    if (argc >= 5) {
        r.Oferenci = std::atoll(argv[2]);
        r.Przetargi = std::atoll(argv[3]);
        r.Oferty = std::atoll(argv[4]);
    }
    if (argc == 6)
        r.Ziarno = std::strtoull(argv[5], nullptr, 10);
    if (r.Oferenci < 1 || r.Przetargi < 2 || r.Oferty < r.Oferenci || r.Oferty < r.Przetargi ||
        r.Oferty > r.Oferenci * (r.Przetargi / 2)) {
        std::fprintf(stderr,
                     "rozmiary poza zakresem: oferty od max(firmy, przetargi) do firmy * przetargi / 2\n");
        return 2;
    }
    const auto obszary = zmowy::pomiary::GenerujRynek(r);
    std::ofstream plik(argv[1]);
    plik << "oferent,obszar\n";
    for (std::size_t i = 0; i < obszary.size(); ++i)
        for (const auto a : obszary[i])
            plik << "Firma " << i + 1 << ",Przetarg " << a + 1 << '\n';
    return plik ? 0 : 1;
}
