#pragma once
// The state table of the first collision programme.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zmowy::wzorzec {

/// Open-addressing hash table (linear probing) from packed histograms to probabilities. An entry is W
/// key words followed by the probability's 16 bytes, all in one run of words, so a lookup touches one
/// place in memory. Stored probabilities are positive: an entry whose probability bytes are all zero is
/// empty.
class MapaStanow {
public:
    /// `limit` states at most, and a slot table of at most `bajty` bytes.
    MapaStanow(std::size_t W, std::size_t limit, std::size_t bajty) : W_(W), E_(W + 2), limit_(limit) {
        const std::size_t wpisy = bajty / (E_ * sizeof(std::uint64_t));
        maksPojemnosc_ = wpisy < 4 ? 2 : std::bit_floor(wpisy);
        Przebuduj(std::min<std::size_t>(1024, maksPojemnosc_));
    }

    /// Hash of a key, for Dodaj and Przygotuj.
    std::size_t Skrot(const std::uint64_t* klucz) const {
        std::uint64_t h = 0x9E3779B97F4A7C15ull;
        for (std::size_t w = 0; w < W_; ++w) {
            h ^= klucz[w];
            h *= 0xBF58476D1CE4E5B9ull;
            h ^= h >> 31;
        }
        h *= 0x94D049BB133111EBull;
        h ^= h >> 29;
        return static_cast<std::size_t>(h);
    }

    /// Asks the processor to fetch the slot where a key with this hash starts its search.
    void Przygotuj(std::size_t skrot) const { __builtin_prefetch(wpisy_.data() + (skrot & maska_) * E_, 1); }

    /// Adds p > 0 to the probability of the state; false when the state is new and the table is full.
    bool Dodaj(const std::uint64_t* klucz, std::size_t skrot, long double p) {
        std::size_t s = skrot & maska_;
        for (;;) {
            std::uint64_t* e = wpisy_.data() + s * E_;
            if (Pusty(e))
                break;
            if (Rowne(e, klucz)) {
                Zapisz(e, Wartosc(e) + p);
                return true;
            }
            s = (s + 1) & maska_;
        }
        if (rozmiar_ >= limit_ || (2 * (rozmiar_ + 1) > Pojemnosc() && Pojemnosc() >= maksPojemnosc_))
            return false;
        std::uint64_t* e = wpisy_.data() + s * E_;
        std::memcpy(e, klucz, W_ * sizeof(std::uint64_t));
        Zapisz(e, p);
        ++rozmiar_;
        if (2 * rozmiar_ > Pojemnosc())
            Przebuduj(2 * Pojemnosc());
        return true;
    }

    std::size_t Rozmiar() const { return rozmiar_; }
    std::size_t Pojemnosc() const { return maska_ + 1; }
    /// Entry s of the table (0 <= s < Pojemnosc()); its key, or nullptr for an empty slot.
    const std::uint64_t* Klucz(std::size_t s) const {
        const std::uint64_t* e = wpisy_.data() + s * E_;
        return Pusty(e) ? nullptr : e;
    }
    long double P(std::size_t s) const { return Wartosc(wpisy_.data() + s * E_); }

    void Wyczysc() {
        std::fill(wpisy_.begin(), wpisy_.end(), 0u);
        rozmiar_ = 0;
    }

private:
    bool Pusty(const std::uint64_t* e) const { return (e[W_] | e[W_ + 1]) == 0; }
    bool Rowne(const std::uint64_t* e, const std::uint64_t* klucz) const {
        for (std::size_t w = 0; w < W_; ++w)
            if (e[w] != klucz[w])
                return false;
        return true;
    }
    long double Wartosc(const std::uint64_t* e) const {
        long double p = 0.0L;
        std::memcpy(&p, e + W_, sizeof p);
        return p;
    }
    void Zapisz(std::uint64_t* e, long double p) const {
        e[W_] = 0; // the padding bytes of the extended value stay zero
        e[W_ + 1] = 0;
        std::memcpy(e + W_, &p, 10);
    }

    void Przebuduj(std::size_t pojemnosc) {
        std::vector<std::uint64_t> stare(pojemnosc * E_, 0u);
        stare.swap(wpisy_);
        const std::size_t staraPojemnosc = stare.size() / E_;
        maska_ = pojemnosc - 1;
        for (std::size_t t = 0; t < staraPojemnosc; ++t) {
            const std::uint64_t* e = stare.data() + t * E_;
            if (Pusty(e))
                continue;
            std::size_t s = Skrot(e) & maska_;
            while (!Pusty(wpisy_.data() + s * E_))
                s = (s + 1) & maska_;
            std::memcpy(wpisy_.data() + s * E_, e, E_ * sizeof(std::uint64_t));
        }
    }

    std::size_t W_, E_;
    std::size_t limit_;
    std::size_t maksPojemnosc_ = 2;
    std::vector<std::uint64_t> wpisy_;
    std::size_t maska_ = 0;
    std::size_t rozmiar_ = 0;
};

} // namespace zmowy::wzorzec
