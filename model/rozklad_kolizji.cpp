#include "model/rozklad_wspolne.hpp"
#include "model/zespol_watkow.hpp"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>

namespace zmowy::szczegoly {

namespace {

constexpr std::int64_t Trojkatna(std::int64_t j) {
    return j * (j - 1) / 2;
}

// ---------------------------------------------------------------------------------------------------
// The states. The occupancy histogram is (h0, h1, h2, ...), h_j the areas with j bidders. After bidders
// with O offers in all, h1 = O - sum_{j>=2} j h_j and h0 = A - h1 - sum_{j>=2} h_j, so the levels from 2
// up name a state. Those with at most t collisions (sum C(j,2) h_j <= t), at most S offers
// (sum j h_j <= S), at most A areas and no level above L are numbered densely, once, before the work:
// blocks keyed by the levels 3 .. L (the upper part), each block a run over h2 = 0 .. its length - 1.
// A move that changes only h2 stays in its block, and one that changes the upper part moves a whole run,
// so a bidder's step is a few passes over runs of memory with no lookup.

class PrzestrzenStanow {
public:
    /// Refuses (through `zaDuzo`) when there would be more than `maks` states.
    template <class Odmowa>
    PrzestrzenStanow(std::int64_t A, std::int64_t S, std::int64_t t, std::int64_t L, std::size_t maks,
                     Odmowa zaDuzo)
        : A_(A), S_(S), t_(t), L_(L), szer_(static_cast<std::size_t>(std::max<std::int64_t>(0, L - 2))),
          maks_(maks) {
        gora_.assign(szer_, 0);
        // Counted first without keeping anything, so that a space past the limit is refused before the
        // blocks' tables (szer_ levels each, hundreds for a large t) are written out.
        std::size_t policzone = 0;
        if (!Policz(L, 0, 0, 0, policzone) || !Wylicz(L, 0, 0, 0))
            zaDuzo();
        Polacz();
    }

    std::size_t Bloki() const { return dlugosc_.size(); }
    /// All states, the sum of the blocks' lengths.
    std::size_t Stany() const { return stany_; }
    /// The highest level a state may hold.
    std::int64_t NajwyzszyPoziom() const { return L_; }

    /// First state of block b; its states are Poczatek(b) + h2, h2 < Dlugosc(b).
    std::size_t Poczatek(std::size_t b) const { return poczatek_[b]; }
    std::int32_t Dlugosc(std::size_t b) const { return dlugosc_[b]; }
    /// Collisions, offers and areas of the upper part of block b.
    std::int64_t Kolizje(std::size_t b) const { return kolizje_[b]; }
    std::int64_t Oferty(std::size_t b) const { return oferty_[b]; }
    std::int64_t Obszary(std::size_t b) const { return obszary_[b]; }
    /// h_j of block b, j >= 3.
    std::int32_t Poziom(std::size_t b, std::int64_t j) const {
        return gory_[b * szer_ + static_cast<std::size_t>(j - 3)];
    }
    /// The block one area higher from level j (2 <= j < L): the upper part with one more area at j + 1
    /// and, for j >= 3, one fewer at j; -1 when that block does not exist (past t, S, A or L).
    std::int32_t Wyzej(std::size_t b, std::int64_t j) const {
        return wyzej_[b * (szer_ + 1) + static_cast<std::size_t>(j - 2)];
    }
    /// The block with one area fewer at level 3, or -1 (also when it has none).
    std::int32_t Nizej3(std::size_t b) const { return nizej3_.empty() ? -1 : nizej3_[b]; }
    /// The blocks with at least one area at level j >= 3.
    const std::vector<std::int32_t>& Zajete(std::int64_t j) const {
        return zajete_[static_cast<std::size_t>(j - 3)];
    }

private:
    /// The states Wylicz would number, added to `stany`; false once there are more than maks_.
    bool Policz(std::int64_t j, std::int64_t c, std::int64_t w, std::int64_t n, std::size_t& stany) const {
        if (j < 3) {
            std::int64_t d = 1;
            if (L_ >= 2)
                d = std::min({t_ - c, (S_ - w) / 2, A_ - n}) + 1;
            stany += static_cast<std::size_t>(d);
            return stany <= maks_;
        }
        const std::int64_t T = Trojkatna(j);
        for (std::int64_t h = 0; c + T * h <= t_ && w + j * h <= S_ && n + h <= A_; ++h)
            if (!Policz(j - 1, c + T * h, w + j * h, n + h, stany))
                return false;
        return true;
    }

    /// Enumerates the upper parts, the highest level first; false once there are more than maks_ states.
    bool Wylicz(std::int64_t j, std::int64_t c, std::int64_t w, std::int64_t n) {
        if (j < 3) {
            std::int64_t d = 1;
            if (L_ >= 2)
                d = std::min({t_ - c, (S_ - w) / 2, A_ - n}) + 1;
            if (stany_ + static_cast<std::size_t>(d) > maks_)
                return false;
            poczatek_.push_back(stany_);
            dlugosc_.push_back(static_cast<std::int32_t>(d));
            kolizje_.push_back(c);
            oferty_.push_back(w);
            obszary_.push_back(n);
            gory_.insert(gory_.end(), gora_.begin(), gora_.end());
            stany_ += static_cast<std::size_t>(d);
            return true;
        }
        const std::int64_t T = Trojkatna(j);
        auto& h = gora_[static_cast<std::size_t>(j - 3)];
        for (h = 0; c + T * h <= t_ && w + j * h <= S_ && n + h <= A_; ++h)
            if (!Wylicz(j - 1, c + T * h, w + j * h, n + h))
                return false;
        h = 0;
        return true;
    }

