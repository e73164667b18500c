/*
 * Tests how a bids table is split into markets by keys (region, CPV digits, year, quarter, buyer
 * or a named column), how the markets are analysed and ranked, how the ranking is written as JSON,
 * and how the markets form drives all of this through an in-memory view. Each test builds a
 * synthetic table with BudowaPrzetargow and calls Zakoncz. It then passes the table with a key
 * list and a notes vector to PodzielNaRynki, and the markets to AnalizujRynki with options. The
 * result goes to the JSON writer, or the form runs the same steps from its text boxes. Kraj and
 * KrajZCenami give fixed, seeded countries so that ranks, counts and bytes can be compared
 * exactly.
 */
#include "analysis/json_ekranow.hpp"
#include "analysis/json_rynkow.hpp"
#include "analysis/przetargi_cenowe.hpp"
#include "analysis/rynki.hpp"
#include "import/wczytywanie.hpp"
#include "tests/kraj_z_cenami.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <tuple>
#include <random>
#include <sstream>

namespace zmowy {
namespace {

TEST(rynki, market_keys_are_read_as_written) {
    // Spaces around names are skipped. "Województwo" is no keyword, so it becomes a column key.
    // "column:year" forces a column even though "year" alone is a keyword. A bare "cpv" gives 0
    // digits, while "cpv:8" and "cpv3" give their digit counts.
    const auto k = CzytajKluczeRynku("region, cpv3,year,quarter,buyer,Województwo,column:year,cpv:8,cpv");
    ASSERT_EQ(k.size(), 9u);
    EXPECT_EQ(k[0].Co, KluczRynku::Rodzaj::Region);
    EXPECT_EQ(k[1].Co, KluczRynku::Rodzaj::Cpv);
    EXPECT_EQ(k[1].CyfryCpv, 3);
    EXPECT_EQ(k[2].Co, KluczRynku::Rodzaj::Rok);
    EXPECT_EQ(k[3].Co, KluczRynku::Rodzaj::Kwartal);
    EXPECT_EQ(k[4].Co, KluczRynku::Rodzaj::Zamawiajacy);
    EXPECT_EQ(k[5].Co, KluczRynku::Rodzaj::Kolumna);
    EXPECT_EQ(k[5].Kolumna, "Województwo");
    EXPECT_EQ(k[6].Kolumna, "year");
    EXPECT_EQ(k[7].CyfryCpv, 8);
    EXPECT_EQ(k[8].CyfryCpv, 0);
    // The list is refused when it is empty or ends in an empty entry. "cpv:0" is refused although
    // a bare "cpv" yields 0 digits, and so are 9 or 12 digits: the form reports the range for CPV
    // digits as 1 to 8.
    for (const char* zly : {"", "region,", "cpv9", "cpv:0", "cpv12"})
        EXPECT_THROW(CzytajKluczeRynku(zly), BladWczytywania) << zly;
}

// A market of `oferenci` bidders over `przetargi` tenders: with `podzial` each bidder bids only in its own
// tenders (market allocation), else each bids in a random `k` of them.
void DodajRynek(BudowaPrzetargow& b, const std::string& region, int oferenci, int przetargi, int k,
                bool podzial, std::mt19937& los, std::int64_t data = 0) {
    // The builder gives one index per name, and the split later counts 16 tenders in "podzielony".
    // So looking a tender up again by the same name inside the bid loop must return the tender
    // made here.
    const auto r = b.Region(region);
    for (int t = 0; t < przetargi; ++t)
        b.Przetarg(region + "-T" + std::to_string(t), 0);
    for (int f = 0; f < oferenci; ++f) {
        const auto id = region + "-F" + std::to_string(f);
        const auto o = b.Oferent(id, id, 0);
        std::vector<int> wybrane(static_cast<std::size_t>(przetargi));
        for (int t = 0; t < przetargi; ++t)
            wybrane[static_cast<std::size_t>(t)] = t;
        if (podzial)
            wybrane = {f * przetargi / oferenci, (f * przetargi / oferenci + 1) % przetargi};
        else {
            // Shuffling the full list and keeping the first k gives k distinct tenders. The
            // generator is shared, so changing the order of DodajRynek calls changes every later
            // draw.
            std::shuffle(wybrane.begin(), wybrane.end(), los);
            wybrane.resize(static_cast<std::size_t>(k));
        }
        for (const int t : wybrane) {
            Oferta of;
            of.Przetarg = b.Przetarg(region + "-T" + std::to_string(t), 0);
            of.Oferent = o;
            of.Region = r;
            of.Data = data;
            b.Dodaj(of);
        }
    }
}

// Seed 7 makes the country the same on every call. There are 50 tenders (10+10+16+9+5) and 33
// bidders (8+8+8+7+2). The bids come to 40, 40, 16, 28 and 4, which is 128 in all.
TabelaPrzetargow Kraj() {
    std::mt19937 los(7);
    BudowaPrzetargow b("kraj.csv");
    DodajRynek(b, "losowy1", 8, 10, 5, false, los);
    // 86400*400 seconds is 400 days after the epoch, which falls in 1971; the year split relies on
    // this to tell losowy2 from losowy1.
    DodajRynek(b, "losowy2", 8, 10, 5, false, los, 86400 * 400);
    DodajRynek(b, "podzielony", 8, 16, 2, true, los);
    DodajRynek(b, "losowy3", 7, 9, 4, false, los);
    DodajRynek(b, "maly", 2, 5, 2, false, los);
    return b.Zakoncz();
}

// 3000 draws per test keeps the planted signals clear of chance. Only the thread count varies
// between callers.
OpcjeRynkow Opcje(unsigned watki) {
    OpcjeRynkow o;
    o.Analiza.Proby = 3000;
    o.Watki = watki;
    return o;
}

TEST(rynki, split_keeps_each_tender_whole_and_renumbers_bidders) {
    std::vector<std::string> uwagi;
    const auto t = Kraj();
    // A default key splits by region. The markets come out in the order their regions first
    // appear, which puts "podzielony" third.
    const auto rynki = PodzielNaRynki(t, {KluczRynku{}}, uwagi);
    ASSERT_EQ(rynki.size(), 5u);
    EXPECT_EQ(rynki[2].Nazwa, "podzielony");
    EXPECT_EQ(rynki[2].Tabela.Przetargi.size(), 16u);
    EXPECT_EQ(rynki[2].Tabela.Oferenci.size(), 8u);
    // Bidders are renumbered within each market from 0, keeping the order of the whole table, so
    // index 0 of "podzielony" is its own F0.
    EXPECT_EQ(rynki[2].Tabela.Oferenci[0], "podzielony-F0");
    std::size_t oferty = 0;
    for (const auto& r : rynki) {
        oferty += r.Tabela.Oferty.size();
        for (const auto& o : r.Tabela.Oferty)
            ASSERT_LT(o.Oferent, r.Tabela.Oferenci.size());
    }
    // Summing the bids over all markets gives the table's total, so each bid lands in exactly one
    // market.
    EXPECT_EQ(oferty, t.Oferty.size());
    EXPECT_TRUE(uwagi.empty());

    // Region and year: the second random market's bids are a year later.
    const auto lata = PodzielNaRynki(t, CzytajKluczeRynku("region,year"), uwagi);
    // A second key appends " / year" to the region name. losowy2's later date puts its whole
    // market in 1971.
    EXPECT_EQ(lata[1].Nazwa, "losowy2 / 1971");
    EXPECT_EQ(lata[0].Nazwa, "losowy1 / 1970");
}

// Each market's lists of repeated texts hold the values its bids use, no others, in the file's order, and
// every bid names the same texts as in the whole table.
TEST(rynki, split_keeps_only_the_texts_a_market_uses) {
    BudowaPrzetargow b("x.csv");
    auto& t = b.Tabela();
    // An extra column "Tryb" with three values. Each bid's index into them is pushed in bid order,
    // and kBrak marks a bid with no value.
    t.Dodatkowe.push_back({"Tryb", {}, {}});
    auto& tryby = t.Dodatkowe[0];
    tryby.Wartosci = {"przetarg", "zapytanie", "negocjacje"};
    // region, buyer, bid's CPV, currency, the column's value; the tender's own CPV codes for T4
    const std::vector<std::tuple<std::string, std::string, std::string, std::string, std::uint32_t>> oferty{
        {"R1", "Gmina", "45000000", "PLN", 2},   {"R2", "Szpital", "33000000", "EUR", 0},
        {"R1", "Powiat", "", "PLN", kBrak},      {"R2", "Gmina", "45000000", "", 1},
        {"R1", "Szpital", "33000000", "EUR", 0},
    };
    // The tenders are T0 to T4, one per bid. The bidders alternate between f0 and f1, and each
    // tuple sets the bid's texts.
    for (std::size_t i = 0; i < oferty.size(); ++i) {
        const auto& [region, zamawiajacy, cpv, waluta, tryb] = oferty[i];
        Oferta o;
        o.Przetarg = b.Przetarg("T" + std::to_string(i), 0);
        o.Oferent = b.Oferent("f" + std::to_string(i % 2), "f", 0);
        o.Region = b.Region(region);
        o.Zamawiajacy = b.Zamawiajacy(zamawiajacy);
        o.Cpv = b.Cpv(cpv);
        o.Waluta = b.Waluta(waluta);
        b.Dodaj(o);
        tryby.Indeksy.push_back(tryb);
    }
    // Index 2 is the R1 tender. Its code 09000000 occurs nowhere else, so it can only reach R1's
    // list through the tender's own codes.
    t.Przetargi[2].KodyCpv = {b.Cpv("09000000"), b.Cpv("45000000")};
    const auto tabela = b.Zakoncz();
    // Renders each bid as the texts it names, each looked up in its own table's lists, with kBrak
    // shown as "-". Equal multisets across the markets and the whole table prove that every index
    // was remapped to the same text.
    const auto Teksty = [](const TabelaPrzetargow& x) {
        const auto z = [](const std::vector<std::string>& l, std::uint32_t i) {
            return i == kBrak ? std::string("-") : l.at(i);
        };
        std::multiset<std::string> w;
        for (std::size_t i = 0; i < x.Oferty.size(); ++i) {
            const auto& o = x.Oferty[i];
            std::string kody;
            for (const auto k : x.Przetargi.at(o.Przetarg).KodyCpv)
                kody += x.KodyCpv.at(k) + ",";
            w.insert(x.Przetargi.at(o.Przetarg).Nazwa + "|" + z(x.Regiony, o.Region) + "|" +
                     z(x.Zamawiajacy, o.Zamawiajacy) + "|" + z(x.KodyCpv, o.Cpv) + "|" + kody + "|" +
                     z(x.Waluty, o.Waluta) + "|" + z(x.Dodatkowe[0].Wartosci, x.Dodatkowe[0].Indeksy.at(i)));
        }
        return w;
    };
    std::vector<std::string> uwagi;
    const auto rynki = PodzielNaRynki(tabela, {KluczRynku{}}, uwagi);
    ASSERT_EQ(rynki.size(), 2u);
    std::multiset<std::string> razem;
    for (const auto& r : rynki) {
        const auto w = Teksty(r.Tabela);
        razem.insert(w.begin(), w.end());
    }
    EXPECT_EQ(razem, Teksty(tabela));
    const auto& r1 = rynki[0].Tabela;
    EXPECT_EQ(r1.Regiony, (std::vector<std::string>{"R1"}));
    // R1 uses Gmina, Powiat and Szpital, yet the list follows the whole table's order. There
    // Szpital, added by an R2 bid, comes before Powiat.
    EXPECT_EQ(r1.Zamawiajacy, (std::vector<std::string>{"Gmina", "Szpital", "Powiat"}));
    EXPECT_EQ(r1.KodyCpv, (std::vector<std::string>{"45000000", "33000000", "09000000"}));
    EXPECT_EQ(r1.Waluty, (std::vector<std::string>{"PLN", "EUR"}));
    // R1's bids use values 2, kBrak and 0. The kept values stay in the column's order: przetarg,
    // then negocjacje.
    EXPECT_EQ(r1.Dodatkowe[0].Wartosci, (std::vector<std::string>{"przetarg", "negocjacje"}));
    const auto& r2 = rynki[1].Tabela;
    EXPECT_EQ(r2.Zamawiajacy, (std::vector<std::string>{"Gmina", "Szpital"}));
    EXPECT_EQ(r2.Waluty, (std::vector<std::string>{"EUR"}));
    EXPECT_EQ(r2.Dodatkowe[0].Wartosci, (std::vector<std::string>{"przetarg", "zapytanie"}));
}

// Tender T has bids in R1 and R2, and tender U has no region. Each case must produce a note.
TEST(rynki, tenders_without_a_key_or_disagreeing_bids_are_noted) {
    BudowaPrzetargow b("x.csv");
    const auto t = b.Przetarg("T", 0);
    const auto a = b.Oferent("a", "a", 0), c = b.Oferent("c", "c", 0);
    Oferta o;
    o.Przetarg = t, o.Oferent = a, o.Region = b.Region("R1");
    b.Dodaj(o);
    o.Oferent = c, o.Region = b.Region("R2");
    b.Dodaj(o);
    o.Przetarg = b.Przetarg("U", 0), o.Region = kBrak;
    b.Dodaj(o);
    std::vector<std::string> uwagi;
    const auto rynki = PodzielNaRynki(b.Zakoncz(), {KluczRynku{}}, uwagi);
    ASSERT_EQ(rynki.size(), 2u);
    // The disagreeing tender stays whole, with both bids, in the market of its first bid, R1.
    EXPECT_EQ(rynki[0].Nazwa, "R1");
    EXPECT_EQ(rynki[0].Tabela.Oferty.size(), 2u);
    // A missing key groups the bids under "(brak)", and the second note names that group.
    EXPECT_EQ(rynki[1].Nazwa, "(brak)");
    ASSERT_EQ(uwagi.size(), 2u);
    EXPECT_NE(uwagi[0].find("różnią się kluczem rynku"), std::string::npos);
    EXPECT_NE(uwagi[1].find("(brak)"), std::string::npos);
    std::vector<std::string> u;
    // "Rok" is not the lowercase keyword "year", so it reads like "Województwo" as a column name,
    // and this table has no extra columns.
    EXPECT_THROW(PodzielNaRynki(b.Zakoncz(), CzytajKluczeRynku("Rok"), u), BladWczytywania);
}

// Writes the whole result with the file name "kraj.csv" into a string, so runs can be compared
// byte for byte.
std::string Json(const WynikRynkow& w) {
    std::ostringstream s;
    ZapiszJsonRynkow(s, w, "kraj.csv");
    return s.str();
}

// The allocation market must rank first with a significant strongest signal and a reason that
// starts with the check prefix. "maly", with 2 bidders and 4 bids, must rank last, marked too
// small and with no analysis.
TEST(rynki, planted_allocation_ranks_first_and_small_markets_last) {
    std::vector<std::string> uwagi;
    const auto w = AnalizujRynki(PodzielNaRynki(Kraj(), {KluczRynku{}}, uwagi), Opcje(2));
    ASSERT_EQ(w.Rynki.size(), 5u);
    EXPECT_EQ(w.Rynki[0].Nazwa, "podzielony");
    EXPECT_EQ(w.Rynki[0].Pozycja, 1);
    ASSERT_TRUE(w.Rynki[0].Najsilniejszy);
    EXPECT_LT(w.Rynki[0].Sygnaly[*w.Rynki[0].Najsilniejszy].q, 0.05);
    EXPECT_EQ(w.Rynki[0].Powod.rfind("Do sprawdzenia: ", 0), 0u);
    EXPECT_EQ(w.Rynki[4].Nazwa, "maly");
    EXPECT_TRUE(w.Rynki[4].ZaMaly);
    EXPECT_FALSE(w.Rynki[4].Analiza);
    // q adjusts over the tests of the 4 tested markets: never below p.
    for (const auto& r : w.Rynki)
        for (const auto& s : r.Sygnaly)
            EXPECT_GE(s.q, s.p);
    EXPECT_FALSE(w.Przerwane);
}

TEST(rynki, a_planted_ring_shows_as_pairs_meeting_too_often) {
    // Seed 5 makes both the random market and the outside firms' draws fixed.
    std::mt19937 los(5);
    BudowaPrzetargow b("pierscien.csv");
    DodajRynek(b, "losowy", 10, 20, 5, false, los);
    // Four firms of ten bid together in 15 of 20 tenders; the others each in 4 at random.
    const auto r = b.Region("pierscien");
    for (int f = 0; f < 10; ++f) {
        const auto id = std::string("P").append(std::to_string(f));
        const auto o = b.Oferent(id, id, 0);
        std::vector<int> t(20);
        // iota then resize(15) gives P0 to P3 the same tenders, 0 to 14. So each of their six
        // pairs meets 15 times, against about 4 random tenders for each other firm.
        std::iota(t.begin(), t.end(), 0);
        if (f < 4)
            t.resize(15);
        else {
            std::shuffle(t.begin(), t.end(), los);
            t.resize(4);
        }
        for (const int i : t) {
            Oferta of;
            of.Przetarg = b.Przetarg("P-T" + std::to_string(i), 0);
            of.Oferent = o;
            of.Region = r;
            b.Dodaj(of);
        }
    }
    std::vector<std::string> uwagi;
    const auto w = AnalizujRynki(PodzielNaRynki(b.Zakoncz(), {KluczRynku{}}, uwagi), Opcje(2));
    ASSERT_EQ(w.Rynki.size(), 2u);
    EXPECT_EQ(w.Rynki[0].Nazwa, "pierscien");
    // The ring's pairs meet too often under the fixed margins, adjusted over the pairs and then over the
    // markets' tests; the random market's do not.
    const auto q_pary = [](const WynikRynku& rynek) {
        for (const auto& x : rynek.Sygnaly)
            if (x.Test == "pairs_high_fixed")
                return x.q;
        return 2.0;
    };
    EXPECT_LT(q_pary(w.Rynki[0]), 0.05);
    EXPECT_GT(q_pary(w.Rynki[1]), 0.05);
    EXPECT_LT(w.Rynki[0].Sygnaly[*w.Rynki[0].Najsilniejszy].q, 0.05);
}

// The same markets with 1, 3 or 8 threads must write identical JSON, so no result may depend on
// scheduling.
TEST(rynki, results_are_the_same_whatever_the_threads) {
    std::vector<std::string> uwagi;
    const auto rynki = PodzielNaRynki(Kraj(), {KluczRynku{}}, uwagi);
    const auto jeden = Json(AnalizujRynki(rynki, Opcje(1)));
    EXPECT_EQ(Json(AnalizujRynki(rynki, Opcje(3))), jeden);
    EXPECT_EQ(Json(AnalizujRynki(rynki, Opcje(8))), jeden);
    // A market's seed comes from its name, not from where it stands.
    EXPECT_EQ(ZiarnoRynku(5489, "losowy1"), ZiarnoRynku(5489, "losowy1"));
    EXPECT_NE(ZiarnoRynku(5489, "losowy1"), ZiarnoRynku(5489, "losowy2"));
    EXPECT_NE(ZiarnoRynku(5489, "losowy1"), ZiarnoRynku(5490, "losowy1"));
}

TEST(rynki, the_ranking_writes_many_markets_in_order_as_one_writer) {
    // More markets than one block of the writer's threads: the bytes are the header, then every
    // market as ZapiszJsonRynku writes it on its own, in the ranking's order.
    std::vector<std::string> uwagi;
    // The markets are copied 700 times with a "#i" suffix on each name, enough to exceed one block
    // of the writer's threads.
    const auto rynki = PodzielNaRynki(Kraj(), {KluczRynku{}}, uwagi);
    const auto analiza = AnalizujRynki(rynki, Opcje(1));
    ASSERT_FALSE(analiza.Rynki.empty());
    WynikRynkow wiele = analiza;
    wiele.Rynki.clear();
    for (std::size_t i = 0; i < 700; ++i) {
        wiele.Rynki.push_back(analiza.Rynki[i % analiza.Rynki.size()]);
        wiele.Rynki.back().Nazwa.append(1, '#').append(std::to_string(i));
    }
    std::string oczekiwany;
    for (std::size_t i = 0; i < wiele.Rynki.size(); ++i) {
        std::ostringstream rynek;
        ZapiszJsonRynku(rynek, wiele.Rynki[i], "kraj.csv");
        if (i)
            oczekiwany.push_back(',');
        oczekiwany.append(rynek.str());
    }
    const auto tekst = Json(wiele);
    // The key text ",\"markets\":[" is 12 characters long and the file ends with "]}\n", 3
    // characters. What lies between must be the single markets joined by commas.
    const auto od = tekst.find(",\"markets\":[");
    ASSERT_NE(od, std::string::npos);
    EXPECT_EQ(tekst.substr(od + 12, tekst.size() - od - 12 - 3), oczekiwany);
    EXPECT_EQ(tekst.substr(tekst.size() - 3), "]}\n");
    EXPECT_EQ(nlohmann::json::parse(tekst)["markets"].size(), 700u);
}

TEST(rynki, a_stop_keeps_the_markets_finished) {
    std::vector<std::string> uwagi;
    const auto rynki = PodzielNaRynki(Kraj(), {KluczRynku{}}, uwagi);
    // The stop predicate reads this flag, and the done callback sets it once the second market
    // finishes.
    std::atomic<int> stop{0};
    std::vector<std::string> gotowe;
    const auto w = AnalizujRynki(
        rynki, Opcje(1),
        [&](const WynikRynku& r) {
            gotowe.push_back(r.Nazwa);
            if (gotowe.size() == 2)
                stop = 2;
        },
        {}, [&] { return stop.load() != 0; });
    // Only the two finished markets come back, and the result is marked as interrupted.
    EXPECT_TRUE(w.Przerwane);
    ASSERT_EQ(w.Rynki.size(), 2u);
    // The largest markets are taken first: the two random ones of 40 bids each.
    EXPECT_EQ(gotowe, (std::vector<std::string>{"losowy1", "losowy2"}));
    // The ones that finished carry the same result as in a whole run.
    const auto caly = AnalizujRynki(rynki, Opcje(1));
    for (const auto& r : caly.Rynki) {
        if (r.Nazwa != "losowy1")
            continue;
        for (const auto& s : w.Rynki)
            if (s.Nazwa == "losowy1") {
                // A finished market's first p-value must match the full run, so stopping cannot
                // change the draws of markets already done.
                EXPECT_EQ(s.Sygnaly.front().p, r.Sygnaly.front().p);
            }
    }
}

// The country of kraj_z_cenami.hpp as a bids table: the ring in "pierscien" beside twelve other firms,
// sixteen independent firms in "konkurencja".
TabelaPrzetargow KrajZCenami() {
    BudowaPrzetargow b("ceny.csv");
    // The callback receives each generated bid: its region, tender number, firm, amount and win
    // flag. The tender number doubles as the day, so bids are spread one day apart.
    testy::GenerujKrajZCenami("pierscien", 12, "konkurencja", 16,
                              [&](const std::string& region, int t, int firma, double kwota, bool wygrana) {
                                  Oferta o;
                                  o.Przetarg = b.Przetarg(region + "-" + std::to_string(t), 0);
                                  const auto id = region + "-F" + std::to_string(firma);
                                  o.Oferent = b.Oferent(id, id, 0);
                                  o.Region = b.Region(region);
                                  o.Kwota = kwota;
                                  o.Zwyciezca = wygrana ? 1 : 0;
                                  o.Data = static_cast<std::int64_t>(t) * 86400;
                                  b.Dodaj(o);
                              });
    // The format is set before Zakoncz, so the finished table carries it.
    b.Tabela().Format = "table";
    return b.Zakoncz();
}

// Returns the first signal with the given test name, or null when the market has no such test.
const SygnalRynku* Sygnal(const WynikRynku& r, std::string_view test) {
    for (const auto& s : r.Sygnaly)
        if (s.Test == test)
            return &s;
    return nullptr;
}

TEST(rynki, each_market_carries_its_own_price_screens_and_rings) {
    std::vector<std::string> uwagi;
    const auto rynki = PodzielNaRynki(KrajZCenami(), {KluczRynku{}}, uwagi);
    auto opcje = Opcje(2);
    opcje.Analiza.Proby = 1000;
    const auto w = AnalizujRynki(rynki, opcje);
    ASSERT_EQ(w.Rynki.size(), 2u);
    // The JSON is parsed once, so a failure can print both markets' signals.
    const auto j = nlohmann::json::parse(Json(w));
    EXPECT_EQ(w.Rynki[0].Nazwa, "pierscien") << j["markets"][0]["signals"] << j["markets"][1]["signals"];
    EXPECT_LT(w.Rynki[0].Sygnaly[*w.Rynki[0].Najsilniejszy].q, 0.05);
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& r = w.Rynki[i];
        const auto& m = j["markets"][i];
        // w.Rynki is in rank order, not split order, so the market's own table is found by name.
        const auto& tabela = rynki[r.Nazwa == rynki[0].Nazwa ? 0 : 1].Tabela;
        ASSERT_TRUE(r.Ceny) << r.Nazwa;
        // The screens of the market's tenders compared among themselves alone, as screen gives them for a
        // file of that market's bids.
        nlohmann::json sam = nlohmann::json::array();
        // Screens computed from this market's bids alone must equal the market's "prices.tenders".
        // Screens are therefore never compared across markets.
        for (const auto& e : LiczEkranyPrzetargow(PrzetargiCenowe(tabela)))
            sam.push_back(JsonEkranowPrzetargu(e));
        EXPECT_EQ(m["prices"]["tenders"], sam) << r.Nazwa;
        ASSERT_TRUE(m["rings"].is_object()) << r.Nazwa;
        // The rings list one entry per bidder of the market. Groups appear only when
        // GrupyWBudowie() is true.
        EXPECT_EQ(m["rings"]["firms"].size(), tabela.Oferenci.size());
        EXPECT_EQ(m["rings"]["groups"].is_null(), !GrupyWBudowie());
        EXPECT_FALSE(m["rings"]["pairs"].empty());
        EXPECT_NE(m["findings"][0].get<std::string>().find("Ekrany cenowe: przetargi z ekranami: "),
                  std::string::npos);
    }
    // The rotation test exists only where groups are built. Elsewhere the ring market must have no
    // rotation signal at all.
    if (GrupyWBudowie()) {
        // The ring's turns show in its rotation test, which joins the adjustment across markets; the
        // competitive market has no rotation to speak of.
        const auto* rotacja = Sygnal(w.Rynki[0], "rotation");
        ASSERT_TRUE(rotacja);
        EXPECT_LT(rotacja->q, 0.05) << j["markets"][0]["signals"].dump();
        const auto* inna = Sygnal(w.Rynki[1], "rotation");
        EXPECT_TRUE(!inna || inna->q > 0.05);
        EXPECT_NE(j["markets"][0]["findings"][1].get<std::string>().find("Najsilniejsza rotacja: grupa 1 ("),
                  std::string::npos)
            << j["markets"][0]["findings"];
    } else {
        EXPECT_FALSE(Sygnal(w.Rynki[0], "rotation"));
    }

