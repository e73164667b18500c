#include "analysis/pierscienie.hpp"

#include "analysis/model_staly.hpp"
#include "numbers/liczby.hpp"

#include <boost/math/special_functions/erf.hpp>

#ifdef ZMOWY_GRAFY
#include <igraph/igraph.h>
#endif

#include <algorithm>
#include <mutex>
#include <cmath>
#include <numeric>
#include <random>
#include <stdexcept>
#include <unordered_map>

namespace zmowy {

bool GrupyWBudowie() {
#ifdef ZMOWY_GRAFY
    return true;
#else
    return false;
#endif
}

std::vector<double> RangiPodejrzen(const std::vector<EkranyPrzetargu>& ekrany) {
    std::vector<double> wyniki(ekrany.size(), std::numeric_limits<double>::quiet_NaN());
    for (std::size_t i = 0; i < ekrany.size(); ++i)
        if (ekrany[i].Wynik)
            wyniki[i] = *ekrany[i].Wynik;
    return RangiPodejrzen(wyniki);
}

std::vector<double> RangiPodejrzen(std::span<const double> wyniki) {
    std::vector<double> znane;
    for (const double v : wyniki)
        if (std::isfinite(v))
            znane.push_back(v);
    std::sort(znane.begin(), znane.end());
    std::vector<double> r(wyniki.size(), std::numeric_limits<double>::quiet_NaN());
    for (std::size_t i = 0; i < wyniki.size(); ++i)
        if (std::isfinite(wyniki[i]))
            r[i] =
                static_cast<double>(znane.end() - std::lower_bound(znane.begin(), znane.end(), wyniki[i])) /
                static_cast<double>(znane.size());
    return r;
}

Margines LiczMargines(std::vector<double>& w) {
    Margines m;
    m.N = static_cast<std::uint32_t>(w.size());
    if (w.empty())
        return m;
    std::sort(w.begin(), w.end());
    const auto Kwantyl = [&](double u) {
        const double h = u * static_cast<double>(w.size() - 1);
        const auto i = static_cast<std::size_t>(std::floor(h));
        const std::size_t j = std::min(i + 1, w.size() - 1);
        return w[i] + (h - static_cast<double>(i)) * (w[j] - w[i]);
    };
    m.Mediana = Kwantyl(0.5);
    m.Q1 = Kwantyl(0.25);
    m.Q3 = Kwantyl(0.75);
    return m;
}

namespace {

/// P(chi^2 with 2k degrees of freedom >= 2x), as -log10: Fisher's combination of k p-values whose
/// logarithms sum to -x.
double FisherMinusLog10Sumy(double x, std::size_t k) {
    if (!(x > 0) || k == 0)
        return 0;
    // P = exp(-x) sum_{i < k} x^i / i!, summed in logs so that a large x stays finite.
    double wyraz = 0, najwiekszy = 0;
    std::vector<double> logi(k);
    for (std::size_t i = 0; i < k; ++i) {
        logi[i] = wyraz;
        najwiekszy = std::max(najwiekszy, wyraz);
        wyraz += std::log(x) - std::log(static_cast<double>(i + 1));
    }
    double suma = 0;
    for (const double l : logi)
        suma += std::exp(l - najwiekszy);
    const double ln_p = -x + najwiekszy + std::log(suma);
    return std::max(0.0, -ln_p / std::log(10.0));
}

/// A part below this level gives a reason; a part that cannot reach it for a firm is left out.
constexpr double kPoziomPowodu = 0.05;
/// Tenders with this many priced bids or more share one class of the cover part's null.
constexpr std::uint32_t kKlasyOferentow = 12;

/// The normal score of an upper tail p: z with P(Z >= z) = p, p kept within (0, 1).
double ZOgona(double p) {
    p = std::clamp(p, 1e-300, 1 - 1e-16);
    return std::sqrt(2.0) * boost::math::erfc_inv(2 * p);
}

/// -log10 P(Z >= z) for a standard normal Z, its asymptotic expansion where the tail is below doubles.
double MinusLog10OgonaNormalnego(double z) {
    const double p = 0.5 * std::erfc(z / std::sqrt(2.0));
    if (p > 1e-280)
        return -std::log10(p);
    const double ln_p =
        -z * z / 2 - std::log(z) - 0.5 * std::log(2 * std::acos(-1.0)) + std::log1p(-1 / (z * z));
    return -ln_p / std::log(10.0);
}

/// For X the number of successes of independent trials with chances q: P(X >= x), and the mid-p
/// P(X > x) + P(X = x) / 2. Exact by convolution up to 4000 trials, beyond by the normal law with the
/// continuity correction.
std::pair<double, double> OgonPoissonaDwumianowy(const std::vector<double>& q, std::uint32_t x) {
    const std::size_t n = q.size();
    if (n > 4000) {
        double m = 0, v = 0;
        for (const double p : q) {
            m += p;
            v += p * (1 - p);
        }
        if (!(v > 0))
            return {x <= m ? 1.0 : 0.0, x <= m ? 0.5 : 0.0};
        const auto Ogon = [&](double y) { return 0.5 * std::erfc((y - m) / std::sqrt(2 * v)); };
        return {Ogon(x - 0.5), Ogon(static_cast<double>(x))};
    }
    std::vector<double> r(n + 1, 0);
    r[0] = 1;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j > 0; --j)
            r[j] = r[j] * (1 - q[i]) + r[j - 1] * q[i];
        r[0] *= 1 - q[i];
    }
    double ogon = 0;
    for (std::size_t j = n; j > x; --j)
        ogon += r[j];
    const double rowne = x <= n ? r[x] : 0;
    return {std::min(1.0, ogon + rowne), std::min(1.0, ogon + rowne / 2)};
}

