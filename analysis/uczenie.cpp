#include "analysis/uczenie.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#ifdef ZMOWY_UCZENIE
#include <xgboost/c_api.h>
#endif

namespace zmowy {

bool JestUczenie() {
#ifdef ZMOWY_UCZENIE
    return true;
#else
    return false;
#endif
}

namespace {

std::uint64_t SplitMix64(std::uint64_t& stan) {
    std::uint64_t z = (stan += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::string Lista(const std::vector<std::string>& nazwy) {
    std::string s;
    for (const std::string& n : nazwy)
        s += (s.empty() ? "" : ", ") + n;
    return s.empty() ? "(żadnej)" : s;
}

[[maybe_unused]] std::pair<std::size_t, std::size_t> ZliczKlasy(const std::vector<std::uint8_t>& etykiety) {
    std::size_t dodatnie = 0;
    for (std::uint8_t e : etykiety)
        dodatnie += e;
    return {dodatnie, etykiety.size() - dodatnie};
}

} // namespace

void SprawdzCechy(const CechyPrzetargow& dane, bool zEtykietami) {
    if (dane.Nazwy.empty())
        throw BladUczenia("Brak cech do uczenia: tabela cech nie ma żadnej kolumny.");
    std::set<std::string> widziane;
    for (const std::string& n : dane.Nazwy) {
        if (n.empty())
            throw BladUczenia("Cecha bez nazwy w tabeli cech.");
        if (!widziane.insert(n).second)
            throw BladUczenia("Cecha „" + n + "” występuje w tabeli cech dwa razy.");
    }
    if (dane.Wartosci.size() % dane.Nazwy.size() != 0)
        throw BladUczenia("Tabela cech: " + std::to_string(dane.Wartosci.size()) +
                          " wartości nie dzieli się na " + std::to_string(dane.Nazwy.size()) + " kolumn.");
    const std::size_t n = dane.LiczbaWierszy();
    if (zEtykietami && dane.Etykiety.size() != n)
        throw BladUczenia("Tabela cech ma " + std::to_string(n) + " przetargów, a etykiet " +
                          std::to_string(dane.Etykiety.size()) + ".");
    if (!dane.Etykiety.empty() && dane.Etykiety.size() != n)
        throw BladUczenia("Tabela cech ma " + std::to_string(n) + " przetargów, a etykiet " +
                          std::to_string(dane.Etykiety.size()) + ".");
    for (std::size_t i = 0; i < dane.Etykiety.size(); ++i)
        if (dane.Etykiety[i] > 1)
            throw BladUczenia("Etykieta przetargu w wierszu " + std::to_string(i + 1) +
                              " musi być 0 (konkurencyjny) albo 1 (zmowa).");
    if (!dane.Grupy.empty() && dane.Grupy.size() != n)
        throw BladUczenia("Tabela cech ma " + std::to_string(n) + " przetargów, a numerów plików " +
                          std::to_string(dane.Grupy.size()) + ".");
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < dane.Nazwy.size(); ++j)
            if (std::isinf(dane.Wartosc(i, j)))
                throw BladUczenia("Cecha „" + dane.Nazwy[j] + "” w wierszu " + std::to_string(i + 1) +
                                  " jest nieskończona; dozwolone są liczby skończone albo brak wartości.");
}

std::vector<std::uint32_t> UstalFoldy(const std::vector<std::uint8_t>& etykiety, int k,
                                      std::uint64_t ziarno) {
    if (k < 2)
        throw BladUczenia("Liczba foldów (--folds) musi wynosić co najmniej 2; podano " + std::to_string(k) +
                          ".");
    if (static_cast<std::size_t>(k) > etykiety.size())
        throw BladUczenia("Liczba foldów (--folds) " + std::to_string(k) +
                          " przekracza liczbę przetargów z " + "etykietą (" +
                          std::to_string(etykiety.size()) + ").");
    std::vector<std::uint32_t> foldy(etykiety.size());
    std::uint64_t stan = ziarno;
    for (std::uint8_t klasa : {std::uint8_t{0}, std::uint8_t{1}}) {
        std::vector<std::size_t> wiersze;
        for (std::size_t i = 0; i < etykiety.size(); ++i) {
            if (etykiety[i] > 1)
                throw BladUczenia("Etykieta przetargu w wierszu " + std::to_string(i + 1) +
                                  " musi być 0 (konkurencyjny) albo 1 (zmowa).");
            if (etykiety[i] == klasa)
                wiersze.push_back(i);
        }
        for (std::size_t i = wiersze.size(); i > 1; --i) {
            // j uniform on 0..i-1 by the multiply-high reduction of a 64-bit draw.
            const auto j =
                static_cast<std::size_t>((static_cast<unsigned __int128>(SplitMix64(stan)) * i) >> 64);
            std::swap(wiersze[i - 1], wiersze[j]);
        }
        for (std::size_t t = 0; t < wiersze.size(); ++t)
            foldy[wiersze[t]] = static_cast<std::uint32_t>(t % static_cast<std::size_t>(k));
    }
    return foldy;
}

CechyPrzetargow PolaczCechy(const std::vector<CechyPrzetargow>& czesci) {
    CechyPrzetargow wynik;
    std::map<std::string, std::size_t> kolumna;
    for (const CechyPrzetargow& c : czesci) {
        SprawdzCechy(c, true);
        for (const std::string& n : c.Nazwy)
            if (kolumna.emplace(n, wynik.Nazwy.size()).second)
                wynik.Nazwy.push_back(n);
    }
    const std::size_t szerokosc = wynik.Nazwy.size();
    for (std::size_t g = 0; g < czesci.size(); ++g) {
        const CechyPrzetargow& c = czesci[g];
        std::vector<std::size_t> dokad(c.Nazwy.size());
        for (std::size_t j = 0; j < c.Nazwy.size(); ++j)
            dokad[j] = kolumna.at(c.Nazwy[j]);
        for (std::size_t i = 0; i < c.LiczbaWierszy(); ++i) {
            const std::size_t poczatek = wynik.Wartosci.size();
            wynik.Wartosci.resize(poczatek + szerokosc, std::numeric_limits<float>::quiet_NaN());
            for (std::size_t j = 0; j < c.Nazwy.size(); ++j)
                wynik.Wartosci[poczatek + dokad[j]] = c.Wartosc(i, j);
            wynik.Etykiety.push_back(c.Etykiety[i]);
            wynik.Grupy.push_back(static_cast<std::uint32_t>(g));
        }
    }
    return wynik;
}

std::string ZapiszModelDoTekstu(const ModelPrzetargow& model) {
    nlohmann::ordered_json j;
    j["format"] = kFormatModelu;
    j["version"] = kWersjaModelu;
    j["features"] = model.Nazwy;
    j["seed"] = model.Ziarno;
    j["tenders"] = model.LiczbaPrzetargow;
    j["positives"] = model.LiczbaDodatnich;
    j["trees"] = kLiczbaDrzew;
    j["parameters"] = kParametryDrzew;
    j["booster"] = nlohmann::ordered_json::parse(model.Drzewa);
    return j.dump() + "\n";
}

ModelPrzetargow WczytajModelZTekstu(const std::string& tekst) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(tekst);
    } catch (const nlohmann::json::exception&) {
        throw BladUczenia("Plik modelu nie jest poprawnym plikiem JSON.");
    }
    if (!j.is_object() || !j.contains("format") || j["format"] != kFormatModelu)
        throw BladUczenia(
            std::string("To nie jest plik modelu tego programu (brak pola format o wartości „") +
            kFormatModelu + "”).");
    if (!j.contains("version") || !j["version"].is_number_integer())
        throw BladUczenia("Plik modelu nie podaje wersji formatu (pole version).");
    if (j["version"].get<std::int64_t>() != kWersjaModelu)
        throw BladUczenia("Plik modelu ma wersję formatu " + j["version"].dump() + ", a ten program czyta " +
                          "tylko wersję " + std::to_string(kWersjaModelu) + ".");
    ModelPrzetargow m;
    try {
        m.Nazwy = j.at("features").get<std::vector<std::string>>();
        m.Ziarno = j.at("seed").get<std::uint64_t>();
        m.LiczbaPrzetargow = j.at("tenders").get<std::size_t>();
        m.LiczbaDodatnich = j.at("positives").get<std::size_t>();
        if (!j.at("booster").is_object())
            throw BladUczenia("Pole booster w pliku modelu nie jest obiektem.");
        m.Drzewa = j.at("booster").dump();
    } catch (const nlohmann::json::exception& e) {
        throw BladUczenia(std::string("Plik modelu jest niepełny lub uszkodzony: ") + e.what());
    }
    if (m.Nazwy.empty())
        throw BladUczenia("Plik modelu nie podaje cech (pole features jest puste).");
    return m;
}