    // Bids without amounts or winners: neither, and nothing else changes.
    opcje.Analiza.Proby = 300;
    // Kraj has no amounts or winners. Every market must then have null prices and rings and an
    // empty findings list.
    const auto bez =
        nlohmann::json::parse(Json(AnalizujRynki(PodzielNaRynki(Kraj(), {KluczRynku{}}, uwagi), opcje)));
    for (const auto& m : bez["markets"]) {
        EXPECT_TRUE(m["prices"].is_null());
        EXPECT_TRUE(m["rings"].is_null());
        EXPECT_TRUE(m["findings"].empty());
    }
}

// Thread independence must also hold once price screens and rings join the output.
TEST(rynki, prices_and_rings_are_the_same_whatever_the_threads) {
    std::vector<std::string> uwagi;
    const auto rynki = PodzielNaRynki(KrajZCenami(), {KluczRynku{}}, uwagi);
    auto o = Opcje(1);
    o.Analiza.Proby = 300;
    const auto jeden = Json(AnalizujRynki(rynki, o));
    o.Watki = 3;
    EXPECT_EQ(Json(AnalizujRynki(rynki, o)), jeden);
}

} // namespace
} // namespace zmowy

#include "behaviour/formularz_rynkow.hpp"

namespace zmowy {
namespace {

TEST(formularz_rynkow, refuses_boxes_out_of_range_naming_them) {
    struct Przypadek {
        PoleRynkow pole;
        const char* tekst;
        const char* w_komunikacie;
    };
    // The four invalid inputs are cases of draws, threads, CPV digits and an unknown key. Each
    // message must name the allowed range or the offending key.
    for (const auto& [pole, tekst, oczekiwane] : {Przypadek{PoleRynkow::Proby, "0", "od 1 do 2147483647"},
                                                  Przypadek{PoleRynkow::Watki, "0", "od 1 do 1024"},
                                                  Przypadek{PoleRynkow::Klucze, "cpv9", "od 1 do 8"},
                                                  Przypadek{PoleRynkow::Klucze, "Rok", "„Rok”"}}) {
        WidokRynkowPamieci widok;
        FormularzRynkow f(widok);
        // With no data loaded, reading the boxes fails with a fixed message. The later size check
        // of 2 counts that message plus the box's own.
        EXPECT_FALSE(f.CzytajZadanie());
        EXPECT_EQ(widok.Komunikaty().back(), "Najpierw otwórz plik z danymi przetargowymi.");
        f.UstawDane(Kraj(), "kraj.csv");
        widok.UstawTekst(pole, tekst);
        EXPECT_FALSE(f.CzytajZadanie());
        ASSERT_EQ(widok.Komunikaty().size(), 2u);
        EXPECT_NE(widok.Komunikaty().back().find(oczekiwane), std::string::npos) << widok.Komunikaty().back();
    }
}

TEST(formularz_rynkow, shows_the_ranking_and_marks_it_stale_after_a_change) {
    WidokRynkowPamieci widok;
    FormularzRynkow f(widok);
    f.UstawDane(Kraj(), "kraj.csv");
    // Kraj has 50 tenders and 33 bidders. The bid count is taken from a fresh Kraj(), which is
    // equal to the loaded one because the seed is fixed.
    EXPECT_EQ(widok.Napis(NapisRynkow::Wczytane),
              "Oferty: " + std::to_string(Kraj().Oferty.size()) + "; przetargi: 50; oferenci: 33.");
    widok.UstawTekst(PoleRynkow::Proby, "2000");
    widok.UstawTekst(PoleRynkow::Ziarno, "11");
    ASSERT_TRUE(f.Uruchom());
    ASSERT_EQ(widok.Rynki().size(), 5u);
    EXPECT_EQ(widok.Rynki()[0].Rynek, "podzielony");
    EXPECT_TRUE(widok.Rynki()[0].DoSprawdzenia);
    // "maly" is not tested, so its row's signal text says so instead of naming a test.
    EXPECT_EQ(widok.Rynki()[4].Sygnal, "nie testowano");
    EXPECT_TRUE(widok.WynikDostepny());
    EXPECT_NE(widok.Napis(NapisRynkow::Wynik).find("Rynki: 5 (przetestowane: 4"), std::string::npos);
    EXPECT_NE(f.Podsumowanie().find("1. podzielony"), std::string::npos);
    EXPECT_EQ(f.Json().rfind("{\"file\":\"kraj.csv\"", 0), 0u);

    // Changing an option marks the result as stale. It can no longer be downloaded, and the result
    // text starts with a warning.
    f.OpcjeZmienione();
    EXPECT_FALSE(f.WynikAktualny());
    EXPECT_FALSE(widok.WynikDostepny());
    EXPECT_EQ(widok.Napis(NapisRynkow::Wynik).rfind("Wynik poniżej policzono dla innych ustawień", 0), 0u);
}

TEST(formularz_rynkow, a_market_row_opens_its_analysis_prices_and_rings) {
    WidokRynkowPamieci widok;
    FormularzRynkow f(widok);
    f.UstawDane(KrajZCenami(), "ceny.csv");
    widok.UstawTekst(PoleRynkow::Proby, "500");
    widok.UstawTekst(PoleRynkow::Ziarno, "3");
    ASSERT_TRUE(f.Uruchom());
    const WynikRynku* r = f.Rynek(0);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->Nazwa, "pierscien");
    const std::string oferty = std::to_string(r->Oferty);
    f.WybranoRynek(0);
    // The three flags appear to stand for the analysis, prices and firms views. The next test
    // supports this, since a market without amounts shows only the first.
    EXPECT_EQ(widok.Widoki(), (std::array<bool, 3>{true, true, true}));
    // The market text is its name and reason, followed by the price-screen findings.
    EXPECT_EQ(widok.Napis(NapisRynkow::Rynek).rfind("pierscien: " + r->Powod + "\nEkrany cenowe: ", 0), 0u);
    EXPECT_TRUE(f.OtworzAnalizeRynku(0));
    EXPECT_TRUE(f.OtworzCenyRynku(0));
    EXPECT_TRUE(f.OtworzFirmyRynku(0));
    // The window titles count bidders for the analysis, bids for prices, and bids with firms for
    // the rings view.
    EXPECT_EQ(widok.Otwarte(), (std::vector<std::string>{
                                   "analiza: ceny.csv — rynek pierscien (oferenci: 16)",
                                   "ceny: ceny.csv — rynek pierscien (oferty: " + oferty + ")",
                                   "firmy: ceny.csv — rynek pierscien (oferty: " + oferty + ", firmy: 16)"}));
    // The JSON names the rings' firms from the market's own bids, kept with the result.
    const auto j = nlohmann::json::parse(f.Json());
    // Firm names come from the market's own bidders, all prefixed "pierscien-F", not from
    // renumbered indices.
    EXPECT_EQ(j["markets"][0]["rings"]["firms"][0]["bidder"].get<std::string>().rfind("pierscien-F", 0), 0u);
    // The report's page of a market to look at gives its price and rings findings.
    const auto raport = f.Raport("2026-01-01");
    ASSERT_TRUE(raport);
    bool ceny = false, pierscienie = false;
    // The report's blocks are scanned for paragraphs beginning with the price-screen and the rings
    // findings.
    for (const auto& b : raport->Bloki)
        if (const auto* a = std::get_if<AkapitRaportu>(&b)) {
            ceny = ceny || a->Tekst.rfind("Ekrany cenowe: ", 0) == 0;
            pierscienie = pierscienie || a->Tekst.rfind("Pierścienie firm: ", 0) == 0;
        }
    EXPECT_TRUE(ceny);
    EXPECT_TRUE(pierscienie);

