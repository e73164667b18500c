// For the reference test of the price screens (ekrany_wzorzec.py): reads tenders from standard input, one
// a line, "id amount amount ..." (an amount "-" is a bid without one), and prints each tender's screens as
// the JSON the command line gives, one object a line. No score peers across lines matter to the test.

#include "analysis/ekrany_cenowe.hpp"
#include "analysis/json_ekranow.hpp"

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

int main() {
    std::vector<zmowy::PrzetargCenowy> przetargi;
    std::string wiersz;
    while (std::getline(std::cin, wiersz)) {
        std::istringstream s(wiersz);
        zmowy::PrzetargCenowy p;
        s >> p.Przetarg;
        std::string slowo;
        while (s >> slowo)
            p.Kwoty.push_back(slowo == "-" ? std::optional<double>() : std::strtod(slowo.c_str(), nullptr));
        przetargi.push_back(std::move(p));
    }
    for (const auto& e : zmowy::LiczEkranyPrzetargow(przetargi))
        std::cout << zmowy::JsonEkranowPrzetargu(e).dump() << '\n';
    return 0;
}
