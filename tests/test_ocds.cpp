// The OCDS reader on the shapes real publishers write: the bids table it builds (amounts, winners, lots,
// statuses, identities, merged releases), the notes it leaves, its refusals, and every real file of the
// publishers' folder read without a crash and refused only with a reason.

#include "import/ocds.hpp"
#include "import/wczytywanie.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using namespace zmowy;
using Pary = std::set<std::pair<std::string, std::string>>;

Pary ParyOfert(const TabelaOfert& t) {
    Pary p;
    for (std::size_t i = 0; i < t.Oferenci.size(); ++i)
        for (const auto a : t.ObszaryOferenta[i])
            p.emplace(t.Oferenci[i], t.Obszary[a]);
    return p;
}

std::string Uwagi(const std::vector<std::string>& u) {
    std::string s;
    for (const auto& x : u)
        s += x + "\n";
    return s;
}

TabelaPrzetargow Tabela(const std::string& tekst, const OpcjeWczytywania& opcje = {}) {
    BudowaPrzetargow b("d.json");
    CzytajOcds(tekst, "d.json", opcje, b);
    return b.Zakoncz();
}

std::string Blad(std::string_view dane, const OpcjeWczytywania& opcje = {}) {
    try {
        WczytajDane(dane, "d.json", opcje);
    } catch (const BladWczytywania& e) {
        return e.what();
    }
    return "(wczytano bez błędu)";
}

// ---------------------------------------------------------------------------------------------------------
// Bids with prices and winners.

