#include "import/kolumny.hpp"

#include "import/csv.hpp"
#include "import/kodowanie.hpp"
#include "import/wczytywanie.hpp"

#include <charconv>

namespace zmowy {

namespace {

constexpr std::array<std::string_view, kLiczbaKluczyKolumn> kNazwy = {
    "tender", "lot",   "bidder", "bidder_id", "amount",   "currency", "winner",
    "date",   "buyer", "region", "cpv",       "estimate", "label"};

} // namespace

std::string_view NazwaKluczaKolumny(KluczKolumny klucz) {
    return kNazwy[static_cast<std::size_t>(klucz)];
}

std::optional<KluczKolumny> KluczKolumnyZNazwy(std::string_view nazwa) {
    for (std::size_t i = 0; i < kNazwy.size(); ++i)
        if (kNazwy[i] == nazwa)
            return static_cast<KluczKolumny>(i);
    return std::nullopt;
}

const std::vector<std::string_view>& NaglowkiKlucza(KluczKolumny klucz) {
    static const std::array<std::vector<std::string_view>, kLiczbaKluczyKolumn> kNaglowki = {{
        // tender
        {"numer postępowania",
         "nr postępowania",
         "id postępowania",
         "identyfikator postępowania",
         "postępowanie",
         "znak sprawy",
         "numer ogłoszenia",
         "nr ogłoszenia",
         "przetarg",
         "numer przetargu",
         "id przetargu",
         "tender",
         "tender id",
         "tender number",
         "procedure",
         "procedure id",
         "ocid",
         "auction",
         "auction id",
         "contract id"},
        // lot
        {"część", "czesc", "nr części", "numer części", "część zamówienia", "pakiet", "zadanie", "lot",
         "lot id", "lot number"},
        // bidder
        {"wykonawca", "nazwa wykonawcy", "oferent", "nazwa oferenta", "firma", "nazwa firmy", "dostawca",
         "przedsiębiorstwo", "podmiot", "bidder", "bidder name", "tenderer", "supplier", "company", "firm",
         "vendor", "competitor", "competitors"},
        // bidder_id
        {"nip", "nip wykonawcy", "regon", "krs", "id wykonawcy", "identyfikator wykonawcy", "bidder id",
         "tenderer id", "supplier id", "company id", "competitor id", "tax id", "vat id", "vat number"},
        // amount
        {"cena oferty", "cena oferty brutto", "cena", "cena brutto", "cena ofertowa", "kwota oferty", "kwota",
         "wartość oferty", "wartość oferty brutto", "bid value", "bid amount", "bid price", "offer value",
         "offer price", "amount", "price"},
        // currency
        {"waluta", "kod waluty", "currency", "currency code"},
        // winner
        {"wybrana", "wybrany", "oferta wybrana", "wybrana oferta", "zwycięzca", "zwycięska", "wygrana",
         "winner", "won", "winning", "awarded", "selected", "is winner"},
        // date
        {"data", "data otwarcia ofert", "data otwarcia", "data złożenia oferty", "data ogłoszenia",
         "data postępowania", "data rozstrzygnięcia", "rok", "date", "bid date", "tender date", "award date",
         "year"},
        // buyer
        {"zamawiający", "zamawiajacy", "nazwa zamawiającego", "buyer", "buyer name", "procuring entity",
         "contracting authority", "purchaser"},
        // region
        {"województwo", "wojewodztwo", "region", "state", "province", "canton", "kanton", "brazilian state"},
        // cpv
        {"cpv", "kod cpv", "kody cpv", "główny kod cpv", "cpv code"},
        // estimate
        {"wartość szacunkowa", "wartość szacunkowa zamówienia", "wartość zamówienia", "szacunek",
         "kwota przeznaczona", "budżet", "kosztorys", "estimate", "estimated value", "pre tender estimate",
         "pre tender estimate (pte)", "pte", "budget", "reserve price"},
        // label
        {"etykieta", "label", "zmowa"},
    }};
    return kNaglowki[static_cast<std::size_t>(klucz)];
}

std::string NormalizujNaglowek(std::string_view naglowek) {
    const std::string male = MaleLitery(Przytnij(naglowek));
    std::string wynik;
    wynik.reserve(male.size());
    for (char c : male) {
        if (c == '_' || c == '-' || c == '\t')
            c = ' ';
        if (c == ' ' && (wynik.empty() || wynik.back() == ' '))
            continue;
        wynik.push_back(c);
    }
    while (!wynik.empty() && wynik.back() == ' ')
        wynik.pop_back();
    return wynik;
}

std::vector<WyborKolumny> CzytajWyborKolumn(std::string_view tekst) {
    // Where each item starts: at the start, and after every comma followed by a known key and '='.
    const auto klucz_od = [&](std::size_t p) -> std::optional<std::pair<KluczKolumny, std::size_t>> {
        const auto rowna = tekst.find('=', p);
        if (rowna == std::string_view::npos)
            return std::nullopt;
        const auto k = KluczKolumnyZNazwy(Przytnij(tekst.substr(p, rowna - p)));
        if (!k)
            return std::nullopt;
        return std::pair{*k, rowna + 1};
    };
    std::vector<WyborKolumny> wynik;
    std::array<bool, kLiczbaKluczyKolumn> uzyte{};
    std::size_t p = 0;
    if (Przytnij(tekst).empty())
        throw BladWczytywania("Opcja --columns jest pusta; podaj np. tender=Numer postępowania,bidder=3.");
    while (p <= tekst.size()) {
        const auto k = klucz_od(p);
        if (!k) {
            const auto koniec = tekst.find(',', p);
            throw BladWczytywania(
                "Opcja --columns: " + Cytat(Przytnij(tekst.substr(p, koniec - p))) +
                " nie ma postaci klucz=kolumna ze znanym kluczem; klucze: tender, lot, bidder, bidder_id, "
                "amount, currency, winner, date, buyer, region, cpv, estimate, label.");
        }
        std::size_t koniec = k->second;
        for (;;) {
            koniec = tekst.find(',', koniec);
            if (koniec == std::string_view::npos || klucz_od(koniec + 1))
                break;
            ++koniec;
        }
        if (koniec == std::string_view::npos)
            koniec = tekst.size();
        const auto wartosc = Przytnij(tekst.substr(k->second, koniec - k->second));
        const std::string nazwa(NazwaKluczaKolumny(k->first));
        if (uzyte[static_cast<std::size_t>(k->first)])
            throw BladWczytywania("Opcja --columns: klucz " + nazwa + " podano dwa razy.");
        uzyte[static_cast<std::size_t>(k->first)] = true;
        if (wartosc.empty())
            throw BladWczytywania("Opcja --columns: po " + nazwa +
                                  "= nie podano kolumny (nagłówka albo numeru "
                                  "od 1).");
        WyborKolumny w;
        w.Klucz = k->first;
        std::size_t numer = 0;
        const auto r = std::from_chars(wartosc.data(), wartosc.data() + wartosc.size(), numer);
        if (r.ec == std::errc() && r.ptr == wartosc.data() + wartosc.size()) {
            if (numer == 0)
                throw BladWczytywania("Opcja --columns: " + nazwa +
                                      "=0; kolumny liczy się od 1 (pierwsza kolumna to 1).");
            w.Numer = numer;
        } else {
            w.Naglowek = wartosc;
        }
        wynik.push_back(std::move(w));
        p = koniec + 1;
    }
    return wynik;
}

} // namespace zmowy
