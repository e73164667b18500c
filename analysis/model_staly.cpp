#include "analysis/model_staly.hpp"

#include <boost/math/special_functions/beta.hpp>

#include <algorithm>
#include <cmath>

namespace zmowy {

std::uint64_t LosujPonizej(std::mt19937_64& g, std::uint64_t zakres) {
    // x * zakres / 2^64 takes each value for floor(2^64 / zakres) or one more of the x; rejecting the low
    // parts below 2^64 mod zakres leaves exactly floor(2^64 / zakres) for each.
    auto m = static_cast<unsigned __int128>(g()) * zakres;
    auto niska = static_cast<std::uint64_t>(m);
    if (niska < zakres) {
        const std::uint64_t prog = (0 - zakres) % zakres;
        while (niska < prog) {
            m = static_cast<unsigned __int128>(g()) * zakres;
            niska = static_cast<std::uint64_t>(m);
        }
    }
    return static_cast<std::uint64_t>(m >> 64);
}

LancuchWymian::LancuchWymian(const std::vector<std::vector<std::uint32_t>>& obszary, std::uint64_t ziarno,
                             SledzeniePar sledzenie)
    : g_(ziarno), sledzenie_(sledzenie) {
    const std::size_t F = obszary.size();
    k_.resize(F);
    poczatek_.resize(F);
    std::uint32_t kolumny = 0;
    std::size_t suma = 0, najwiecej = 0;
    for (std::size_t i = 0; i < F; ++i) {
        k_[i] = static_cast<std::int64_t>(obszary[i].size());
        poczatek_[i] = suma;
        suma += obszary[i].size();
        najwiecej = std::max(najwiecej, obszary[i].size());
        for (const auto a : obszary[i])
            kolumny = std::max(kolumny, a + 1);
    }
    wiersze_.reserve(suma);
    for (const auto& o : obszary)
        wiersze_.insert(wiersze_.end(), o.begin(), o.end());

    // Column lists at fixed places.
    std::vector<std::size_t> n(kolumny + 1, 0);
    for (const auto& o : obszary)
        for (const auto a : o)
            ++n[a + 1];
    std::size_t zajete = 0;
    for (std::uint32_t a = 0; a < kolumny; ++a)
        zajete += n[a + 1] > 0 ? 1 : 0;
    for (std::uint32_t a = 0; a < kolumny; ++a)
        n[a + 1] += n[a];
    kolumna_ = n;
    pozycja_.resize(kolumny);
    w_kolumnie_.resize(suma);
    for (std::size_t i = 0; i < F; ++i)
        for (const auto a : obszary[i])
            w_kolumnie_[n[a]++] = static_cast<std::uint32_t>(i);

    // A row with no offers, or with one in every area anybody bid in, is the same in every such table.
    for (std::size_t i = 0; i < F; ++i)
        if (k_[i] > 0 && static_cast<std::size_t>(k_[i]) < zajete)
            aktywni_.push_back(static_cast<std::uint32_t>(i));
    wspolne_.resize(najwiecej);
    pula_.resize(2 * najwiecej);
    znak_.assign(kolumny, 0);

    if (sledzenie_ == SledzeniePar::Brak || F < 2)
        return;
    wiersz_par_.resize(F);
    for (std::size_t i = 0; i < F; ++i)
        wiersz_par_[i] = i * F - i * (i + 1) / 2 - i - 1;
    pary_s_.assign(F * (F - 1) / 2, Para_{});
    for (std::uint32_t a = 0; a < kolumny; ++a)
        for (std::size_t x = kolumna_[a]; x < kolumna_[a + 1]; ++x)
            for (std::size_t y = x + 1; y < kolumna_[a + 1]; ++y)
                ++pary_s_[Miejsce(w_kolumnie_[x], w_kolumnie_[y])].s;
    for (auto& p : pary_s_)
        p.obs = p.s;
    if (sledzenie_ == SledzeniePar::Przeliczane) {
        miejsca_.resize(suma);
        wiersz_.assign(F, 0);
        spotkani_.resize(F);
        pary_ob_.resize(pary_s_.size());
        for (std::size_t r = 0; r < pary_s_.size(); ++r)
            pary_ob_[r].obs = pary_s_[r].s;
        pary_s_ = {};
        __int128 k = 0, kk = 0;
        for (const auto ki : k_) {
            k += ki;
            kk += static_cast<__int128>(ki) * ki;
        }
        suma_kk_ = (k * k - kk) / 2;
    }
    const StatystykiPar st = LiczStatystykiPar(obszary);
    z_ = z_obs_ = st.Rozlaczne;
    c_ = c_obs_ = st.SumaCScore;
}

void LancuchWymian::Krok() {
    const std::size_t n = aktywni_.size();
    if (n < 2)
        return;
    const auto x = static_cast<std::size_t>(LosujPonizej(g_, n));
    auto y = static_cast<std::size_t>(LosujPonizej(g_, n - 1));
    y += y >= x ? 1 : 0;
    const std::size_t i = aktywni_[x], j = aktywni_[y];
    std::uint32_t* wi = wiersze_.data() + poczatek_[i];
    std::uint32_t* wj = wiersze_.data() + poczatek_[j];
    const auto ki = static_cast<std::size_t>(k_[i]), kj = static_cast<std::size_t>(k_[j]);

    // Split the two rows by marks instead of comparisons: i's areas marked, then j's areas either found
    // marked (common, the mark raised by one) or pooled, then i's areas still carrying the plain mark
    // pooled with the top bit set. Every step writes to both buffers and moves one counter, so nothing
    // branches on the data.
    if (stempel_ >= 0xFFFF'FFF0u) {
        std::fill(znak_.begin(), znak_.end(), 0u);
        stempel_ = 1;
    }
    const std::uint32_t st = stempel_;
    stempel_ += 2;
    for (std::size_t p = 0; p < ki; ++p)
        znak_[wi[p]] = st;
    std::size_t c = 0, d = 0;
    for (std::size_t q = 0; q < kj; ++q) {
        const std::uint32_t v = wj[q];
        const bool wspolny = znak_[v] == st;
        wspolne_[c] = v;
        pula_[d] = v;
        c += wspolny;
        d += !wspolny;
        znak_[v] += wspolny;
    }
    const std::size_t od_j = d;
    for (std::size_t p = 0; p < ki; ++p) {
        const std::uint32_t v = wi[p];
        pula_[d] = v | kZI;
        d += znak_[v] == st;
    }
    const std::size_t od_i = d - od_j;
    if (od_i == 0 || od_j == 0)
        return; // nothing to deal

    // A uniform subset of the pool of the smaller side's size, by the first t steps of a Fisher-Yates
    // shuffle; it goes to that side, the rest to the other.
    const std::size_t t = std::min(od_i, od_j);
    for (std::size_t r = 0; r < t; ++r)
        std::swap(pula_[r], pula_[r + static_cast<std::size_t>(LosujPonizej(g_, d - r))]);
    // i takes pool places [0, od_i) when it is the smaller side, [od_j, d) otherwise.
    const std::size_t od = od_i <= od_j ? 0 : od_j, do_ = od + od_i;
    std::copy(wspolne_.begin(), wspolne_.begin() + static_cast<std::ptrdiff_t>(c), wi);
    std::copy(wspolne_.begin(), wspolne_.begin() + static_cast<std::ptrdiff_t>(c), wj);
    std::size_t q = c;
    for (std::size_t r = 0; r < d; ++r) {
        const std::uint32_t v = pula_[r] & ~kZI;
        if (r >= od && r < do_)
            wi[c + r - od] = v;
        else
            wj[q++] = v;
    }
    if (sledzenie_ != SledzeniePar::Przyrostowe)
        return;
    for (std::size_t r = 0; r < d; ++r) {
        const bool do_i = r >= od && r < do_, z_i = (pula_[r] & kZI) != 0;
        if (do_i != z_i) {
            if (do_i)
                Przenies(pula_[r] & ~kZI, j, i);
            else
                Przenies(pula_[r] & ~kZI, i, j);
        }
    }
}

void LancuchWymian::Przenies(std::uint32_t a, std::size_t z, std::size_t do_) {
    for (std::size_t x = kolumna_[a]; x < kolumna_[a + 1]; ++x) {
        const std::uint32_t l = w_kolumnie_[x];
        if (l == z) {
            w_kolumnie_[x] = static_cast<std::uint32_t>(do_);
        } else {
            Zmien(z, l, -1);
            Zmien(do_, l, +1);
        }
    }
}

void LancuchWymian::Zmien(std::size_t i, std::size_t l, int o) {
    Para_& p = pary_s_[Miejsce(i, l)];
    const std::uint32_t s = p.s;
    // The old value held from sample od to the last one taken.
    p.b += static_cast<std::uint32_t>(s <= p.obs) * static_cast<std::uint32_t>(probki_ + 1 - p.od);
    p.g += static_cast<std::uint32_t>(s >= p.obs) * static_cast<std::uint32_t>(probki_ + 1 - p.od);
    p.od = static_cast<std::uint32_t>(probki_ + 1);
    const std::uint32_t nowa = s + static_cast<std::uint32_t>(o);
    z_ += static_cast<std::int64_t>(nowa == 0) - static_cast<std::int64_t>(s == 0);
    // (k_i - s - o)(k_l - s - o) - (k_i - s)(k_l - s) = 1 + o (2 s - k_i - k_l) for o = +-1.
    c_ += 1 + o * (2 * static_cast<std::int64_t>(s) - k_[i] - k_[l]);
    p.s = nowa;
}

void LancuchWymian::Przelicz() {
    // Only the pairs sharing an area matter: row i counts its s_il, l > i, in a scratch row from the
    // column lists (rebuilt in ascending bidder order, so that each pair is met once per area it shares,
    // past i's own place in the column), then visits just the pairs it met. Z and the C-score sum start
    // from a table where no pair shares anything and take each such pair back out.
    const std::size_t F = k_.size();
    std::copy(kolumna_.begin(), kolumna_.end() - 1, pozycja_.begin());
    for (std::size_t i = 0; i < F; ++i)
        for (std::size_t o = poczatek_[i]; o < poczatek_[i] + static_cast<std::size_t>(k_[i]); ++o) {
            const std::uint32_t a = wiersze_[o];
            miejsca_[o] = pozycja_[a];
            w_kolumnie_[pozycja_[a]++] = static_cast<std::uint32_t>(i);
        }
    z_ = static_cast<std::int64_t>(F * (F - 1) / 2);
    c_ = suma_kk_;
    for (std::size_t i = 0; i + 1 < F; ++i) {
        std::size_t spotkane = 0;
        for (std::size_t o = poczatek_[i]; o < poczatek_[i] + static_cast<std::size_t>(k_[i]); ++o) {
            const std::uint32_t a = wiersze_[o];
            for (std::size_t x = miejsca_[o] + 1; x < kolumna_[a + 1]; ++x) {
                const std::uint32_t l = w_kolumnie_[x];
                if (wiersz_[l]++ == 0)
                    spotkani_[spotkane++] = l;
            }
        }
        const std::size_t baza = wiersz_par_[i];
        for (std::size_t q = 0; q < spotkane; ++q) {
            const std::uint32_t l = spotkani_[q];
            const std::uint32_t sl = wiersz_[l];
            wiersz_[l] = 0;
            const auto s = static_cast<__int128>(sl);
            --z_;
            // (k_i - s)(k_l - s) - k_i k_l
            c_ += s * s - s * (k_[i] + k_[l]);
            PorownanaPara& p = pary_ob_[baza + l];
            p.ponad += sl > p.obs ? 1u : 0u;
            p.nie_mniej += sl >= p.obs ? 1u : 0u;
        }
    }
}

void LancuchWymian::Probka() {
    if (sledzenie_ == SledzeniePar::Przeliczane && k_.size() >= 2)
        Przelicz();
    ++probki_;
    b_z_ += z_ >= z_obs_ ? 1 : 0;
    b_c_ += c_ >= c_obs_ ? 1 : 0;
}

std::vector<std::uint32_t> LancuchWymian::NieWiecejWspolnych() const {
    if (sledzenie_ == SledzeniePar::Przeliczane) {
        // Every sample already counted, as the samples above the observed value.
        std::vector<std::uint32_t> b(pary_ob_.size());
        for (std::size_t r = 0; r < b.size(); ++r)
            b[r] = static_cast<std::uint32_t>(probki_) - pary_ob_[r].ponad;
        return b;
    }
    std::vector<std::uint32_t> b(pary_s_.size());
    for (std::size_t r = 0; r < b.size(); ++r) {
        const Para_& p = pary_s_[r];
        b[r] = p.b + (p.s <= p.obs ? static_cast<std::uint32_t>(probki_ + 1 - p.od) : 0u);
    }
    return b;
}

std::vector<std::uint32_t> LancuchWymian::NieMniejWspolnych() const {
    if (sledzenie_ == SledzeniePar::Przeliczane) {
        // Every sample already counted; a pair observed sharing nothing shares at least that in each.
        std::vector<std::uint32_t> g(pary_ob_.size());
        for (std::size_t r = 0; r < g.size(); ++r)
            g[r] = pary_ob_[r].obs == 0 ? static_cast<std::uint32_t>(probki_) : pary_ob_[r].nie_mniej;
        return g;
    }
    std::vector<std::uint32_t> g(pary_s_.size());
    for (std::size_t r = 0; r < g.size(); ++r) {
        const Para_& p = pary_s_[r];
        g[r] = p.g + (p.s >= p.obs ? static_cast<std::uint32_t>(probki_ + 1 - p.od) : 0u);
    }
    return g;
}

std::optional<WynikModeluStalego> LosujModelStaly(const std::vector<std::vector<std::uint32_t>>& obszary,
                                                  std::int64_t N, std::optional<std::int64_t> rozgrzewka,
                                                  std::optional<std::int64_t> przerzedzenie,
                                                  std::uint32_t ziarno, std::vector<Para>& pary,
                                                  const PostepLancucha& postep, bool sekwencyjnie,
                                                  const std::function<void()>& przed_parami) {
    WynikModeluStalego w;
    w.Sekwencyjnie = sekwencyjnie;
    {
        // The thinning decides the cheaper bookkeeping; the default thinning needs the trading bidders.
        const LancuchWymian bez(obszary, ziarno, SledzeniePar::Brak);
        w.Aktywni = static_cast<std::int64_t>(bez.Aktywni());
    }
    w.Rozgrzewka = rozgrzewka ? *rozgrzewka : DomyslnaRozgrzewka(w.Aktywni);
    w.Przerzedzenie = przerzedzenie ? *przerzedzenie : DomyslnePrzerzedzenie(w.Aktywni);
    LancuchWymian l(obszary, ziarno, TanszeSledzenie(obszary, w.Przerzedzenie));
    w.ZamowioneProby = N;
    w.Ziarno = ziarno;

    // Pieces of about 2^18 trades, so that progress comes several times a second.
    constexpr std::int64_t kKawalek = std::int64_t{1} << 18;
    for (std::int64_t zrobione = 0; zrobione < w.Rozgrzewka;) {
        const std::int64_t ile = std::min(kKawalek, w.Rozgrzewka - zrobione);
        l.Kroki(ile);
        zrobione += ile;
        if (postep && !postep(0, N))
            return std::nullopt;
    }
    const std::int64_t na_kawalek = std::max<std::int64_t>(1, kKawalek / w.Przerzedzenie);
    // Pieces end at the looks of the sequential rule too; they only divide the work.
    std::int64_t przeglad = sekwencyjnie ? NastepnyPrzeglad(0, N) : N;
    const bool sa_pary = obszary.size() >= 2;
    while (l.Probki() < N) {
        const std::int64_t ile = std::min(na_kawalek, przeglad - l.Probki());
        for (std::int64_t s = 0; s < ile; ++s) {
            l.Kroki(w.Przerzedzenie);
            l.Probka();
        }
        const std::int64_t n = l.Probki();
        if (n == przeglad && n < N) {
            przeglad = NastepnyPrzeglad(n, N);
            if (Rozstrzygniety(l.NieMniejRozlacznych(), n, kProgPary) &&
                Rozstrzygniety(l.NieMniejCScore(), n, kProgPary)) {
                // The trades are below 2^31 * 2^31 and fit.
                if (!sa_pary || (RozstrzygnietePary(l.NieWiecejWspolnych(), n, N) &&
                                 RozstrzygnietePary(l.NieMniejWspolnych(), n, N))) {
                    w.Powod = PowodKonca::Rozstrzygniete;
                    break;
                }
                if (n * w.Przerzedzenie >= kBudzetLancucha) {
                    w.Powod = PowodKonca::Budzet;
                    break;
                }
            }
        }
        if (postep && l.Probki() < N && !postep(l.Probki(), N)) {
            w.Przerwana = true;
            w.Powod = PowodKonca::Przerwane;
            break;
        }
    }
    const std::int64_t n = l.Probki();
    if (przed_parami)
        przed_parami();
    w.Rozlaczne = PWartosc(l.NieMniejRozlacznych(), n);
    w.CScore = PWartosc(l.NieMniejCScore(), n);

    if (obszary.size() >= 2) {
        const auto b = l.NieWiecejWspolnych();
        std::vector<long double> p(pary.size());
        for (std::size_t r = 0; r < pary.size(); ++r)
            p[r] = static_cast<long double>(b[l.Miejsce(pary[r].a, pary[r].b)] + std::int64_t{1}) /
                   static_cast<long double>(n + 1);
        const auto q = PoprawkaBH(p);
        for (std::size_t r = 0; r < pary.size(); ++r) {
            pary[r].PDolnyStaly = static_cast<double>(p[r]);
            pary[r].QDolnyStaly = static_cast<double>(q[r]);
        }
        const auto g = l.NieMniejWspolnych();
        for (std::size_t r = 0; r < pary.size(); ++r)
            p[r] = static_cast<long double>(g[l.Miejsce(pary[r].a, pary[r].b)] + std::int64_t{1}) /
                   static_cast<long double>(n + 1);
        const auto qg = PoprawkaBH(p);
        for (std::size_t r = 0; r < pary.size(); ++r) {
            pary[r].PGornyStaly = static_cast<double>(p[r]);
            pary[r].QGornyStaly = static_cast<double>(qg[r]);
        }
    }
    return w;
}

bool RozstrzygnietePary(const std::vector<std::uint32_t>& b, std::int64_t n, std::int64_t N) {
    const auto m = static_cast<double>(b.size());
    if (b.empty())
        return true;
    // The marks are the pairs with b at most some value, the same under either end: the count of pairs at
    // each b, then Benjamini-Hochberg over the groups of equal b (a group is marked with its largest rank).
    std::vector<std::int64_t> ile(static_cast<std::size_t>(n) + 1, 0);
    for (const auto x : b)
        ++ile[std::min<std::size_t>(x, static_cast<std::size_t>(n))];
    const double pol = kPoziomPrzegladu / 2, najmniej = 1.0 / static_cast<double>(N + 1);
    const auto nd = static_cast<double>(n);
    const auto Oznaczone = [&](bool dolny) {
        std::int64_t razem = 0, oznaczone = 0;
        for (std::int64_t x = 0; x <= n; ++x) {
            if (ile[static_cast<std::size_t>(x)] == 0)
                continue;
            razem += ile[static_cast<std::size_t>(x)];
            const auto xd = static_cast<double>(x);
            double p;
            if (dolny)
                p = std::max(najmniej, x == 0 ? 0.0 : boost::math::ibeta_inv(xd, nd - xd + 1, pol));
            else
                p = x == n ? 1.0 : boost::math::ibeta_inv(xd + 1, nd - xd, 1 - pol);
            // p rises with x: from p >= kProgPary on no group can be marked.
            if (p >= kProgPary)
                break;
            if (p * m < kProgPary * static_cast<double>(razem))
                oznaczone = razem;
        }
        return oznaczone;
    };
    const std::int64_t najwiecej = Oznaczone(true);
    return najwiecej == 0 || najwiecej == Oznaczone(false);
}

SledzeniePar TanszeSledzenie(const std::vector<std::vector<std::uint32_t>>& obszary,
                             std::int64_t przerzedzenie) {
    const auto F = static_cast<double>(obszary.size());
    std::uint32_t kolumny = 0;
    for (const auto& o : obszary)
        for (const auto a : o)
            kolumny = std::max(kolumny, a + 1);
    std::vector<double> n(kolumny, 0);
    double oferty = 0, wierszy = 0;
    for (const auto& o : obszary) {
        for (const auto a : o)
            ++n[a];
        oferty += static_cast<double>(o.size());
        wierszy += o.empty() ? 0 : 1;
    }
    double kwadraty = 0, kolizje = 0;
    for (const double na : n) {
        kwadraty += na * na;
        kolizje += na * (na - 1) / 2;
    }
    if (oferty == 0)
        return SledzeniePar::Przeliczane;
    const double k = oferty / wierszy, inni = kwadraty / oferty - 1;
    const double przyrostowo =
        kKosztZmiany * 2 * static_cast<double>(przerzedzenie) * k * std::max(inni, 0.0);
    const double od_nowa = F + oferty + 3 * kolizje;
    return przyrostowo < od_nowa ? SledzeniePar::Przyrostowe : SledzeniePar::Przeliczane;
}

StatystykiPar LiczStatystykiPar(const std::vector<std::vector<std::uint32_t>>& obszary) {
    const std::size_t F = obszary.size();
    StatystykiPar w;
    if (F < 2)
        return w;
    std::uint32_t kolumny = 0;
    for (const auto& o : obszary)
        for (const auto a : o)
            kolumny = std::max(kolumny, a + 1);
    std::vector<std::vector<std::uint32_t>> oferenci(kolumny);
    for (std::size_t i = 0; i < F; ++i)
        for (const auto a : obszary[i])
            oferenci[a].push_back(static_cast<std::uint32_t>(i));
    std::vector<std::uint32_t> s(F);
    // Row by row: s_ij for j > i from i's columns, then the pair terms.
    for (std::size_t i = 0; i + 1 < F; ++i) {
        std::fill(s.begin() + static_cast<std::ptrdiff_t>(i) + 1, s.end(), 0u);
        for (const auto a : obszary[i])
            for (const auto l : oferenci[a])
                if (l > i)
                    ++s[l];
        const auto ki = static_cast<std::int64_t>(obszary[i].size());
        for (std::size_t j = i + 1; j < F; ++j) {
            const auto sij = static_cast<std::int64_t>(s[j]);
            w.Rozlaczne += sij == 0 ? 1 : 0;
            w.SumaCScore +=
                static_cast<__int128>(ki - sij) * (static_cast<std::int64_t>(obszary[j].size()) - sij);
        }
    }
    return w;
}

double CzasAutokorelacji(const std::vector<double>& x) {
    const std::size_t n = x.size();
    if (n < 2)
        return 0;
    long double srednia = 0;
    for (const double v : x)
        srednia += v;
    srednia /= static_cast<long double>(n);
    const auto Kowariancja = [&](std::size_t t) {
        long double s = 0;
        for (std::size_t i = 0; i + t < n; ++i)
            s += (x[i] - srednia) * (x[i + t] - srednia);
        return s / static_cast<long double>(n);
    };
    const long double c0 = Kowariancja(0);
    if (!(c0 > 0))
        return 0;
    long double tau = 1;
    for (std::size_t t = 1; t < n; ++t) {
        tau += 2 * Kowariancja(t) / c0;
        if (static_cast<long double>(t) >= 5 * tau)
            break;
    }
    return static_cast<double>(tau);
}

} // namespace zmowy