    // A result that no longer matches the boxes offers no view.
    f.OpcjeZmienione();
    EXPECT_EQ(widok.Widoki(), (std::array<bool, 3>{}));
    f.WybranoRynek(0);
    EXPECT_EQ(widok.Widoki(), (std::array<bool, 3>{}));
}

TEST(formularz_rynkow, a_market_without_prices_or_not_tested_says_why) {
    WidokRynkowPamieci widok;
    FormularzRynkow f(widok);
    f.UstawDane(Kraj(), "kraj.csv");
    widok.UstawTekst(PoleRynkow::Proby, "500");
    ASSERT_TRUE(f.Uruchom());
    f.WybranoRynek(0);
    // Kraj's bids carry no amounts, so only the analysis view is offered for the top market.
    EXPECT_EQ(widok.Widoki(), (std::array<bool, 3>{true, false, false}));
    EXPECT_FALSE(f.OtworzCenyRynku(0));
    EXPECT_EQ(widok.Komunikaty().back(),
              "Oferty rynku „podzielony” nie podają kwot: ekranów cenowych nie da się policzyć.");
    // Row 4 is "maly", which was never tested. Its rings and analysis are refused with a reason,
    // and no window opens.
    EXPECT_FALSE(f.OtworzFirmyRynku(4));
    EXPECT_EQ(widok.Komunikaty().back().rfind("Rynek „maly”: pierścieni firm nie wyznaczono, bo rynku nie "
                                              "testowano: Za mały do testu",
                                              0),
              0u)
        << widok.Komunikaty().back();
    EXPECT_FALSE(f.OtworzAnalizeRynku(4));
    EXPECT_TRUE(widok.Otwarte().empty());
}

} // namespace
} // namespace zmowy
