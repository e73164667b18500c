#include "forms/oknorozkladu.hpp"
#include "forms/kursor_wykresu.hpp"
#include "forms/praca_w_tle.hpp"

#include "behaviour/teksty_rozkladu.hpp"

#include "ui_OknoRozkladu.h"

#include <QBarCategoryAxis>
#include <QCloseEvent>
#include <QProgressDialog>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPen>
#include <QPushButton>
#include <QScatterSeries>
#include <QStackedWidget>
#include <QValueAxis>

#include <algorithm>
#include <atomic>
#include <optional>
#include <tuple>
#include <cmath>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace zmowy {

namespace {

/// Up to this many values a distribution is drawn as bars, beyond it as lines.
constexpr std::size_t kMaksSlupkow = 16;

const QString kNazwaDokladnego = QStringLiteral("rozkład dokładny");
const QColor kKolorDokladnego(0x20, 0x6f, 0xc0);
const QColor kKolorCzestosci(0xe0, 0x70, 0x10);
// Short enough for the legend of a chart half the window wide at 1024 pixels.
const QString kNazwaCzestosci = QStringLiteral("częstość w partii prób");
const QColor kKolorObserwacji(0xb0, 0x10, 0x20);

/// A step of 1, 2 or 5 times a power of ten giving about `ile` ticks over `rozpietosc`, at least 1.
double KrokOsi(double rozpietosc, double ile) {
    const double surowy = std::max(1.0, rozpietosc / ile);
    const double potega = std::pow(10.0, std::floor(std::log10(surowy)));
    for (const double m : {1.0, 2.0, 5.0})
        if (m * potega >= surowy)
            return m * potega;
    return 10.0 * potega;
}

/// The observed count as a vertical line over the whole height of the chart, at `x` on its axes, named
/// in the legend; outside the counts drawn (`na_wykresie` false) only its name in the legend.
void DodajObserwacje(QChart* wykres, QAbstractAxis* os_x, QValueAxis* os_y, double x, const QString& nazwa,
                     bool na_wykresie) {
    auto* linia = new QLineSeries;
    linia->setObjectName(QStringLiteral("Obserwacja"));
    linia->setName(nazwa);
    if (na_wykresie) {
        linia->append(x, os_y->min());
        linia->append(x, os_y->max());
    }
    wykres->addSeries(linia);
    linia->attachAxis(os_x);
    linia->attachAxis(os_y);
    linia->setPen(QPen(kKolorObserwacji, 2.0, Qt::DashLine));
}

/// True when the last test's observation lies within the counts drawn.
bool NaWykresie(const WykresRozkladu& z) {
    return z.obserwacja && *z.obserwacja >= 0 && static_cast<std::size_t>(*z.obserwacja) >= z.od &&
           static_cast<std::size_t>(*z.obserwacja) <= z.doo;
}

/// The observation's name in the legend, saying so when it lies outside the counts drawn (beyond every
/// count the distribution can take); empty without a test.
QString OpisObserwacji(const WykresRozkladu& z, const QString& symbol) {
    if (!z.obserwacja)
        return {};
    const QString rownosc = QStringLiteral("%1 = %2").arg(symbol).arg(*z.obserwacja);
    // Short, so that the legend of a narrow chart need not cut it.
    if (!NaWykresie(z))
        return rownosc + QStringLiteral(" (poza wykresem)");
    return QStringLiteral("zaobserwowane ") + rownosc;
}

/// The chart of counts z.od .. z.doo of one distribution, the batch's frequencies beside the exact values
/// and the observed count (`symbol`: t or c) of the last test marked.
QChart* NowyWykres(const QString& tytul, const QString& opis_osi, const WykresRozkladu& z,
                   const QString& symbol, const QFont& czcionka) {
    auto* wykres = new QChart;
    // The window's font throughout, not the chart theme's own.
    QFont tytulowa = czcionka;
    tytulowa.setBold(true);
    wykres->setTitleFont(tytulowa);
    wykres->legend()->setFont(czcionka);
    wykres->setTitle(tytul);
    wykres->setAnimationOptions(QChart::NoAnimation);
    wykres->legend()->setAlignment(Qt::AlignBottom);
    wykres->setLocalizeNumbers(true);

    const std::vector<long double>& p = *z.Dokladny;
    const std::vector<double>& czestosci = *z.Czestosci;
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
    os_y->setLabelsFont(czcionka);
    os_y->setTitleFont(czcionka);
    wykres->addAxis(os_y, Qt::AlignLeft);

    const std::size_t ile = z.doo - z.od + 1;
    const QString obserwacja = OpisObserwacji(z, symbol);
    const bool w_zakresie = NaWykresie(z);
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
        os_x->setLabelsFont(czcionka);
        os_x->setTitleFont(czcionka);
        wykres->addAxis(os_x, Qt::AlignBottom);
        seria->attachAxis(os_x);
        seria->attachAxis(os_y);
        // On a category axis the categories stand at 0, 1, ...
        if (!obserwacja.isEmpty())
            DodajObserwacje(wykres, os_x, os_y,
                            static_cast<double>(*z.obserwacja) - static_cast<double>(z.od), obserwacja,
                            w_zakresie);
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
        os_x->setLabelsFont(czcionka);
        os_x->setTitleFont(czcionka);
        wykres->addAxis(os_x, Qt::AlignBottom);

        // One list of points per series, taken in whole: thousands of points stay quick.
        auto dodaj = [&](QXYSeries& seria, const QString& nazwa, auto wartosc) {
            QList<QPointF> punkty;
            punkty.reserve(static_cast<qsizetype>(ile));
            for (std::size_t i = z.od; i <= z.doo; ++i)
                punkty.append(QPointF(static_cast<double>(i), wartosc(i)));
            seria.setName(nazwa);
            seria.replace(punkty);
        };
        auto* dokladny = new QLineSeries;
        dodaj(*dokladny, kNazwaDokladnego, [&](std::size_t i) { return static_cast<double>(p[i]); });
        dokladny->setPen(QPen(kKolorDokladnego, 2.0));
        // Few values: each exact one marked on the line too.
        dokladny->setPointsVisible(ile <= 60);
        QScatterSeries* partia = nullptr;
        if (z_partia) {
            // The frequencies as squares over the exact line: where they agree both still show.
            partia = new QScatterSeries;
            dodaj(*partia, kNazwaCzestosci, [&](std::size_t i) { return czestosci[i]; });
            partia->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
            partia->setMarkerSize(ile <= 60 ? 7.0 : ile <= 300 ? 5.0 : 3.0);
            partia->setColor(kKolorCzestosci);
            partia->setBorderColor(kKolorCzestosci.darker(130));
        }
        for (QXYSeries* seria : {static_cast<QXYSeries*>(dokladny), static_cast<QXYSeries*>(partia)}) {
            if (!seria)
                continue;
            wykres->addSeries(seria);
            seria->attachAxis(os_x);
            seria->attachAxis(os_y);
        }
        if (!obserwacja.isEmpty())
            DodajObserwacje(wykres, os_x, os_y, static_cast<double>(*z.obserwacja), obserwacja, w_zakresie);
        // The legend shows each series' own mark: the exact line, the batch's squares, the observation.
        wykres->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    }
    return wykres;
}