TEST(ocds, bids_carry_amount_currency_winner_estimate_and_date) {
    // p1: two lots, each bid names its lot; the award of L1 goes to F1 (active), one of L2 was cancelled.
    // p2: no lots; a consortium bid (F1 with F3) and F2, in two currencies; the winner F2 has no status.
    const auto t = Tabela(R"({"releases": [
      {"ocid": "p1", "date": "2024-01-05T00:00:00Z", "buyer": {"id": "B", "name": "Gmina"},
       "parties": [{"id": "B", "roles": ["buyer"], "address": {"region": "mazowieckie"}}],
       "tender": {"lots": [{"id": "L1", "value": {"amount": 1000}}, {"id": "L2"}], "value": {"amount": 5000},
                  "tenderPeriod": {"endDate": "2024-02-01T10:00:00+01:00"},
                  "items": [{"classification": {"scheme": "CPV", "id": "45233120-6"}}]},
       "bids": {"details": [
         {"id": "b1", "tenderers": [{"id": "F1", "name": "Alfa"}], "relatedLots": ["L1"], "value": {"amount": 900.5, "currency": "PLN"}},
         {"id": "b2", "tenderers": [{"id": "F2", "name": "Beta"}], "relatedLots": ["L1"], "value": {"amount": 950, "currency": "PLN"}},
         {"id": "b3", "tenderers": [{"id": "F2"}], "relatedLots": ["L2"], "value": {"amount": 10, "currency": "PLN"}}]},
       "awards": [{"id": "a1", "status": "active", "suppliers": [{"id": "F1"}], "relatedLots": ["L1"]},
                  {"id": "a2", "status": "cancelled", "suppliers": [{"id": "F2"}], "relatedLots": ["L2"]}]},
      {"ocid": "p2", "date": "2024-03-01",
       "bids": {"details": [
         {"tenderers": [{"id": "F1"}, {"id": "F3", "name": "Gamma"}], "value": {"amount": 7, "currency": "EUR"}},
         {"tenderers": [{"id": "F2"}], "value": {"amount": 30, "currency": "PLN"}}]},
       "awards": [{"suppliers": [{"id": "F2"}]}]}]})");
    ASSERT_EQ(t.Przetargi.size(), 3u);
    EXPECT_EQ(t.Przetargi[0].Nazwa, "p1/L1");
    EXPECT_EQ(t.Przetargi[0].Postepowanie, "p1");
    EXPECT_EQ(t.Przetargi[0].Czesc, "L1");
    EXPECT_EQ(t.Przetargi[2].Nazwa, "p2");
    EXPECT_EQ(t.Oferenci, (std::vector<std::string>{"Alfa", "Beta", "Gamma"}));
    ASSERT_EQ(t.Oferty.size(), 6u);
    const auto& a = t.Oferty[0];
    EXPECT_EQ(a.Kwota, 900.5);
    EXPECT_EQ(t.Waluty[a.Waluta], "PLN");
    EXPECT_EQ(a.Zwyciezca, 1);
    EXPECT_EQ(a.Szacunek, 1000);   // the lot's value
    EXPECT_EQ(a.Data, 1706778000); // 2024-02-01 09:00 UTC, the end of the tender period
    EXPECT_EQ(t.Regiony[a.Region], "mazowieckie");
    EXPECT_EQ(t.Zamawiajacy[a.Zamawiajacy], "Gmina");
    EXPECT_EQ(t.KodyCpv[t.Przetargi[0].KodyCpv.at(0)], "45233120-6");
    EXPECT_EQ(t.Oferty[1].Zwyciezca, 0);
    EXPECT_EQ(t.Oferty[2].Szacunek, 5000); // L2 has no value: the tender's
    EXPECT_EQ(t.Oferty[2].Zwyciezca, 0);   // its only award was cancelled
    // p2: the release date; the consortium's partner is a row of the same bid, without an amount.
    EXPECT_EQ(t.Oferty[3].Data, 1709251200);
    EXPECT_EQ(t.Oferty[3].Kwota, 7);
    EXPECT_FALSE(t.Oferty[3].Wspolnik);
    EXPECT_TRUE(t.Oferty[4].Wspolnik);
    EXPECT_TRUE(std::isnan(t.Oferty[4].Kwota));
    EXPECT_EQ(t.Oferty[5].Zwyciezca, 1);
    EXPECT_EQ(t.Oferty[3].Zwyciezca, 0);
    EXPECT_FALSE(t.Przetargi[0].WieleWalut);
    EXPECT_TRUE(t.Przetargi[2].WieleWalut);
    EXPECT_NE(Uwagi(t.Ostrzezenia)
                  .find("różnych walutach (oferty zostają, przetarg jest pominięty w obliczeniach "
                        "z cen): „p2”"),
              std::string::npos)
        << Uwagi(t.Ostrzezenia);
    const auto s = PodsumujOdczyt(t);
    EXPECT_EQ(s.Zwyciezcy, 2u);
    EXPECT_EQ(s.BezZwyciezcy, 1u); // p1/L2
}

TEST(ocds, a_bid_on_several_lots_is_in_each_and_counts_once_by_region) {
    const std::string dane = R"({"ocid": "p", "buyer": {"address": {"region": "R"}},
        "tender": {"lots": [{"id": "1"}, {"id": "2"}]},
        "bids": {"details": [{"tenderers": [{"id": "A"}], "value": {"amount": 50}}]}})";
    const auto t = Tabela(dane);
    ASSERT_EQ(t.Oferty.size(), 2u);
    EXPECT_TRUE(std::isnan(t.Oferty[0].Kwota)); // the amount is for both lots together
    EXPECT_TRUE(t.Oferty[1].KolejnaCzesc);
    EXPECT_NE(Uwagi(t.Ostrzezenia).find("kilka części naraz"), std::string::npos);
    OpcjeWczytywania o;
    EXPECT_EQ(ParyOfert(WczytajDane(dane, "d.json", o)), (Pary{{"A", "p/1"}, {"A", "p/2"}}));
    o.Klucz = KluczObszaru::Region;
    const auto r = WczytajDane(dane, "d.json", o);
    EXPECT_EQ(r.Oferty, 1u);
    EXPECT_EQ(r.Duplikaty, 0u);
}

