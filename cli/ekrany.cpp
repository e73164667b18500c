// zmowy-cli screen: the price screens of every tender of one or more files, the suspicion score with its
// reasons, and with labels the learning's cross-validated result.

#include "cli/ekrany.hpp"

#include "analysis/cechy_przetargow.hpp"
#include "analysis/ekrany_cenowe.hpp"
#include "analysis/json_ekranow.hpp"
#include "analysis/json_odczytu.hpp"
#include "analysis/json_pierscieni.hpp"
#include "analysis/pierscienie.hpp"
#include "analysis/przetargi_cenowe.hpp"
#include "analysis/uczenie.hpp"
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

} // namespace

TabelaPrzetargow WczytajDoEkranow(const std::string& sciezka, const OpcjeWczytywania& opcje,
                                  const std::string& etykieta) {
    if (etykieta.empty())
        return WczytajPlikPrzetargow(sciezka, opcje);
    OpcjeWczytywania z_etykieta = opcje;
    if (z_etykieta.Kolumny.empty()) {
        // The columns the headers give, by number, and the label column named.
        const TabelaPrzetargow t = WczytajPlikPrzetargow(sciezka, opcje);
        for (const auto& k : t.Kolumny)
            if (k.Klucz != "label")
                z_etykieta.Kolumny += k.Klucz + "=" + std::to_string(k.Numer) + ",";
    } else {
        z_etykieta.Kolumny += ",";
    }
    z_etykieta.Kolumny += "label=" + etykieta;
    return WczytajPlikPrzetargow(sciezka, z_etykieta);
}

namespace {

json Odczyt(const TabelaPrzetargow& t, const std::string& plik) {
    json j = JsonOdczytu(OpiszOdczyt(t));
    j["file"] = plik;
    j["warnings"] = t.Ostrzezenia;
    return j;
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

#ifndef ZMOWY_RAPORT
void ZapiszRaportEkranow(const std::vector<EkranyPrzetargu>&, const std::optional<UczenieWRaporcie>&,
                         const std::string&, const std::string&, const TabelaPrzetargow*,
                         const WynikPierscieni*) {
    throw std::runtime_error(kBrakRaportu);
}
#endif

void PolecenieScreen(const Wyjscie& w, const OpcjeScreen& o) {
    // Refused before the files are read, not after a long run.
    if (!o.raport.empty() && !RaportDostepny())
        throw std::runtime_error(kBrakRaportu);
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
        TabelaPrzetargow t = WczytajDoEkranow(o.pliki[f], o.wczytywanie, o.etykieta);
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

    if (!o.raport.empty()) {
        std::optional<UczenieWRaporcie> u;
        if (!nauka.is_null())
            u = UczenieWRaporcie{nauka["folds"].get<int>(),
                                 nauka["seed"].get<std::uint64_t>(),
                                 nauka["auc"].get<double>(),
                                 nauka["auc_interval"][0].get<double>(),
                                 nauka["auc_interval"][1].get<double>(),
                                 nauka["tenders"].get<std::size_t>(),
                                 nauka["positives"].get<std::size_t>()};
        std::string pliki;
        for (const auto& p : o.pliki)
            pliki += (pliki.empty() ? "" : ", ") + std::filesystem::path(p).filename().string();
        ZapiszRaportEkranow(ekrany, u, pliki, o.raport, pierscienie ? &*jedna : nullptr,
                            pierscienie ? &*pierscienie : nullptr);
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