void ZastapWykres(QChartView* widok, QChart* nowy) {
    QChart* stary = widok->chart();
    widok->setChart(nowy); // the view releases the old chart without deleting it
    delete stary;
}

} // namespace

/// A computing thread hands its result over only while the window lives: the window clears `okno` under
/// the lock when it goes, and a thread posts its result under the same lock (Qt drops events posted to an
/// object that is then deleted). A thread is never waited for: a refusal can take seconds to reach, and
/// closing the program must not wait for it.
/// `pokolenie` counts the computations started: one whose number is no longer the last (the data changed)
/// or whose window is gone stops at its next progress report.
struct OknoRozkladu::Lacze {
    std::mutex zamek;
    OknoRozkladu* okno = nullptr;
    std::atomic<std::uint64_t> pokolenie{0};
};

OknoRozkladu::OknoRozkladu(QWidget* rodzic, OknoKomunikatu komunikat)
    : QWidget(rodzic, Qt::Window), ui_(std::make_unique<Ui::OknoRozkladu>()), formularz_(*this),
      komunikat_(std::move(komunikat)), lacze_(std::make_shared<Lacze>()) {
    lacze_->okno = this;
    ui_->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose, false);
    for (QChartView* widok : {ui_->WykresKolizji, ui_->WykresObszarow})
        widok->setRenderHint(QPainter::Antialiasing);
    kursor_kolizji_ = new KursorWykresu(ui_->WykresKolizji);
    kursor_obszarow_ = new KursorWykresu(ui_->WykresObszarow);
    // In place of one chart whose distribution is beyond the budget: its refusal, as large as the chart.
    const auto Odmowa = [this](QChartView* widok, const QString& nazwa, const QString& opis) {
        auto* l = new QLabel(this);
        l->setObjectName(nazwa);
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumSize(widok->minimumSize());
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->setAccessibleDescription(opis);
        l->setVisible(false);
        ui_->UkladWykresow->insertWidget(ui_->UkladWykresow->indexOf(widok) + 1, l, 1);
        return l;
    };
    odmowa_kolizji_ = Odmowa(ui_->WykresKolizji, QStringLiteral("OdmowaKolizji"),
                             QStringLiteral("Dlaczego nie ma wykresu rozkładu liczby kolizji."));
    odmowa_obszarow_ =
        Odmowa(ui_->WykresObszarow, QStringLiteral("OdmowaObszarow"),
               QStringLiteral("Dlaczego nie ma wykresu rozkładu liczby obszarów konkurencyjnych."));
    connect(ui_->PrzyciskOblicz, &QPushButton::clicked, this, &OknoRozkladu::Oblicz);
    connect(ui_->PoleKolizji, &QLineEdit::returnPressed, this, &OknoRozkladu::Oblicz);
    connect(ui_->PoleObszarow, &QLineEdit::returnPressed, this, &OknoRozkladu::Oblicz);
}

