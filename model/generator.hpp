#pragma once
// The pseudo-random generator of the trials: the 32-bit Mersenne Twister MT19937 in its standard form,
// produced a block of 624 outputs at a time, and the exact remainder by a fixed divisor that turns two
// outputs into a draw.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zmowy {

/// q mod d for a divisor d >= 1 fixed in advance, by two multiplications instead of a division.
/// Exact for every 64-bit q.
class Reduktor {
public:
    explicit Reduktor(std::uint64_t d) : d_(d), m_(~std::uint64_t{0} / d) {}

    std::uint64_t Dzielnik() const { return d_; }

    std::uint64_t Reszta(std::uint64_t q) const {
        // m = floor((2^64 - 1) / d), so 2^64 - d <= m*d < 2^64. Write q = a*d + b, 0 <= b < d.
        // The estimate e = floor(q*m / 2^64) satisfies q*m < q*2^64/d, so e <= a, and
        // q*m >= q*2^64/d - q > (a - 1)*2^64 because q < 2^64, so e >= a - 1. Then q - e*d is b or
        // b + d (both at most q, so the 64-bit difference does not wrap), and one conditional
        // subtraction gives b.
        const auto e = static_cast<std::uint64_t>((static_cast<unsigned __int128>(q) * m_) >> 64);
        const std::uint64_t r = q - e * d_;
        return r >= d_ ? r - d_ : r;
    }

private:
    std::uint64_t d_;
    std::uint64_t m_;
};

/// MT19937 with the standard seeding from a 32-bit seed and the standard tempering: the same output
/// sequence as std::mt19937. A draw for the range r takes two consecutive outputs u1, u2 and returns
/// ((u2 with its top bit cleared) * 2^32 + u1) mod r, or 0 for r <= 0; both outputs are consumed
/// whatever the caller does with the number.
class Generator {
public:
    /// Words of the state, and outputs of one block.
    static constexpr std::size_t kSlowa = 624;

    /// How a block is computed. Every way gives the same outputs; the constructor picks the fastest
    /// one the processor supports.
    enum class Sciezka { Skalarna, Sse2, Avx2, Avx512 };

    explicit Generator(std::uint32_t ziarno = 5489u);

    /// Starts the standard sequence of `ziarno` anew.
    void UstawZiarno(std::uint32_t ziarno);

    std::uint32_t Nastepne() {
        if (pozycja_ == kSlowa)
            Uzupelnij();
        return wyjscia_[pozycja_++];
    }

    std::int64_t Losuj(std::int64_t zakres) {
        const std::uint64_t q = Nastepne64();
        if (zakres <= 0)
            return 0;
        return static_cast<std::int64_t>(q % static_cast<std::uint64_t>(zakres));
    }

    /// A draw for the range r.Dzielnik().
    std::uint64_t Losuj(const Reduktor& r) { return r.Reszta(Nastepne64()); }

    /// Advances the sequence as `ile` outputs would.
    void Pomin(unsigned long long ile);

    /// The outputs of the current block not consumed yet, at least one (a new block is computed when
    /// the current one is used up). Reading them consumes nothing; see Zuzyj.
    std::span<const std::uint32_t> Blok() {
        if (pozycja_ == kSlowa)
            Uzupelnij();
        return {wyjscia_.data() + pozycja_, kSlowa - pozycja_};
    }

    /// Consumes the first `ile` outputs of Blok(); `ile` must not exceed its size.
    void Zuzyj(std::size_t ile) { pozycja_ += ile; }

    /// Whether this processor can compute blocks the given way.
    static bool Dostepna(Sciezka s);
    /// The fastest available way.
    static Sciezka NajlepszaSciezka();
    /// Computes the following blocks the given way; throws std::invalid_argument when it is not
    /// available. The sequence does not change.
    void UzyjSciezki(Sciezka s);
    Sciezka AktualnaSciezka() const { return sciezka_; }

private:
    std::uint64_t Nastepne64() {
        const std::uint64_t u1 = Nastepne();
        const std::uint64_t u2 = Nastepne() & 0x7fffffffu;
        return (u2 << 32) | u1;
    }

    /// Computes the next block of outputs and starts reading it.
    void Uzupelnij();

    alignas(64) std::array<std::uint32_t, kSlowa> stan_{};    // the untempered state words
    alignas(64) std::array<std::uint32_t, kSlowa> wyjscia_{}; // the tempered outputs of stan_
    std::size_t pozycja_ = kSlowa; // next output of wyjscia_ to return; kSlowa: stan_ not yet used
    Sciezka sciezka_;
};

/// Draws for the range d = r.Dzielnik() (1 <= d < 2^32) from `ile` consecutive pairs of outputs u1, u2
/// at `pary`: losy[i] = ((pary[2i+1] & 0x7fffffff) * 2^32 + pary[2i]) mod d, exactly. The way `s`
/// (AVX-512 or AVX2; the others compute one draw at a time) is used for d <= 2^25.
void LosujZPar(const Reduktor& r, const std::uint32_t* pary, std::size_t ile, std::uint32_t* losy,
               Generator::Sciezka s);

/// The system's millisecond tick count, 32 bits, the default seed.
std::uint32_t LicznikMilisekund();

} // namespace zmowy
