// zmowy-cli screen: the price screens of every tender of one or more files, the suspicion score with its
// reasons, and with labels the learning's cross-validated result.

#include "cli/ekrany.hpp"

#include "analysis/cechy_przetargow.hpp"
#include "analysis/ekrany_cenowe.hpp"
#include "analysis/json_ekranow.hpp"
#include "analysis/json_pierscieni.hpp"
#include "analysis/pierscienie.hpp"
#include "analysis/przetargi_cenowe.hpp"
#include "analysis/uczenie.hpp"
#include "import/csv.hpp"
#include "import/wczytywanie.hpp"
#include "numbers/liczby.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace zmowy::cli {

namespace {

using nlohmann::json;

/// ASCII letters to lower case, for comparing headers.
std::string Male(std::string_view s) {
    std::string m(s);
    for (char& c : m)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return m;
}

/// The keys a column can serve and the headers recognised for each (lower case) when --columns does not
/// name it.
const std::vector<std::pair<std::string, std::vector<std::string>>>& ZnaneNaglowki() {
    static const std::vector<std::pair<std::string, std::vector<std::string>>> k = {
        {"tender", {"tender", "przetarg", "postępowanie", "postepowanie", "tender_id"}},
        {"bidder", {"competitors", "bidder", "oferent", "wykonawca", "firma"}},
        {"amount", {"bid_value", "amount", "kwota", "cena", "cena oferty", "wartość oferty"}},
        {"winner", {"winner", "zwycięzca", "zwyciezca", "wygrana"}},
        {"date", {"date", "data"}},
        {"estimate", {"pre-tender estimate (pte)", "estimate", "szacunek", "wartość szacunkowa"}},
        {"currency", {"currency", "waluta"}},
    };
    return k;
}

/// --columns "key=Header,key=Header": the keys as ZnaneNaglowki names them.
std::map<std::string, std::string> CzytajKolumny(const std::string& tekst) {
    std::map<std::string, std::string> k;
    std::stringstream s(tekst);
    std::string para;
    while (std::getline(s, para, ',')) {
        const auto rowne = para.find('=');
        const std::string klucz = rowne == std::string::npos ? para : para.substr(0, rowne);
        const bool znany = std::any_of(ZnaneNaglowki().begin(), ZnaneNaglowki().end(),
                                       [&](const auto& z) { return z.first == klucz; });
        if (rowne == std::string::npos || !znany || rowne + 1 == para.size())
            throw BladWczytywania("Opcja --columns: „" + para +
                                  "” nie jest parą klucz=nagłówek; klucze: tender, bidder, amount, winner, "
                                  "date, estimate, currency.");
        k[klucz] = para.substr(rowne + 1);
    }
    return k;
}

double Liczba(std::string_view pole, bool& dobra) {
    std::string t(Przytnij(pole));
    std::replace(t.begin(), t.end(), ',', '.');
    char* koniec = nullptr;
    const double v = std::strtod(t.c_str(), &koniec);
    dobra = !t.empty() && koniec == t.c_str() + t.size() && std::isfinite(v);
    return v;
}

} // namespace