TEST(ocds, the_sample_release_package_gives_the_bids_of_the_polish_spreadsheet) {
    // The same made-up tenders as a Polish CSV and as OCDS: each bid's tender, bidder, amount, winner flag
    // and day alike.
    using Wiersz = std::tuple<std::string, std::string, double, int, std::int64_t>;
    const auto oferty = [](const TabelaPrzetargow& t, std::string_view przedrostek) {
        std::multiset<Wiersz> w;
        for (const auto& o : t.Oferty) {
            auto przetarg = t.Przetargi[o.Przetarg].Postepowanie;
            if (przetarg.rfind(przedrostek, 0) == 0)
                przetarg = przetarg.substr(przedrostek.size());
            w.emplace(przetarg, t.Oferenci[o.Oferent], o.Kwota, o.Zwyciezca,
                      o.Data == kBrakDaty ? kBrakDaty : o.Data / 86400);
        }
        return w;
    };
    const std::filesystem::path k = ZMOWY_PRZYKLADY;
    const auto ocds = WczytajPlikPrzetargow(k / "przetargi_ocds.json");
    const auto csv = WczytajPlikPrzetargow(k / "przetargi_pl.csv");
    ASSERT_EQ(ocds.Oferty.size(), csv.Oferty.size());
    EXPECT_EQ(oferty(ocds, "ocds-przyklad-"), oferty(csv, ""));
    EXPECT_EQ(PodsumujOdczyt(ocds).Zwyciezcy, PodsumujOdczyt(csv).Zwyciezcy);
}

// ---------------------------------------------------------------------------------------------------------
// The shapes of the publishers' files, one fixture each: what is read and what the notes say.

struct Ksztalt {
    const char* nazwa;
    std::string dane;
    OpcjeWczytywania opcje;
    Pary pary;
    std::vector<std::string> uwagi; ///< each found in the notes
};

OpcjeWczytywania Opcje(KluczObszaru klucz, std::string statusy = {}, bool po_nazwie = false) {
    OpcjeWczytywania o;
    o.Klucz = klucz;
    o.StatusyOfert = std::move(statusy);
    o.ScalajPoNazwie = po_nazwie;
    return o;
}