    std::size_t Skrot(const std::int32_t* g) const {
        std::uint64_t s = 0x9E3779B97F4A7C15ull;
        for (std::size_t i = 0; i < szer_; ++i) {
            s ^= static_cast<std::uint32_t>(g[i]);
            s *= 0xBF58476D1CE4E5B9ull;
            s ^= s >> 29;
        }
        return static_cast<std::size_t>(s);
    }

    /// The links between blocks, through a hash table of the upper parts used only here.
    void Polacz() {
        const std::size_t B = Bloki();
        std::size_t pojemnosc = 16;
        while (pojemnosc < 2 * B)
            pojemnosc *= 2;
        std::vector<std::int32_t> tablica(pojemnosc, -1);
        const std::size_t maska = pojemnosc - 1;
        for (std::size_t b = 0; b < B; ++b) {
            std::size_t s = Skrot(gory_.data() + b * szer_) & maska;
            while (tablica[s] >= 0)
                s = (s + 1) & maska;
            tablica[s] = static_cast<std::int32_t>(b);
        }
        auto znajdz = [&](const std::int32_t* g) -> std::int32_t {
            for (std::size_t s = Skrot(g) & maska;; s = (s + 1) & maska) {
                const std::int32_t b = tablica[s];
                if (b < 0)
                    return -1;
                if (std::equal(g, g + szer_, gory_.begin() + static_cast<std::ptrdiff_t>(b * szer_)))
                    return b;
            }
        };
        wyzej_.assign(B * (szer_ + 1), -1);
        if (szer_ > 0)
            nizej3_.assign(B, -1);
        zajete_.assign(szer_, {});
        std::vector<std::int32_t> g(szer_);
        for (std::size_t b = 0; b < B; ++b) {
            const std::int32_t* u = gory_.data() + b * szer_;
            for (std::int64_t j = 2; j < L_; ++j) {
                if (j >= 3 && u[j - 3] == 0)
                    continue;
                std::copy(u, u + szer_, g.begin());
                if (j >= 3)
                    --g[static_cast<std::size_t>(j - 3)];
                ++g[static_cast<std::size_t>(j - 2)];
                wyzej_[b * (szer_ + 1) + static_cast<std::size_t>(j - 2)] = znajdz(g.data());
            }
            for (std::size_t i = 0; i < szer_; ++i)
                if (u[i] > 0)
                    zajete_[i].push_back(static_cast<std::int32_t>(b));
            if (szer_ > 0 && u[0] > 0) {
                std::copy(u, u + szer_, g.begin());
                --g[0];
                nizej3_[b] = znajdz(g.data());
            }
        }
    }

