#include "cli/opcje_czytnika.hpp"

namespace zmowy::cli {

void DodajOpcjeCzytnika(CLI::App& polecenie, OpcjeCzytnika& o) {
    o.opcja_formatu = polecenie.add_option(
        "--format", o.format,
        "postać pliku: long, matrix, ocds albo table (tabela ofert); domyślnie wykrywana");
    o.opcja_klucza = polecenie.add_option(
        "--area-key", o.klucz,
        "obszar: lot (przetarg albo jego część), tender (postępowanie z częściami razem), region, cpv, buyer "
        "(zamawiający) albo nagłówek kolumny tabeli ofert; domyślnie lot");
    polecenie.add_option("--cpv-digits", o.cyfry_cpv, "pierwsze N cyfr kodu CPV (1..8); domyślnie cały kod")
        ->check(CLI::Validator(
            [](const std::string& w) { return w.empty() ? std::string("pusta wartość") : std::string(); },
            ""));
    o.opcja_kolumn = polecenie.add_option(
        "--columns", o.kolumny,
        "kolumny tabeli ofert: klucz=nagłówek albo numer od 1, po przecinku, np. tender=Numer postępowania,"
        "bidder=Wykonawca,amount=Cena oferty,winner=Wybrana; klucze: tender, lot, bidder, bidder_id, amount, "
        "currency, winner, date, buyer, region, cpv, estimate, label; domyślnie rozpoznawane po nagłówkach");
    o.opcja_dziesietnego = polecenie.add_option("--decimal", o.dziesietny,
                                                "separator dziesiętny kwot: , albo .; domyślnie rozpoznawany "
                                                "w każdej kolumnie ze wszystkich jej komórek");
    o.opcja_arkusza =
        polecenie.add_option("--sheet", o.arkusz, "arkusz skoroszytu .xlsx (nazwa); domyślnie pierwszy");
}

OpcjeWczytywania CzytajOpcjeCzytnika(const OpcjeCzytnika& o) {
    OpcjeWczytywania w;
    if (o.opcja_formatu && o.opcja_formatu->count())
        w.Format = CzytajFormatDanych(o.format);
    if (o.opcja_klucza && o.opcja_klucza->count())
        UstawKluczObszaru(w, o.klucz);
    w.CyfryCpv = o.cyfry_cpv;
    if (o.opcja_kolumn && o.opcja_kolumn->count()) {
        if (o.kolumny.empty())
            throw BladWczytywania(
                "Opcja --columns jest pusta; podaj np. tender=Numer postępowania,bidder=3.");
        w.Kolumny = o.kolumny;
    }
    if (o.opcja_dziesietnego && o.opcja_dziesietnego->count())
        w.Dziesietny = CzytajSeparatorDziesietny(o.dziesietny);
    if (o.opcja_arkusza && o.opcja_arkusza->count()) {
        if (o.arkusz.empty())
            throw BladWczytywania("Opcja --sheet jest pusta; podaj nazwę arkusza skoroszytu.");
        w.Arkusz = o.arkusz;
    }
    SprawdzOpcje(w);
    return w;
}

} // namespace zmowy::cli