std::uint64_t Klucz(std::uint32_t a, std::uint32_t b) {
    return (static_cast<std::uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
}

std::string Procent(double u) {
    return FloatToStr(std::round(u * 1000) / 10) + " %";
}

/// A p-value to two significant digits, in the user's number text.
std::string TekstP(double p) {
    if (!(p > 0))
        return FloatToStr(p);
    const double skala = std::pow(10.0, std::floor(std::log10(p)) - 1);
    return FloatToStr(std::round(p / skala) * skala);
}

std::string Liczba(std::uint64_t v) {
    return std::to_string(v);
}

/// The number and the noun in the form for one or for more ("1 przetargu", "12 przetargach").
std::string Liczba(std::uint64_t v, const char* jeden, const char* wiele) {
    return std::to_string(v) + " " + (v == 1 ? jeden : wiele);
}

#ifdef ZMOWY_GRAFY
/// Communities of the graph (Louvain, igraph's multilevel method, the last level), seeded; per vertex its
/// community.
std::vector<std::int64_t> Spolecznosci(std::uint32_t wierzcholki, const std::vector<std::uint32_t>& krawedzie,
                                       const std::vector<double>& wagi, std::uint32_t ziarno) {
    // igraph keeps its generator and error state in globals (this build of it is not thread-safe): the
    // markets' pool of threads finds one market's groups at a time.
    static std::mutex zamek;
    const std::lock_guard blokada(zamek);
    igraph_rng_seed(igraph_rng_default(), ziarno);
    igraph_vector_int_t e;
    igraph_vector_int_init(&e, static_cast<igraph_integer_t>(krawedzie.size()));
    for (std::size_t i = 0; i < krawedzie.size(); ++i)
        VECTOR(e)[i] = krawedzie[i];
    igraph_t g;
    igraph_create(&g, &e, wierzcholki, IGRAPH_UNDIRECTED);
    igraph_vector_t w;
    igraph_vector_init(&w, static_cast<igraph_integer_t>(wagi.size()));
    for (std::size_t i = 0; i < wagi.size(); ++i)
        VECTOR(w)[i] = wagi[i];
    igraph_vector_int_t przynaleznosc;
    igraph_vector_int_init(&przynaleznosc, 0);
    const igraph_error_t blad = igraph_community_multilevel(&g, &w, 1.0, &przynaleznosc, nullptr, nullptr);
    std::vector<std::int64_t> wynik(wierzcholki, -1);
    if (blad == IGRAPH_SUCCESS)
        for (std::uint32_t v = 0; v < wierzcholki; ++v)
            wynik[v] = VECTOR(przynaleznosc)[v];
    igraph_vector_int_destroy(&przynaleznosc);
    igraph_vector_destroy(&w);
    igraph_destroy(&g);
    igraph_vector_int_destroy(&e);
    if (blad != IGRAPH_SUCCESS)
        throw std::runtime_error("igraph: wykrywanie grup nie powiodło się");
    return wynik;
}
#endif

} // namespace

TestRotacji TestujRotacje(const std::vector<std::vector<std::uint32_t>>& oferenci,
                          const std::vector<std::uint32_t>& zwyciezcy, std::uint32_t czlonkowie,
                          std::int64_t N, std::uint64_t ziarno) {
    TestRotacji t;
    std::vector<std::size_t> uzyte;
    for (std::size_t i = 0; i < oferenci.size(); ++i)
        if (oferenci[i].size() >= 2)
            uzyte.push_back(i);
    t.Przetargi = static_cast<std::uint32_t>(uzyte.size());
    // Expected wins with the winner drawn among each tender's member bidders.
    std::vector<double> e(czlonkowie, 0);
    for (const auto i : uzyte)
        for (const auto c : oferenci[i])
            e[c] += 1.0 / static_cast<double>(oferenci[i].size());
    std::vector<double> w(czlonkowie);
    const auto Statystyki = [&](const auto& zwyciezca) {
        std::fill(w.begin(), w.end(), 0.0);
        std::uint32_t powtorzenia = 0;
        std::uint32_t poprzedni = kBrak;
        for (const auto i : uzyte) {
            const std::uint32_t z = zwyciezca(i);
            w[z] += 1;
            powtorzenia += z == poprzedni ? 1 : 0;
            poprzedni = z;
        }
        double d = 0;
        for (std::uint32_t c = 0; c < czlonkowie; ++c)
            if (e[c] > 0)
                d += (w[c] - e[c]) * (w[c] - e[c]) / e[c];
        return std::pair{d, powtorzenia};
    };
    const auto [d, r] = Statystyki([&](std::size_t i) { return zwyciezcy[i]; });
    t.Rownomiernosc = d;
    t.Powtorzenia = r;
    if (uzyte.size() < 2 || N < 1)
        return t;
    t.Losowania = N;
    // The observed value is one of N + 1 exchangeable ones: each value's p is its rank among all of them.
    std::vector<double> ds(static_cast<std::size_t>(N) + 1);
    std::vector<std::uint32_t> rs(ds.size());
    ds[0] = d;
    rs[0] = r;
    std::mt19937_64 g(ziarno);
    for (std::int64_t n = 1; n <= N; ++n) {
        const auto [dn, rn] =
            Statystyki([&](std::size_t i) { return oferenci[i][LosujPonizej(g, oferenci[i].size())]; });
        ds[static_cast<std::size_t>(n)] = dn;
        rs[static_cast<std::size_t>(n)] = rn;
    }
    // Evenness compared with a relative tolerance: sums of the same terms in another order may differ in
    // the last place.
    const auto Mniejsze = [](double x, double y) { return x <= y + 1e-9 * std::max(1.0, std::abs(y)); };
    std::vector<double> sd = ds;
    std::vector<std::uint32_t> sr = rs;
    std::sort(sd.begin(), sd.end());
    std::sort(sr.begin(), sr.end());
    const auto M = static_cast<double>(ds.size());
    const auto PD = [&](double x) {
        return static_cast<double>(
                   std::upper_bound(sd.begin(), sd.end(), x + 1e-9 * std::max(1.0, std::abs(x))) -
                   sd.begin()) /
               M;
    };
    const auto PR = [&](std::uint32_t x) {
        return static_cast<double>(std::upper_bound(sr.begin(), sr.end(), x) - sr.begin()) / M;
    };
    t.PRownomiernosci = PD(d);
    t.PRegularnosci = PR(r);
    const double m0 = std::min(t.PRownomiernosci, t.PRegularnosci);
    std::size_t b = 0;
    for (std::size_t n = 0; n < ds.size(); ++n)
        b += Mniejsze(std::min(PD(ds[n]), PR(rs[n])), m0) ? 1 : 0;
    t.PRotacji = static_cast<double>(b) / M;
    return t;
}

