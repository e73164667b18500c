#include "forms/oknorozkladu.hpp"

#include "numbers/liczby.hpp"
#include "behaviour/teksty_rozkladu.hpp"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPen>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace zmowy {

namespace {

/// Up to this many values a distribution is drawn as bars, beyond it as lines.
constexpr std::size_t kMaksSlupkow = 16;
/// A value whose exact probability is below this fraction of the largest one is not drawn (unless the
/// batch met it): it would not show, and it keeps a long thin tail from squeezing the chart.
constexpr long double kProgWidocznosci = 1e-9L;

const QString kNazwaDokladnego = QStringLiteral("rozkład dokładny");
const QColor kKolorDokladnego(0x20, 0x6f, 0xc0);
const QColor kKolorCzestosci(0xe0, 0x70, 0x10);
const QString kNazwaCzestosci = QStringLiteral("częstość względna w partii prób");

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

struct Zakres {
    std::size_t od = 0;
    std::size_t doo = 0; // inclusive
    bool przyciety = false;
};

Zakres ZakresWidoczny(const std::vector<long double>& p, const std::vector<double>& czestosci) {
    const long double maks = *std::max_element(p.begin(), p.end());
    const long double prog = maks * kProgWidocznosci;
    Zakres z{p.size(), 0, false};
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i] >= prog || (i < czestosci.size() && czestosci[i] > 0.0)) {
            z.od = std::min(z.od, i);
            z.doo = i;
        }
    }
    z.przyciety = z.od > 0 || z.doo + 1 < p.size();
    return z;
}

/// A step of 1, 2 or 5 times a power of ten giving about `ile` ticks over `rozpietosc`, at least 1.
double KrokOsi(double rozpietosc, double ile) {
    const double surowy = std::max(1.0, rozpietosc / ile);
    const double potega = std::pow(10.0, std::floor(std::log10(surowy)));
    for (const double m : {1.0, 2.0, 5.0})
        if (m * potega >= surowy)
            return m * potega;
    return 10.0 * potega;
}

QChart* NowyWykres(const QString& tytul, const QString& opis_osi, const std::vector<long double>& p,
                   const std::vector<double>& czestosci) {
    auto* wykres = new QChart;
    wykres->setTitle(tytul);
    wykres->setAnimationOptions(QChart::NoAnimation);
    wykres->legend()->setAlignment(Qt::AlignBottom);
    wykres->setLocalizeNumbers(true);

    const Zakres z = ZakresWidoczny(p, czestosci);
    const bool z_partia = !czestosci.empty();
    double maks = 0.0;
    for (std::size_t i = z.od; i <= z.doo; ++i) {
        maks = std::max(maks, static_cast<double>(p[i]));
        if (z_partia)
            maks = std::max(maks, czestosci[i]);
    }

    auto* os_y = new QValueAxis;
    os_y->setRange(0.0, maks > 0.0 ? maks * 1.05 : 1.0);
    os_y->applyNiceNumbers();
    os_y->setLabelFormat(QStringLiteral("%.3g"));
    os_y->setTitleText(QStringLiteral("prawdopodobieństwo"));
    wykres->addAxis(os_y, Qt::AlignLeft);

    const std::size_t ile = z.doo - z.od + 1;
    if (ile <= kMaksSlupkow) {
        auto* dokladny = new QBarSet(kNazwaDokladnego);
        auto* partia = new QBarSet(kNazwaCzestosci);
        dokladny->setColor(kKolorDokladnego);
        partia->setColor(kKolorCzestosci);
        QStringList kategorie;
        for (std::size_t i = z.od; i <= z.doo; ++i) {
            dokladny->append(static_cast<double>(p[i]));
            if (z_partia)
                partia->append(czestosci[i]);
            kategorie.append(QString::number(i));
        }
        auto* seria = new QBarSeries;
        seria->append(dokladny);
        if (z_partia)
            seria->append(partia);
        else
            delete partia;
        wykres->addSeries(seria);
        auto* os_x = new QBarCategoryAxis;
        os_x->append(kategorie);
        os_x->setTitleText(opis_osi);
        wykres->addAxis(os_x, Qt::AlignBottom);
        seria->attachAxis(os_x);
        seria->attachAxis(os_y);
    } else {
        // Whole-number ticks: the range widened to multiples of a round step.
        const double krok = KrokOsi(static_cast<double>(ile - 1), 8.0);
        const double od = std::floor(static_cast<double>(z.od) / krok) * krok;
        const double doo = std::ceil(static_cast<double>(z.doo) / krok) * krok;
        auto* os_x = new QValueAxis;
        os_x->setRange(od, doo);
        os_x->setTickCount(static_cast<int>(std::lround((doo - od) / krok)) + 1);
        os_x->setLabelFormat(QStringLiteral("%.0f"));
        os_x->setTitleText(opis_osi);
        wykres->addAxis(os_x, Qt::AlignBottom);

        // One list of points per series, taken in whole: thousands of points stay quick.
        auto dodaj = [&](const QString& nazwa, auto wartosc) -> QLineSeries* {
            QList<QPointF> punkty;
            punkty.reserve(static_cast<qsizetype>(ile));
            for (std::size_t i = z.od; i <= z.doo; ++i)
                punkty.append(QPointF(static_cast<double>(i), wartosc(i)));
            auto* seria = new QLineSeries;
            seria->setName(nazwa);
            seria->replace(punkty);
            return seria;
        };
        QLineSeries* dokladny =
            dodaj(kNazwaDokladnego, [&](std::size_t i) { return static_cast<double>(p[i]); });
        QLineSeries* partia =
            z_partia ? dodaj(kNazwaCzestosci, [&](std::size_t i) { return czestosci[i]; }) : nullptr;
        for (QLineSeries* seria : {dokladny, partia}) {
            if (!seria)
                continue;
            wykres->addSeries(seria);
            seria->attachAxis(os_x);
            seria->attachAxis(os_y);
        }
        // The frequencies dashed over the exact line, so both show where they agree.
        dokladny->setPen(QPen(kKolorDokladnego, 3.0));
        if (partia)
            partia->setPen(QPen(kKolorCzestosci, 1.5, Qt::DashLine));
    }
    return wykres;
}

