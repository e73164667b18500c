#include "analysis/json_odczytu.hpp"

#include "import/wartosci.hpp"

namespace zmowy {

OpisOdczytu OpiszOdczyt(const TabelaPrzetargow& tabela) {
    OpisOdczytu o;
    o.Liczby = PodsumujOdczyt(tabela);
    o.Format = tabela.Format;
    o.Kolumny = tabela.Kolumny;
    o.SeparatorDziesietny = tabela.SeparatorDziesietny;
    o.Waluty = tabela.Waluty;
    o.MaOferentow = tabela.MaOferentow();
    o.MaKwoty = tabela.MaKwoty();
    o.MaZwyciezcow = tabela.MaZwyciezcow();
    return o;
}

nlohmann::json JsonOdczytu(const OpisOdczytu& odczyt) {
    using nlohmann::json;
    const auto& l = odczyt.Liczby;
    const auto Data = [](std::int64_t d) {
        char bufor[32];
        return d == kBrakDaty ? json(nullptr) : json(std::string(TekstDaty(d, bufor)));
    };
    json kolumny = json::array();
    for (const auto& k : odczyt.Kolumny)
        kolumny.push_back({{"key", k.Klucz}, {"header", k.Naglowek}, {"number", k.Numer}, {"why", k.Powod}});
    return {{"bids", l.Oferty},
            {"tenders", l.Przetargi},
            {"bidders", l.Oferenci},
            {"tenders_one_bid", l.PrzetargiJednejOferty},
            {"bids_without_amount", l.BezKwoty},
            {"winners", l.Zwyciezcy},
            {"tenders_without_winner", l.BezZwyciezcy},
            {"tenders_several_winners", l.WieluZwyciezcow},
            {"has_bidders", odczyt.MaOferentow},
            {"has_amounts", odczyt.MaKwoty},
            {"has_winners", odczyt.MaZwyciezcow},
            {"columns", std::move(kolumny)},
            {"decimal_separator",
             odczyt.SeparatorDziesietny ? json(std::string(1, odczyt.SeparatorDziesietny)) : json(nullptr)},
            {"date_from", Data(l.DataOd)},
            {"date_to", Data(l.DataDo)},
            {"currencies", odczyt.Waluty},
            {"bids_folded", l.Powtorzone}};
}

} // namespace zmowy
