#include "behaviour/formularz.hpp"

#include "model/arytmetyka.hpp"
#include "model/model_zmowy.hpp"
#include "numbers/liczby.hpp"
#include "model/statystyki.hpp"
#include "model/symulacja.hpp"
#include "behaviour/teksty_okna.hpp"

#include <algorithm>

namespace zmowy {

namespace {
constexpr const char* kNazwaF = "Liczba oferentów";
constexpr const char* kNazwaK = "Liczba ofert składanych przez oferenta";
} // namespace

void Formularz::FormCreate() {
    FormCreate(LicznikMilisekund());
}

void Formularz::FormCreate(std::uint32_t ziarno) {
    generator_.UstawZiarno(ziarno);
}

void Formularz::PokazWartosc(Etykieta wartosc, Etykieta podpis, const std::function<std::string()>& tekst) {
    widok_.Pokaz(wartosc);
    widok_.UstawLewa(wartosc, widok_.Lewa(podpis) + widok_.SzerokoscBazowa(podpis) + 10);
    widok_.UstawNapis(wartosc, tekst());
}

void Formularz::Button1Click() {
    m_.LiczbaOfert = StrToInt(widok_.Tekst(Pole::LabeledEdit1));
    m_.LiczbaFirm = CzytajNieujemna(widok_.Tekst(Pole::LabeledEdit2), kNazwaF);
    m_.OfertNaFirme = CzytajNieujemna(widok_.Tekst(Pole::LabeledEdit3), kNazwaK);
    m_.Omega = UstalMocOmegi(m_.LiczbaOfert, m_.LiczbaFirm, m_.OfertNaFirme);
    m_.ZdarzenNaZero = UstalLiczbeZdarzenNiewytapieniaKolizji(m_.LiczbaOfert, m_.LiczbaFirm, m_.OfertNaFirme);
    PokazWartosc(Etykieta::Label4, Etykieta::Label1, [this] {
        return FloatToStr(LiczPrawdopodobienstwoBrakuKolizji(m_.ZdarzenNaZero, m_.Omega));
    });
    PokazWartosc(Etykieta::Label8, Etykieta::Label7, [this] { return FloatToStr(m_.Omega); });
    m_.LiczbaKolizji = LiczMaksymalnaLiczbeKolizji(m_.LiczbaFirm, m_.OfertNaFirme);
    PokazWartosc(Etykieta::Label5, Etykieta::Label2, [this] { return FloatToStr(m_.LiczbaKolizji); });
    m_.LiczbaObszarowKonkurencyjnych = LiczMaksymalnaLiczbeObszarow(m_.LiczbaFirm, m_.OfertNaFirme);
    PokazWartosc(Etykieta::Label6, Etykieta::Label3,
                 [this] { return FloatToStr(ZaokraglijDoParzystej(m_.LiczbaObszarowKonkurencyjnych)); });
}

void Formularz::UstawParametry(const std::string& A, const std::string& F, const std::string& k) {
    m_.LiczbaOfert = StrToInt(A);
    m_.LiczbaFirm = CzytajNieujemna(F, kNazwaF);
    m_.OfertNaFirme = CzytajNieujemna(k, kNazwaK);
    m_.LiczbaKolizji = LiczMaksymalnaLiczbeKolizji(m_.LiczbaFirm, m_.OfertNaFirme);
    m_.LiczbaObszarowKonkurencyjnych = LiczMaksymalnaLiczbeObszarow(m_.LiczbaFirm, m_.OfertNaFirme);
}

void Formularz::Button2Click(const PostepPartii& postep) {
    przerwana_po_ = -1;
    const std::int64_t R = LiczbaKolumnKolizji(m_.LiczbaKolizji);
    CzyscKolizje(m_.Kolizje, R);
    CzyscObszaryKonkurencyjne(m_.ObszaryKonkurencyjne, R);
    siatka_.UstawLiczbeKolumn(ZaokraglijDoParzystej(2.0L + m_.LiczbaKolizji));
    widok_.SiatkaZmieniona();
    m_.LiczbaPowtorzen = StrToInt(widok_.Tekst(Pole::LabeledEdit4));
    const Rynek rynek(m_.LiczbaOfert, m_.LiczbaFirm, m_.OfertNaFirme);
    SprawdzParametryLosowania(rynek);

    Partia partia(rynek, m_.Kolizje, m_.ObszaryKonkurencyjne);
    const std::int64_t N = m_.LiczbaPowtorzen;
    const std::int64_t kawalek = LiczbaProbKawalka(rynek);
    for (std::int64_t wykonane = 0; wykonane < N;) {
        const std::int64_t ile = std::min(kawalek, N - wykonane);
        partia.Wykonaj(generator_, ile);
        wykonane += ile;
        if (postep && wykonane < N && !postep(wykonane, N)) {
            // The grid and the statistics then describe exactly the trials that ran.
            przerwana_po_ = wykonane;
            m_.LiczbaPowtorzen = wykonane;
            break;
        }
    }

    auto kolumny = std::make_shared<KolumnyPartii>();
    const auto ile_kolumn = static_cast<std::size_t>(R + 1);
    kolumny->Kolizje.assign(m_.Kolizje.begin(), m_.Kolizje.begin() + static_cast<std::ptrdiff_t>(ile_kolumn));
    kolumny->ObszaryKonkurencyjne.assign(m_.ObszaryKonkurencyjne.begin(),
                                         m_.ObszaryKonkurencyjne.begin() +
                                             static_cast<std::ptrdiff_t>(ile_kolumn));
    kolumny->N = m_.LiczbaPowtorzen;
    if (kolumny->N == 0) {
        // Column by column, rows 2, 0, 1, 3, 4: with no trials the first quotient, 0/0, stops it.
        for (const int wiersz : {2, 0, 1, 3, 4}) {
            try {
                siatka_.UstawKomorke(1, wiersz, kolumny->Tekst(0, wiersz));
            } catch (...) {
                widok_.SiatkaZmieniona();
                throw;
            }
        }
    }
    siatka_.WypelnijPartia(std::move(kolumny));
    widok_.SiatkaZmieniona();

    LiczSrednieIWariancje();
    widok_.UstawTekst(Pole::LabeledEdit5, TekstTrzyMiejsca(m_.SredniaKolizji));
    widok_.UstawTekst(Pole::LabeledEdit6, TekstTrzyMiejsca(m_.SredniaObszarow));
    LiczPrzedzialy();
    widok_.UstawTekst(Pole::LabeledEdit7, TekstPrzedzialu(m_.LKonKol, m_.PKonKol));
    widok_.UstawTekst(Pole::LabeledEdit8, TekstPrzedzialu(m_.LKonObs, m_.PKonObs));
}

void Formularz::LiczSrednieIWariancje() {
    const TaliePartii t{m_.Kolizje, m_.ObszaryKonkurencyjne, ZaokraglijDoParzystej(m_.LiczbaKolizji),
                        m_.LiczbaOfert, m_.LiczbaPowtorzen};
    m_.SredniaKolizji = DoDouble(LiczWartoscOczekiwanaKolizji(t));
    m_.SredniaObszarow = DoDouble(LiczWartoscOczekiwanaObszarow(t));
    m_.WariancjaKolizji = LiczWariancje(LiczDrugiMomentKolizji(t), m_.SredniaKolizji);
    m_.WariancjaObszarow = LiczWariancje(LiczDrugiMomentObszarow(t), m_.SredniaObszarow);
}

void Formularz::LiczPrzedzialy() {
    long double h = LiczPolowePrzedzialu(m_.WariancjaKolizji, m_.LiczbaPowtorzen);
    m_.LKonKol = DoDouble(m_.SredniaKolizji - h);
    m_.PKonKol = DoDouble(m_.SredniaKolizji + h);
    h = LiczPolowePrzedzialu(m_.WariancjaObszarow, m_.LiczbaPowtorzen);
    m_.LKonObs = DoDouble(m_.SredniaObszarow - h);
    m_.PKonObs = DoDouble(m_.SredniaObszarow + h);
}

void Formularz::MenuItem1Click() {
    widok_.PokazKomunikat(TekstOProgramie());
}

} // namespace zmowy
