#include "analysis/rynki.hpp"

#include "analysis/pary.hpp"
#include "import/kodowanie.hpp"
#include "import/wczytywanie.hpp"
#include "numbers/czytelne.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <mutex>
#include <numeric>
#include <thread>
#include <unordered_map>

namespace zmowy {

namespace {

std::string Male(std::string_view s) {
    std::string w(s);
    for (auto& c : w)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return w;
}

[[noreturn]] void OdmowKlucza(std::string_view klucz) {
    throw BladWczytywania("Nieznany klucz rynku " + Cytat(klucz) +
                          " w --market; dozwolone: region, buyer, year, quarter, cpv, cpvN albo cpv:N "
                          "(pierwsze N cyfr kodu CPV, N od 1 do 8), nazwa kolumny pliku, column:NAZWA.");
}

/// The civil year and quarter of a Unix time (UTC).
std::pair<std::int64_t, int> RokKwartal(std::int64_t sekundy) {
    // Days from 1970-01-01, then the civil date (Howard Hinnant's days-from-civil, inverted).
    std::int64_t z = (sekundy >= 0 ? sekundy : sekundy - 86399) / 86400 + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = yoe + era * 400 + (m <= 2);
    return {y, static_cast<int>((m - 1) / 3 + 1)};
}

std::string Wartosc(const TabelaPrzetargow& t, const Oferta& o, std::size_t i, const KluczRynku& k,
                    const std::vector<const KolumnaDodatkowa*>& kolumny, std::size_t nr) {
    const auto z_listy = [](std::uint32_t indeks, const std::vector<std::string>& lista) {
        return indeks == kBrak ? std::string() : lista[indeks];
    };
    switch (k.Co) {
    case KluczRynku::Rodzaj::Region:
        return z_listy(o.Region, t.Regiony);
    case KluczRynku::Rodzaj::Zamawiajacy:
        return z_listy(o.Zamawiajacy, t.Zamawiajacy);
    case KluczRynku::Rodzaj::Cpv: {
        auto kod = o.Cpv != kBrak ? t.KodyCpv[o.Cpv]
                   : t.Przetargi[o.Przetarg].KodyCpv.empty()
                       ? std::string()
                       : t.KodyCpv[t.Przetargi[o.Przetarg].KodyCpv.front()];
        if (k.CyfryCpv > 0) {
            std::size_t cyfry = 0;
            while (cyfry < kod.size() && kod[cyfry] >= '0' && kod[cyfry] <= '9')
                ++cyfry;
            kod = cyfry >= static_cast<std::size_t>(k.CyfryCpv)
                      ? kod.substr(0, static_cast<std::size_t>(k.CyfryCpv))
                      : std::string();
        }
        return kod;
    }
    case KluczRynku::Rodzaj::Rok:
        return o.Data == kBrakDaty ? std::string() : std::to_string(RokKwartal(o.Data).first);
    case KluczRynku::Rodzaj::Kwartal:
        if (o.Data == kBrakDaty)
            return {};
        else {
            const auto [rok, kwartal] = RokKwartal(o.Data);
            return std::to_string(rok) + "-Q" + std::to_string(kwartal);
        }
    case KluczRynku::Rodzaj::Kolumna: {
        const auto* kol = kolumny[nr];
        const auto indeks = kol->Indeksy[i];
        return indeks == kBrak ? std::string() : kol->Wartosci[indeks];
    }
    }
    return {};
}

/// The entries of `lista` that the indices use (kBrak: none), in the list's order, with every index
/// renumbered into them; `kazdy(f)` calls f with a reference to each index.
template <class Kazdy>
std::vector<std::string> ZostawUzyte(const std::vector<std::string>& lista, Kazdy&& kazdy) {
    std::vector<std::uint32_t> uzyte;
    kazdy([&](const std::uint32_t& i) {
        if (i != kBrak)
            uzyte.push_back(i);
    });
    std::sort(uzyte.begin(), uzyte.end());
    uzyte.erase(std::unique(uzyte.begin(), uzyte.end()), uzyte.end());
    std::vector<std::string> wynik;
    wynik.reserve(uzyte.size());
    for (const auto i : uzyte)
        wynik.push_back(lista[i]);
    kazdy([&](std::uint32_t& i) {
        if (i != kBrak)
            i = static_cast<std::uint32_t>(std::lower_bound(uzyte.begin(), uzyte.end(), i) - uzyte.begin());
    });
    return wynik;
}

std::uint64_t SplitMix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

/// The p-value a test of the analysis gives: exact where the engine gave it, else the weighted estimate
/// where one was made, else the trials'.
std::optional<double> PKolizji(const WynikAnalizy& w) {
    if (!w.Niezalezni)
        return std::nullopt;
    if (w.DokladneKolizje)
        return static_cast<double>(*w.DokladneKolizje);
    if (w.WazoneKolizje && w.WazoneKolizje->p)
        return static_cast<double>(*w.WazoneKolizje->p);
    if (w.McKolizje)
        return w.McKolizje->p;
    return std::nullopt;
}

std::optional<double> PObszarow(const WynikAnalizy& w) {
    if (!w.Niezalezni)
        return std::nullopt;
    if (w.DokladneObszary)
        return static_cast<double>(*w.DokladneObszary);
    if (w.WazoneObszary && w.WazoneObszary->p)
        return static_cast<double>(*w.WazoneObszary->p);
    return w.McObszary.p;
}

std::vector<SygnalRynku> Sygnaly(const WynikAnalizy& w) {
    std::vector<SygnalRynku> s;
    if (const auto p = PKolizji(w))
        s.push_back({"collisions", *p, 1});
    if (const auto p = PObszarow(w))
        s.push_back({"competitive", *p, 1});
    if (w.Staly) {
        s.push_back({"Z_fixed", w.Staly->Rozlaczne.p, 1});
        s.push_back({"C_score_fixed", w.Staly->CScore.p, 1});
    }
    // The pairs: the smallest of a market's Benjamini-Hochberg values over its pairs is Simes' p-value of
    // "some pair meets too rarely (too often)", one number per market to adjust across markets.
    if (!w.Pary.empty()) {
        const auto najmniejsze = [&](auto pole) {
            double q = 1;
            for (const auto& para : w.Pary)
                q = std::min(q, para.*pole);
            return q;
        };
        // Meeting too often under independent bidding is left out: tenders of unequal pull (many bidders
        // in some, few in others) bring every pair together more often than that null expects, rings or
        // not; the fixed-margins null keeps each tender's number of bidders.
        if (w.Niezalezni)
            s.push_back({"pairs_low", najmniejsze(&Para::QDolny), 1});
        if (w.Staly) {
            s.push_back({"pairs_low_fixed", najmniejsze(&Para::QDolnyStaly), 1});
            s.push_back({"pairs_high_fixed", najmniejsze(&Para::QGornyStaly), 1});
        }
    }
    return s;
}

/// A q-value as the readable number rule writes it, with a decimal comma whatever the locale (the reason is
/// read in Polish in the JSON as on the screen).
std::string TekstQ(double q) {
    auto s = TekstCzytelnyP(q);
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

void Uszereguj(WynikRynkow& wynik, double poziom) {
    // One Benjamini-Hochberg adjustment over every test of every market: across the markets, and across
    // the few tests of each, so that a market's strongest signal is not the best of several chances.
    std::vector<std::pair<std::size_t, std::size_t>> miejsca;
    std::vector<long double> p;
    for (std::size_t r = 0; r < wynik.Rynki.size(); ++r)
        for (std::size_t s = 0; s < wynik.Rynki[r].Sygnaly.size(); ++s) {
            miejsca.emplace_back(r, s);
            p.push_back(wynik.Rynki[r].Sygnaly[s].p);
        }
    const auto q = PoprawkaBH(p);
    for (std::size_t i = 0; i < miejsca.size(); ++i)
        wynik.Rynki[miejsca[i].first].Sygnaly[miejsca[i].second].q = static_cast<double>(q[i]);
    for (auto& r : wynik.Rynki) {
        for (std::size_t s = 0; s < r.Sygnaly.size(); ++s) {
            const auto& a = r.Sygnaly[s];
            if (!r.Najsilniejszy || a.q < r.Sygnaly[*r.Najsilniejszy].q ||
                (a.q == r.Sygnaly[*r.Najsilniejszy].q && a.p < r.Sygnaly[*r.Najsilniejszy].p))
                r.Najsilniejszy = s;
        }
        if (r.Najsilniejszy) {
            const auto& s = r.Sygnaly[*r.Najsilniejszy];
            r.Powod = (s.q < poziom ? "Do sprawdzenia: "
                                    : "Nic nie wyróżnia się na tle innych rynków; najsilniejszy sygnał: ") +
                      OpisTestu(s.Test) + " (q = " + TekstQ(s.q) +
                      " po poprawce na wszystkie testy wszystkich rynków).";
        }
    }
    std::stable_sort(wynik.Rynki.begin(), wynik.Rynki.end(), [](const WynikRynku& a, const WynikRynku& b) {
        if (a.Najsilniejszy.has_value() != b.Najsilniejszy.has_value())
            return a.Najsilniejszy.has_value();
        if (!a.Najsilniejszy)
            return false;
        const auto& sa = a.Sygnaly[*a.Najsilniejszy];
        const auto& sb = b.Sygnaly[*b.Najsilniejszy];
        if (sa.q != sb.q)
            return sa.q < sb.q;
        return sa.p < sb.p;
    });
    for (std::size_t i = 0; i < wynik.Rynki.size(); ++i)
        wynik.Rynki[i].Pozycja = static_cast<std::int64_t>(i + 1);
}

WynikRynku AnalizujRynek(const RynekPrzetargow& rynek, const OpcjeRynkow& opcje) {
    WynikRynku w;
    w.Nazwa = rynek.Nazwa;
    const auto& t = rynek.Tabela;
    w.Przetargi = static_cast<std::int64_t>(t.Przetargi.size());
    w.Oferty = static_cast<std::int64_t>(t.Oferty.size());
    w.Ziarno = ZiarnoRynku(opcje.Analiza.Ziarno, rynek.Nazwa);
    if (!t.MaOferentow()) {
        w.ZaMaly = true;
        w.Powod = "Bez oferentów: test podziału rynku wymaga wiedzy, kto złożył ofertę.";
        return w;
    }
    auto kto = WidokObszarow(t, {}, rynek.Nazwa);
    std::int64_t z_ofertami = 0;
    for (const auto& o : kto.ObszaryOferenta)
        z_ofertami += !o.empty();
    w.Oferenci = z_ofertami;
    if (z_ofertami < kMinOferentowRynku || w.Przetargi < kMinPrzetargowRynku) {
        w.ZaMaly = true;
        // "oferentów: N" agrees with every N, where "N oferentów" would not ("2 oferentów").
        w.Powod = "Za mały do testu: oferentów: " + TekstLiczby(static_cast<unsigned long long>(z_ofertami)) +
                  ", przetargów: " + TekstLiczby(static_cast<unsigned long long>(w.Przetargi)) +
                  " (testowane są rynki, w których oferentów jest co najmniej " +
                  std::to_string(kMinOferentowRynku) + ", a przetargów co najmniej " +
                  std::to_string(kMinPrzetargowRynku) + ").";
        return w;
    }
    auto o = opcje.Analiza;
    o.Ziarno = w.Ziarno;
    o.A = 0;
    // The pool keeps every core busy with markets; one thread each keeps the results the same whatever
    // the pool's size.
    o.Limit.Watki = 1;
    w.Analiza = Analizuj(kto, o);
    w.Sygnaly = Sygnaly(*w.Analiza);
    w.KtoGdzie = std::move(kto);
    return w;
}

} // namespace

std::vector<KluczRynku> CzytajKluczeRynku(std::string_view tekst) {
    std::vector<KluczRynku> klucze;
    std::size_t poczatek = 0;
    while (poczatek <= tekst.size()) {
        auto koniec = tekst.find(',', poczatek);
        if (koniec == std::string_view::npos)
            koniec = tekst.size();
        auto slowo = tekst.substr(poczatek, koniec - poczatek);
        while (!slowo.empty() && slowo.front() == ' ')
            slowo.remove_prefix(1);
        while (!slowo.empty() && slowo.back() == ' ')
            slowo.remove_suffix(1);
        if (slowo.empty())
            OdmowKlucza(slowo);
        const auto male = Male(slowo);
        KluczRynku k;
        if (male == "region")
            k.Co = KluczRynku::Rodzaj::Region;
        else if (male == "buyer")
            k.Co = KluczRynku::Rodzaj::Zamawiajacy;
        else if (male == "year")
            k.Co = KluczRynku::Rodzaj::Rok;
        else if (male == "quarter")
            k.Co = KluczRynku::Rodzaj::Kwartal;
        else if (male.rfind("column:", 0) == 0 && male.size() > 7) {
            k.Co = KluczRynku::Rodzaj::Kolumna;
            k.Kolumna = std::string(slowo.substr(7));
        } else if (male.rfind("cpv", 0) == 0) {
            k.Co = KluczRynku::Rodzaj::Cpv;
            auto reszta = male.substr(3);
            if (!reszta.empty() && reszta.front() == ':')
                reszta.erase(0, 1);
            if (!reszta.empty()) {
                if (reszta.size() != 1 || reszta[0] < '1' || reszta[0] > '8')
                    throw BladWczytywania("Liczba cyfr kodu CPV w kluczu rynku " + Cytat(slowo) +
                                          " musi należeć do przedziału od 1 do 8.");
                k.CyfryCpv = reszta[0] - '0';
            }
        } else {
            k.Co = KluczRynku::Rodzaj::Kolumna;
            k.Kolumna = std::string(slowo);
        }
        klucze.push_back(std::move(k));
        poczatek = koniec + 1;
    }
    return klucze;
}

std::vector<RynekPrzetargow> PodzielNaRynki(const TabelaPrzetargow& tabela,
                                            const std::vector<KluczRynku>& klucze,
                                            std::vector<std::string>& uwagi) {
    std::vector<const KolumnaDodatkowa*> kolumny(klucze.size(), nullptr);
    for (std::size_t k = 0; k < klucze.size(); ++k)
        if (klucze[k].Co == KluczRynku::Rodzaj::Kolumna) {
            for (const auto& d : tabela.Dodatkowe)
                if (d.Naglowek == klucze[k].Kolumna)
                    kolumny[k] = &d;
            if (!kolumny[k])
                throw BladWczytywania("W pliku nie ma kolumny " + Cytat(klucze[k].Kolumna) +
                                      ", która miała wyznaczać rynki.");
        }
    const auto grupy = PogrupujOferty(tabela);
    std::vector<RynekPrzetargow> rynki;
    std::unordered_map<std::string, std::size_t> indeks;
    // Per market, the old index of each tender and bidder taken into it.
    std::vector<std::unordered_map<std::uint32_t, std::uint32_t>> oferenci;
    std::uint64_t niezgodne = 0, bez_wartosci = 0;
    for (std::size_t t = 0; t < tabela.Przetargi.size(); ++t) {
        const auto oferty = grupy.Przetargu(t);
        if (oferty.empty())
            continue;
        std::string nazwa;
        bool brak = false;
        for (std::size_t k = 0; k < klucze.size(); ++k) {
            auto w = Wartosc(tabela, tabela.Oferty[oferty[0]], oferty[0], klucze[k], kolumny, k);
            for (const auto i : oferty.subspan(1))
                if (Wartosc(tabela, tabela.Oferty[i], i, klucze[k], kolumny, k) != w) {
                    ++niezgodne;
                    break;
                }
            if (w.empty()) {
                w = "(brak)";
                brak = true;
            }
            nazwa += (k ? " / " : "") + w;
        }
        bez_wartosci += brak;
        auto [it, nowy] = indeks.emplace(nazwa, rynki.size());
        if (nowy) {
            rynki.push_back({nazwa, {}});
            auto& r = rynki.back().Tabela;
            r.Format = tabela.Format;
            r.SeparatorDziesietny = tabela.SeparatorDziesietny;
            for (const auto& d : tabela.Dodatkowe)
                r.Dodatkowe.push_back({d.Naglowek, {}, {}});
            oferenci.emplace_back();
        }
        auto& r = rynki[it->second].Tabela;
        auto& mapa = oferenci[it->second];
        const auto nowy_przetarg = static_cast<std::uint32_t>(r.Przetargi.size());
        r.Przetargi.push_back(tabela.Przetargi[t]);
        for (const auto i : oferty) {
            auto o = tabela.Oferty[i];
            o.Przetarg = nowy_przetarg;
            if (o.Oferent != kBrak) {
                auto [m, dodany] = mapa.emplace(o.Oferent, static_cast<std::uint32_t>(r.Oferenci.size()));
                if (dodany) {
                    r.Oferenci.push_back(tabela.Oferenci[o.Oferent]);
                    r.Identyfikatory.push_back(tabela.Identyfikatory[o.Oferent]);
                }
                o.Oferent = m->second;
            }
            r.Oferty.push_back(o);
            for (std::size_t d = 0; d < tabela.Dodatkowe.size(); ++d)
                r.Dodatkowe[d].Indeksy.push_back(tabela.Dodatkowe[d].Indeksy[i]);
        }
    }
    // Each market's lists of repeated texts hold only the values its bids use: a country's every region
    // or buyer in each of its thousands of markets would take memory in their product.
    for (auto& rynek : rynki) {
        auto& r = rynek.Tabela;
        r.Waluty = ZostawUzyte(tabela.Waluty, [&](auto&& f) {
            for (auto& o : r.Oferty)
                f(o.Waluta);
        });
        r.Zamawiajacy = ZostawUzyte(tabela.Zamawiajacy, [&](auto&& f) {
            for (auto& o : r.Oferty)
                f(o.Zamawiajacy);
        });
        r.Regiony = ZostawUzyte(tabela.Regiony, [&](auto&& f) {
            for (auto& o : r.Oferty)
                f(o.Region);
        });
        r.KodyCpv = ZostawUzyte(tabela.KodyCpv, [&](auto&& f) {
            for (auto& o : r.Oferty)
                f(o.Cpv);
            for (auto& p : r.Przetargi)
                for (auto& kod : p.KodyCpv)
                    f(kod);
        });
        for (std::size_t d = 0; d < r.Dodatkowe.size(); ++d)
            r.Dodatkowe[d].Wartosci = ZostawUzyte(tabela.Dodatkowe[d].Wartosci, [&](auto&& f) {
                for (auto& i : r.Dodatkowe[d].Indeksy)
                    f(i);
            });
    }
    if (niezgodne)
        uwagi.push_back(
            "Przetargi, których oferty różnią się kluczem rynku (przypisane według pierwszej oferty): " +
            TekstLiczby(niezgodne) + ".");
    if (bez_wartosci)
        uwagi.push_back("Przetargi bez wartości któregoś klucza rynku (w rynku oznaczonym „(brak)”): " +
                        TekstLiczby(bez_wartosci) + ".");
    return rynki;
}

std::uint32_t ZiarnoRynku(std::uint32_t ziarno, std::string_view rynek) {
    std::uint64_t h = 0xcbf29ce484222325ull; // FNV-1a over the name's bytes
    for (const unsigned char c : rynek)
        h = (h ^ c) * 0x100000001b3ull;
    return static_cast<std::uint32_t>(SplitMix(h ^ SplitMix(ziarno)));
}

std::string OpisTestu(std::string_view test) {
    if (test == "collisions")
        return "za mało kolizji względem niezależnych ofert";
    if (test == "competitive")
        return "za mało obszarów konkurencyjnych względem niezależnych ofert";
    if (test == "Z_fixed")
        return "za dużo par bez wspólnego przetargu przy stałych sumach";
    if (test == "C_score_fixed")
        return "za duży C-score przy stałych sumach";
    if (test == "pairs_low")
        return "para oferentów spotyka się za rzadko (niezależni oferenci)";
    if (test == "pairs_low_fixed")
        return "para oferentów spotyka się za rzadko (stałe sumy)";
    if (test == "pairs_high_fixed")
        return "para oferentów spotyka się za często, jak w zmowie (stałe sumy)";
    if (test == "rotation")
        return "wygrane krążą w grupie firm jak przy rotacji (test permutacyjny grup z pierścieni firm)";
    return std::string(test);
}

WynikRynkow AnalizujRynki(const std::vector<RynekPrzetargow>& rynki, const OpcjeRynkow& opcje,
                          const std::function<void(const WynikRynku&)>& gotowy,
                          const std::function<void(const PostepRynkow&)>& postep,
                          const std::function<bool()>& stop) {
    WynikRynkow wynik;
    wynik.Zaplanowane = static_cast<std::int64_t>(rynki.size());
    std::vector<std::optional<WynikRynku>> wyniki(rynki.size());
    std::atomic<std::size_t> nastepny{0};
    std::mutex zamek;
    PostepRynkow stan;
    stan.Wszystkie = wynik.Zaplanowane;
    std::exception_ptr blad;
    bool przerwane = false;

    // The largest markets first, so that no thread is left with a big one while the others idle at the
    // end; the order of work changes nothing in the results.
    std::vector<std::size_t> kolejnosc(rynki.size());
    std::iota(kolejnosc.begin(), kolejnosc.end(), std::size_t{0});
    std::stable_sort(kolejnosc.begin(), kolejnosc.end(), [&](std::size_t a, std::size_t b) {
        return rynki[a].Tabela.Oferty.size() > rynki[b].Tabela.Oferty.size();
    });
    const auto praca = [&] {
        for (;;) {
            if (stop && stop()) {
                std::lock_guard l(zamek);
                przerwane = true;
                return;
            }
            const auto nr = nastepny.fetch_add(1);
            if (nr >= rynki.size())
                return;
            const auto i = kolejnosc[nr];
            {
                std::lock_guard l(zamek);
                if (blad)
                    return;
                stan.Biezace.push_back(rynki[i].Nazwa);
                if (postep)
                    postep(stan);
            }
            try {
                auto w = AnalizujRynek(rynki[i], opcje);
                DodajCenyRynku(w, rynki[i], opcje);
                std::lock_guard l(zamek);
                stan.Biezace.erase(std::find(stan.Biezace.begin(), stan.Biezace.end(), rynki[i].Nazwa));
                ++stan.Gotowe;
                if (gotowy)
                    gotowy(w);
                wyniki[i] = std::move(w);
                if (postep)
                    postep(stan);
            } catch (...) {
                std::lock_guard l(zamek);
                if (!blad)
                    blad = std::current_exception();
                return;
            }
        }
    };
    auto watki = opcje.Watki ? opcje.Watki : std::max(1u, std::thread::hardware_concurrency());
    watki = static_cast<unsigned>(std::min<std::size_t>(watki, std::max<std::size_t>(1, rynki.size())));
    std::vector<std::thread> pula;
    for (unsigned i = 1; i < watki; ++i)
        pula.emplace_back(praca);
    praca();
    for (auto& w : pula)
        w.join();
    if (blad)
        std::rethrow_exception(blad);
    for (auto& w : wyniki)
        if (w)
            wynik.Rynki.push_back(std::move(*w));
    wynik.Przerwane = przerwane && wynik.Rynki.size() < rynki.size();
    Uszereguj(wynik, opcje.PoziomQ);
    return wynik;
}

} // namespace zmowy