    std::int64_t A_, S_, t_, L_;
    std::size_t szer_; // levels 3 .. L
    std::size_t maks_;
    std::size_t stany_ = 0;
    std::vector<std::int32_t> gora_; // the upper part being enumerated
    std::vector<std::size_t> poczatek_;
    std::vector<std::int32_t> dlugosc_;
    std::vector<std::int64_t> kolizje_, oferty_, obszary_;
    std::vector<std::int32_t> gory_;
    std::vector<std::int32_t> wyzej_, nizej3_;
    std::vector<std::vector<std::int32_t>> zajete_;
};

// ---------------------------------------------------------------------------------------------------
// The programme. A bidder with k offers takes m_j areas from level j (sum m_j = k) with weight
// prod_j C(h_j, m_j) / C(A, k) and adds sum_j j m_j collisions. Its step places the offers level by
// level, the highest first, in place in a table X[state][r] (r: the offers still to place):
//  - level j >= 2: m areas move from level j to j + 1, from (state, r) to (state', r - m);
//  - level 1: m areas move to level 2 (h2 + m, within the block);
//  - level 0: the r offers left go to empty areas, and the state is final.
// A level's moves must not move an entry twice: at levels >= 2 a move goes to another block, and the
// blocks are visited so that every target is visited before any of its sources (increasing h_j at level
// j >= 3, decreasing h3 at level 2); at level 1 a move stays in its block and lowers r, and the entries
// are visited in increasing r. The mixed states between levels name h1 and h0 as they were before the
// bidder: the moves among levels >= 2 raise sum j h_j by one each and keep the number of areas, which is
// how the original h1 and h0 are recovered from the entry and r. Every mixed state has no more
// collisions, offers or areas than the final one it leads to, so it lies in the same numbered space.
//
// X keeps a block's entries for all r together (r-major within the block), so a block's work stays in
// the cache, and per (block, r) the range of h2 that may be non-zero, so the passes skip what is empty.
// Levels 1 and 0 of a block are one pass that also forms the block's part of the next layer, drops its
// states whose collisions plus the fewest that the offers still to come must add (filling the lowest
// areas first) exceed t, and stores the rest as the next bidder's entries with all offers to place.

class ProgramKolizji {
public:
    /// `nazwa`: the market a refusal names (r itself, or the market r is the complement of).
    ProgramKolizji(const Rynek& r, const Rynek& nazwa, std::int64_t S, std::int64_t t,
                   const LimitRozkladu& limit)
        : rynek_(r), nazwa_(nazwa), A_(r.LiczbaObszarow()), F_(r.LiczbaLosujacychFirm()), S_(S), t_(t),
          limit_(limit), dwumiany_(r, S, limit.MaksStanow, kKolizji, &nazwa),
          przestrzen_(A_, S, t, NajwyzszyPoziom(r, S, t), limit.MaksStanow,
                      [&] { PozaLimitem(kKolizji, nazwa, PowodStany(limit)); }) {
        K1_ = static_cast<std::size_t>(r.NajwiecejOfert() + 1);
        const std::size_t I = przestrzen_.Stany();
        const std::size_t B = przestrzen_.Bloki();
        // X, its ranges, and the blocks' own tables.
        const std::size_t bajty = K1_ * (I * sizeof(long double) + B * 2 * sizeof(std::int32_t)) +
                                  B * (64 + 8 * static_cast<std::size_t>(przestrzen_.NajwyzszyPoziom()));
        if (I > limit.MaksPamieci / sizeof(long double) / K1_ || bajty > limit.MaksPamieci)
            PozaLimitem(kKolizji, nazwa, PowodStany(limit));
        // The bound on the steps: per bidder, level j >= 3 moves an entry at most min(h_j, k) times and
        // level 2 at most k times, level 1 gathers at most k terms into an entry and level 0 k + 1.
        // While bidder f (O offers placed before it, k its own) is placed, an entry can be non-zero only
        // if its levels >= 2 hold at most O + k offers (h1 >= 0 after the bidder) and at least O - A
        // more offers than areas (h0 >= 0 before it; each move keeps or raises that excess), which is a
        // range of h2 in each block; so the bound sums that range per bidder, where the bidders times
        // the blocks are few enough to count, and the whole block otherwise.
        const std::int64_t L = przestrzen_.NajwyzszyPoziom();
        const std::int64_t kmax = r.NajwiecejOfert();
        std::vector<std::uint64_t> ruchy(B);
        unsigned __int128 ograniczenie = 0;
        for (std::size_t b = 0; b < B; ++b) {
            std::int64_t m = 2 * kmax + 1;
            for (std::int64_t j = 3; j < L; ++j)
                m += std::min<std::int64_t>(przestrzen_.Poziom(b, j), kmax);
            ruchy[b] = static_cast<std::uint64_t>(m) * K1_;
        }
        if (static_cast<unsigned __int128>(F_) * B <= 100'000'000) {
            std::int64_t O = 0;
            for (const auto& g : r.Grupy()) {
                if (g.OfertNaFirme < 1)
                    continue;
                for (std::int64_t i = 0; i < g.LiczbaFirm; ++i, O += g.OfertNaFirme)
                    for (std::size_t b = 0; b < B; ++b) {
                        const std::int64_t od = std::max<std::int64_t>(
                            0, O - A_ - (przestrzen_.Oferty(b) - przestrzen_.Obszary(b)));
                        const std::int64_t d = std::min<std::int64_t>(
                            przestrzen_.Dlugosc(b), (O + g.OfertNaFirme - przestrzen_.Oferty(b)) / 2 + 1);
                        if (od < d)
                            ograniczenie += static_cast<unsigned __int128>(d - od) * ruchy[b];
                    }
            }
        } else {
            for (std::size_t b = 0; b < B; ++b)
                ograniczenie += static_cast<unsigned __int128>(przestrzen_.Dlugosc(b)) * ruchy[b];
            ograniczenie *= static_cast<std::uint64_t>(F_);
        }
        if (ograniczenie > limit.MaksKrokow)
            PozaLimitem(kKolizji, nazwa, PowodKroki(limit.MaksKrokow));
        if (limit.Zuzycie) {
            *limit.Zuzycie = {};
            limit.Zuzycie->Stany = I;
            limit.Zuzycie->Bajty = bajty;
            limit.Zuzycie->Ograniczenie = static_cast<std::uint64_t>(ograniczenie);
        }
        x_.assign(I * K1_, 0.0L);
        od_.assign(B * K1_, 0);
        do_.assign(B * K1_, 0);
        // The visiting orders of the passes, in groups of blocks that no other block of the group reads
        // or writes: at level j >= 3 the blocks with the same h_j (a target has fewer areas at j than its
        // source, and two sources with the same h_j moving m areas each reach the same block only if
        // they are one), at level 2 those with the same h3 (they read only blocks with fewer), and at
        // levels 1 and 0 every block alone. Within a group the blocks may be placed in any order, or on
        // any thread, without changing a single sum: every entry still receives its terms in the order
        // of the groups, at most one term per group at levels >= 2.
        const std::int64_t kk = kmax;
        const auto wagaDrugi = [&](std::size_t b) {
            return static_cast<std::uint64_t>(przestrzen_.Dlugosc(b)) *
                   static_cast<std::uint64_t>(std::min<std::int64_t>(przestrzen_.Poziom(b, 3), kk));
        };
        if (L >= 3) {
            std::vector<std::int32_t> kolejnosc;
            for (std::size_t b = 0; b < B; ++b)
                if (przestrzen_.Poziom(b, 3) > 0)
                    kolejnosc.push_back(static_cast<std::int32_t>(b));
            std::stable_sort(kolejnosc.begin(), kolejnosc.end(), [&](std::int32_t u, std::int32_t v) {
                return przestrzen_.Poziom(static_cast<std::size_t>(u), 3) >
                       przestrzen_.Poziom(static_cast<std::size_t>(v), 3);
            });
            plan2_ = Plan(
                std::move(kolejnosc), [&](std::size_t b) { return przestrzen_.Poziom(b, 3); }, wagaDrugi);
        }
        for (std::int64_t j = 3; j < L; ++j) {
            auto kolejnosc = przestrzen_.Zajete(j);
            std::stable_sort(kolejnosc.begin(), kolejnosc.end(), [&](std::int32_t u, std::int32_t v) {
                return przestrzen_.Poziom(static_cast<std::size_t>(u), j) <
                       przestrzen_.Poziom(static_cast<std::size_t>(v), j);
            });
            plany_.emplace_back(
                std::move(kolejnosc), [&](std::size_t b) { return przestrzen_.Poziom(b, j); },
                [&](std::size_t b) {
                    return static_cast<std::uint64_t>(przestrzen_.Dlugosc(b)) *
                           static_cast<std::uint64_t>(std::min<std::int64_t>(przestrzen_.Poziom(b, j), kk));
                });
        }
        {
            std::vector<std::int32_t> wszystkie(B);
            for (std::size_t b = 0; b < B; ++b)
                wszystkie[b] = static_cast<std::int32_t>(b);
            plan0_ = Plan(
                std::move(wszystkie), [](std::size_t) { return std::int64_t{0}; },
                [&](std::size_t b) { return static_cast<std::uint64_t>(przestrzen_.Dlugosc(b)) * K1_; });
        }
        std::int32_t najdluzszy = 1;
        for (std::size_t b = 0; b < B; ++b)
            najdluzszy = std::max(najdluzszy, przestrzen_.Dlugosc(b));
        // The threads: as many as asked, or when the work is large enough to pay for them, as many as
        // the machine has (at most 8: beyond that the passes are bound by the memory they share).
        unsigned watki = limit.Watki;
        if (watki == 0) {
            watki = 1;
            if (ograniczenie >= kProgWatkow)
                watki = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
        }
        watki = std::min(watki, 64u);
        pomocnicze_.resize(watki);
        for (auto& p : pomocnicze_) {
            p.nowa.assign(static_cast<std::size_t>(najdluzszy), 0.0L);
            p.zrodla.assign(K1_, nullptr);
            p.granice.assign(K1_, 0);
        }
        if (watki > 1)
            zespol_ = std::make_unique<ZespolWatkow>(watki);
    }

