#include "analysis/json_rynkow.hpp"

#include "analysis/json_analizy.hpp"
#include "generated/wersja.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <exception>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zmowy {

namespace {

using nlohmann::json;

json Naglowek(const WynikRynku& r) {
    json j;
    j["market"] = r.Nazwa;
    j["rank"] = r.Pozycja;
    j["bidders"] = r.Oferenci;
    j["tenders"] = r.Przetargi;
    j["bids"] = r.Oferty;
    j["tested"] = !r.ZaMaly && r.Analiza.has_value();
    if (r.Najsilniejszy) {
        const auto& s = r.Sygnaly[*r.Najsilniejszy];
        j["signal"] = s.Test;
        j["p"] = s.p;
        j["q"] = s.q;
    } else {
        j["signal"] = nullptr;
        j["p"] = nullptr;
        j["q"] = nullptr;
    }
    auto sygnaly = json::array();
    for (const auto& s : r.Sygnaly)
        sygnaly.push_back({{"test", s.Test}, {"p", s.p}, {"q", s.q}});
    j["signals"] = std::move(sygnaly);
    j["reason"] = r.Powod;
    j["seed"] = r.Ziarno;
    DodajJsonCenRynku(j, r.TabelaRynku, r.Ceny ? &*r.Ceny : nullptr);
    return j;
}

} // namespace

void ZapiszJsonRynku(std::ostream& out, const WynikRynku& rynek, const std::string& plik) {
    auto tekst = Naglowek(rynek).dump();
    tekst.pop_back(); // the closing brace: the analysis follows
    out << tekst << ",\"analysis\":";
    if (rynek.Analiza && rynek.KtoGdzie) {
        std::ostringstream analiza;
        ZapiszJsonAnalizy(analiza, *rynek.KtoGdzie, *rynek.Analiza, plik);
        auto a = std::move(analiza).str();
        while (!a.empty() && a.back() == '\n')
            a.pop_back();
        out << a;
    } else {
        out << "null";
    }
    out << '}';
}

void ZapiszJsonRynkow(std::ostream& out, const WynikRynkow& wynik, const std::string& plik) {
    json j;
    j["version"] = kWersja;
    j["file"] = plik;
    j["markets_planned"] = wynik.Zaplanowane;
    j["stopped"] = wynik.Przerwane;
    j["warnings"] = wynik.Ostrzezenia;
    auto tekst = j.dump();
    tekst.pop_back();
    out << tekst << ",\"markets\":[";
    // A country's markets write gigabytes: a block of them is written on every core into strings of its
    // own, then the strings go out in order, so the bytes are those of one writer and the memory held is a
    // block's.
    const std::size_t watki = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    const std::size_t blok = 4 * watki;
    std::vector<std::string> teksty(std::min(blok, wynik.Rynki.size()));
    for (std::size_t od = 0; od < wynik.Rynki.size(); od += blok) {
        const std::size_t ile = std::min(blok, wynik.Rynki.size() - od);
        std::atomic<std::size_t> nastepny{0};
        std::vector<std::exception_ptr> bledy(ile);
        const auto Pisz = [&] {
            for (std::size_t i; (i = nastepny++) < ile;) {
                try {
                    std::ostringstream rynek;
                    ZapiszJsonRynku(rynek, wynik.Rynki[od + i], plik);
                    teksty[i] = std::move(rynek).str();
                } catch (...) {
                    bledy[i] = std::current_exception();
                }
            }
        };
        std::vector<std::thread> pomocnicy;
        for (std::size_t t = 1; t < std::min(watki, ile); ++t)
            pomocnicy.emplace_back(Pisz);
        Pisz();
        for (auto& w : pomocnicy)
            w.join();
        // The first market that failed fails the write, as one writer would have.
        for (const auto& blad : bledy)
            if (blad)
                std::rethrow_exception(blad);
        for (std::size_t i = 0; i < ile; ++i) {
            if (od + i)
                out << ',';
            out << teksty[i];
            std::string().swap(teksty[i]);
        }
    }
    out << "]}\n";
}

void ZapiszPodsumowanieRynkow(std::ostream& out, const WynikRynkow& wynik) {
    json j;
    j["summary"] = true;
    j["version"] = kWersja;
    j["markets_planned"] = wynik.Zaplanowane;
    j["markets_done"] = wynik.Rynki.size();
    j["stopped"] = wynik.Przerwane;
    auto ranking = json::array();
    for (const auto& r : wynik.Rynki)
        ranking.push_back(
            {{"market", r.Nazwa},
             {"rank", r.Pozycja},
             {"signal", r.Najsilniejszy ? json(r.Sygnaly[*r.Najsilniejszy].Test) : json(nullptr)},
             {"q", r.Najsilniejszy ? json(r.Sygnaly[*r.Najsilniejszy].q) : json(nullptr)}});
    j["ranking"] = std::move(ranking);
    j["warnings"] = wynik.Ostrzezenia;
    out << j.dump() << '\n';
}

} // namespace zmowy
