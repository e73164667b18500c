// The window's handlers over a window without widgets: every text, placement and state they leave.

#include "model/arytmetyka.hpp"
#include "behaviour/formularz.hpp"
#include "model/symulacja.hpp"
#include "numbers/liczby.hpp"
#include "behaviour/widok_pamieci.hpp"
#include "tests/oczekiwania.hpp"

#include <gtest/gtest.h>

#include <numeric>

using namespace zmowy;

namespace {

class formularz : public ::testing::Test {
protected:
    void SetUp() override {
        UstawSeparatorDziesietny(".");
        f.FormCreate(20261216u);
    }
    void TearDown() override { UstawSeparatorDziesietny("."); }

    void Dane(const char* A, const char* F, const char* k) {
        w.UstawTekst(Pole::LabeledEdit1, A);
        w.UstawTekst(Pole::LabeledEdit2, F);
        w.UstawTekst(Pole::LabeledEdit3, k);
    }
    void Potwierdz(const char* A, const char* F, const char* k) {
        Dane(A, F, k);
        f.Button1Click();
    }
    void Partia(const char* N) {
        w.UstawTekst(Pole::LabeledEdit4, N);
        f.Button2Click();
    }
    /// Runs `akcja` and returns the message of the error it must raise.
    template <class Akcja>
    std::string Blad(Akcja akcja) {
        return zmowy::testy::TekstBledu(akcja);
    }
    std::vector<std::string> Wiersz(int r) const {
        std::vector<std::string> t;
        for (std::int64_t c = 0; c < f.Siatka().LiczbaKolumn(); ++c)
            t.push_back(f.Siatka().Komorka(c, r));
        return t;
    }
    std::string Napis(Etykieta e) const { return w.Stan(e).napis; }

    WidokPamieci w;
    Formularz f{w};
};

} // namespace

TEST_F(formularz, start_state) {
    EXPECT_EQ(w.Tekst(Pole::LabeledEdit1), "9");
    EXPECT_EQ(w.Tekst(Pole::LabeledEdit2), "3");
    EXPECT_EQ(w.Tekst(Pole::LabeledEdit3), "3");
    EXPECT_EQ(w.Tekst(Pole::LabeledEdit4), "100");
    for (auto p : {Pole::LabeledEdit5, Pole::LabeledEdit6, Pole::LabeledEdit7, Pole::LabeledEdit8})
        EXPECT_EQ(w.Tekst(p), "");
    for (auto e : {Etykieta::Label4, Etykieta::Label5, Etykieta::Label6, Etykieta::Label8})
        EXPECT_FALSE(w.Stan(e).widoczna);
    EXPECT_EQ(Napis(Etykieta::Label4), "Label4");
    EXPECT_EQ(f.Siatka().LiczbaKolumn(), 5);
    EXPECT_EQ(Wiersz(0), (std::vector<std::string>{"", "", "", "", ""}));
    EXPECT_EQ(Wiersz(2)[0], "liczba obszarow konkurencyjnych");
    EXPECT_EQ(Wiersz(4)[0], "rozkład ilości obszarów konkurencyjnych");
    EXPECT_EQ(f.Model().Omega, 0.0);
    EXPECT_EQ(f.Model().LiczbaKolizji, 0.0);
}

TEST_F(formularz, confirmation_texts_and_placements) {
    struct Przypadek {
        const char *A, *F, *k, *omega, *prawdopodobienstwo, *kolizje, *obszary;
    };
    const Przypadek tabela[] = {
        {"4", "2", "2", "36", "0.16666666666666", "2", "2"},
        {"9", "3", "3", "592704", "0.00283446712018", "9", "4"},          // F*k = 9: 4.5 shows the even 4
        {"11", "11", "1", "285311670611", "0.00013990594886", "55", "6"}, // F*k = 11: 5.5 shows 6
        {"10", "5", "2", "184528125", "0.00061454046639", "20", "5"},
        {"3", "2", "3", "1", "0", "3", "3"},
        {"5", "1", "3", "10", "1", "0", "2"},
        {"100", "1", "30", "2.93723398216109E25", "1", "0", "15"},
        {"$A", "x2", "%10", "2025", "0.62222222222222", "2", "2"},
    };
    for (const auto& p : tabela) {
        Potwierdz(p.A, p.F, p.k);
        const auto nazwa = testing::Message() << p.A << " " << p.F << " " << p.k;
        EXPECT_EQ(Napis(Etykieta::Label8), p.omega) << nazwa;
        EXPECT_EQ(Napis(Etykieta::Label4), p.prawdopodobienstwo) << nazwa;
        EXPECT_EQ(Napis(Etykieta::Label5), p.kolizje) << nazwa;
        EXPECT_EQ(Napis(Etykieta::Label6), p.obszary) << nazwa;
        EXPECT_EQ(w.Stan(Etykieta::Label4).lewa, 724);
        EXPECT_EQ(w.Stan(Etykieta::Label8).lewa, 188);
        EXPECT_EQ(w.Stan(Etykieta::Label5).lewa, 204);
        EXPECT_EQ(w.Stan(Etykieta::Label6).lewa, 741);
        for (auto e : {Etykieta::Label4, Etykieta::Label5, Etykieta::Label6, Etykieta::Label8})
            EXPECT_TRUE(w.Stan(e).widoczna);
    }
    EXPECT_EQ(f.Model().LiczbaObszarowKonkurencyjnych, 2.0); // the field keeps the unrounded F*k/2
}