    std::vector<long double> Licz(std::size_t dlugosc) {
        wynik_.assign(dlugosc, 0.0L);
        std::vector<GrupaFirm> grupy; // the drawing bidders
        for (const auto& g : rynek_.Grupy())
            if (g.OfertNaFirme >= 1)
                grupy.push_back(g);
        // No bidder yet: all areas empty, all the first bidder's offers to place.
        const std::int64_t pierwsze = grupy.front().OfertNaFirme;
        Wpis(0, pierwsze, 0) = dwumiany_.Odwrotnosc(pierwsze);
        od_[Zakres(0, pierwsze)] = 0;
        do_[Zakres(0, pierwsze)] = 1;
        const std::int64_t L = przestrzen_.NajwyzszyPoziom();
        std::int64_t O = 0;      // offers of the bidders placed so far
        std::int64_t dodane = 0; // bidders placed so far
        for (std::size_t g = 0; g < grupy.size(); ++g) {
            const std::int64_t k = grupy[g].OfertNaFirme;
            for (std::int64_t i = 0; i < grupy[g].LiczbaFirm; ++i, O += k, ++dodane) {
                const std::int64_t dalej = i + 1 < grupy[g].LiczbaFirm ? k
                                           : g + 1 < grupy.size()      ? grupy[g + 1].OfertNaFirme
                                                                       : 0;
                const auto krok = [&](unsigned w) {
                    Pomocnicze& p = pomocnicze_[w];
                    for (std::int64_t j = L - 1; j >= 3; --j)
                        Wykonaj(plany_[static_cast<std::size_t>(j - 3)],
                                [&](std::size_t b) { PoziomWysoki(j, k, b, p); });
                    if (L >= 3)
                        Wykonaj(plan2_, [&](std::size_t b) { PoziomDrugi(k, b, p); });
                    Wykonaj(plan0_, [&](std::size_t b) { PoziomyNajnizsze(b, k, O, dalej, p); });
                };
                if (zespol_) {
                    for (auto& p : plany_)
                        p.Wyzeruj();
                    plan2_.Wyzeruj();
                    plan0_.Wyzeruj();
                    zespol_->Wykonaj(krok);
                } else {
                    krok(0);
                }
                for (auto& p : pomocnicze_) {
                    Policz(p.ile);
                    p.ile = 0;
                }
                if (dalej == 0) {
                    // The last bidder left each block's final states in its entries with no offer to
                    // place; they are added in the order of the blocks whatever thread formed them.
                    for (std::size_t b = 0; b < przestrzen_.Bloki(); ++b) {
                        const std::size_t z = Zakres(b, 0);
                        const long double* v = x_.data() + Poczatek(b, 0);
                        long double* q = wynik_.data() + przestrzen_.Kolizje(b);
                        for (std::int32_t h = od_[z]; h < do_[z]; ++h)
                            q[h] += v[h];
                    }
                }
                if (limit_.Postep &&
                    !limit_.Postep(static_cast<double>(dodane + 1) / static_cast<double>(F_)))
                    throw ObliczeniePrzerwane();
            }
        }
        if (limit_.Zuzycie)
            limit_.Zuzycie->Kroki = kroki_;
        return std::move(wynik_);
    }

private:
    /// The bound on the steps from which the automatic choice takes more than one thread: below it a
    /// programme takes a few milliseconds, and the barriers between its phases would cost more than
    /// they save.
    static constexpr unsigned __int128 kProgWatkow = 20'000'000;

    /// A thread's own scratch and count of steps, on cache lines of its own.
    struct alignas(64) Pomocnicze {
        std::vector<long double> nowa;          // a block's part of the next layer
        std::vector<const long double*> zrodla; // level 2: the sources of one target, per m
        std::vector<std::int32_t> granice;
        std::uint64_t ile = 0;
    };