OknoRozkladu::~OknoRozkladu() {
    const std::lock_guard<std::mutex> blokada(lacze_->zamek);
    lacze_->okno = nullptr;
    ++lacze_->pokolenie;
}

void OknoRozkladu::LiczRozklady() {
    formularz_.RozpocznijLiczenie();
    const std::uint64_t numer = ++lacze_->pokolenie;
    LimitRozkladu limit = formularz_.Limit();
    // The note in place of the charts shows the share done, a whole per cent at a time.
    limit.Postep = [lacze = lacze_, numer, pokazane = -1](double udzial) mutable {
        if (lacze->pokolenie != numer)
            return false;
        const int procent = static_cast<int>(100.0 * udzial);
        if (procent == pokazane)
            return true;
        pokazane = procent;
        const std::lock_guard<std::mutex> blokada(lacze->zamek);
        if (OknoRozkladu* okno = lacze->okno) {
            QMetaObject::invokeMethod(
                okno,
                [okno, lacze, numer, procent] {
                    if (lacze->pokolenie == numer && okno->formularz_.Liczone())
                        okno->ui_->OdmowaRozkladu->setText(
                            QString::fromStdString(okno->formularz_.ZamiastWykresow()) +
                            QStringLiteral(" Rozkład liczby kolizji: %1 %.").arg(procent));
                },
                Qt::QueuedConnection);
            return true;
        }
        return false;
    };
    std::thread([lacze = lacze_, numer, rynek = formularz_.Rynek_(), limit = std::move(limit)] {
        auto wynik = std::make_shared<RozkladyRynku>(LiczRozkladyRynku(rynek, limit));
        const std::lock_guard<std::mutex> blokada(lacze->zamek);
        if (OknoRozkladu* okno = lacze->okno)
            QMetaObject::invokeMethod(
                okno,
                [okno, lacze, numer, wynik] {
                    // A computation started later has the last word (it may be of the same market).
                    if (lacze->pokolenie == numer && okno->formularz_.UstawRozklady(std::move(*wynik)))
                        emit okno->RozkladyPrzyjete();
                },
                Qt::QueuedConnection);
    }).detach();
}

QChartView* OknoRozkladu::WykresKolizji() const {
    return ui_->WykresKolizji;
}
QChartView* OknoRozkladu::WykresObszarow() const {
    return ui_->WykresObszarow;
}
QLineEdit* OknoRozkladu::PoleKolizji() const {
    return ui_->PoleKolizji;
}
QLineEdit* OknoRozkladu::PoleObszarow() const {
    return ui_->PoleObszarow;
}
QPushButton* OknoRozkladu::PrzyciskOblicz() const {
    return ui_->PrzyciskOblicz;
}
QLabel* OknoRozkladu::OdmowaRozkladu() const {
    return ui_->OdmowaRozkladu;
}
bool OknoRozkladu::WykresyWidoczne() const {
    return ui_->Wykresy->currentWidget() == ui_->StronaWykresow;
}