TEST_F(formularz, confirmation_failures_leave_their_state) {
    Potwierdz("9", "3", "3");
    const ModelZmowy przed = f.Model();

    // A refused text stops the handler at that box; the boxes before it are stored.
    EXPECT_EQ(Blad([&] { Potwierdz("1.5", "2", "2"); }), "\"1.5\" is an invalid integer");
    EXPECT_EQ(f.Model().LiczbaOfert, 9);
    EXPECT_EQ(Blad([&] { Potwierdz("7", "", "2"); }), "\"\" is an invalid integer");
    EXPECT_EQ(f.Model().LiczbaOfert, 7);
    EXPECT_EQ(f.Model().LiczbaFirm, 3);
    EXPECT_EQ(Blad([&] { Potwierdz("8", "4", "2 "); }), "\"2 \" is an invalid integer");
    EXPECT_EQ(f.Model().LiczbaFirm, 4);
    EXPECT_EQ(f.Model().OfertNaFirme, 3);
    EXPECT_EQ(f.Model().Omega, przed.Omega);
    EXPECT_EQ(Napis(Etykieta::Label8), "592704");

    // A negative number of bidders or offers is refused before it is stored.
    EXPECT_EQ(Blad([&] {
                  Potwierdz("9", "-2", "3");
              }).rfind("Liczba oferentów musi być liczbą od 0 do 2147483647", 0),
              0u);
    EXPECT_EQ(f.Model().LiczbaFirm, 4);
    EXPECT_EQ(
        Blad([&] { Potwierdz("9", "3", "-1"); }).rfind("Liczba ofert składanych przez oferenta musi", 0), 0u);
    EXPECT_EQ(f.Model().LiczbaFirm, 3);
    EXPECT_EQ(f.Model().OfertNaFirme, 3);

    // The number of events beyond a double: parameters stored, nothing after them.
    EXPECT_EQ(Blad([&] { Potwierdz("100", "100", "2"); }), kOverflow);
    EXPECT_EQ(f.Model().LiczbaFirm, 100);
    EXPECT_EQ(f.Model().Omega, przed.Omega);
    EXPECT_EQ(f.Model().LiczbaKolizji, 9.0);

    // No bidders and more offers than areas: 0 to the power 0.
    EXPECT_EQ(Blad([&] { Potwierdz("2", "0", "3"); }), kInvalidArgument);
    EXPECT_EQ(f.Model().OfertNaFirme, 3);
    EXPECT_EQ(f.Model().Omega, przed.Omega);
}

TEST_F(formularz, more_offers_than_areas_shows_label4_placed_with_its_old_text) {
    EXPECT_EQ(Blad([&] { Potwierdz("3", "2", "5"); }), kInvalidOperation);
    EXPECT_TRUE(w.Stan(Etykieta::Label4).widoczna);
    EXPECT_EQ(w.Stan(Etykieta::Label4).lewa, 724);
    EXPECT_EQ(Napis(Etykieta::Label4), "Label4");
    EXPECT_FALSE(w.Stan(Etykieta::Label8).widoczna);
    EXPECT_EQ(w.Stan(Etykieta::Label8).lewa, 159);
    EXPECT_EQ(f.Model().Omega, 0.0);
    EXPECT_EQ(f.Model().ZdarzenNaZero, 0.0);
    EXPECT_EQ(f.Model().OfertNaFirme, 5);
}