void ZapiszModel(const ModelPrzetargow& model, const std::string& sciezka) {
    const std::string tekst = ZapiszModelDoTekstu(model);
    std::ofstream plik(sciezka, std::ios::binary | std::ios::trunc);
    plik.write(tekst.data(), static_cast<std::streamsize>(tekst.size()));
    plik.close();
    if (!plik)
        throw BladUczenia("Nie można zapisać pliku modelu „" + sciezka + "”.");
}

ModelPrzetargow WczytajModel(const std::string& sciezka) {
    std::ifstream plik(sciezka, std::ios::binary);
    if (!plik)
        throw BladUczenia("Nie można otworzyć pliku modelu „" + sciezka + "”.");
    std::ostringstream bufor;
    bufor << plik.rdbuf();
    try {
        return WczytajModelZTekstu(bufor.str());
    } catch (const BladUczenia& e) {
        throw BladUczenia("„" + sciezka + "”: " + e.what());
    }
}

namespace {

/// The data's columns in the model's order: for each model column its index in the data. Refuses a
/// missing or an unknown column.
std::vector<std::size_t> DopasujKolumny(const ModelPrzetargow& model, const CechyPrzetargow& dane) {
    std::map<std::string, std::size_t> wDanych;
    for (std::size_t j = 0; j < dane.Nazwy.size(); ++j)
        wDanych.emplace(dane.Nazwy[j], j);
    std::vector<std::string> brak, nieznane;
    std::vector<std::size_t> indeksy;
    for (const std::string& n : model.Nazwy) {
        auto it = wDanych.find(n);
        if (it == wDanych.end())
            brak.push_back(n);
        else
            indeksy.push_back(it->second);
    }
    const std::set<std::string> wModelu(model.Nazwy.begin(), model.Nazwy.end());
    for (const std::string& n : dane.Nazwy)
        if (!wModelu.count(n))
            nieznane.push_back(n);
    if (!brak.empty() || !nieznane.empty())
        throw BladUczenia("Model nie pasuje do danych: uczył się na cechach " + Lista(model.Nazwy) +
                          "; w danych brak cech: " + Lista(brak) +
                          "; w danych są cechy, których model nie zna: " + Lista(nieznane) +
                          ". Model stosuje się tylko do danych o tych samych cechach.");
    return indeksy;
}

} // namespace

