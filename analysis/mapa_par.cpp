#include "analysis/mapa_par.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zmowy {

std::vector<Scalenie> GrupujSrednimWiazaniem(std::vector<float> d, std::size_t n) {
    std::vector<Scalenie> scalenia;
    if (n < 2)
        return scalenia;
    scalenia.reserve(n - 1);
    // Each cluster lives in the slot of one of its leaves; `wezel` names its node in the dendrogram.
    std::vector<std::uint32_t> wezel(n), liczebnosc(n, 1), najmniejszy(n);
    std::vector<char> aktywny(n, 1);
    for (std::size_t i = 0; i < n; ++i)
        wezel[i] = najmniejszy[i] = static_cast<std::uint32_t>(i);
    std::vector<std::uint32_t> najmniejszy_wezla(2 * n - 1);
    for (std::size_t i = 0; i < n; ++i)
        najmniejszy_wezla[i] = static_cast<std::uint32_t>(i);

    // The chain: each next cluster the nearest of the one before. Average linkage is reducible (a merge
    // never brings the merged cluster nearer to a third than the nearer of its parts was), so when the last
    // two are each other's nearest they are a pair the greedy algorithm merges too, and the chain below
    // them stays a chain of nearest neighbours.
    std::vector<std::size_t> lancuch;
    lancuch.reserve(n);
    std::size_t pierwszy_aktywny = 0;
    for (std::size_t pozostalo = n; pozostalo > 1;) {
        if (lancuch.empty()) {
            while (!aktywny[pierwszy_aktywny])
                ++pierwszy_aktywny;
            lancuch.push_back(pierwszy_aktywny);
        }
        const std::size_t a = lancuch.back();
        const std::size_t poprzedni = lancuch.size() >= 2 ? lancuch[lancuch.size() - 2] : n;
        // The nearest; a tie goes to the cluster before in the chain, so that the chain ends.
        std::size_t b = n;
        float najblizej = std::numeric_limits<float>::infinity();
        if (poprzedni != n) {
            b = poprzedni;
            najblizej = d[a * n + poprzedni];
        }
        for (std::size_t x = 0; x < n; ++x)
            if (x != a && aktywny[x] && d[a * n + x] < najblizej) {
                najblizej = d[a * n + x];
                b = x;
            }
        if (b == n) // every other dissimilarity infinite or NaN: take any other cluster
            for (std::size_t x = 0; x < n && b == n; ++x)
                if (x != a && aktywny[x])
                    b = x;
        if (b != poprzedni) {
            lancuch.push_back(b);
            continue;
        }
        lancuch.pop_back();
        lancuch.pop_back();
        // Merge b into a's slot, Lance-Williams for the average: the size-weighted mean of the two.
        const float na = static_cast<float>(liczebnosc[a]), nb = static_cast<float>(liczebnosc[b]);
        for (std::size_t x = 0; x < n; ++x)
            if (aktywny[x] && x != a && x != b) {
                const float v = (na * d[a * n + x] + nb * d[b * n + x]) / (na + nb);
                d[a * n + x] = d[x * n + a] = v;
            }
        std::uint32_t lewy = wezel[a], prawy = wezel[b];
        if (najmniejszy_wezla[prawy] < najmniejszy_wezla[lewy])
            std::swap(lewy, prawy);
        const auto nowy = static_cast<std::uint32_t>(n + scalenia.size());
        najmniejszy_wezla[nowy] = najmniejszy_wezla[lewy];
        scalenia.push_back({lewy, prawy, najblizej});
        wezel[a] = nowy;
        liczebnosc[a] += liczebnosc[b];
        aktywny[b] = 0;
        --pozostalo;
    }
    return scalenia;
}

std::vector<std::uint32_t> KolejnoscLisci(const std::vector<Scalenie>& scalenia, std::size_t n) {
    std::vector<std::uint32_t> liscie;
    if (n == 0)
        return liscie;
    liscie.reserve(n);
    // Depth first from the root (the last merge), left before right, without recursion: a dendrogram of a
    // chain of merges is n deep.
    std::vector<std::uint32_t> stos = {static_cast<std::uint32_t>(n + scalenia.size() - 1)};
    while (!stos.empty()) {
        const std::uint32_t w = stos.back();
        stos.pop_back();
        if (w < n) {
            liscie.push_back(w);
            continue;
        }
        const Scalenie& s = scalenia[w - n];
        stos.push_back(s.Prawy);
        stos.push_back(s.Lewy);
    }
    return liscie;
}

MapaPar LiczMapePar(const std::vector<Para>& pary, const std::vector<std::int64_t>& k, std::int64_t A) {
    const std::size_t n = k.size();
    MapaPar mapa;
    // The differences by table index first; the dissimilarities the clustering takes beside them.
    std::vector<float> roznice(n * n, 0.0f), d(n * n, 0.0f);
    // Pairs nothing is expected of count as sharing what is expected.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            d[i * n + j] = -1.0f;
    for (const Para& p : pary) {
        const long double oczekiwane = OczekiwaneWspolne(k[p.a], k[p.b], A);
        const auto roznica = static_cast<float>(static_cast<long double>(p.Wspolne) - oczekiwane);
        roznice[p.a * n + p.b] = roznice[p.b * n + p.a] = roznica;
        mapa.Skala = std::max(mapa.Skala, std::fabs(roznica));
        if (oczekiwane > 0)
            d[p.a * n + p.b] = d[p.b * n + p.a] = static_cast<float>(-(p.Wspolne / oczekiwane));
    }
    mapa.Kolejnosc = KolejnoscLisci(GrupujSrednimWiazaniem(std::move(d), n), n);
    mapa.Roznice.resize(n * n);
    for (std::size_t r = 0; r < n; ++r)
        for (std::size_t c = 0; c < n; ++c)
            mapa.Roznice[r * n + c] = roznice[mapa.Kolejnosc[r] * n + mapa.Kolejnosc[c]];
    return mapa;
}

} // namespace zmowy