TEST_F(formularz, batch_before_any_confirmation) {
    Partia("100");
    EXPECT_EQ(f.Siatka().LiczbaKolumn(), 2);
    EXPECT_EQ(Wiersz(0)[1], "0");
    EXPECT_EQ(Wiersz(1)[1], "100");
    EXPECT_EQ(Wiersz(2)[1], "100");
    EXPECT_EQ(Wiersz(3)[1], "1");
    EXPECT_EQ(Wiersz(4)[1], "1");
    EXPECT_EQ(w.Tekst(Pole::LabeledEdit5), "0");
    EXPECT_EQ(w.Tekst(Pole::LabeledEdit6), "0");
    EXPECT_EQ(w.Tekst(Pole::LabeledEdit7), "[0 ; 0]");
    EXPECT_EQ(w.Tekst(Pole::LabeledEdit8), "[0 ; 0]");
}

TEST_F(formularz, batch_where_every_trial_is_alike) {
    Potwierdz("3", "2", "3");
    Partia("100");
    EXPECT_EQ(Wiersz(0), (std::vector<std::string>{"", "0", "1", "2", "3"}));
    EXPECT_EQ(Wiersz(1), (std::vector<std::string>{"liczba kolizji", "0", "0", "0", "100"}));
    EXPECT_EQ(Wiersz(2), (std::vector<std::string>{"liczba obszarow konkurencyjnych", "0", "0", "0", "100"}));
    EXPECT_EQ(Wiersz(3)[4], "1");
    EXPECT_EQ(Wiersz(4)[3], "0");
    EXPECT_EQ(w.Tekst(Pole::LabeledEdit5), "3");
    EXPECT_EQ(w.Tekst(Pole::LabeledEdit7), "[3 ; 3]");
    EXPECT_EQ(w.Tekst(Pole::LabeledEdit8), "[3 ; 3]");
}

TEST_F(formularz, batch_with_no_trials_stops_at_the_first_quotient) {
    Potwierdz("9", "3", "3");
    Partia("50");
    const auto poprzedni1 = Wiersz(1), poprzedni3 = Wiersz(3), poprzedni4 = Wiersz(4);
    const auto srednia = f.Model().SredniaKolizji;
    const auto tekst5 = w.Tekst(Pole::LabeledEdit5);
    EXPECT_EQ(Blad([&] { Partia("0"); }), kInvalidOperation);
    EXPECT_EQ(f.Model().LiczbaPowtorzen, 0);
    EXPECT_EQ(Wiersz(2)[1], "0");
    EXPECT_EQ(Wiersz(0)[1], "0");
    EXPECT_EQ(Wiersz(1)[1], "0");
    EXPECT_EQ(Wiersz(3), poprzedni3);
    EXPECT_EQ(Wiersz(4), poprzedni4);
    EXPECT_EQ(Wiersz(1)[2], poprzedni1[2]) << "no other cell is written";
    EXPECT_EQ(f.Model().SredniaKolizji, srednia);
    EXPECT_EQ(w.Tekst(Pole::LabeledEdit5), tekst5);
    EXPECT_EQ(std::accumulate(f.Model().Kolizje.begin(), f.Model().Kolizje.end(), 0), 0);
}

TEST_F(formularz, negative_batch_runs_nothing_and_shows_negative_zeros) {
    Potwierdz("9", "3", "3");
    Partia("-5");
    for (std::int64_t c = 1; c < f.Siatka().LiczbaKolumn(); ++c) {
        EXPECT_EQ(f.Siatka().Komorka(c, 1), "0");
        EXPECT_EQ(f.Siatka().Komorka(c, 3), "-0");
        EXPECT_EQ(f.Siatka().Komorka(c, 4), "-0");
    }
    EXPECT_EQ(w.Tekst(Pole::LabeledEdit5), "0");
    EXPECT_EQ(w.Tekst(Pole::LabeledEdit8), "[0 ; 0]");
}

TEST_F(formularz, refused_trial_count_keeps_the_cells_that_remain) {
    Potwierdz("9", "3", "3");
    Partia("40");
    const auto wiersz1 = Wiersz(1);
    Potwierdz("9", "2", "2"); // R = 2
    EXPECT_EQ(Blad([&] { Partia("sto"); }), "\"sto\" is an invalid integer");
    EXPECT_EQ(f.Siatka().LiczbaKolumn(), 4);
    EXPECT_EQ(Wiersz(1), std::vector<std::string>(wiersz1.begin(), wiersz1.begin() + 4));
    EXPECT_EQ(f.Model().Kolizje, (std::vector<std::int32_t>{0, 0, 0}));
    EXPECT_EQ(f.Model().LiczbaPowtorzen, 40);
    Potwierdz("9", "4", "3"); // R = 18: the added columns start empty
    EXPECT_THROW(Partia(""), EConvertError);
    EXPECT_EQ(f.Siatka().LiczbaKolumn(), 20);
    EXPECT_EQ(f.Siatka().Komorka(3, 1), wiersz1[3]);
    EXPECT_EQ(f.Siatka().Komorka(4, 1), ""); // dropped when the grid had 4 columns
}

