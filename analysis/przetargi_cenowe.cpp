#include "analysis/przetargi_cenowe.hpp"

#include <algorithm>
#include <cmath>

namespace zmowy {

std::vector<PrzetargCenowy> PrzetargiCenowe(const TabelaPrzetargow& tabela, std::uint32_t plik) {
    const OfertyPrzetargow grupy = PogrupujOferty(tabela);
    std::vector<PrzetargCenowy> wynik(tabela.Przetargi.size());
    for (std::size_t t = 0; t < wynik.size(); ++t) {
        auto& p = wynik[t];
        p.Przetarg = tabela.Przetargi[t].Nazwa;
        p.Plik = plik;
        for (const std::uint32_t i : grupy.Przetargu(t)) {
            const Oferta& o = tabela.Oferty[i];
            if (o.Wspolnik)
                continue;
            p.Kwoty.push_back(std::isnan(o.Kwota) ? std::optional<double>() : std::optional<double>(o.Kwota));
            p.Waluty.push_back(o.Waluta == kBrak ? std::string() : tabela.Waluty[o.Waluta]);
            p.Zwyciezcy.push_back(o.Zwyciezca);
            p.Oferenci.push_back(o.Oferent == kBrak ? std::string() : tabela.Oferenci[o.Oferent]);
            if (!p.Szacunek && !std::isnan(o.Szacunek))
                p.Szacunek = o.Szacunek;
            if (!p.Data && o.Data != kBrakDaty)
                p.Data = static_cast<double>(o.Data);
        }
    }
    return wynik;
}

std::vector<std::int8_t> EtykietyPrzetargow(const TabelaPrzetargow& tabela) {
    std::vector<std::int8_t> e(tabela.Przetargi.size(), -1);
    for (const Oferta& o : tabela.Oferty)
        if (o.Etykieta >= 0)
            e[o.Przetarg] = std::max(e[o.Przetarg], o.Etykieta);
    return e;
}

} // namespace zmowy