    /// One pass: its blocks in their visiting order, cut into groups (see the constructor) and each
    /// group into pieces of about the same work that the threads take one at a time. Runs of small
    /// groups are given whole to one thread, so that they cost one barrier and not one each.
    class Plan {
    public:
        Plan() = default;
        /// `grupa`: the key whose equal values make a group, along the order; `waga`: a block's work.
        template <class Grupa, class Waga>
        Plan(std::vector<std::int32_t> bloki, Grupa grupa, Waga waga) : bloki_(std::move(bloki)) {
            constexpr std::uint64_t kKawalek = 1024; // entries of h2 times moves, some tens of µs
            constexpr std::uint64_t kMala = 4 * kKawalek;
            std::size_t i = 0;
            while (i < bloki_.size()) {
                // One group: the blocks from i with the same key.
                std::size_t e = i + 1;
                const auto klucz = grupa(static_cast<std::size_t>(bloki_[i]));
                while (e < bloki_.size() && grupa(static_cast<std::size_t>(bloki_[e])) == klucz)
                    ++e;
                std::uint64_t razem = 0;
                for (std::size_t u = i; u < e; ++u)
                    razem += waga(static_cast<std::size_t>(bloki_[u]));
                const bool mala = razem < kMala;
                if (!(mala && !grupy_.empty() && pojedyncze_.back())) {
                    grupy_.push_back(static_cast<std::uint32_t>(kawalki_.size()));
                    pojedyncze_.push_back(mala);
                }
                std::uint64_t w = kKawalek;
                for (std::size_t u = i; u < e; ++u) {
                    if (w >= kKawalek && !mala) {
                        kawalki_.push_back(static_cast<std::uint32_t>(u));
                        w = 0;
                    }
                    w += waga(static_cast<std::size_t>(bloki_[u]));
                }
                if (mala)
                    kawalki_.push_back(static_cast<std::uint32_t>(i));
                i = e;
            }
            grupy_.push_back(static_cast<std::uint32_t>(kawalki_.size()));
            kawalki_.push_back(static_cast<std::uint32_t>(bloki_.size()));
            wziete_ = std::make_unique<std::atomic<std::uint32_t>[]>(grupy_.size());
            gotowe_ = std::make_unique<std::atomic<std::uint32_t>[]>(grupy_.size());
        }

        /// Before a pass on many threads.
        void Wyzeruj() {
            for (std::size_t g = 0; g + 1 < grupy_.size(); ++g) {
                wziete_[g].store(0, std::memory_order_relaxed);
                gotowe_[g].store(0, std::memory_order_relaxed);
            }
        }

        /// A thread's share of the pass; with no team, every block in its order. A thread
        /// goes on to the next group once every piece of this one is done, whoever did them: it does
        /// not wait for the others to arrive, so a thread the system keeps off its core (another
        /// program on it) holds up a group only while it holds one of its pieces, and catches up
        /// through the groups finished meanwhile when it runs again.
        template <class Praca>
        void Wykonaj(ZespolWatkow* zespol, Praca&& praca) {
            if (!zespol) {
                for (const std::int32_t b : bloki_)
                    praca(static_cast<std::size_t>(b));
                return;
            }
            for (std::size_t g = 0; g + 1 < grupy_.size(); ++g) {
                const std::uint32_t od = grupy_[g], ile = grupy_[g + 1] - od;
                // A run of small groups is one piece, its groups in their order.
                const std::uint32_t cel = pojedyncze_[g] ? 1 : ile;
                for (std::uint32_t c; (c = wziete_[g].fetch_add(1, std::memory_order_relaxed)) < cel;) {
                    if (!zespol->Blad()) {
                        try {
                            if (pojedyncze_[g])
                                Kawalki(od, od + ile, praca);
                            else
                                Kawalki(od + c, od + c + 1, praca);
                        } catch (...) {
                            zespol->Zglos(std::current_exception());
                        }
                    }
                    // Released after the piece's writes, which the threads that see the count then see.
                    gotowe_[g].fetch_add(1, std::memory_order_release);
                }
                zespol->CzekajAz([&] { return gotowe_[g].load(std::memory_order_acquire) >= cel; });
            }
        }

    private:
        template <class Praca>
        void Kawalki(std::uint32_t od, std::uint32_t d, Praca& praca) {
            for (std::uint32_t u = kawalki_[od]; u < kawalki_[d]; ++u)
                praca(static_cast<std::size_t>(bloki_[u]));
        }

        std::vector<std::int32_t> bloki_;
        std::vector<std::uint32_t> kawalki_; // the pieces' first blocks, then the end
        std::vector<std::uint32_t> grupy_;   // the groups' first pieces, then the end
        std::vector<bool> pojedyncze_;       // per group: a run of small groups for one thread
        std::unique_ptr<std::atomic<std::uint32_t>[]> wziete_; // per group: the pieces taken
        std::unique_ptr<std::atomic<std::uint32_t>[]> gotowe_; // per group: the pieces done
    };

    template <class Praca>
    void Wykonaj(Plan& plan, Praca&& praca) {
        plan.Wykonaj(zespol_.get(), praca);
    }

    /// The highest level any state can hold: no more than the drawing bidders, the offers, and the
    /// highest level whose one area stays within t collisions.
    static std::int64_t NajwyzszyPoziom(const Rynek& r, std::int64_t S, std::int64_t t) {
        std::int64_t L = 1;
        const std::int64_t F = r.LiczbaLosujacychFirm();
        while (L < F && L < S && Trojkatna(L + 1) <= t)
            ++L;
        return L;
    }

    std::size_t Poczatek(std::size_t b, std::int64_t r) const {
        return przestrzen_.Poczatek(b) * K1_ +
               static_cast<std::size_t>(r) * static_cast<std::size_t>(przestrzen_.Dlugosc(b));
    }
    long double& Wpis(std::size_t b, std::int64_t r, std::int32_t h) {
        return x_[Poczatek(b, r) + static_cast<std::size_t>(h)];
    }
    std::size_t Zakres(std::size_t b, std::int64_t r) const { return b * K1_ + static_cast<std::size_t>(r); }