TabelaPrzetargow CzytajTabeleCen(const std::string& sciezka, const std::string& kolumny,
                                 const std::string& etykieta) {
    std::ifstream f(sciezka, std::ios::binary);
    const std::string nazwa = std::filesystem::path(sciezka).filename().string();
    if (!f)
        throw BladWczytywania("Nie można otworzyć pliku " + nazwa + ".");
    std::stringstream bufor;
    bufor << f.rdbuf();
    std::string surowe = bufor.str();
    if (surowe.size() >= 3 && surowe.compare(0, 3, "\xEF\xBB\xBF") == 0)
        surowe.erase(0, 3);
    const char separator = WykryjSeparator(surowe, nazwa);
    CzytnikCsv csv(surowe, separator, nazwa);
    if (!csv.Nastepny())
        throw BladWczytywania("Plik " + nazwa + " jest pusty.");
    std::vector<std::string> naglowki;
    for (const auto p : csv.Pola())
        naglowki.emplace_back(Przytnij(p));
    const auto podane = CzytajKolumny(kolumny);
    BudowaPrzetargow budowa(nazwa);
    auto& tabela = budowa.Tabela();
    tabela.Format = "table";
    tabela.Separator = separator;
    tabela.Naglowek = true;
    tabela.Kodowanie = "UTF-8";
    std::map<std::string, long> numer;
    const auto Uzyj = [&](const std::string& klucz, std::size_t i, std::string powod) {
        numer[klucz] = static_cast<long>(i);
        tabela.Kolumny.push_back({klucz, naglowki[i], i + 1, std::move(powod)});
    };
    for (const auto& [klucz, znane] : ZnaneNaglowki()) {
        if (const auto p = podane.find(klucz); p != podane.end()) {
            const auto it = std::find(naglowki.begin(), naglowki.end(), p->second);
            if (it == naglowki.end())
                throw BladWczytywania("Opcja --columns: plik " + nazwa + " nie ma kolumny „" + p->second +
                                      "” (wiersz 1).");
            Uzyj(klucz, static_cast<std::size_t>(it - naglowki.begin()), "--columns");
            continue;
        }
        for (std::size_t i = 0; i < naglowki.size(); ++i)
            if (std::find(znane.begin(), znane.end(), Male(naglowki[i])) != znane.end()) {
                Uzyj(klucz, i, "nagłówek „" + naglowki[i] + "”");
                break;
            }
    }
    if (!etykieta.empty()) {
        const auto it = std::find(naglowki.begin(), naglowki.end(), etykieta);
        if (it == naglowki.end())
            throw BladWczytywania("Opcja --label: plik " + nazwa + " nie ma kolumny „" + etykieta +
                                  "” (wiersz 1).");
        Uzyj("label", static_cast<std::size_t>(it - naglowki.begin()), "--label");
    }
    for (const char* klucz : {"tender", "amount"})
        if (!numer.count(klucz))
            throw BladWczytywania("Plik " + nazwa + ": nie znaleziono kolumny „" + klucz +
                                  "” (wiersz 1); podaj ją opcją --columns " + klucz + "=NAGŁÓWEK.");
    const auto Pole = [&](const char* klucz) -> std::optional<std::string_view> {
        const auto it = numer.find(klucz);
        if (it == numer.end() || static_cast<std::size_t>(it->second) >= csv.Pola().size())
            return std::nullopt;
        return Przytnij(csv.Pola()[static_cast<std::size_t>(it->second)]);
    };
    while (csv.Nastepny()) {
        if (csv.Pusty())
            continue;
        const std::size_t wiersz = csv.Wiersz();
        Oferta o;
        o.Wiersz = static_cast<std::uint32_t>(wiersz);
        const std::string_view przetarg = Pole("tender").value_or("");
        if (przetarg.empty())
            throw BladWczytywania("Plik " + nazwa + ", wiersz " + std::to_string(wiersz) +
                                  ": pusta kolumna przetargu „" +
                                  naglowki[static_cast<std::size_t>(numer["tender"])] + "”.");
        o.Przetarg = budowa.Przetarg(przetarg, wiersz);
        if (const auto b = Pole("bidder"); b && !b->empty())
            o.Oferent = budowa.Oferent(*b, *b, wiersz);
        bool dobra = false;
        if (const auto k = Pole("amount"); k && !k->empty()) {
            const double v = Liczba(*k, dobra);
            if (!dobra)
                throw BladWczytywania("Plik " + nazwa + ", wiersz " + std::to_string(wiersz) + ": kwota „" +
                                      std::string(*k) + "” nie jest liczbą.");
            o.Kwota = v;
        }
        if (const auto z = Pole("winner"); z && !z->empty()) {
            const double v = Liczba(*z, dobra);
            o.Zwyciezca = dobra ? static_cast<std::int8_t>(v == 1 ? 1 : 0) : std::int8_t{-1};
        }
        if (const auto d = Pole("date"); d && !d->empty()) {
            const double v = Liczba(*d, dobra);
            if (dobra)
                o.Data = static_cast<std::int64_t>(v);
        }
        if (const auto s = Pole("estimate"); s && !s->empty()) {
            const double v = Liczba(*s, dobra);
            if (dobra)
                o.Szacunek = v;
        }
        if (const auto w = Pole("currency"))
            o.Waluta = budowa.Waluta(*w);
        if (const auto e = Pole("label"); e && !e->empty()) {
            const double v = Liczba(*e, dobra);
            if (!dobra || (v != 0 && v != 1))
                throw BladWczytywania("Plik " + nazwa + ", wiersz " + std::to_string(wiersz) +
                                      ": etykieta „" + std::string(*e) + "” w kolumnie „" + etykieta +
                                      "” nie jest 0 ani 1.");
            o.Etykieta = static_cast<std::int8_t>(v);
        }
        budowa.Dodaj(o);
    }
    return budowa.Zakoncz();
}