const ParaPierscienia* WynikPierscieni::Znajdz(std::uint32_t a, std::uint32_t b) const {
    if (a > b)
        std::swap(a, b);
    const auto it =
        std::lower_bound(PoKluczu.begin(), PoKluczu.end(), Klucz(a, b),
                         [&](std::uint32_t r, std::uint64_t k) { return Klucz(Pary[r].a, Pary[r].b) < k; });
    if (it == PoKluczu.end() || Pary[*it].a != a || Pary[*it].b != b)
        return nullptr;
    return &Pary[*it];
}

OslonaPary WynikPierscieni::Oslona(std::size_t r) const {
    const ParaPierscienia& p = Pary[r];
    std::vector<double> pary, inni;
    for (std::uint32_t x = PoczatekWspolnych[r]; x < PoczatekWspolnych[r + 1]; ++x) {
        const std::uint32_t t = Wspolne[x];
        const std::uint32_t z = Zwyciezca[t];
        if (z != p.a && z != p.b)
            continue;
        const std::uint32_t drugi = z == p.a ? p.b : p.a;
        double kwota_z = std::numeric_limits<double>::quiet_NaN();
        for (std::uint32_t u = PoczatekUdzialow[t]; u < PoczatekUdzialow[t + 1]; ++u)
            if (Udzialy[u].Oferent == z)
                kwota_z = Udzialy[u].Kwota;
        if (!(kwota_z > 0))
            continue;
        for (std::uint32_t u = PoczatekUdzialow[t]; u < PoczatekUdzialow[t + 1]; ++u) {
            const Udzial& d = Udzialy[u];
            if (d.Oferent == z || !std::isfinite(d.Kwota))
                continue;
            (d.Oferent == drugi ? pary : inni).push_back((d.Kwota - kwota_z) / kwota_z);
        }
    }
    return {LiczMargines(pary), LiczMargines(inni)};
}