    void Rozszerz(std::size_t b, std::int64_t r, std::int32_t od, std::int32_t d) {
        const std::size_t z = Zakres(b, r);
        if (od_[z] >= do_[z]) {
            od_[z] = od;
            do_[z] = d;
        } else {
            od_[z] = std::min(od_[z], od);
            do_[z] = std::max(do_[z], d);
        }
    }

    void Policz(std::uint64_t ile) {
        kroki_ += ile;
        if (kroki_ > limit_.MaksKrokow)
            PozaLimitem(kKolizji, nazwa_, PowodKroki(limit_.MaksKrokow));
    }

    /// Level j >= 3 of block b: m areas from level j to j + 1, the whole run of h2 at once.
    void PoziomWysoki(std::int64_t j, std::int64_t k, std::size_t ub, Pomocnicze& pom) {
        std::uint64_t ile = 0;
        {
            const auto b = static_cast<std::int32_t>(ub);
            const std::int64_t hj = przestrzen_.Poziom(ub, j);
            const long double* c = dwumiany_.Rzad(hj);
            for (std::int64_t r = 1; r <= k; ++r) {
                const std::int32_t od = od_[Zakres(ub, r)], d = do_[Zakres(ub, r)];
                if (od >= d)
                    continue;
                const long double* zrodlo = x_.data() + Poczatek(ub, r);
                std::int32_t cel = b;
                for (std::int64_t m = 1; m <= std::min(hj, r); ++m) {
                    cel = przestrzen_.Wyzej(static_cast<std::size_t>(cel), j);
                    if (cel < 0)
                        break;
                    const auto uc = static_cast<std::size_t>(cel);
                    const std::int32_t e = std::min(d, przestrzen_.Dlugosc(uc));
                    if (od >= e)
                        break; // the further blocks are no longer
                    long double* p = x_.data() + Poczatek(uc, r - m);
                    const long double w = c[m];
                    for (std::int32_t h = od; h < e; ++h)
                        p[h] += w * zrodlo[h];
                    Rozszerz(uc, r - m, od, e);
                    ile += static_cast<std::uint64_t>(e - od);
                }
            }
        }
        pom.ile += ile;
    }

    /// Level 2 into block b (h3 > 0): m areas from level 2 to 3; h2 falls by m and the upper part gains m
    /// areas at level 3.
    void PoziomDrugi(std::int64_t k, std::size_t ub, Pomocnicze& pom) {
        // Gathered into each target so that its sum stays in a register: (T, r', h') receives from
        // (T - m e3, r' + m, h' + m) with weight C(h' + m, m). The targets are visited in decreasing h3,
        // so the sources, with fewer areas at level 3, are not yet changed.
        const long double* dwu = dwumiany_.Rzad(0);
        const auto kol = static_cast<std::ptrdiff_t>(K1_);
        std::uint64_t ile = 0;
        auto& zrodla = pom.zrodla;
        auto& granice = pom.granice;
        {
            const auto b = static_cast<std::int32_t>(ub);
            const std::int64_t h3 = przestrzen_.Poziom(ub, 3);
            const std::int32_t dlugosc = przestrzen_.Dlugosc(ub);
            for (std::int64_t rc = 0; rc < k; ++rc) {
                std::int32_t od = od_[Zakres(ub, rc)], d = do_[Zakres(ub, rc)];
                if (od >= d) {
                    od = dlugosc;
                    d = 0;
                }
                // The sources, one per m, each read at h' + m below its bound.
                std::int64_t ile_m = 0;
                std::int32_t zrodlo = b;
                for (std::int64_t m = 1; m <= std::min(k - rc, h3); ++m) {
                    zrodlo = przestrzen_.Nizej3(static_cast<std::size_t>(zrodlo));
                    if (zrodlo < 0)
                        break;
                    const auto uz = static_cast<std::size_t>(zrodlo);
                    const std::size_t z = Zakres(uz, rc + m);
                    zrodla[ile_m] = x_.data() + Poczatek(uz, rc + m) + m;
                    // h' + m < the source's range end, so h' < do - m; sources outside their range are 0.
                    granice[ile_m] =
                        od_[z] < do_[z]
                            ? static_cast<std::int32_t>(std::min<std::int64_t>(do_[z] - m, dlugosc))
                            : 0;
                    if (od_[z] < do_[z] && granice[ile_m] > std::max<std::int64_t>(0, od_[z] - m)) {
                        od = std::min(od, static_cast<std::int32_t>(std::max<std::int64_t>(0, od_[z] - m)));
                        d = std::max(d, granice[ile_m]);
                    }
                    ++ile_m;
                }
                if (od >= d || ile_m == 0)
                    continue;
                long double* cel = x_.data() + Poczatek(ub, rc);
                for (std::int32_t h = od; h < d; ++h) {
                    long double suma = cel[h];
                    const long double* c = dwu + h * kol; // C(h + m, m) on the diagonal from C(h, 0)
                    for (std::int64_t i = 0; i < ile_m; ++i) {
                        c += kol + 1;
                        if (h < granice[i])
                            suma += *c * zrodla[i][h];
                    }
                    cel[h] = suma;
                }
                od_[Zakres(ub, rc)] = od;
                do_[Zakres(ub, rc)] = d;
                ile += static_cast<std::uint64_t>((d - od) * ile_m);
            }
        }
        pom.ile += ile;
    }