TEST(ocds, publishers_shapes) {
    // The same firm under a new party id in each procedure, its RFC the same; another firm of the same
    // name with another RFC.
    const std::string tozsamosci = R"({"releases": [
      {"ocid": "m1", "parties": [{"id": "x1", "name": "TIENDAS SA", "identifier": {"scheme": "MX-RFC", "id": "TCM1"}}],
       "tender": {"tenderers": [{"id": "x1", "name": "TIENDAS SA"}]}},
      {"ocid": "m2", "parties": [{"id": "x2", "name": "TIENDAS SA", "identifier": {"scheme": "MX-RFC", "id": "TCM1"}},
                                 {"id": "x3", "name": "Tiendas  SA", "identifier": {"scheme": "MX-RFC", "id": "OTRA"}}],
       "tender": {"tenderers": [{"id": "x2"}, {"id": "x3"}]}}]})";
    const std::vector<Ksztalt> ksztalty = {
        {"bidders by legal identifier, namesakes listed",
         tozsamosci,
         {},
         {{"TIENDAS SA", "m1"}, {"TIENDAS SA", "m2"}, {"Tiendas  SA", "m2"}},
         {"tej samej nazwie", "MX-RFC-TCM1, MX-RFC-OTRA", "--merge-by name"}},
        {"--merge-by name",
         tozsamosci,
         Opcje(KluczObszaru::Czesc, {}, true),
         {{"TIENDAS SA", "m1"}, {"TIENDAS SA", "m2"}},
         {}},
        {"tenderers with an identifier alone (neither id nor name)",
         R"({"ocid": "t", "tender": {"tenderers": [{"identifier": {"legalName": "普羅文化", "id": "53374962"}},
                                                   {"identifier": {"legalName": "久裕", "id": "1"}}]}})",
         {},
         {{"普羅文化", "t"}, {"久裕", "t"}},
         {}},
        {"releases of one ocid are one procedure, the latest winning",
         "{\"ocid\": \"j\", \"date\": \"2017-01-01\", \"tender\": {\"tenderers\": [{\"id\": \"A\"}]}}\n"
         "{\"ocid\": \"j\", \"date\": \"2017-03-01\", \"tender\": {\"tenderers\": [{\"id\": \"B\"}]}}\n"
         "{\"ocid\": \"j\", \"date\": \"2017-02-01\", \"tender\": {\"title\": \"plan\"}}\n",
         {},
         {{"B", "j"}},
         {"scalone z wcześniejszymi wydaniami tego samego postępowania („ocid”; pola najnowszego wydania "
          "mają "
          "pierwszeństwo): 2"}},
        {"relatedLot in the singular",
         R"({"ocid": "a", "tender": {"lots": [{"id": "1"}, {"id": "2"}]},
             "bids": {"details": [{"tenderers": [{"id": "A"}], "relatedLot": "2"}]}})",
         {},
         {{"A", "a/2"}},
         {"polem „relatedLot” (w liczbie pojedynczej), czytanym jak „relatedLots”: 1."}},
        {"bid statuses: invited and withdrawn are no bids",
         R"({"ocid": "s", "bids": {"details": [
             {"tenderers": [{"id": "A"}], "status": "valid"}, {"tenderers": [{"id": "B"}], "status": "disqualified"},
             {"tenderers": [{"id": "C"}], "status": "withdrawn"}, {"tenderers": [{"id": "D"}], "status": "invited"},
             {"tenderers": [{"id": "E"}]}]}})",
         {},
         {{"A", "s"}, {"B", "s"}, {"E", "s"}},
         {"liczone disqualified 1, valid 1, bez statusu 1; pominięte invited 1, withdrawn 1"}},
        {"--bid-status chooses",
         R"({"ocid": "s", "bids": {"details": [
             {"tenderers": [{"id": "A"}], "status": "Valid"}, {"tenderers": [{"id": "B"}], "status": "not-qualified"},
             {"tenderers": [{"id": "C"}], "status": "withdrawn"}]}})",
         Opcje(KluczObszaru::Czesc, "valid, withdrawn"),
         {{"A", "s"}, {"C", "s"}},
         {"pominięte not-qualified 1", "(--bid-status valid, withdrawn)"}},
        {"regions differing in case and spacing are one; a region code keys regions",
         R"({"releases": [
           {"ocid": "1", "buyer": {"address": {"region": "Mazowieckie"}}, "tender": {"tenderers": [{"id": "A"}]}},
           {"ocid": "2", "buyer": {"address": {"region": " mazowieckie  "}}, "tender": {"tenderers": [{"id": "B"}]}},
           {"ocid": "3", "buyer": {"address": {"region": "Днепропетровская", "regionCode": "UA-12"}}, "tender": {"tenderers": [{"id": "A"}]}},
           {"ocid": "4", "buyer": {"address": {"region": "Дніпропетровська", "regionCode": "UA-12"}}, "tender": {"tenderers": [{"id": "B"}]}}]})",
         Opcje(KluczObszaru::Region),
         {{"A", "Mazowieckie"}, {"B", "Mazowieckie"}, {"A", "Днепропетровская"}, {"B", "Днепропетровская"}},
         {"liczone jako jeden: ", "„Mazowieckie” = „mazowieckie”",
          "„Днепропетровская” = „Дніпропетровська”"}},
        {"CPV under other scheme names; other schemes counted",
         R"({"ocid": "c", "tender": {"tenderers": [{"id": "A"}], "items": [
             {"classification": {"scheme": "ДК021", "id": "09310000-5"}},
             {"classification": {"scheme": "CPV2008", "id": "15810000-9"},
              "additionalClassifications": [{"scheme": "ДКПП", "id": "35.11"}, {"scheme": "cpv", "id": "15810000-9"}]},
             {"classification": {"scheme": "UNSPSC", "id": "4321"}}]}})",
         Opcje(KluczObszaru::Cpv),
         {{"A", "09310000-5"}, {"A", "15810000-9"}},
         {"spoza CPV (inny schemat; pominięte): 2."}},
        {"pretty-printed packages one after another",
         "{\n \"releases\": [{\"ocid\": \"a\", \"tender\": {\"tenderers\": [{\"id\": \"A\"}]}}]\n}\n"
         "{\n \"releases\": [{\"ocid\": \"b\", \"tender\": {\"tenderers\": [{\"id\": \"B\"}]}}]\n}\n",
         {},
         {{"A", "a"}, {"B", "b"}},
         {"2 dokumentów JSON zapisanych jeden po drugim"}},
        {"a record with its versioned release and its compiled one: the compiled one, no note",
         R"({"ocid": "v", "versionedRelease": {"ocid": "v", "tender": {"id": [{"releaseDate": "2017-01-01", "value": "x"}]}},
             "compiledRelease": {"ocid": "v", "tender": {"tenderers": [{"id": "A"}]}}})",
         {},
         {{"A", "v"}},
         {}},
    };
    for (const auto& k : ksztalty) {
        SCOPED_TRACE(k.nazwa);
        TabelaOfert t;
        ASSERT_NO_THROW(t = WczytajDane(k.dane, "d.json", k.opcje));
        EXPECT_EQ(ParyOfert(t), k.pary);
        const auto u = Uwagi(t.Ostrzezenia);
        for (const auto& x : k.uwagi)
            EXPECT_NE(u.find(x), std::string::npos) << x << "\n" << u;
        if (k.uwagi.empty()) {
            EXPECT_EQ(u, "");
        }
    }
}