WynikPierscieni AnalizujPierscienie(const TabelaPrzetargow& tabela, const OpcjePierscieni& opcje) {
    WynikPierscieni w;
    const auto T = static_cast<std::uint32_t>(tabela.Przetargi.size());
    const auto F = static_cast<std::uint32_t>(tabela.Oferenci.size());
    w.A = opcje.A > 0 ? opcje.A : static_cast<std::int64_t>(T);
    w.PoziomQ = opcje.PoziomQ;
    w.MalyMargines = opcje.MalyMargines;
    w.WszystkiePary = static_cast<std::uint64_t>(F) * (F > 0 ? F - 1 : 0) / 2;
    w.Firmy.resize(F);

    // Per tender its distinct bidders with their lowest amount (a consortium's further members are there,
    // without an amount), and its winner.
    const OfertyPrzetargow grupy = PogrupujOferty(tabela);
    w.PoczatekUdzialow.assign(T + 1, 0);
    w.Zwyciezca.assign(T, kBrak);
    std::vector<WynikPierscieni::Udzial> bufor;
    for (std::uint32_t t = 0; t < T; ++t) {
        bufor.clear();
        std::uint32_t zwyciezca = kBrak, zwyciezcow = 0;
        for (const auto i : grupy.Przetargu(t)) {
            const Oferta& o = tabela.Oferty[i];
            if (o.Oferent == kBrak)
                continue;
            const bool cena = !o.Wspolnik && std::isfinite(o.Kwota);
            bufor.push_back({o.Oferent, cena ? o.Kwota : std::numeric_limits<double>::quiet_NaN()});
            if (!o.Wspolnik && o.Zwyciezca == 1 && zwyciezca != o.Oferent) {
                zwyciezca = o.Oferent;
                ++zwyciezcow;
            }
        }
        std::sort(bufor.begin(), bufor.end(), [](const auto& x, const auto& y) {
            // NaN last within a bidder, so that its first entry carries its lowest amount.
            if (x.Oferent != y.Oferent)
                return x.Oferent < y.Oferent;
            return std::isfinite(x.Kwota) && (!std::isfinite(y.Kwota) || x.Kwota < y.Kwota);
        });
        bufor.erase(std::unique(bufor.begin(), bufor.end(),
                                [](const auto& x, const auto& y) { return x.Oferent == y.Oferent; }),
                    bufor.end());
        w.Udzialy.insert(w.Udzialy.end(), bufor.begin(), bufor.end());
        w.PoczatekUdzialow[t + 1] = static_cast<std::uint32_t>(w.Udzialy.size());
        w.Zwyciezca[t] = zwyciezcow == 1 ? zwyciezca : kBrak;
    }

    // Per firm: tenders, wins, and its losing bids' margins.
    std::vector<std::uint32_t> k(F, 0);
    std::uint64_t przegranych = 0, bliskich = 0;
    // The losing bids by the priced bidders of their tender (kKlasyOferentow and more together): a losing
    // bid is close to the winner more often in a crowded tender, so each is compared with its own class.
    std::vector<std::uint64_t> przegrane_klasy(kKlasyOferentow + 1, 0), bliskie_klasy(kKlasyOferentow + 1, 0);
    struct Przegrana {
        std::uint32_t Oferent, Klasa;
    };
    std::vector<Przegrana> przegrane_firm;
    for (std::uint32_t t = 0; t < T; ++t) {
        const std::uint32_t z = w.Zwyciezca[t];
        double kwota_z = std::numeric_limits<double>::quiet_NaN();
        for (std::uint32_t u = w.PoczatekUdzialow[t]; u < w.PoczatekUdzialow[t + 1]; ++u) {
            ++k[w.Udzialy[u].Oferent];
            if (w.Udzialy[u].Oferent == z)
                kwota_z = w.Udzialy[u].Kwota;
        }
        if (z == kBrak)
            continue;
        ++w.Firmy[z].Wygrane;
        if (!(kwota_z > 0))
            continue;
        std::uint32_t z_cena = 0;
        for (std::uint32_t u = w.PoczatekUdzialow[t]; u < w.PoczatekUdzialow[t + 1]; ++u)
            z_cena += std::isfinite(w.Udzialy[u].Kwota) ? 1 : 0;
        const std::uint32_t klasa = std::min(z_cena, kKlasyOferentow);
        for (std::uint32_t u = w.PoczatekUdzialow[t]; u < w.PoczatekUdzialow[t + 1]; ++u) {
            const auto& d = w.Udzialy[u];
            if (d.Oferent == z || !std::isfinite(d.Kwota))
                continue;
            const double m = (d.Kwota - kwota_z) / kwota_z;
            const bool blisko = m >= 0 && m <= opcje.MalyMargines;
            FirmaPierscienia& f = w.Firmy[d.Oferent];
            ++f.Przegrane;
            f.Bliskie += blisko ? 1 : 0;
            ++przegranych;
            bliskich += blisko ? 1 : 0;
            ++przegrane_klasy[klasa];
            bliskie_klasy[klasa] += blisko ? 1 : 0;
            przegrane_firm.push_back({d.Oferent, klasa});
        }
    }
    if (przegranych > 0)
        w.UdzialBliskichRynku = static_cast<double>(bliskich) / static_cast<double>(przegranych);

    // The pairs that bid together: one key per shared tender, sorted, runs counted.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> spotkania;
    for (std::uint32_t t = 0; t < T; ++t)
        for (std::uint32_t x = w.PoczatekUdzialow[t]; x < w.PoczatekUdzialow[t + 1]; ++x)
            for (std::uint32_t y = x + 1; y < w.PoczatekUdzialow[t + 1]; ++y)
                spotkania.emplace_back(Klucz(w.Udzialy[x].Oferent, w.Udzialy[y].Oferent), t);
    std::sort(spotkania.begin(), spotkania.end());
    w.PoczatekWspolnych.push_back(0);
    w.Wspolne.reserve(spotkania.size());
    for (std::size_t x = 0; x < spotkania.size();) {
        std::size_t y = x;
        ParaPierscienia p;
        p.a = static_cast<std::uint32_t>(spotkania[x].first >> 32);
        p.b = static_cast<std::uint32_t>(spotkania[x].first);
        for (; y < spotkania.size() && spotkania[y].first == spotkania[x].first; ++y) {
            const std::uint32_t t = spotkania[y].second;
            w.Wspolne.push_back(t);
            p.WygraneA += w.Zwyciezca[t] == p.a ? 1 : 0;
            p.WygraneB += w.Zwyciezca[t] == p.b ? 1 : 0;
        }
        p.Wspolne = static_cast<std::uint32_t>(y - x);
        w.Pary.push_back(p);
        w.PoczatekWspolnych.push_back(static_cast<std::uint32_t>(w.Wspolne.size()));
        x = y;
    }
    spotkania = {};

    // The exact upper tails, once per distinct (min k, max k, s); the adjustment over all F (F - 1) / 2
    // pairs: those that never met have p = 1 and only add ranks whose m p / j is at least 1.
    {
        std::unordered_map<unsigned __int128, long double> ogony;
        std::vector<long double> p(w.Pary.size());
        for (std::size_t r = 0; r < w.Pary.size(); ++r) {
            const ParaPierscienia& para = w.Pary[r];
            const auto K = static_cast<unsigned __int128>(std::min(k[para.a], k[para.b]));
            const auto n = static_cast<unsigned __int128>(std::max(k[para.a], k[para.b]));
            const unsigned __int128 klucz = (K << 80) | (n << 40) | para.Wspolne;
            auto [miejsce, nowy] = ogony.try_emplace(klucz, 0.0L);
            if (nowy)
                miejsce->second = OgonHipergeometrycznyGorny(w.A, k[para.a], k[para.b], para.Wspolne);
            p[r] = miejsce->second;
        }
        const auto q = PoprawkaBH(p, w.WszystkiePary);
        for (std::size_t r = 0; r < w.Pary.size(); ++r) {
            w.Pary[r].PGorny = static_cast<double>(p[r]);
            w.Pary[r].QGorny = static_cast<double>(q[r]);
        }
    }
    if (opcje.ParyStale) {
        w.Staly = true;
        for (const Para& s : *opcje.ParyStale) {
            // Pairs are in key order here: a binary search by (a, b).
            const std::uint64_t klucz = Klucz(s.a, s.b);
            const auto it =
                std::lower_bound(w.Pary.begin(), w.Pary.end(), klucz,
                                 [](const auto& p, std::uint64_t x) { return Klucz(p.a, p.b) < x; });
            if (it != w.Pary.end() && Klucz(it->a, it->b) == klucz) {
                it->PGornyStaly = s.PGornyStaly;
                it->QGornyStaly = s.QGornyStaly;
            }
        }
    }
    // Each firm's market: the tenders of the firm and of every firm it met. A pair is tested again within
    // the smaller of its two markets (each holds both firms' tenders, since they met), so that firms that
    // share a region, a trade or a buyer are not taken for a ring only for bidding where the others do.
    // Per firm its tenders, ascending.
    std::vector<std::uint32_t> poczatek(F + 1, 0), przetargi(w.Udzialy.size());
    for (const auto& d : w.Udzialy)
        ++poczatek[d.Oferent + 1];
    for (std::uint32_t f = 0; f < F; ++f)
        poczatek[f + 1] += poczatek[f];
    {
        std::vector<std::uint32_t> miejsce_f(poczatek.begin(), poczatek.end() - 1);
        for (std::uint32_t t = 0; t < T; ++t)
            for (std::uint32_t u = w.PoczatekUdzialow[t]; u < w.PoczatekUdzialow[t + 1]; ++u)
                przetargi[miejsce_f[w.Udzialy[u].Oferent]++] = t;
    }
    {
        std::vector<std::uint32_t> znak_f(F, kBrak), znak_t(T, kBrak);
        for (std::uint32_t f = 0; f < F; ++f) {
            std::uint32_t rynek = 0;
            znak_f[f] = f;
            const auto Dodaj = [&](std::uint32_t g) {
                for (std::uint32_t x = poczatek[g]; x < poczatek[g + 1]; ++x)
                    if (znak_t[przetargi[x]] != f) {
                        znak_t[przetargi[x]] = f;
                        ++rynek;
                    }
            };
            Dodaj(f);
            for (std::uint32_t x = poczatek[f]; x < poczatek[f + 1]; ++x) {
                const std::uint32_t t = przetargi[x];
                for (std::uint32_t u = w.PoczatekUdzialow[t]; u < w.PoczatekUdzialow[t + 1]; ++u) {
                    const std::uint32_t g = w.Udzialy[u].Oferent;
                    if (znak_f[g] != f) {
                        znak_f[g] = f;
                        Dodaj(g);
                    }
                }
            }
            w.Firmy[f].Rynek = rynek;
        }
        std::unordered_map<unsigned __int128, long double> ogony;
        std::vector<long double> p(w.Pary.size());
        for (std::size_t r = 0; r < w.Pary.size(); ++r) {
            ParaPierscienia& para = w.Pary[r];
            para.Rynek = std::min(w.Firmy[para.a].Rynek, w.Firmy[para.b].Rynek);
            const auto K = static_cast<unsigned __int128>(std::min(k[para.a], k[para.b]));
            const auto n = static_cast<unsigned __int128>(std::max(k[para.a], k[para.b]));
            const unsigned __int128 klucz =
                (static_cast<unsigned __int128>(para.Rynek) << 96) | (K << 64) | (n << 32) | para.Wspolne;
            auto [miejsce, nowy] = ogony.try_emplace(klucz, 0.0L);
            if (nowy)
                miejsce->second = OgonHipergeometrycznyGorny(para.Rynek, k[para.a], k[para.b], para.Wspolne);
            p[r] = miejsce->second;
        }
        const auto q = PoprawkaBH(p, w.WszystkiePary);
        for (std::size_t r = 0; r < w.Pary.size(); ++r) {
            w.Pary[r].PRynku = static_cast<double>(p[r]);
            w.Pary[r].QRynku = static_cast<double>(q[r]);
        }
    }
    const auto Q = [&](const ParaPierscienia& p) { return p.QRynku; };
    const auto P = [&](const ParaPierscienia& p) { return p.PRynku; };
    std::vector<std::uint32_t> partnerzy(F, 0), najlepsza_para(F, kBrak);

    // Groups: communities of the graph of pairs below the level.
    std::vector<std::int64_t> grupa_firmy(F, -1);
    if (!GrupyWBudowie()) {
        w.Ostrzezenia.emplace_back(kBrakGrup);
    } else {
        w.Grupy = true;
        std::vector<std::uint32_t> wierzcholek(F, kBrak), firma;
        std::vector<std::uint32_t> krawedzie;
        std::vector<double> wagi;
        for (const auto& p : w.Pary) {
            if (!(Q(p) < opcje.PoziomQ))
                continue;
            for (const std::uint32_t f : {p.a, p.b})
                if (wierzcholek[f] == kBrak) {
                    wierzcholek[f] = static_cast<std::uint32_t>(firma.size());
                    firma.push_back(f);
                }
            krawedzie.push_back(wierzcholek[p.a]);
            krawedzie.push_back(wierzcholek[p.b]);
            wagi.push_back(static_cast<double>(p.Wspolne));
        }
#ifdef ZMOWY_GRAFY
        if (!firma.empty()) {
            const auto s =
                Spolecznosci(static_cast<std::uint32_t>(firma.size()), krawedzie, wagi, opcje.Ziarno);
            std::int64_t ile = 0;
            for (const auto v : s)
                ile = std::max(ile, v + 1);
            std::vector<std::vector<std::uint32_t>> czlonkowie(static_cast<std::size_t>(ile));
            for (std::size_t v = 0; v < s.size(); ++v)
                if (s[v] >= 0)
                    czlonkowie[static_cast<std::size_t>(s[v])].push_back(firma[v]);
            for (auto& c : czlonkowie)
                std::sort(c.begin(), c.end());
            std::sort(czlonkowie.begin(), czlonkowie.end(), [](const auto& x, const auto& y) {
                return x.size() != y.size() ? x.size() > y.size() : x < y;
            });
            for (auto& c : czlonkowie) {
                if (c.size() < 2)
                    continue;
                GrupaPierscienia g;
                g.Id = static_cast<std::uint32_t>(w.GrupyFirm.size() + 1);
                g.Czlonkowie = std::move(c);
                for (const auto f : g.Czlonkowie)
                    grupa_firmy[f] = g.Id;
                w.GrupyFirm.push_back(std::move(g));
            }
        }
#else
        (void)wagi;
#endif
    }

    // Per group: its tenders in time, wins, rotation and cover margins.
    std::vector<std::int64_t> data(T, kBrakDaty);
    for (const Oferta& o : tabela.Oferty)
        if (o.Data != kBrakDaty && (data[o.Przetarg] == kBrakDaty || o.Data < data[o.Przetarg]))
            data[o.Przetarg] = o.Data;
    std::vector<std::uint32_t> miejsce(F, kBrak), czlonkow_w(T, 0);
    for (auto& g : w.GrupyFirm) {
        for (std::uint32_t c = 0; c < g.Czlonkowie.size(); ++c)
            miejsce[g.Czlonkowie[c]] = c;
        // The group's tenders: those where a second member's bid is counted.
        std::vector<std::uint32_t> kandydaci;
        for (const auto f : g.Czlonkowie)
            for (std::uint32_t x = poczatek[f]; x < poczatek[f + 1]; ++x)
                if (++czlonkow_w[przetargi[x]] == 2)
                    kandydaci.push_back(przetargi[x]);
        for (const auto f : g.Czlonkowie)
            for (std::uint32_t x = poczatek[f]; x < poczatek[f + 1]; ++x)
                czlonkow_w[przetargi[x]] = 0;
        std::sort(kandydaci.begin(), kandydaci.end());
        std::stable_sort(kandydaci.begin(), kandydaci.end(), [&](std::uint32_t x, std::uint32_t y) {
            // Tenders without a date keep their place after the dated ones.
            const std::int64_t dx = data[x] == kBrakDaty ? std::numeric_limits<std::int64_t>::max() : data[x];
            const std::int64_t dy = data[y] == kBrakDaty ? std::numeric_limits<std::int64_t>::max() : data[y];
            return dx < dy;
        });
        g.Przetargi = kandydaci;
        g.Wygrane.assign(g.Czlonkowie.size(), 0);
        std::vector<std::vector<std::uint32_t>> oferenci;
        std::vector<std::uint32_t> zwyciezcy;
        std::vector<double> oslona, inni;
        for (const auto t : g.Przetargi) {
            const std::uint32_t z = w.Zwyciezca[t];
            if (z == kBrak || miejsce[z] == kBrak)
                continue;
            ++g.Wygrane[miejsce[z]];
            ++g.WygraneCzlonkow;
            oferenci.emplace_back();
            double kwota_z = std::numeric_limits<double>::quiet_NaN();
            for (std::uint32_t u = w.PoczatekUdzialow[t]; u < w.PoczatekUdzialow[t + 1]; ++u) {
                const auto& d = w.Udzialy[u];
                if (miejsce[d.Oferent] != kBrak)
                    oferenci.back().push_back(miejsce[d.Oferent]);
                if (d.Oferent == z)
                    kwota_z = d.Kwota;
            }
            zwyciezcy.push_back(miejsce[z]);
            if (!(kwota_z > 0))
                continue;
            for (std::uint32_t u = w.PoczatekUdzialow[t]; u < w.PoczatekUdzialow[t + 1]; ++u) {
                const auto& d = w.Udzialy[u];
                if (d.Oferent != z && std::isfinite(d.Kwota))
                    (miejsce[d.Oferent] != kBrak ? oslona : inni).push_back((d.Kwota - kwota_z) / kwota_z);
            }
        }
        g.Rotacja = TestujRotacje(oferenci, zwyciezcy, static_cast<std::uint32_t>(g.Czlonkowie.size()),
                                  opcje.Permutacje, opcje.Ziarno + g.Id);
        g.Oslona = LiczMargines(oslona);
        g.OslonaInnych = LiczMargines(inni);
        for (const auto f : g.Czlonkowie)
            miejsce[f] = kBrak;
    }

    // Firms: tenders, wins, the group.
    for (std::uint32_t f = 0; f < F; ++f) {
        FirmaPierscienia& fi = w.Firmy[f];
        fi.Przetargi = k[f];
        fi.CzestoscWygranych = k[f] > 0 ? static_cast<double>(fi.Wygrane) / k[f] : 0;
        if (grupa_firmy[f] >= 0)
            fi.Grupa = static_cast<std::uint32_t>(grupa_firmy[f]);
        if (fi.Przegrane > 0)
            fi.UdzialBliskich = static_cast<double>(fi.Bliskie) / fi.Przegrane;
    }
    // Each part of the score is a tail probability of the firm's own evidence under its own null, with
    // the firm's number of tenders, partners and losing bids in it; a part that could not reach the
    // reasons' level for this firm, whatever it did, is left out rather than counted as innocence. For the
    // combination each part's mid-p (the discrete tail less half the observed value's probability) is
    // used, which is about uniform under the null however few the firm's bids, so that firms with few
    // bids do not sit at the extremes only for the steps of their tails.
    std::vector<double> mid_pary(F, 1), mid_oslony(F, 1);

    // The pair part: the smallest tail within the market, times the partners that could have reached so
    // small a tail at all (those whose largest possible count of shared tenders gives a tail at most as
    // small; Tarone's count): a partner met once that bids everywhere is no test and costs nothing.
    {
        std::vector<double> najmniejsze(F, 2), najmniej_osiagalne(F, 2);
        std::vector<std::uint32_t> najlepszy(F, kBrak), testowalni(F, 0);
        std::vector<double> osiagalne(w.Pary.size());
        std::unordered_map<unsigned __int128, double> ogony;
        for (std::size_t r = 0; r < w.Pary.size(); ++r) {
            const auto& p = w.Pary[r];
            const auto K = std::min(k[p.a], k[p.b]), n = std::max(k[p.a], k[p.b]);
            const unsigned __int128 klucz = (static_cast<unsigned __int128>(p.Rynek) << 64) |
                                            (static_cast<unsigned __int128>(K) << 32) | n;
            auto [ogon, nowy] = ogony.try_emplace(klucz, 1.0);
            if (nowy)
                ogon->second = static_cast<double>(OgonHipergeometrycznyGorny(p.Rynek, K, n, K));
            osiagalne[r] = ogon->second;
            for (const std::uint32_t f : {p.a, p.b}) {
                ++partnerzy[f];
                najmniej_osiagalne[f] = std::min(najmniej_osiagalne[f], osiagalne[r]);
                if (P(p) < najmniejsze[f]) {
                    najmniejsze[f] = P(p);
                    najlepszy[f] = static_cast<std::uint32_t>(r);
                }
            }
        }
        for (std::size_t r = 0; r < w.Pary.size(); ++r)
            for (const std::uint32_t f : {w.Pary[r].a, w.Pary[r].b})
                testowalni[f] += osiagalne[r] <= najmniejsze[f] * (1 + 1e-12) ? 1 : 0;
        for (std::uint32_t f = 0; f < F; ++f) {
            if (!(najmniej_osiagalne[f] <= kPoziomPowodu) || najlepszy[f] == kBrak)
                continue;
            const auto& p = w.Pary[najlepszy[f]];
            const auto m = static_cast<double>(std::max<std::uint32_t>(1, testowalni[f]));
            w.Firmy[f].PPary = std::min(1.0, najmniejsze[f] * m);
            w.Firmy[f].PartnerzyTestowalni = testowalni[f];
            const double mid = 0.5 * (P(p) + static_cast<double>(OgonHipergeometrycznyGorny(
                                                 p.Rynek, k[p.a], k[p.b], p.Wspolne + 1)));
            // The smallest of m such tails: 1 - (1 - p)^m, kept below 1 for the combination.
            mid_pary[f] = -std::expm1(m * std::log1p(-std::min(mid, 1 - 1e-16)));
            najlepsza_para[f] = najlepszy[f];
        }
    }

    // The cover part: the firm's losing bids close above the winner, against the share of close losing
    // bids in the market's tenders with as many priced bids (a Poisson-binomial tail).
    {
        std::vector<double> q(kKlasyOferentow + 1, 0);
        for (std::uint32_t c = 0; c <= kKlasyOferentow; ++c)
            if (przegrane_klasy[c] > 0)
                q[c] = static_cast<double>(bliskie_klasy[c]) / static_cast<double>(przegrane_klasy[c]);
        std::stable_sort(przegrane_firm.begin(), przegrane_firm.end(),
                         [](const auto& x, const auto& y) { return x.Oferent < y.Oferent; });
        std::vector<double> szanse;
        for (std::size_t x = 0; x < przegrane_firm.size();) {
            const std::uint32_t f = przegrane_firm[x].Oferent;
            szanse.clear();
            double log_najmniejszy = 0;
            for (; x < przegrane_firm.size() && przegrane_firm[x].Oferent == f; ++x) {
                szanse.push_back(q[przegrane_firm[x].Klasa]);
                log_najmniejszy += std::log(std::max(szanse.back(), 1e-300));
            }
            FirmaPierscienia& fi = w.Firmy[f];
            double oczekiwane = 0;
            for (const double v : szanse)
                oczekiwane += v;
            fi.OczekiwanyUdzialBliskich = oczekiwane / static_cast<double>(szanse.size());
            if (!(log_najmniejszy <= std::log(kPoziomPowodu)))
                continue;
            const auto [ogon, mid] = OgonPoissonaDwumianowy(szanse, fi.Bliskie);
            fi.POslony = ogon;
            mid_oslony[f] = mid;
        }
    }

    // The rotation part: the group's test, for its members.
    for (std::uint32_t f = 0; f < F; ++f) {
        FirmaPierscienia& fi = w.Firmy[f];
        if (fi.Grupa && std::isfinite(w.GrupyFirm[*fi.Grupa - 1].Rotacja.PRotacji))
            fi.PRotacji = w.GrupyFirm[*fi.Grupa - 1].Rotacja.PRotacji;
    }

    // The screens' part: the ranks of the firm's screened tenders (each about uniform under the null)
    // combined by Fisher's method, so that many ordinary tenders do not make one tight tender suspicious
    // and one tender is not taken for a pattern.
    w.Ekrany = !opcje.EkranyPrzetargow.empty();
    std::vector<std::uint32_t> z_ekranem(F, 0);
    std::vector<double> najlepsza_ranga(F, 1);
    if (w.Ekrany) {
        std::vector<double> suma_logow(F, 0);
        for (std::uint32_t t = 0; t < T && t < opcje.EkranyPrzetargow.size(); ++t) {
            const double e = opcje.EkranyPrzetargow[t];
            if (!std::isfinite(e))
                continue;
            for (std::uint32_t u = w.PoczatekUdzialow[t]; u < w.PoczatekUdzialow[t + 1]; ++u) {
                const std::uint32_t f = w.Udzialy[u].Oferent;
                ++z_ekranem[f];
                suma_logow[f] += std::log(std::clamp(e, 1e-300, 1.0));
                najlepsza_ranga[f] = std::min(najlepsza_ranga[f], e);
            }
        }
        for (std::uint32_t f = 0; f < F; ++f)
            if (z_ekranem[f] > 0)
                w.Firmy[f].PEkranow = std::pow(10.0, -FisherMinusLog10Sumy(-suma_logow[f], z_ekranem[f]));
    }

    // The combination: Stouffer's sum of the parts' normal scores over the square root of their number,
    // so that a firm's score grows with evidence that agrees across parts, and one part's extreme tail
    // (a pair's tail is often far beyond what any model of honest bidding is accurate to) does not
    // outweigh the rest as it does in Fisher's product. No part: the neutral 0.
    for (std::uint32_t f = 0; f < F; ++f) {
        FirmaPierscienia& fi = w.Firmy[f];
        double suma = 0;
        std::uint32_t ile = 0;
        const auto Dodaj = [&](double p) {
            suma += ZOgona(p);
            ++ile;
        };
        if (std::isfinite(fi.PPary))
            Dodaj(mid_pary[f]);
        if (std::isfinite(fi.POslony))
            Dodaj(mid_oslony[f]);
        if (std::isfinite(fi.PRotacji))
            Dodaj(fi.PRotacji);
        if (std::isfinite(fi.PEkranow))
            Dodaj(fi.PEkranow);
        fi.Czesci = ile;
        fi.Wynik = MinusLog10OgonaNormalnego(ile > 0 ? suma / std::sqrt(static_cast<double>(ile)) : 0.0);

        if (fi.PPary < kPoziomPowodu) {
            const auto& p = w.Pary[najlepsza_para[f]];
            const std::uint32_t drugi = p.a == f ? p.b : p.a;
            const double e = static_cast<double>(OczekiwaneWspolne(k[p.a], k[p.b], p.Rynek));
            fi.Powody.push_back(
                "z firmą „" + tabela.Oferenci[drugi] + "” składa oferty w " +
                Liczba(p.Wspolne, "przetargu", "przetargach") + ", przy niezależnym wyborze spośród " +
                Liczba(p.Rynek, "przetargu", "przetargów") + " ich rynku oczekiwano " +
                FloatToStr(std::round(e * 100) / 100) + " (p = " + TekstP(P(p)) + ", po poprawce na " +
                Liczba(fi.PartnerzyTestowalni, "partnera", "partnerów") + " " + TekstP(fi.PPary) + ")");
        }
        if (fi.POslony < kPoziomPowodu)
            fi.Powody.push_back(Liczba(fi.Bliskie) + " z " + Liczba(fi.Przegrane) + " przegranych ofert (" +
                                Procent(fi.UdzialBliskich) + ") leży najwyżej " +
                                Procent(opcje.MalyMargines) +
                                " powyżej zwycięskiej, w przetargach o tej samej liczbie ofert oczekiwano " +
                                Procent(fi.OczekiwanyUdzialBliskich) + " (p = " + TekstP(fi.POslony) + ")");
        if (fi.PRotacji < kPoziomPowodu)
            fi.Powody.push_back("w grupie " + Liczba(*fi.Grupa) +
                                " zwycięstwa przechodzą między członkami równiej lub bardziej po kolei niż "
                                "przypadkiem (p = " +
                                TekstP(fi.PRotacji) + ")");
        if (fi.PEkranow < kPoziomPowodu)
            fi.Powody.push_back(
                (z_ekranem[f] == 1
                     ? std::string("ceny jej jedynego przetargu z ekranami są bardziej podejrzane")
                     : "ceny jej " + Liczba(z_ekranem[f]) +
                           " przetargów z ekranami są łącznie bardziej podejrzane") +
                ", niż bywają przypadkiem (" +
                (z_ekranem[f] == 1 ? "jest" : "najbardziej podejrzany z nich") + " wśród " +
                Procent(najlepsza_ranga[f]) + " najwyżej ocenionych; p = " + TekstP(fi.PEkranow) + ")");
        // A score above the level from parts each above it: said so, with the parts, so that a firm high in
        // the list is never there without a word.
        if (fi.Powody.empty() && fi.Wynik > -std::log10(kPoziomPowodu)) {
            std::string czesci;
            const auto Czesc = [&](const char* nazwa, double p) {
                if (std::isfinite(p))
                    czesci += (czesci.empty() ? "" : ", ") + std::string(nazwa) + " = " + TekstP(p);
            };
            Czesc("p par", fi.PPary);
            Czesc("p osłony", fi.POslony);
            Czesc("p rotacji", fi.PRotacji);
            Czesc("p ekranów", fi.PEkranow);
            fi.Powody.push_back("żadna część osobno nie schodzi poniżej " + FloatToStr(kPoziomPowodu) +
                                ", ale razem są rzadkie przy uczciwych ofertach (" + czesci + ")");
        }
    }

    // Pairs by their market's tail, then a, b; the index by key kept aside for Znajdz.
    std::vector<std::uint32_t> kolejnosc(w.Pary.size());
    std::iota(kolejnosc.begin(), kolejnosc.end(), 0u);
    std::stable_sort(kolejnosc.begin(), kolejnosc.end(),
                     [&](std::uint32_t x, std::uint32_t y) { return P(w.Pary[x]) < P(w.Pary[y]); });
    std::vector<ParaPierscienia> pary(w.Pary.size());
    std::vector<std::uint32_t> poczatek_par(w.Pary.size() + 1, 0), wspolne;
    wspolne.reserve(w.Wspolne.size());
    for (std::size_t r = 0; r < kolejnosc.size(); ++r) {
        const std::uint32_t s = kolejnosc[r];
        pary[r] = w.Pary[s];
        wspolne.insert(wspolne.end(), w.Wspolne.begin() + w.PoczatekWspolnych[s],
                       w.Wspolne.begin() + w.PoczatekWspolnych[s + 1]);
        poczatek_par[r + 1] = static_cast<std::uint32_t>(wspolne.size());
    }
    w.Pary = std::move(pary);
    w.Wspolne = std::move(wspolne);
    w.PoczatekWspolnych = std::move(poczatek_par);
    // The pairs were in key order before: the i-th of them is now at the place that took it.
    w.PoKluczu.assign(kolejnosc.size(), 0);
    for (std::size_t r = 0; r < kolejnosc.size(); ++r)
        w.PoKluczu[kolejnosc[r]] = static_cast<std::uint32_t>(r);
    return w;
}

