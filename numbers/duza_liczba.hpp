#pragma once
// Exact natural numbers beyond 128 bits, for the few places that need them.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace zmowy {

/// A natural number in base 2^32, lowest limb first, of up to 16 896 bits: room for every number the
/// number texts build (m · 5^q of the smallest denormal extended value, q <= 4967, under 11 600 bits, and
/// m · 2^e of the largest, 16 384 bits) and for the exact binomials of the model (at most 1 100 bits
/// before they are given up as beyond the extended range). Multiplications and divisions by one limb.
class DuzaLiczba {
public:
    explicit DuzaLiczba(std::uint64_t v) {
        limby_[0] = static_cast<std::uint32_t>(v);
        limby_[1] = static_cast<std::uint32_t>(v >> 32);
        n_ = limby_[1] != 0 ? 2 : (limby_[0] != 0 ? 1 : 0);
    }

    /// The number v of up to 128 bits.
    static DuzaLiczba Z128(unsigned __int128 v) {
        DuzaLiczba d(static_cast<std::uint64_t>(v >> 64));
        d.PrzesunWLewo(64);
        const auto dol = static_cast<std::uint64_t>(v);
        d.limby_[0] = static_cast<std::uint32_t>(dol);
        d.limby_[1] = static_cast<std::uint32_t>(dol >> 32);
        d.n_ = std::max(d.n_, 2);
        d.Przytnij();
        return d;
    }

    /// The number of significant bits; 0 for zero.
    int LiczbaBitow() const {
        return n_ == 0 ? 0 : 32 * (n_ - 1) + (32 - std::countl_zero(limby_[Idx(n_ - 1)]));
    }

    /// The nearest extended value, ties to even (the caller keeps the number within the extended range).
    long double DoRozszerzonej() const {
        const int bity = LiczbaBitow();
        if (bity <= 64)
            return static_cast<long double>(Bity(0));
        const int przesuniecie = bity - 64;
        const std::uint64_t mantysa = Bity(przesuniecie);
        const bool polowa = ((Bity(przesuniecie - 1) & 1u) != 0);
        bool reszta = false;
        for (int i = 0; i < (przesuniecie - 1) / 32 && !reszta; ++i)
            reszta = limby_[Idx(i)] != 0;
        const int r = (przesuniecie - 1) % 32;
        if (!reszta && r > 0)
            reszta = (Limb((przesuniecie - 1) / 32) & ((std::uint64_t{1} << r) - 1)) != 0;
        if (polowa && (reszta || (mantysa & 1u) != 0))
            return std::ldexp(static_cast<long double>(mantysa) + 1.0L, przesuniecie);
        return std::ldexp(static_cast<long double>(mantysa), przesuniecie);
    }

    template <std::uint32_t C>
    void Pomnoz() {
        std::uint64_t przeniesienie = 0;
        for (int i = 0; i < n_; ++i) {
            const std::uint64_t t = std::uint64_t{limby_[Idx(i)]} * C + przeniesienie;
            limby_[Idx(i)] = static_cast<std::uint32_t>(t);
            przeniesienie = t >> 32;
        }
        if (przeniesienie != 0) {
            limby_[Idx(n_++)] = static_cast<std::uint32_t>(przeniesienie);
        }
    }

    void Pomnoz(std::uint32_t c) {
        std::uint64_t przeniesienie = 0;
        for (int i = 0; i < n_; ++i) {
            const std::uint64_t t = std::uint64_t{limby_[Idx(i)]} * c + przeniesienie;
            limby_[Idx(i)] = static_cast<std::uint32_t>(t);
            przeniesienie = t >> 32;
        }
        if (przeniesienie != 0) {
            limby_[Idx(n_++)] = static_cast<std::uint32_t>(przeniesienie);
        }
    }

    template <std::uint32_t D>
    void Podziel() {
        std::uint64_t reszta = 0;
        for (int i = n_ - 1; i >= 0; --i) {
            const std::uint64_t t = (reszta << 32) | limby_[Idx(i)];
            limby_[Idx(i)] = static_cast<std::uint32_t>(t / D);
            reszta = t % D;
        }
        Przytnij();
    }

    void Podziel(std::uint32_t d) {
        std::uint64_t reszta = 0;
        for (int i = n_ - 1; i >= 0; --i) {
            const std::uint64_t t = (reszta << 32) | limby_[Idx(i)];
            limby_[Idx(i)] = static_cast<std::uint32_t>(t / d);
            reszta = t % d;
        }
        Przytnij();
    }

    void PrzesunWLewo(int bity) {
        if (n_ == 0 || bity == 0) {
            return;
        }
        const int calych = bity / 32;
        const int reszta = bity % 32;
        if (reszta == 0) {
            for (int i = n_ - 1; i >= 0; --i) {
                limby_[Idx(i + calych)] = limby_[Idx(i)];
            }
            n_ += calych;
        } else {
            limby_[Idx(n_ + calych)] = 0;
            for (int i = n_ - 1; i >= 0; --i) {
                const std::uint32_t l = limby_[Idx(i)];
                limby_[Idx(i + calych + 1)] |= l >> (32 - reszta);
                limby_[Idx(i + calych)] = l << reszta;
            }
            n_ += calych + 1;
        }
        std::fill_n(limby_.begin(), calych, 0u);
        Przytnij();
    }

    /// floor(this / 2^od) mod 2^64.
    std::uint64_t Bity(int od) const {
        const int w = od / 32;
        const int b = od % 32;
        const std::uint64_t l0 = Limb(w);
        const std::uint64_t l1 = Limb(w + 1);
        if (b == 0) {
            return l0 | (l1 << 32);
        }
        const std::uint64_t l2 = Limb(w + 2);
        return (l0 >> b) | (l1 << (32 - b)) | (l2 << (64 - b));
    }

private:
    static constexpr int kPojemnosc = 528;

    static std::size_t Idx(int i) { return static_cast<std::size_t>(i); }
    std::uint64_t Limb(int i) const { return i < n_ ? limby_[Idx(i)] : 0; }
    void Przytnij() {
        while (n_ > 0 && limby_[Idx(n_ - 1)] == 0) {
            --n_;
        }
    }

    std::array<std::uint32_t, kPojemnosc> limby_; // only [0, n_) is meaningful
    int n_;
};

} // namespace zmowy