namespace {

json Odczyt(const TabelaPrzetargow& t, const std::string& plik) {
    const PodsumowanieOdczytu p = PodsumujOdczyt(t);
    json kolumny = json::array();
    for (const auto& k : t.Kolumny)
        kolumny.push_back(
            {{"key", k.Klucz}, {"header", k.Naglowek}, {"number", k.Numer}, {"reason", k.Powod}});
    return {{"file", plik},
            {"format", t.Format},
            {"bids", p.Oferty},
            {"tenders", p.Przetargi},
            {"bidders", p.Oferenci},
            {"single_bid_tenders", p.PrzetargiJednejOferty},
            {"bids_without_amount", p.BezKwoty},
            {"winning_bids", p.Zwyciezcy},
            {"columns", kolumny},
            {"warnings", t.Ostrzezenia}};
}

std::string Ulamek(double v) {
    std::ostringstream o;
    o.precision(3);
    o << std::fixed << v;
    std::string s = o.str();
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

} // namespace

void PolecenieScreen(const Wyjscie& w, const OpcjeScreen& o) {
    const bool uczenie = !o.etykieta.empty() || !o.model.empty() || !o.zapisz_model.empty();
    if (uczenie && !JestUczenie())
        throw std::runtime_error(kBrakUczenia);
    if (!o.zapisz_model.empty() && o.etykieta.empty())
        throw std::runtime_error("Opcja --save-model wymaga etykiet: podaj kolumnę opcją --label.");
    UstawieniaUczenia ustawienia;
    if (o.foldy) {
        const std::int64_t k = CzytajCalkowita(*o.foldy);
        if (k < 2 || k > 100)
            throw std::runtime_error("Liczba foldów --folds musi być liczbą od 2 do 100; podano " + *o.foldy +
                                     ".");
        ustawienia.LiczbaFoldow = static_cast<int>(k);
    }
    if (o.ziarno) {
        const std::int64_t z = CzytajCalkowita(*o.ziarno);
        if (z < 0 || z > 4294967295LL)
            throw std::runtime_error("Ziarno --seed musi być liczbą od 0 do 4294967295; podano " + *o.ziarno +
                                     ".");
        ustawienia.Ziarno = static_cast<std::uint64_t>(z);
    }

    std::vector<PrzetargCenowy> przetargi;
    std::vector<std::int8_t> etykiety;
    json odczyt = json::array();
    std::vector<std::string> ostrzezenia;
    std::optional<TabelaPrzetargow> jedna; // the rings of firms are of one file's firms
    for (std::size_t f = 0; f < o.pliki.size(); ++f) {
        TabelaPrzetargow t = CzytajTabeleCen(o.pliki[f], o.kolumny, o.etykieta);
        odczyt.push_back(Odczyt(t, std::filesystem::path(o.pliki[f]).filename().string()));
        auto p = PrzetargiCenowe(t, static_cast<std::uint32_t>(f));
        const auto e = EtykietyPrzetargow(t);
        przetargi.insert(przetargi.end(), std::make_move_iterator(p.begin()),
                         std::make_move_iterator(p.end()));
        etykiety.insert(etykiety.end(), e.begin(), e.end());
        if (o.pliki.size() == 1)
            jedna = std::move(t);
    }
    const auto ekrany = LiczEkranyPrzetargow(przetargi);

    // The rings of firms of a single file with firms, the screens' score as their hook.
    std::optional<WynikPierscieni> pierscienie;
    if (jedna && jedna->MaOferentow()) {
        std::vector<double> wyniki(ekrany.size(), std::numeric_limits<double>::quiet_NaN());
        for (std::size_t i = 0; i < ekrany.size(); ++i)
            if (ekrany[i].Wynik)
                wyniki[i] = *ekrany[i].Wynik;
        const auto rangi = RangiPodejrzen(wyniki);
        OpcjePierscieni op;
        op.EkranyPrzetargow = rangi;
        pierscienie = AnalizujPierscienie(*jedna, op);
    }

    // The learning on the tenders with screens and a label.
    std::vector<std::optional<double>> p_cv(ekrany.size()), p_model(ekrany.size());
    json nauka = nullptr;
    if (uczenie) {
        const CechyPrzetargow wszystkie = LiczCechyPrzetargow(przetargi, ekrany);
        const std::size_t kol = wszystkie.Nazwy.size();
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
        if (!o.etykieta.empty()) {
            std::vector<std::size_t> ktore;
            for (std::size_t i = 0; i < ekrany.size(); ++i)
                if (ekrany[i].Wynik && etykiety[i] >= 0)
                    ktore.push_back(i);
            CechyPrzetargow c = Wiersze(ktore);
            for (const std::size_t i : ktore)
                c.Etykiety.push_back(static_cast<std::uint8_t>(etykiety[i]));
            const std::size_t dodatnie =
                static_cast<std::size_t>(std::count(c.Etykiety.begin(), c.Etykiety.end(), 1));
            if (dodatnie == 0 || dodatnie == c.Etykiety.size())
                throw std::runtime_error("Kolumna etykiet „" + o.etykieta +
                                         "”: wśród przetargów z ekranami potrzebne są obie etykiety, 0 i 1.");
            const WynikWalidacji v = WalidujKrzyzowo(c, ustawienia);
            for (std::size_t r = 0; r < ktore.size(); ++r)
                p_cv[ktore[r]] = v.PPozaFoldem[r];
            nauka = {{"folds", v.LiczbaFoldow},
                     {"seed", v.Ziarno},
                     {"auc", v.Auc.Auc},
                     {"auc_interval", {v.Auc.Dolna, v.Auc.Gorna}},
                     {"tenders", c.Etykiety.size()},
                     {"positives", dodatnie},
                     {"features", c.Nazwy.size()}};
            if (!o.zapisz_model.empty())
                ZapiszModel(Naucz(c, ustawienia), o.zapisz_model);
        }
        if (!o.model.empty()) {
            const ModelPrzetargow model = WczytajModel(o.model);
            std::vector<std::size_t> ktore;
            for (std::size_t i = 0; i < ekrany.size(); ++i)
                if (ekrany[i].Wynik)
                    ktore.push_back(i);
            const auto p = Przewiduj(model, Wiersze(ktore));
            for (std::size_t r = 0; r < ktore.size(); ++r)
                p_model[ktore[r]] = p[r];
        }
    }

    if (w.json) {
        json przetargi_json = json::array();
        for (std::size_t i = 0; i < ekrany.size(); ++i) {
            json j = JsonEkranowPrzetargu(ekrany[i]);
            if (!o.etykieta.empty()) {
                j["label"] = etykiety[i] >= 0 ? json(etykiety[i]) : json(nullptr);
                j["p_cv"] = p_cv[i] ? json(*p_cv[i]) : json(nullptr);
            }
            if (!o.model.empty())
                j["p_model"] = p_model[i] ? json(*p_model[i]) : json(nullptr);
            przetargi_json.push_back(std::move(j));
        }
        json wynik = {{"read", odczyt}, {"tenders", przetargi_json}, {"learn", nauka}};
        if (pierscienie)
            DodajPierscienie(wynik, *jedna, *pierscienie, true);
        if (!uczenie)
            ostrzezenia.push_back("Bez etykiet (--label) nie ma uczenia: learn jest null.");
        wynik["warnings"] = ostrzezenia;
        w.out << wynik.dump(2) << '\n';
        return;
    }
    w.out << TekstEkranow(ekrany);
    if (pierscienie)
        w.out << TekstPierscieni(*jedna, *pierscienie);
    if (!nauka.is_null())
        w.out << "\nUczenie na etykietach z kolumny „" << o.etykieta
              << "”: " << nauka["tenders"].get<std::size_t>() << " przetargów, w tym "
              << nauka["positives"].get<std::size_t>() << " oznaczonych jako zmowa; ROC AUC w "
              << nauka["folds"].get<int>() << "-krotnej walidacji krzyżowej "
              << Ulamek(nauka["auc"].get<double>()) << " (95 % przedział "
              << Ulamek(nauka["auc_interval"][0].get<double>()) << "–"
              << Ulamek(nauka["auc_interval"][1].get<double>()) << "), ziarno "
              << nauka["seed"].get<std::uint64_t>() << ".\n";
    if (!o.model.empty()) {
        std::size_t n = 0;
        for (const auto& p : p_model)
            n += p.has_value();
        w.out << "\nModel z pliku " << o.model << " zastosowany do " << n
              << " przetargów (p_model w --json).\n";
    }
    if (!o.zapisz_model.empty())
        w.out << "Model zapisano do pliku " << o.zapisz_model << ".\n";
}

} // namespace zmowy::cli