std::string OknoRozkladu::Tekst(PoleRozkladu pole) const {
    const QLineEdit* e = pole == PoleRozkladu::PoleKolizji ? ui_->PoleKolizji : ui_->PoleObszarow;
    return e->text().toStdString();
}

void OknoRozkladu::UstawNapis(NapisRozkladu napis, const std::string& tekst) {
    QLabel* l = nullptr;
    switch (napis) {
    case NapisRozkladu::Parametry:
        l = ui_->Parametry;
        break;
    case NapisRozkladu::SredniaKolizji:
        l = ui_->SredniaKolizji;
        break;
    case NapisRozkladu::WariancjaKolizji:
        l = ui_->WariancjaKolizji;
        break;
    case NapisRozkladu::SredniaObszarow:
        l = ui_->SredniaObszarow;
        break;
    case NapisRozkladu::WariancjaObszarow:
        l = ui_->WariancjaObszarow;
        break;
    case NapisRozkladu::OpisPartii:
        l = ui_->OpisPartii;
        break;
    case NapisRozkladu::POgonaKolizji:
        l = ui_->POgonaKolizji;
        break;
    case NapisRozkladu::POgonaObszarow:
        l = ui_->POgonaObszarow;
        break;
    case NapisRozkladu::TekstTestu:
        l = ui_->TekstTestu;
        break;
    case NapisRozkladu::Nieaktualne:
        l = ui_->Nieaktualne;
        l->setVisible(!tekst.empty());
        break;
    }
    l->setText(QString::fromStdString(tekst));
}

void OknoRozkladu::WykresyZmienione() {
    const WykresRozkladu kolizje = formularz_.Wykres(KtoryRozklad::Kolizje);
    const WykresRozkladu obszary = formularz_.Wykres(KtoryRozklad::ObszaryKonkurencyjne);
    if (!kolizje.Dokladny && !obszary.Dokladny) {
        ui_->OdmowaRozkladu->setText(QString::fromStdString(formularz_.ZamiastWykresow()));
        ui_->Wykresy->setCurrentWidget(ui_->StronaOdmowy);
        ZastapWykres(ui_->WykresKolizji, new QChart);
        ZastapWykres(ui_->WykresObszarow, new QChart);
        kursor_kolizji_->Wyczysc();
        kursor_obszarow_->Wyczysc();
        return;
    }
    ui_->Wykresy->setCurrentWidget(ui_->StronaWykresow);
    // Each distribution that is there has its chart; one beyond the budget says so in the chart's place.
    const auto Rysuj = [this](QChartView* widok, KursorWykresu* kursor, QLabel* odmowa, KtoryRozklad ktory,
                              const WykresRozkladu& z, const QString& tytul, const QString& os,
                              const QString& symbol) {
        widok->setVisible(z.Dokladny != nullptr);
        odmowa->setVisible(z.Dokladny == nullptr);
        if (!z.Dokladny) {
            odmowa->setText(tytul + QStringLiteral("\n\n") +
                            QString::fromStdString(formularz_.ZamiastWykresu(ktory)));
            ZastapWykres(widok, new QChart);
            kursor->Wyczysc();
            return;
        }
        odmowa->clear();
        ZastapWykres(widok, NowyWykres(tytul, os, z, symbol, font()));
        const auto* os_y = qobject_cast<const QValueAxis*>(widok->chart()->axes(Qt::Vertical).value(0));
        std::optional<std::size_t> obserwacja;
        if (NaWykresie(z))
            obserwacja = static_cast<std::size_t>(*z.obserwacja);
        kursor->Ustaw(z.od, z.doo, z.doo - z.od + 1 <= kMaksSlupkow, os_y ? os_y->max() : 1.0, obserwacja,
                      [this, ktory](std::size_t i) {
                          return QString::fromStdString(
                              TekstPunktuWykresu(ktory, formularz_.Wykres(ktory), i));
                      });
    };
    Rysuj(ui_->WykresKolizji, kursor_kolizji_, odmowa_kolizji_, KtoryRozklad::Kolizje, kolizje,
          QStringLiteral("Rozkład liczby kolizji w jednej próbie"), QStringLiteral("liczba kolizji"),
          QStringLiteral("t"));
    Rysuj(ui_->WykresObszarow, kursor_obszarow_, odmowa_obszarow_, KtoryRozklad::ObszaryKonkurencyjne,
          obszary, QStringLiteral("Rozkład liczby obszarów konkurencyjnych w jednej próbie"),
          QStringLiteral("liczba obszarów konkurencyjnych"), QStringLiteral("c"));
}