TEST(ocds, a_placeholder_bidder_in_every_procedure_is_flagged) {
    std::string dane;
    for (int i = 0; i < 6; ++i)
        dane += "{\"ocid\": \"p" + std::to_string(i) +
                "\", \"tender\": {\"tenderers\": [{\"id\": \"00\", \"name\": \"\"}, {\"id\": \"F" +
                std::to_string(i) + "\"}]}}\n";
    const auto u = Uwagi(WczytajDane(dane, "d.json").Ostrzezenia);
    EXPECT_NE(u.find("Oferent „00” (00) jest w każdym z 6 postępowań pliku"), std::string::npos) << u;
    // Four procedures are too few to tell.
    dane.resize(dane.find("{\"ocid\": \"p4\""));
    EXPECT_EQ(Uwagi(WczytajDane(dane, "d.json").Ostrzezenia).find("w każdym"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------------------
// Refusals that say what was found.

TEST(ocds, a_refusal_says_what_was_found_and_keeps_the_notes) {
    const std::string bez_regionu =
        R"({"releases": [{"ocid": "a", "tender": {"tenderers": [{"id": "A"}, {"id": "B"}]}},
                         {"ocid": "b", "tender": {"tenderers": [{"id": "A"}]}}]})";
    const auto opcje = Opcje(KluczObszaru::Region);
    const auto m = Blad(bez_regionu, opcje);
    EXPECT_NE(m.find("znaleziono 2 oferentów w 2 przetargach (3 ofert), ale żadne postępowanie nie podaje "
                     "regionu zamawiającego"),
              std::string::npos)
        << m;
    EXPECT_NE(m.find("Uwagi odczytu: Postępowania bez regionu zamawiającego (pominięte): 2."),
              std::string::npos)
        << m;
    // The bids themselves are read: only who bid where by region has nothing to show.
    const auto t = WczytajPrzetargi(bez_regionu, "d.json", opcje);
    EXPECT_EQ(t.Oferty.size(), 3u);
    EXPECT_EQ(t.Ostrzezenia,
              (std::vector<std::string>{"Postępowania bez regionu zamawiającego (pominięte): 2."}));
    // Tenderers naming nobody: the note says so within the refusal.
    const auto nikt = Blad(R"({"ocid": "a", "tender": {"tenderers": [{"address": {}}, {}]}})");
    EXPECT_NE(
        nikt.find("nie znaleziono w nim żadnego oferenta. Uwagi odczytu: Oferenci bez „id” i bez „name” "
                  "(pominięci): 2."),
        std::string::npos)
        << nikt;
    // A file of versioned releases alone says what it is.
    const auto wersje =
        Blad(R"({"ocid": "v", "initiationType": [{"releaseDate": "2015-12-22", "releaseID": "1",
                                 "value": "tender"}], "tender": {"id": [{"releaseDate": "2015-12-22", "value": "x"}]}})");
    EXPECT_NE(wersje.find("Wydania wersjonowane („versionedRelease”"), std::string::npos) << wersje;
}