    /// Levels 1 and 0 of block b, then its part of the next layer; after the last bidder, its final
    /// states as its entries with no offer to place. O: the offers placed before this bidder; dalej: the
    /// next bidder's offers, 0 after the last one.
    void PoziomyNajnizsze(std::size_t b, std::int64_t k, std::int64_t O, std::int64_t dalej,
                          Pomocnicze& pom) {
        auto& nowa = pom.nowa;
        const std::int32_t dlugosc = przestrzen_.Dlugosc(b);
        const std::int64_t oferty = przestrzen_.Oferty(b), obszary = przestrzen_.Obszary(b);
        std::uint64_t ile = 0;
        // Level 1, gathered into each target so that its sum stays in a register: (r', h') receives from
        // (r' + m, h' - m) with weight C(h1, m), h1 the source's level 1 before the bidder:
        // O - (offers of its levels >= 2) + (offers placed at those levels so far) = base - r' - 2 h' + m,
        // base = O - W3 + k. Entries outside the ranges are zero, so the sums read them freely within the
        // block; a source with h1 < m adds nothing, and h1 >= m is base - r' - 2 h' >= 0 whatever m is.
        // Targets in increasing r' read only sources not yet changed.
        const auto kol = static_cast<std::ptrdiff_t>(K1_);
        const long double* dwu = dwumiany_.Rzad(0);
        if (przestrzen_.NajwyzszyPoziom() >= 2) {
            const std::int64_t najwiecej = std::min(A_, S_); // the largest h1
            const std::int64_t baza = O - oferty + k;
            for (std::int64_t rc = 0; rc < k; ++rc) {
                std::int32_t od = od_[Zakres(b, rc)], d = do_[Zakres(b, rc)];
                if (od >= d) {
                    od = dlugosc;
                    d = 0;
                }
                for (std::int64_t m = 1; rc + m <= k; ++m) {
                    const std::size_t z = Zakres(b, rc + m);
                    if (od_[z] >= do_[z])
                        continue;
                    od = std::min(od, static_cast<std::int32_t>(od_[z] + m));
                    d = std::max(d, static_cast<std::int32_t>(std::min<std::int64_t>(do_[z] + m, dlugosc)));
                }
                if (od >= d)
                    continue;
                // Sources exist for h' <= (base - r') / 2 only.
                const std::int32_t e = static_cast<std::int32_t>(
                    std::min<std::int64_t>(d, baza - rc >= 0 ? (baza - rc) / 2 + 1 : 0));
                long double* cel = x_.data() + Poczatek(b, rc);
                const std::ptrdiff_t krok = dlugosc - 1; // from (r, h) to (r + 1, h - 1)
                for (std::int32_t h = od; h < e; ++h) {
                    const std::int64_t h1 = baza - rc - 2 * h; // + m
                    const std::int64_t mdo = std::min<std::int64_t>({k - rc, h, najwiecej - h1});
                    long double suma = cel[h];
                    const long double* zrodlo = cel + h;
                    const long double* c = dwu + h1 * kol;
                    for (std::int64_t m = 1; m <= mdo; ++m) {
                        zrodlo += krok;
                        c += kol + 1;
                        suma += *c * *zrodlo;
                    }
                    cel[h] = suma;
                }
                od_[Zakres(b, rc)] = od;
                do_[Zakres(b, rc)] = d;
                ile += static_cast<std::uint64_t>(e > od ? (e - od) * (k - rc) : 0);
            }
        }
        // Level 0: the r offers left go to empty areas, h0 before the bidder being
        // A - O - (k - r) + (offers) - (areas) of the entry's levels >= 2 = base + r + h2, at least
        // max(0, A - S) and at most A; C(h0, r) lies on a diagonal of the table.
        const std::int64_t najmniej = std::max<std::int64_t>(0, A_ - S_);
        const std::int64_t baza0 = A_ - O - k + oferty - obszary;
        std::int32_t nod = dlugosc, ndo = 0;
        for (std::int64_t r = 0; r <= k; ++r) {
            const std::size_t z = Zakres(b, r);
            if (od_[z] < do_[z]) {
                nod = std::min(nod, od_[z]);
                ndo = std::max(ndo, do_[z]);
            }
        }
        {
            const std::int32_t a = static_cast<std::int32_t>(std::max<std::int64_t>(nod, -baza0));
            const long double* zrodla = x_.data() + Poczatek(b, 0);
            for (std::int32_t h = nod; h < std::min(a, ndo); ++h)
                nowa[static_cast<std::size_t>(h)] = 0.0L;
            for (std::int32_t h = a; h < ndo; ++h) {
                const std::int64_t h0 = baza0 + h; // + r
                const std::int64_t rod = std::max<std::int64_t>(0, najmniej - h0);
                const std::int64_t rdo = std::min<std::int64_t>(k, A_ - h0);
                long double suma = 0.0L;
                const long double* zrodlo = zrodla + h + rod * dlugosc;
                const long double* c = dwumiany_.Rzad(h0 + rod) + rod;
                for (std::int64_t r = rod; r <= rdo; ++r, zrodlo += dlugosc, c += kol + 1)
                    suma += *c * *zrodlo;
                nowa[static_cast<std::size_t>(h)] = suma;
            }
            if (a < ndo)
                ile += static_cast<std::uint64_t>((ndo - a) * (k + 1));
        }
        // The entries of this bidder are used up.
        for (std::int64_t r = 0; r <= k; ++r) {
            const std::size_t z = Zakres(b, r);
            if (od_[z] < do_[z]) {
                long double* p = x_.data() + Poczatek(b, r);
                std::fill(p + od_[z], p + do_[z], 0.0L);
                od_[z] = do_[z] = 0;
            }
        }
        pom.ile += ile;
        if (nod >= ndo)
            return;
        if (dalej == 0) {
            std::copy(nowa.begin() + nod, nowa.begin() + ndo,
                      x_.begin() + static_cast<std::ptrdiff_t>(Poczatek(b, 0)) + nod);
            od_[Zakres(b, 0)] = nod;
            do_[Zakres(b, 0)] = ndo;
            return;
        }
        // Each entry carries the 1 / C(A, k) of the bidder about to place it, the same for all its moves.
        const long double o = dwumiany_.Odwrotnosc(dalej);
        // The next layer, after O + k offers: states that cannot end within t are dropped.
        const std::int64_t Op = O + k;
        const std::int64_t reszta = S_ - Op; // offers still to come
        const std::int64_t L = przestrzen_.NajwyzszyPoziom();
        const std::int64_t c3 = przestrzen_.Kolizje(b);
        long double* p = x_.data() + Poczatek(b, dalej);
        std::int32_t pod = ndo, pdo = nod;
        for (std::int32_t h = nod; h < ndo; ++h) {
            const long double v = o * nowa[static_cast<std::size_t>(h)];
            if (!(v > 0.0L))
                continue;
            // The fewest collisions `reszta` offers can add: raise the lowest areas first, one level at a
            // time; raising an area from level w costs w.
            const std::int64_t h1 = Op - oferty - 2 * h;
            const std::int64_t h0 = A_ - h1 - obszary - h;
            std::int64_t zostalo = reszta, koszt = 0, nizej = 0;
            for (std::int64_t w = 0; zostalo > 0 && c3 + h + koszt <= t_; ++w) {
                nizej += w == 0 ? h0 : w == 1 ? h1 : w == 2 ? h : w <= L ? przestrzen_.Poziom(b, w) : 0;
                const std::int64_t ile_w = std::min(nizej, zostalo);
                koszt += w * ile_w;
                zostalo -= ile_w;
            }
            if (c3 + h + koszt > t_)
                continue;
            p[h] = v;
            pod = std::min(pod, h);
            pdo = std::max(pdo, h + 1);
        }
        if (pod < pdo) {
            od_[Zakres(b, dalej)] = pod;
            do_[Zakres(b, dalej)] = pdo;
        }
    }