#ifdef ZMOWY_UCZENIE

namespace {

/// Throws BladUczenia with XGBoost's own message when a call failed.
void Sprawdz(int kod, const char* co) {
    if (kod != 0)
        throw BladUczenia(std::string("Błąd biblioteki XGBoost (") + co + "): " + XGBGetLastError());
}

struct Macierz {
    DMatrixHandle h = nullptr;
    ~Macierz() {
        if (h)
            XGDMatrixFree(h);
    }
};

struct Booster {
    BoosterHandle h = nullptr;
    ~Booster() {
        if (h)
            XGBoosterFree(h);
    }
};

/// The rows `wiersze` of the data (columns in the order `kolumny`), with their labels when there are.
void UtworzMacierz(const CechyPrzetargow& dane, const std::vector<std::size_t>& wiersze,
                   const std::vector<std::size_t>& kolumny, Macierz& m) {
    std::vector<float> wartosci;
    wartosci.reserve(wiersze.size() * kolumny.size());
    for (std::size_t i : wiersze)
        for (std::size_t j : kolumny)
            wartosci.push_back(dane.Wartosc(i, j));
    Sprawdz(XGDMatrixCreateFromMat_omp(wartosci.data(), wiersze.size(), kolumny.size(),
                                       std::numeric_limits<float>::quiet_NaN(), &m.h, 1),
            "XGDMatrixCreateFromMat");
    if (!dane.Etykiety.empty()) {
        std::vector<float> etykiety;
        etykiety.reserve(wiersze.size());
        for (std::size_t i : wiersze)
            etykiety.push_back(dane.Etykiety[i]);
        Sprawdz(XGDMatrixSetFloatInfo(m.h, "label", etykiety.data(), etykiety.size()),
                "XGDMatrixSetFloatInfo");
    }
}

void UstawParametry(BoosterHandle b, std::uint64_t ziarno) {
    Sprawdz(XGBoosterSetParam(b, "nthread", "1"), "XGBoosterSetParam");
    Sprawdz(XGBoosterSetParam(b, "verbosity", "0"), "XGBoosterSetParam");
    // XGBoost's seed is a signed 32-bit value in its model files: the low 31 bits of ours.
    Sprawdz(XGBoosterSetParam(b, "seed", std::to_string(ziarno & 0x7fffffffu).c_str()), "XGBoosterSetParam");
    std::istringstream parametry(kParametryDrzew);
    std::string para;
    while (parametry >> para) {
        const std::size_t rowna = para.find('=');
        Sprawdz(XGBoosterSetParam(b, para.substr(0, rowna).c_str(), para.substr(rowna + 1).c_str()),
                "XGBoosterSetParam");
    }
}

/// Learns on the rows `wiersze` with all columns in their order.
void UczNaWierszach(const CechyPrzetargow& dane, const std::vector<std::size_t>& wiersze,
                    std::uint64_t ziarno, Booster& b) {
    std::vector<std::size_t> kolumny(dane.Nazwy.size());
    for (std::size_t j = 0; j < kolumny.size(); ++j)
        kolumny[j] = j;
    Macierz m;
    UtworzMacierz(dane, wiersze, kolumny, m);
    Sprawdz(XGBoosterCreate(&m.h, 1, &b.h), "XGBoosterCreate");
    UstawParametry(b.h, ziarno);
    for (int iteracja = 0; iteracja < kLiczbaDrzew; ++iteracja)
        Sprawdz(XGBoosterUpdateOneIter(b.h, iteracja, m.h), "XGBoosterUpdateOneIter");
}

std::vector<double> PrzewidujWiersze(BoosterHandle b, const CechyPrzetargow& dane,
                                     const std::vector<std::size_t>& wiersze,
                                     const std::vector<std::size_t>& kolumny) {
    Macierz m;
    UtworzMacierz(dane, wiersze, kolumny, m);
    bst_ulong dlugosc = 0;
    const float* wynik = nullptr;
    Sprawdz(XGBoosterPredict(b, m.h, 0, 0, 0, &dlugosc, &wynik), "XGBoosterPredict");
    if (dlugosc != wiersze.size())
        throw BladUczenia("Błąd biblioteki XGBoost: " + std::to_string(dlugosc) + " przewidywań dla " +
                          std::to_string(wiersze.size()) + " przetargów.");
    return std::vector<double>(wynik, wynik + dlugosc);
}

void SprawdzObieKlasy(const std::vector<std::uint8_t>& etykiety, const std::string& gdzie) {
    const auto [dodatnie, ujemne] = ZliczKlasy(etykiety);
    if (dodatnie == 0 || ujemne == 0)
        throw BladUczenia("Uczenie potrzebuje przetargów obu rodzajów" + gdzie + ": są " +
                          std::to_string(dodatnie) + " oznaczone jako zmowa i " + std::to_string(ujemne) +
                          " jako konkurencyjne.");
}

int LiczbaWatkow(const UstawieniaUczenia& u) {
    if (u.LiczbaWatkow > 0)
        return u.LiczbaWatkow;
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

} // namespace

WynikWalidacji WalidujNaFoldach(const CechyPrzetargow& dane, const std::vector<std::uint32_t>& foldy,
                                const UstawieniaUczenia& ustawienia) {
    SprawdzCechy(dane, true);
    const std::size_t n = dane.LiczbaWierszy();
    if (foldy.size() != n)
        throw BladUczenia("Podział na foldy ma " + std::to_string(foldy.size()) + " wierszy, a tabela cech " +
                          std::to_string(n) + ".");
    SprawdzObieKlasy(dane.Etykiety, "");
    const std::uint32_t k = n ? *std::max_element(foldy.begin(), foldy.end()) + 1 : 0;
    std::vector<std::vector<std::size_t>> uczace(k), testowe(k);
    for (std::size_t i = 0; i < n; ++i)
        for (std::uint32_t f = 0; f < k; ++f)
            (foldy[i] == f ? testowe : uczace)[f].push_back(i);
    for (std::uint32_t f = 0; f < k; ++f) {
        std::vector<std::uint8_t> e;
        for (std::size_t i : uczace[f])
            e.push_back(dane.Etykiety[i]);
        SprawdzObieKlasy(e, " poza foldem " + std::to_string(f + 1));
    }
    std::vector<std::size_t> kolumny(dane.Nazwy.size());
    for (std::size_t j = 0; j < kolumny.size(); ++j)
        kolumny[j] = j;

    WynikWalidacji w;
    w.PPozaFoldem.assign(n, std::numeric_limits<double>::quiet_NaN());
    w.Foldy = foldy;
    w.LiczbaFoldow = static_cast<int>(k);
    w.Ziarno = ustawienia.Ziarno;
    // Each fold writes only its own rows of PPozaFoldem and its own error slot; a fold is taken by the
    // next free thread, and what it computes does not depend on which.
    std::vector<std::exception_ptr> bledy(k);
    std::atomic<std::uint32_t> nastepny{0};
    auto pracuj = [&] {
        for (std::uint32_t f; (f = nastepny.fetch_add(1)) < k;) {
            try {
                if (testowe[f].empty())
                    continue;
                Booster b;
                UczNaWierszach(dane, uczace[f], ustawienia.Ziarno, b);
                const std::vector<double> p = PrzewidujWiersze(b.h, dane, testowe[f], kolumny);
                for (std::size_t t = 0; t < p.size(); ++t)
                    w.PPozaFoldem[testowe[f][t]] = p[t];
            } catch (...) {
                bledy[f] = std::current_exception();
            }
        }
    };
    const int watki = std::min<int>(LiczbaWatkow(ustawienia), static_cast<int>(k));
    std::vector<std::thread> pula;
    for (int t = 1; t < watki; ++t)
        pula.emplace_back(pracuj);
    pracuj();
    for (std::thread& t : pula)
        t.join();
    for (const std::exception_ptr& b : bledy)
        if (b)
            std::rethrow_exception(b);
    w.Auc = LiczAucZPrzedzialem(w.PPozaFoldem, dane.Etykiety);
    return w;
}

WynikWalidacji WalidujKrzyzowo(const CechyPrzetargow& dane, const UstawieniaUczenia& ustawienia) {
    SprawdzCechy(dane, true);
    return WalidujNaFoldach(dane, UstalFoldy(dane.Etykiety, ustawienia.LiczbaFoldow, ustawienia.Ziarno),
                            ustawienia);
}

ModelPrzetargow Naucz(const CechyPrzetargow& dane, const UstawieniaUczenia& ustawienia) {
    SprawdzCechy(dane, true);
    SprawdzObieKlasy(dane.Etykiety, "");
    std::vector<std::size_t> wiersze(dane.LiczbaWierszy());
    for (std::size_t i = 0; i < wiersze.size(); ++i)
        wiersze[i] = i;
    Booster b;
    UczNaWierszach(dane, wiersze, ustawienia.Ziarno, b);
    bst_ulong dlugosc = 0;
    const char* bajty = nullptr;
    Sprawdz(XGBoosterSaveModelToBuffer(b.h, R"({"format": "json"})", &dlugosc, &bajty),
            "XGBoosterSaveModelToBuffer");
    ModelPrzetargow m;
    m.Nazwy = dane.Nazwy;
    m.Drzewa.assign(bajty, dlugosc);
    m.Ziarno = ustawienia.Ziarno;
    m.LiczbaPrzetargow = wiersze.size();
    m.LiczbaDodatnich = ZliczKlasy(dane.Etykiety).first;
    return m;
}

std::vector<double> Przewiduj(const ModelPrzetargow& model, const CechyPrzetargow& dane) {
    SprawdzCechy(dane, false);
    const std::vector<std::size_t> kolumny = DopasujKolumny(model, dane);
    Booster b;
    Sprawdz(XGBoosterCreate(nullptr, 0, &b.h), "XGBoosterCreate");
    Sprawdz(XGBoosterLoadModelFromBuffer(b.h, model.Drzewa.data(), model.Drzewa.size()),
            "XGBoosterLoadModelFromBuffer");
    Sprawdz(XGBoosterSetParam(b.h, "nthread", "1"), "XGBoosterSetParam");
    std::vector<std::size_t> wiersze(dane.LiczbaWierszy());
    for (std::size_t i = 0; i < wiersze.size(); ++i)
        wiersze[i] = i;
    if (wiersze.empty())
        return {};
    return PrzewidujWiersze(b.h, dane, wiersze, kolumny);
}

#else // without XGBoost

WynikWalidacji WalidujNaFoldach(const CechyPrzetargow&, const std::vector<std::uint32_t>&,
                                const UstawieniaUczenia&) {
    throw BladUczenia(kBrakUczenia);
}

WynikWalidacji WalidujKrzyzowo(const CechyPrzetargow&, const UstawieniaUczenia&) {
    throw BladUczenia(kBrakUczenia);
}

ModelPrzetargow Naucz(const CechyPrzetargow&, const UstawieniaUczenia&) {
    throw BladUczenia(kBrakUczenia);
}

std::vector<double> Przewiduj(const ModelPrzetargow& model, const CechyPrzetargow& dane) {
    SprawdzCechy(dane, false);
    DopasujKolumny(model, dane);
    throw BladUczenia(kBrakUczenia);
}

#endif

} // namespace zmowy