std::string TekstPierscieni(const TabelaPrzetargow& tabela, const WynikPierscieni& w, std::size_t ile) {
    std::string t =
        "\nPierścienie firm: pary firm, które złożyły oferty razem co najmniej raz: " + Liczba(w.Pary.size());
    std::size_t silne = 0;
    for (const auto& p : w.Pary)
        silne += p.QRynku < w.PoziomQ ? 1 : 0;
    t += ", z nich częściej niż przypadkiem w swoim rynku (q < " + FloatToStr(w.PoziomQ) +
         "): " + Liczba(silne) + ".\n";
    if (!w.Grupy) {
        t += std::string(kBrakGrup) + "\n";
    } else if (w.GrupyFirm.empty()) {
        t += "Grup firm nie znaleziono.\n";
    } else {
        for (const auto& g : w.GrupyFirm) {
            t += "Grupa " + Liczba(g.Id) + ":";
            for (std::size_t c = 0; c < g.Czlonkowie.size(); ++c)
                t += std::string(c ? ", " : " ") + tabela.Oferenci[g.Czlonkowie[c]] + " (" +
                     Liczba(g.Wygrane[c]) + " wygr.)";
            t += "; przetargi z co najmniej dwoma członkami: " + Liczba(g.Przetargi.size()) +
                 ", wygrane przez członka: " + Liczba(g.WygraneCzlonkow);
            if (std::isfinite(g.Rotacja.PRotacji))
                t += "; rotacja zwycięstw p = " + TekstP(g.Rotacja.PRotacji);
            if (g.Oslona.N > 0)
                t += "; przegrane oferty członków: mediana " + Procent(g.Oslona.Mediana) +
                     " powyżej zwycięskiej" +
                     (g.OslonaInnych.N > 0 ? ", innych " + Procent(g.OslonaInnych.Mediana) : std::string());
            t += ".\n";
        }
    }
    std::vector<std::uint32_t> kolejnosc(w.Firmy.size());
    std::iota(kolejnosc.begin(), kolejnosc.end(), 0u);
    std::stable_sort(kolejnosc.begin(), kolejnosc.end(),
                     [&](std::uint32_t x, std::uint32_t y) { return w.Firmy[x].Wynik > w.Firmy[y].Wynik; });
    t += "Najbardziej podejrzane firmy:\n";
    for (std::size_t r = 0; r < std::min(ile, kolejnosc.size()); ++r) {
        const FirmaPierscienia& f = w.Firmy[kolejnosc[r]];
        t += "  " + tabela.Oferenci[kolejnosc[r]] + ": wynik " + FloatToStr(std::round(f.Wynik * 100) / 100) +
             ", przetargi: " + Liczba(f.Przetargi) + ", wygrane: " + Liczba(f.Wygrane) +
             (f.Grupa ? ", grupa " + Liczba(*f.Grupa) : std::string());
        for (const auto& p : f.Powody)
            t += "; " + p;
        t += "\n";
    }
    return t;
}

} // namespace zmowy