TEST_F(formularz, batch_uses_the_last_confirmed_data) {
    Potwierdz("3", "2", "3");
    Dane("50", "9", "1"); // typed, not confirmed
    Partia("30");
    EXPECT_EQ(f.Siatka().LiczbaKolumn(), 5);
    EXPECT_EQ(Wiersz(1)[4], "30");

    // A confirmation refused at the second box stores the new A only; the batch draws from it.
    Dane("6", "x", "1");
    EXPECT_THROW(f.Button1Click(), EConvertError);
    Partia("200");
    EXPECT_NE(Wiersz(1)[4], "200"); // from 6 areas two 3-sets rarely coincide
    EXPECT_EQ(f.Siatka().LiczbaKolumn(), 5);
}

TEST_F(formularz, batch_that_cannot_be_drawn_is_refused_before_any_draw) {
    EXPECT_THROW(Potwierdz("3", "2", "5"), BladArytmetyki);
    const auto komunikat = Blad([&] { Partia("10"); });
    EXPECT_EQ(komunikat.rfind("Nie można wylosować prób", 0), 0u) << komunikat;
    EXPECT_EQ(f.Model().LiczbaPowtorzen, 10);
    EXPECT_EQ(w.Tekst(Pole::LabeledEdit5), "");
}

TEST_F(formularz, batches_start_from_zero_and_replace_everything) {
    Potwierdz("9", "3", "3");
    Partia("100");
    Partia("100");
    std::int64_t suma = 0;
    for (std::int64_t c = 1; c < f.Siatka().LiczbaKolumn(); ++c)
        suma += std::stoll(f.Siatka().Komorka(c, 1));
    EXPECT_EQ(suma, 100);
    // Same seed, same two batches in a fresh window: the same texts.
    WidokPamieci w2;
    Formularz f2(w2);
    f2.FormCreate(20261216u);
    w2.UstawTekst(Pole::LabeledEdit4, "100");
    f2.Button1Click();
    f2.Button2Click();
    f2.Button2Click();
    for (int r = 0; r < 5; ++r)
        for (std::int64_t c = 0; c < f.Siatka().LiczbaKolumn(); ++c)
            EXPECT_EQ(f2.Siatka().Komorka(c, r), f.Siatka().Komorka(c, r));
    EXPECT_EQ(w2.Tekst(Pole::LabeledEdit7), w.Tekst(Pole::LabeledEdit7));
}

TEST_F(formularz, decimal_comma) {
    UstawSeparatorDziesietny(",");
    Potwierdz("4", "2", "2");
    EXPECT_EQ(Napis(Etykieta::Label4), "0,16666666666666");
    Potwierdz("2", "2", "1"); // every trial: 1 collision with probability 1/2
    Partia("4");
    EXPECT_NE(w.Tekst(Pole::LabeledEdit7).find(" ; "), std::string::npos);
    EXPECT_EQ(w.Tekst(Pole::LabeledEdit7).find('.'), std::string::npos);
}

TEST_F(formularz, cancelled_batch_describes_the_trials_it_ran) {
    Potwierdz("9", "3", "3");
    // Enough trials for several pieces of this small market (65536 trials each): stopped at the third look.
    w.UstawTekst(Pole::LabeledEdit4, "1000000");
    int wywolania = 0;
    f.Button2Click([&](std::int64_t, std::int64_t) { return ++wywolania < 3; });
    const std::int64_t N = f.Model().LiczbaPowtorzen;
    EXPECT_EQ(wywolania, 3);
    EXPECT_EQ(f.PrzerwanaPo(), N);
    EXPECT_EQ(N, 3 * LiczbaProbKawalka(Rynek(9, 3, 3)));
    EXPECT_GT(N, 0);
    std::int64_t suma = 0;
    for (std::int64_t c = 1; c < f.Siatka().LiczbaKolumn(); ++c)
        suma += std::stoll(f.Siatka().Komorka(c, 1));
    EXPECT_EQ(suma, N);
}

TEST_F(formularz, about_message) {
    f.MenuItem1Click();
    ASSERT_EQ(w.Komunikaty().size(), 1u);
    EXPECT_NE(w.Komunikaty()[0].find("zmowy"), std::string::npos);
}