void ZastapWykres(QChartView* widok, QChart* nowy) {
    QChart* stary = widok->chart();
    widok->setChart(nowy); // the view releases the old chart without deleting it
    delete stary;
}

/// Entry i: tally[i] / N, for i up to the length of the exact distribution (later entries are 0).
std::vector<double> Czestosci(const std::vector<std::int32_t>& tally, std::int64_t N, std::size_t dlugosc) {
    std::vector<double> wynik(dlugosc, 0.0);
    const std::size_t ile = std::min(dlugosc, tally.size());
    for (std::size_t i = 0; i < ile; ++i)
        wynik[i] = static_cast<double>(tally[i]) / static_cast<double>(N);
    return wynik;
}

QLabel* NowaWartosc(const QString& nazwa, QWidget* rodzic) {
    auto* l = new QLabel(rodzic);
    l->setObjectName(nazwa);
    l->setTextFormat(Qt::PlainText);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

OknoRozkladu::OknoRozkladu(QWidget* rodzic, OknoKomunikatu komunikat)
    : QWidget(rodzic, Qt::Window), komunikat_(std::move(komunikat)) {
    setObjectName(QStringLiteral("OknoRozkladu"));
    setWindowTitle(QString::fromUtf8(kTytulOknaRozkladu));
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* uklad = new QVBoxLayout(this);
    parametry_ = NowaWartosc(QStringLiteral("Parametry"), this);
    uklad->addWidget(parametry_);

    auto* wykresy = new QHBoxLayout;
    for (QChartView** widok : {&wykres_kolizji_, &wykres_obszarow_}) {
        *widok = new QChartView(new QChart, this);
        (*widok)->setRenderHint(QPainter::Antialiasing);
        (*widok)->setMinimumSize(440, 300);
        (*widok)->setFocusPolicy(Qt::NoFocus); // Tab goes between the inputs
        wykresy->addWidget(*widok);
    }
    wykres_kolizji_->setObjectName(QStringLiteral("WykresKolizji"));
    wykres_obszarow_->setObjectName(QStringLiteral("WykresObszarow"));
    uklad->addLayout(wykresy, 1);

    opis_partii_ = NowaWartosc(QStringLiteral("OpisPartii"), this);
    opis_partii_->setWordWrap(true);
    uklad->addWidget(opis_partii_);

    auto* momenty = new QGroupBox(QStringLiteral("Dokładne wartości oczekiwane i wariancje"), this);
    auto* siatka = new QGridLayout(momenty);
    siatka->addWidget(new QLabel(QStringLiteral("wartość oczekiwana"), momenty), 0, 1);
    siatka->addWidget(new QLabel(QStringLiteral("wariancja"), momenty), 0, 2);
    siatka->addWidget(new QLabel(QStringLiteral("Liczba kolizji"), momenty), 1, 0);
    siatka->addWidget(new QLabel(QStringLiteral("Liczba obszarów konkurencyjnych"), momenty), 2, 0);
    srednia_kolizji_ = NowaWartosc(QStringLiteral("SredniaKolizji"), momenty);
    wariancja_kolizji_ = NowaWartosc(QStringLiteral("WariancjaKolizji"), momenty);
    srednia_obszarow_ = NowaWartosc(QStringLiteral("SredniaObszarow"), momenty);
    wariancja_obszarow_ = NowaWartosc(QStringLiteral("WariancjaObszarow"), momenty);
    siatka->addWidget(srednia_kolizji_, 1, 1);
    siatka->addWidget(wariancja_kolizji_, 1, 2);
    siatka->addWidget(srednia_obszarow_, 2, 1);
    siatka->addWidget(wariancja_obszarow_, 2, 2);
    siatka->setHorizontalSpacing(24);
    siatka->setColumnStretch(3, 1);
    uklad->addWidget(momenty);

    auto* test = new QGroupBox(QStringLiteral("Test podziału rynku: dolne ogony rozkładów"), this);
    auto* formularz = new QFormLayout(test);
    pole_kolizji_ = new QLineEdit(test);
    pole_kolizji_->setObjectName(QStringLiteral("PoleKolizji"));
    pole_obszarow_ = new QLineEdit(test);
    pole_obszarow_->setObjectName(QStringLiteral("PoleObszarow"));
    oblicz_ = new QPushButton(QStringLiteral("Oblicz"), test);
    oblicz_->setObjectName(QStringLiteral("PrzyciskOblicz"));
    p_kolizji_ = NowaWartosc(QStringLiteral("POgonaKolizji"), test);
    p_obszarow_ = NowaWartosc(QStringLiteral("POgonaObszarow"), test);
    tekst_testu_ = NowaWartosc(QStringLiteral("TekstTestu"), test);
    tekst_testu_->setWordWrap(true);
    auto* wiersz = new QHBoxLayout;
    wiersz->addWidget(pole_kolizji_);
    wiersz->addWidget(new QLabel(QStringLiteral("zaobserwowana liczba obszarów konkurencyjnych c:"), test));
    wiersz->addWidget(pole_obszarow_);
    wiersz->addWidget(oblicz_);
    formularz->addRow(QStringLiteral("Zaobserwowana liczba kolizji t:"), wiersz);
    formularz->addRow(QStringLiteral("P(liczba kolizji ≤ t):"), p_kolizji_);
    formularz->addRow(QStringLiteral("P(liczba obszarów konkurencyjnych ≤ c):"), p_obszarow_);
    formularz->addRow(tekst_testu_);
    uklad->addWidget(test);

    connect(oblicz_, &QPushButton::clicked, this, &OknoRozkladu::Oblicz);
    connect(pole_kolizji_, &QLineEdit::returnPressed, this, &OknoRozkladu::Oblicz);
    connect(pole_obszarow_, &QLineEdit::returnPressed, this, &OknoRozkladu::Oblicz);

    WyczyscWynikTestu();
    resize(980, 760);
}

OknoRozkladu::~OknoRozkladu() = default;

void OknoRozkladu::UstawRozklad(std::int64_t A, std::int64_t F, std::int64_t k, RozkladDokladny rozklad) {
    A_ = A;
    F_ = F;
    k_ = k;
    rozklad_ = std::move(rozklad);
    proby_partii_ = 0;
    czestosci_kolizji_.clear();
    czestosci_obszarow_.clear();

    parametry_->setText(QStringLiteral("Obszary działania A = %1, oferenci F = %2, ofert na oferenta k = %3.")
                            .arg(A)
                            .arg(F)
                            .arg(k));
    srednia_kolizji_->setText(Q(FloatToStr(DokladnaSredniaKolizji(A, F, k))));
    wariancja_kolizji_->setText(Q(FloatToStr(DokladnaWariancjaKolizji(A, F, k))));
    srednia_obszarow_->setText(Q(FloatToStr(DokladnaSredniaObszarow(A, F, k))));
    wariancja_obszarow_->setText(Q(FloatToStr(DokladnaWariancjaObszarow(A, F, k))));
    WyczyscWynikTestu();
    OdswiezWykresy();
}

void OknoRozkladu::UstawPartie(const std::optional<PartiaRozkladu>& partia) {
    proby_partii_ = 0;
    czestosci_kolizji_.clear();
    czestosci_obszarow_.clear();
    if (partia && partia->A == A_ && partia->F == F_ && partia->k == k_ && partia->N > 0 && partia->Kolizje &&
        partia->ObszaryKonkurencyjne) {
        proby_partii_ = partia->N;
        czestosci_kolizji_ = Czestosci(*partia->Kolizje, partia->N, rozklad_.Kolizje.size());
        czestosci_obszarow_ =
            Czestosci(*partia->ObszaryKonkurencyjne, partia->N, rozklad_.ObszaryKonkurencyjne.size());
    }
    OdswiezWykresy();
}

void OknoRozkladu::OdswiezWykresy() {
    if (rozklad_.Kolizje.empty() || rozklad_.ObszaryKonkurencyjne.empty())
        return;
    ZastapWykres(wykres_kolizji_,
                 NowyWykres(QStringLiteral("Rozkład liczby kolizji w jednej próbie"),
                            QStringLiteral("liczba kolizji"), rozklad_.Kolizje, czestosci_kolizji_));
    ZastapWykres(wykres_obszarow_,
                 NowyWykres(QStringLiteral("Rozkład liczby obszarów konkurencyjnych w jednej próbie"),
                            QStringLiteral("liczba obszarów konkurencyjnych"), rozklad_.ObszaryKonkurencyjne,
                            czestosci_obszarow_));

    QString opis = proby_partii_ > 0
                       ? QStringLiteral("Częstości względne z ostatniej partii: %1 prób.")
                             .arg(Q(FloatToStr(proby_partii_)))
                       : QStringLiteral("Częstości względne: brak partii prób dla tych danych.");
    if (ZakresWidoczny(rozklad_.Kolizje, czestosci_kolizji_).przyciety ||
        ZakresWidoczny(rozklad_.ObszaryKonkurencyjne, czestosci_obszarow_).przyciety)
        opis += QStringLiteral(" Wykresy pomijają wartości o prawdopodobieństwie poniżej jednej miliardowej "
                               "największego.");
    opis_partii_->setText(opis);
}

void OknoRozkladu::WyczyscWynikTestu() {
    p_kolizji_->setText(QStringLiteral("—"));
    p_obszarow_->setText(QStringLiteral("—"));
    tekst_testu_->setText(QStringLiteral("Wpisz zaobserwowane liczby kolizji i obszarów konkurencyjnych i "
                                         "naciśnij „Oblicz”."));
}

void OknoRozkladu::Oblicz() {
    try {
        const std::int64_t t = CzytajObserwowanaLiczbe(pole_kolizji_->text().toStdString(), "Liczba kolizji");
        const std::int64_t c =
            CzytajObserwowanaLiczbe(pole_obszarow_->text().toStdString(), "Liczba obszarów konkurencyjnych");
        const long double p_kol = PrawdopodobienstwoOgona(rozklad_.Kolizje, t);
        const long double p_obs = PrawdopodobienstwoOgona(rozklad_.ObszaryKonkurencyjne, c);
        p_kolizji_->setText(Q(FloatToStr(p_kol)));
        p_obszarow_->setText(Q(FloatToStr(p_obs)));
        tekst_testu_->setText(Q(TekstTestuPodzialu(t, c, p_kol, p_obs)));
    } catch (const std::exception& blad) {
        WyczyscWynikTestu();
        komunikat_(this, windowTitle(), QString::fromUtf8(blad.what()));
    }
}

} // namespace zmowy
