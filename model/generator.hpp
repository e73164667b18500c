#pragma once
// The pseudo-random generator of the trials: the 32-bit Mersenne Twister MT19937 in its standard form.

#include <cstdint>
#include <random>

namespace zmowy {

/// MT19937 with the standard seeding from a 32-bit seed and the standard tempering. A draw for the
/// range r takes two consecutive outputs u1, u2 and returns ((u2 with its top bit cleared) * 2^32 + u1)
/// mod r, or 0 for r <= 0; both outputs are consumed whatever the caller does with the number.
class Generator {
public:
    explicit Generator(std::uint32_t ziarno = 5489u) : mt_(ziarno) {}

    void UstawZiarno(std::uint32_t ziarno) { mt_.seed(ziarno); }

    std::uint32_t Nastepne() { return static_cast<std::uint32_t>(mt_()); }

    std::int64_t Losuj(std::int64_t zakres) {
        const std::uint64_t u1 = Nastepne();
        const std::uint64_t u2 = Nastepne() & 0x7fffffffu;
        if (zakres <= 0)
            return 0;
        return static_cast<std::int64_t>(((u2 << 32) | u1) % static_cast<std::uint64_t>(zakres));
    }

    /// Advances the sequence as `ile` outputs would.
    void Pomin(unsigned long long ile) { mt_.discard(ile); }

private:
    std::mt19937 mt_;
};

/// The system's millisecond tick count, 32 bits, the default seed.
std::uint32_t LicznikMilisekund();

} // namespace zmowy