TEST(ocds, json_is_utf8_unless_the_encoding_is_named) {
    const std::string latin1 = "{\"ocid\": \"a\",\n \"tender\": {\"tenderers\": [{\"name\": \"Compa\xf1\xed"
                               "a\"}]}}";
    const auto m = Blad(latin1);
    EXPECT_NE(m.find("wiersz 2: bajty, które nie są znakiem UTF-8"), std::string::npos) << m;
    EXPECT_NE(m.find("--encoding"), std::string::npos) << m;
    for (const char* k : {"iso-8859-1", "windows-1252", "Latin1"}) {
        OpcjeWczytywania o;
        o.Kodowanie = k;
        const auto t = WczytajDane(latin1, "d.json", o);
        EXPECT_EQ(t.Oferenci, (std::vector<std::string>{"Compañía"})) << k;
        EXPECT_EQ(t.Kodowanie, k);
    }
    OpcjeWczytywania o;
    o.Kodowanie = "ebcdic";
    EXPECT_NE(Blad(latin1, o).find("dozwolone: utf-8, windows-1250"), std::string::npos);
    EXPECT_EQ(
        WczytajDane("\xEF\xBB\xBF{\"ocid\": \"a\", \"tender\": {\"tenderers\": [{\"id\": \"Ż\"}]}}", "d.json")
            .Kodowanie,
        "UTF-8 (BOM)");
}

// ---------------------------------------------------------------------------------------------------------
// The publishers' real files.

TEST(ocds, every_real_publishers_file_reads_or_says_why_not) {
    const std::filesystem::path katalog = ZMOWY_OCDS;
    if (!std::filesystem::is_directory(katalog))
        GTEST_SKIP() << "brak " << katalog;
    std::size_t pliki = 0, wczytane = 0;
    for (const auto& wpis : std::filesystem::recursive_directory_iterator(katalog)) {
        if (!wpis.is_regular_file() || wpis.path().extension() != ".json")
            continue;
        ++pliki;
        const auto nazwa = wpis.path().filename().string();
        for (const auto klucz : {KluczObszaru::Czesc, KluczObszaru::Region, KluczObszaru::Cpv}) {
            SCOPED_TRACE(wpis.path().string() + " " + std::to_string(static_cast<int>(klucz)));
            try {
                const auto t = WczytajPlik(wpis.path(), Opcje(klucz));
                EXPECT_FALSE(t.Oferenci.empty());
                wczytane += klucz == KluczObszaru::Czesc;
            } catch (const BladWczytywania& e) {
                // Names the file and gives a reason; a file with bidders says what it found.
                const std::string m = e.what();
                EXPECT_EQ(m.rfind("Plik „" + nazwa + "”", 0), 0u) << m;
                EXPECT_GT(m.size(), Miejsce(nazwa, 0).size() + 10) << m;
                bool oferenci = false;
                try {
                    oferenci = !WczytajPlikPrzetargow(wpis.path(), Opcje(klucz)).Oferenci.empty();
                } catch (const BladWczytywania&) {
                }
                if (oferenci) {
                    EXPECT_NE(m.find("znaleziono"), std::string::npos) << m;
                }
            }
        }
    }
    EXPECT_GT(pliki, 100u);
    EXPECT_GT(wczytane, pliki / 2);
}

} // namespace
