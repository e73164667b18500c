#include "analysis/model_staly.hpp"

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
                             bool pary)
    : g_(ziarno), pary_(pary) {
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
        if (!obszary[i].empty())
            kolumny = std::max(kolumny, obszary[i].back() + 1);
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
    z_i_.resize(2 * najwiecej);
    wybrane_.assign(2 * najwiecej, 0);

    if (!pary_ || F < 2)
        return;
    const std::size_t m = F * (F - 1) / 2;
    s_.assign(m, 0);
    for (std::uint32_t a = 0; a < kolumny; ++a)
        for (std::size_t x = kolumna_[a]; x < kolumna_[a + 1]; ++x)
            for (std::size_t y = x + 1; y < kolumna_[a + 1]; ++y)
                ++s_[Miejsce(w_kolumnie_[x], w_kolumnie_[y])];
    s_obs_ = s_;
    b_.assign(m, 0);
    od_.assign(m, 1);
    const StatystykiPar st = LiczStatystykiPar(obszary);
    z_ = z_obs_ = st.Rozlaczne;
    c_ = c_obs_ = st.SumaCScore;
}

void LancuchWymian::Krok() {
    const std::size_t n = aktywni_.size();
    if (n < 2)
        return;
    const std::size_t x = static_cast<std::size_t>(LosujPonizej(g_, n));
    std::size_t y = static_cast<std::size_t>(LosujPonizej(g_, n - 1));
    y += y >= x ? 1 : 0;
    const std::size_t i = aktywni_[x], j = aktywni_[y];
    std::uint32_t* wi = wiersze_.data() + poczatek_[i];
    std::uint32_t* wj = wiersze_.data() + poczatek_[j];
    const auto ki = static_cast<std::size_t>(k_[i]), kj = static_cast<std::size_t>(k_[j]);

    // Merge the two sorted rows: the areas both have stay, the rest form the pool, in ascending order.
    std::size_t c = 0, d = 0, a = 0;
    {
        std::size_t p = 0, q = 0;
        while (p < ki || q < kj) {
            if (q == kj || (p < ki && wi[p] < wj[q])) {
                pula_[d] = wi[p++];
                z_i_[d++] = 1;
                ++a;
            } else if (p == ki || wj[q] < wi[p]) {
                pula_[d] = wj[q++];
                z_i_[d++] = 0;
            } else {
                wspolne_[c++] = wi[p++];
                ++q;
            }
        }
    }
    if (a == 0 || a == d)
        return; // nothing to deal

    // A uniform subset of t = min(a, d - a) pool places (Floyd's algorithm); it goes to i when a is the
    // smaller side, to j otherwise.
    const std::size_t t = std::min(a, d - a);
    for (std::size_t r = d - t; r < d; ++r) {
        const auto v = static_cast<std::size_t>(LosujPonizej(g_, r + 1));
        wybrane_[wybrane_[v] ? r : v] = 1;
    }
    const std::uint8_t dla_i = a <= d - a ? 1 : 0;

    // The new rows, each a merge of the common areas with its part of the pool; then the areas that
    // changed hands, with their columns and the pair counts.
    std::size_t p = 0, q = 0, u = 0;
    const auto Dolacz = [&](std::uint32_t* w, std::size_t& poz, std::uint32_t v) {
        while (u < c && wspolne_[u] < v)
            w[poz++] = wspolne_[u++];
        w[poz++] = v;
    };
    for (std::size_t r = 0; r < d; ++r)
        if (wybrane_[r] == dla_i)
            Dolacz(wi, p, pula_[r]);
    while (u < c)
        wi[p++] = wspolne_[u++];
    u = 0;
    for (std::size_t r = 0; r < d; ++r)
        if (wybrane_[r] != dla_i)
            Dolacz(wj, q, pula_[r]);
    while (u < c)
        wj[q++] = wspolne_[u++];

    for (std::size_t r = 0; r < d; ++r) {
        const bool do_i = wybrane_[r] == dla_i;
        wybrane_[r] = 0;
        if (pary_ && do_i != (z_i_[r] == 1)) {
            if (do_i)
                Przenies(pula_[r], j, i);
            else
                Przenies(pula_[r], i, j);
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
    const std::size_t p = Miejsce(i, l);
    const std::uint32_t s = s_[p];
    // The old value held from sample od_ to the last one taken.
    if (s <= s_obs_[p])
        b_[p] += static_cast<std::uint32_t>(probki_ + 1 - od_[p]);
    od_[p] = static_cast<std::uint32_t>(probki_ + 1);
    const std::uint32_t nowa = o > 0 ? s + 1 : s - 1;
    z_ += (nowa == 0 ? 1 : 0) - (s == 0 ? 1 : 0);
    // (k_i - s - 1)(k_l - s - 1) - (k_i - s)(k_l - s) = 2 s + 1 - k_i - k_l, and the reverse for a loss.
    const std::int64_t si = static_cast<std::int64_t>(s);
    c_ += o > 0 ? 2 * si + 1 - k_[i] - k_[l] : k_[i] + k_[l] - 2 * si + 1;
    s_[p] = nowa;
}

void LancuchWymian::Probka() {
    ++probki_;
    b_z_ += z_ >= z_obs_ ? 1 : 0;
    b_c_ += c_ >= c_obs_ ? 1 : 0;
}

std::vector<std::uint32_t> LancuchWymian::NieWiecejWspolnych() const {
    std::vector<std::uint32_t> b = b_;
    for (std::size_t p = 0; p < b.size(); ++p)
        if (s_[p] <= s_obs_[p])
            b[p] += static_cast<std::uint32_t>(probki_ + 1 - od_[p]);
    return b;
}

StatystykiPar LiczStatystykiPar(const std::vector<std::vector<std::uint32_t>>& obszary) {
    const std::size_t F = obszary.size();
    StatystykiPar w;
    if (F < 2)
        return w;
    std::uint32_t kolumny = 0;
    for (const auto& o : obszary)
        if (!o.empty())
            kolumny = std::max(kolumny, o.back() + 1);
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