    const Rynek& rynek_;
    const Rynek& nazwa_;
    std::int64_t A_, F_, S_, t_; // F_: the drawing bidders
    LimitRozkladu limit_;
    Dwumiany dwumiany_;
    PrzestrzenStanow przestrzen_;
    std::size_t K1_ = 1;
    std::vector<long double> x_;           // per block, per r, per h2
    std::vector<std::int32_t> od_, do_;    // per block and r, the range of h2 that may be non-zero
    Plan plan2_;                           // level 2
    std::vector<Plan> plany_;              // levels 3 .. L - 1
    Plan plan0_;                           // levels 1 and 0
    std::vector<Pomocnicze> pomocnicze_;   // per thread
    std::unique_ptr<ZespolWatkow> zespol_; // none for one thread
    std::vector<long double> wynik_;
    std::uint64_t kroki_ = 0;
};

} // namespace

std::vector<long double> RozkladKolizji(const Rynek& r, std::int64_t maks, const LimitRozkladu& limit) {
    SprawdzParametryRozkladu(r);
    if (r.LiczbaLosujacychFirm() <= 1)
        return {1.0L};
    const std::int64_t zakres = ZakresKolizji(r, maks, limit);
    const std::int64_t S = SprawdzBudzet(r, limit, kKolizji);
    // When the bidders take more than half the areas on average, count the areas they leave out: with
    // m_a = F - n_a bidders skipping area a (F the drawing bidders), C(n_a, 2) = C(F, 2) - F m_a +
    // C(m_a, 2) + m_a, so the collisions are A C(F, 2) - (F - 1) (F A - S) plus those of the market
    // where each bidder takes the A - k_i areas it skips, which has fewer offers and so fewer states.
    const std::int64_t A = r.LiczbaObszarow(), F = r.LiczbaLosujacychFirm();
    const unsigned __int128 FA = static_cast<unsigned __int128>(F) * static_cast<std::uint64_t>(A);
    if (FA < 2 * static_cast<unsigned __int128>(S) && (r.RowneOferty() || F <= 10'000'000)) {
        Rynek dopelnienie;
        if (r.RowneOferty()) {
            dopelnienie = Rynek(A, F, A - r.OfertNaFirme());
        } else {
            std::vector<std::int64_t> oferty;
            for (const auto& g : r.Grupy())
                if (g.OfertNaFirme >= 1)
                    oferty.insert(oferty.end(), static_cast<std::size_t>(g.LiczbaFirm), A - g.OfertNaFirme);
            dopelnienie = Rynek(A, oferty);
        }
        const std::int64_t Sd = static_cast<std::int64_t>(FA) - S;
        // The shift is at most R: both are the count when every bidder takes the same areas.
        const auto przesuniecie = static_cast<std::int64_t>(
            static_cast<unsigned __int128>(A) *
                (static_cast<std::uint64_t>(F) * static_cast<std::uint64_t>(F - 1) / 2) -
            static_cast<unsigned __int128>(F - 1) * static_cast<std::uint64_t>(Sd));
        std::vector<long double> wynik(static_cast<std::size_t>(zakres + 1), 0.0L);
        if (zakres < przesuniecie)
            return wynik;
        if (dopelnienie.LiczbaLosujacychFirm() <= 1) {
            wynik[static_cast<std::size_t>(przesuniecie)] = 1.0L;
            return wynik;
        }
        ProgramKolizji program(dopelnienie, r, Sd, zakres - przesuniecie, limit);
        const auto czesc = program.Licz(static_cast<std::size_t>(zakres - przesuniecie + 1));
        std::copy(czesc.begin(), czesc.end(), wynik.begin() + przesuniecie);
        return wynik;
    }
    ProgramKolizji program(r, r, S, zakres, limit);
    return program.Licz(static_cast<std::size_t>(zakres + 1));
}

} // namespace zmowy::szczegoly