QLabel* OknoRozkladu::OdmowaWykresu(KtoryRozklad ktory) const {
    return ktory == KtoryRozklad::Kolizje ? odmowa_kolizji_ : odmowa_obszarow_;
}

QLabel* OknoRozkladu::Nieaktualne() const {
    return ui_->Nieaktualne;
}

void OknoRozkladu::Oblicz() {
    if (trwa_)
        return;
    std::int64_t t = 0, c = 0;
    try {
        std::tie(t, c) = formularz_.CzytajObserwacje();
    } catch (const std::exception& blad) {
        komunikat_(this, windowTitle(), QString::fromUtf8(blad.what()));
        return;
    }
    trwa_ = true;
    przerwij_ = false;
    for (QWidget* w : {static_cast<QWidget*>(ui_->PrzyciskOblicz), static_cast<QWidget*>(ui_->PoleKolizji),
                       static_cast<QWidget*>(ui_->PoleObszarow)})
        w->setEnabled(false);

    // The exact programmes report a share of their work, the estimate (when a tail is beyond the
    // budget) its draws; the dialog shows whichever runs.
    std::atomic<double> udzial{0.0};
    std::atomic<std::int64_t> losowania{-1}, wszystkie_losowania{0};
    std::optional<ObliczonyTest> wynik;
    const Rynek rynek = formularz_.Rynek_();
    const LimitRozkladu budzet = formularz_.Limit();
    const UstawieniaSzacunku szacunek = formularz_.Szacunek();
    const OpisPostepu opis{QString::fromLatin1(kNazwaPostepu),
                           windowTitle(),
                           QStringLiteral("Trwa dokładne liczenie prawdopodobieństw ogonów…"),
                           QStringLiteral("Przerwij"),
                           kProgPostepuMs,
                           kCoIleZdarzenMs};
    const std::exception_ptr blad = PracujWTle(
        this, opis,
        [&](const std::atomic<bool>& stop) {
            LimitRozkladu limit = budzet;
            limit.Postep = [&](double u) {
                udzial = u;
                return !stop;
            };
            wynik = LiczTestPodzialu(rynek, t, c, limit, szacunek,
                                     [&](std::int64_t wykonane, std::int64_t wszystkie) {
                                         wszystkie_losowania = wszystkie;
                                         losowania = wykonane;
                                         return !stop;
                                     });
        },
        [&](QProgressDialog& dialog) {
            // First the exact tails; then, only when a tail is beyond the budget, its weighted draws, whose
            // share of the whole run is not known before: the bar follows each stage in turn.
            const std::int64_t wykonane = losowania.load();
            if (wykonane < 0) {
                const double u = udzial.load();
                PokazEtap(dialog, opis.Etykieta, {1, 0, "Obliczenie dokładne.", u}, std::nullopt);
                return;
            }
            const std::int64_t wszystkie = std::max<std::int64_t>(wszystkie_losowania.load(), 1);
            const double u = static_cast<double>(wykonane) / static_cast<double>(wszystkie);
            PokazEtap(dialog, QStringLiteral("Szacowanie ogonów poza budżetem obliczeń dokładnych…"),
                      {2, 2, TekstPostepuSzacunku(wykonane, wszystkie), u}, std::nullopt);
        },
        przerwij_);
    for (QWidget* w : {static_cast<QWidget*>(ui_->PrzyciskOblicz), static_cast<QWidget*>(ui_->PoleKolizji),
                       static_cast<QWidget*>(ui_->PoleObszarow)})
        w->setEnabled(true);
    trwa_ = false;

    if (!blad && !(formularz_.Rynek_() == rynek)) {
        // The data changed while it ran: the result is of a market no longer shown.
        formularz_.OdrzucTest();
        return;
    }
    if (!blad) {
        formularz_.PokazTest(*wynik);
        return;
    }
    formularz_.OdrzucTest();
    try {
        std::rethrow_exception(blad);
    } catch (const ObliczeniePrzerwane&) {
        // Stopped on purpose (or by closing the window): nothing to report.
    } catch (const std::exception& e) {
        komunikat_(this, windowTitle(), QString::fromUtf8(e.what()));
    }
}

void OknoRozkladu::closeEvent(QCloseEvent* zdarzenie) {
    if (trwa_)
        przerwij_ = true;
    QWidget::closeEvent(zdarzenie);
}

} // namespace zmowy
