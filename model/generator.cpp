#include "model/generator.hpp"

#include <algorithm>
#include <stdexcept>

#if defined(__x86_64__) || defined(__i386__)
#define ZMOWY_X86 1
// GCC 12's AVX-512 intrinsics start some results from a deliberately undefined vector and then report
// it as uninitialised once inlined (fixed in GCC 13); the report points into this header.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

namespace zmowy {

namespace {

constexpr std::size_t N = Generator::kSlowa;
constexpr std::size_t M = 397;   // the recurrence reads x[i + M]
constexpr std::size_t D = N - M; // = 227: from i = D on, x[i + M - N] = x[i - D] is a new word
constexpr std::uint32_t kGorny = 0x80000000u;
constexpr std::uint32_t kDolne = 0x7fffffffu;
constexpr std::uint32_t kMacierz = 0x9908b0dfu;
constexpr std::uint32_t kMaskaB = 0x9d2c5680u;
constexpr std::uint32_t kMaskaC = 0xefc60000u;

// The twist replaces every word in place, in order: x[i] := x[i+M] ^ (y >> 1) ^ (y odd ? a : 0),
// y = top bit of x[i] | low 31 bits of x[i+1], indices mod N. Word i reads x[i+1], which is still old,
// and x[i+M mod N], which is old for i < D and was already replaced (it is x[i-D]) for i >= D; word
// N-1 reads the new x[0]. A vector of W <= D consecutive words therefore needs nothing it computes
// itself: its old inputs x[i+1 .. i+W] are loaded before it stores, and its inputs x[i-D .. i-D+W-1]
// were stored by earlier steps. So [0, D) and [D, N-1) run in vectors (with a scalar tail each), and
// the last word alone.

inline std::uint32_t Slowo(std::uint32_t biezace, std::uint32_t nastepne, std::uint32_t dalekie) {
    const std::uint32_t y = (biezace & kGorny) | (nastepne & kDolne);
    return dalekie ^ (y >> 1) ^ ((y & 1u) != 0 ? kMacierz : 0u);
}

inline std::uint32_t Temperuj(std::uint32_t y) {
    y ^= y >> 11;
    y ^= (y << 7) & kMaskaB;
    y ^= (y << 15) & kMaskaC;
    y ^= y >> 18;
    return y;
}

/// Scalar words [od, D) of the twist, which read x[i+M].
inline void SkrecPierwsze(std::uint32_t* x, std::size_t od) {
    for (std::size_t i = od; i < D; ++i)
        x[i] = Slowo(x[i], x[i + 1], x[i + M]);
}

/// Scalar words [od, N-1) of the twist, which read the new x[i-D]; od >= D.
inline void SkrecDalsze(std::uint32_t* x, std::size_t od) {
    constexpr auto wstecz = -static_cast<std::ptrdiff_t>(D);
    for (std::uint32_t* p = x + od; p < x + (N - 1); ++p)
        *p = Slowo(p[0], p[1], p[wstecz]);
}

inline void OstatnieSlowo(std::uint32_t* x) {
    x[N - 1] = Slowo(x[N - 1], x[0], x[M - 1]);
}

void Skrec_Skalarna(std::uint32_t* x) {
    SkrecPierwsze(x, 0);
    SkrecDalsze(x, D);
    OstatnieSlowo(x);
}

void Temperuj_Skalarna(const std::uint32_t* x, std::uint32_t* wy) {
    for (std::size_t i = 0; i < N; ++i)
        wy[i] = Temperuj(x[i]);
}

#ifdef ZMOWY_X86

// Intrinsics take signed ints; the masks are bit patterns.
inline int Bity(std::uint32_t v) {
    return static_cast<int>(v);
}

// SSE2 is part of x86-64, so this path needs no target attribute.
inline __m128i Slowa128(__m128i b, __m128i n, __m128i d) {
    const __m128i y = _mm_or_si128(_mm_and_si128(b, _mm_set1_epi32(Bity(kGorny))),
                                   _mm_and_si128(n, _mm_set1_epi32(Bity(kDolne))));
    const __m128i nieparzyste = _mm_srai_epi32(_mm_slli_epi32(y, 31), 31); // all ones where y is odd
    return _mm_xor_si128(_mm_xor_si128(d, _mm_srli_epi32(y, 1)),
                         _mm_and_si128(nieparzyste, _mm_set1_epi32(Bity(kMacierz))));
}

inline __m128i Temperuj128(__m128i y) {
    y = _mm_xor_si128(y, _mm_srli_epi32(y, 11));
    y = _mm_xor_si128(y, _mm_and_si128(_mm_slli_epi32(y, 7), _mm_set1_epi32(Bity(kMaskaB))));
    y = _mm_xor_si128(y, _mm_and_si128(_mm_slli_epi32(y, 15), _mm_set1_epi32(Bity(kMaskaC))));
    return _mm_xor_si128(y, _mm_srli_epi32(y, 18));
}

inline __m128i Wczytaj128(const std::uint32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Zapisz128(std::uint32_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

void Skrec_Sse2(std::uint32_t* x) {
    constexpr std::size_t W = 4;
    std::size_t i = 0;
    for (; i + W <= D; i += W)
        Zapisz128(x + i, Slowa128(Wczytaj128(x + i), Wczytaj128(x + i + 1), Wczytaj128(x + i + M)));
    SkrecPierwsze(x, i);
    for (i = D; i + W <= N - 1; i += W)
        Zapisz128(x + i, Slowa128(Wczytaj128(x + i), Wczytaj128(x + i + 1), Wczytaj128(x + i - D)));
    SkrecDalsze(x, i);
    OstatnieSlowo(x);
}

void Temperuj_Sse2(const std::uint32_t* x, std::uint32_t* wy) {
    static_assert(N % 4 == 0);
    for (std::size_t i = 0; i < N; i += 4)
        Zapisz128(wy + i, Temperuj128(Wczytaj128(x + i)));
}

#define ZMOWY_AVX2 __attribute__((target("avx2")))

ZMOWY_AVX2 inline __m256i Slowa256(__m256i b, __m256i n, __m256i d) {
    const __m256i y = _mm256_or_si256(_mm256_and_si256(b, _mm256_set1_epi32(Bity(kGorny))),
                                      _mm256_and_si256(n, _mm256_set1_epi32(Bity(kDolne))));
    const __m256i nieparzyste = _mm256_srai_epi32(_mm256_slli_epi32(y, 31), 31);
    return _mm256_xor_si256(_mm256_xor_si256(d, _mm256_srli_epi32(y, 1)),
                            _mm256_and_si256(nieparzyste, _mm256_set1_epi32(Bity(kMacierz))));
}

ZMOWY_AVX2 inline __m256i Temperuj256(__m256i y) {
    y = _mm256_xor_si256(y, _mm256_srli_epi32(y, 11));
    y = _mm256_xor_si256(y, _mm256_and_si256(_mm256_slli_epi32(y, 7), _mm256_set1_epi32(Bity(kMaskaB))));
    y = _mm256_xor_si256(y, _mm256_and_si256(_mm256_slli_epi32(y, 15), _mm256_set1_epi32(Bity(kMaskaC))));
    return _mm256_xor_si256(y, _mm256_srli_epi32(y, 18));
}

ZMOWY_AVX2 inline __m256i Wczytaj256(const std::uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
ZMOWY_AVX2 inline void Zapisz256(std::uint32_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

ZMOWY_AVX2 void Skrec_Avx2(std::uint32_t* x) {
    constexpr std::size_t W = 8;
    std::size_t i = 0;
    for (; i + W <= D; i += W)
        Zapisz256(x + i, Slowa256(Wczytaj256(x + i), Wczytaj256(x + i + 1), Wczytaj256(x + i + M)));
    SkrecPierwsze(x, i);
    for (i = D; i + W <= N - 1; i += W)
        Zapisz256(x + i, Slowa256(Wczytaj256(x + i), Wczytaj256(x + i + 1), Wczytaj256(x + i - D)));
    SkrecDalsze(x, i);
    OstatnieSlowo(x);
}

ZMOWY_AVX2 void Temperuj_Avx2(const std::uint32_t* x, std::uint32_t* wy) {
    static_assert(N % 8 == 0);
    for (std::size_t i = 0; i < N; i += 8)
        Zapisz256(wy + i, Temperuj256(Wczytaj256(x + i)));
}

#define ZMOWY_AVX512 __attribute__((target("avx512f")))

ZMOWY_AVX512 inline __m512i Slowa512(__m512i b, __m512i n, __m512i d) {
    // One ternary-logic step picks the top bit of b and the low bits of n.
    const __m512i y = _mm512_ternarylogic_epi32(_mm512_set1_epi32(Bity(kGorny)), b, n, 0xca);
    const __mmask16 nieparzyste = _mm512_test_epi32_mask(y, _mm512_set1_epi32(1));
    const __m512i v = _mm512_xor_si512(d, _mm512_srli_epi32(y, 1));
    return _mm512_mask_xor_epi32(v, nieparzyste, v, _mm512_set1_epi32(Bity(kMacierz)));
}

ZMOWY_AVX512 inline __m512i Temperuj512(__m512i y) {
    y = _mm512_xor_si512(y, _mm512_srli_epi32(y, 11));
    y = _mm512_xor_si512(y, _mm512_and_si512(_mm512_slli_epi32(y, 7), _mm512_set1_epi32(Bity(kMaskaB))));
    y = _mm512_xor_si512(y, _mm512_and_si512(_mm512_slli_epi32(y, 15), _mm512_set1_epi32(Bity(kMaskaC))));
    return _mm512_xor_si512(y, _mm512_srli_epi32(y, 18));
}

ZMOWY_AVX512 void Skrec_Avx512(std::uint32_t* x) {
    constexpr std::size_t W = 16;
    std::size_t i = 0;
    for (; i + W <= D; i += W)
        _mm512_storeu_si512(x + i, Slowa512(_mm512_loadu_si512(x + i), _mm512_loadu_si512(x + i + 1),
                                            _mm512_loadu_si512(x + i + M)));
    SkrecPierwsze(x, i);
    for (i = D; i + W <= N - 1; i += W)
        _mm512_storeu_si512(x + i, Slowa512(_mm512_loadu_si512(x + i), _mm512_loadu_si512(x + i + 1),
                                            _mm512_loadu_si512(x + i - D)));
    SkrecDalsze(x, i);
    OstatnieSlowo(x);
}

ZMOWY_AVX512 void Temperuj_Avx512(const std::uint32_t* x, std::uint32_t* wy) {
    static_assert(N % 16 == 0);
    for (std::size_t i = 0; i < N; i += 16)
        _mm512_storeu_si512(wy + i, Temperuj512(_mm512_loadu_si512(x + i)));
}

// Draws from pairs of outputs in double precision, for d <= 2^25. With q = h*2^32 + l (h < 2^31),
// q mod d = x mod d for x = (h mod d) * c + l, c = 2^32 mod d, and x < d^2 + 2^32 < 2^51: every value
// below is an integer that a double holds exactly. Each "x mod d" takes the estimate
// e = floor(x * (1/d)): with its two roundings the computed product differs from x/d by less than
// x/d * 2^-51.9 < 2^-0.9 / d, so by less than 1/d. A quotient below an integer j lies at least 1/d below
// it, so e never exceeds floor(x/d), and it falls short by at most one. x - e*d is then exact (integers
// below 2^53), lies in [0, 2d), and one conditional subtraction of d ends in [0, d). No operation can
// trap: every value is finite and every conversion in range.
struct StalePar {
    double d, odwrotnosc, c;
    explicit StalePar(std::uint64_t dzielnik)
        : d(static_cast<double>(dzielnik)), odwrotnosc(1.0 / static_cast<double>(dzielnik)),
          c(static_cast<double>((std::uint64_t{1} << 32) % dzielnik)) {}
};

ZMOWY_AVX512 inline __m512d Reszta512(__m512d x, __m512d d, __m512d odwrotnosc) {
    const __m512d e =
        _mm512_roundscale_pd(_mm512_mul_pd(x, odwrotnosc), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    const __m512d r = _mm512_sub_pd(x, _mm512_mul_pd(e, d));
    return _mm512_mask_sub_pd(r, _mm512_cmp_pd_mask(r, d, _CMP_GE_OQ), r, d);
}

ZMOWY_AVX512 std::size_t LosujZPar_Avx512(const StalePar& k, const std::uint32_t* pary, std::size_t ile,
                                          std::uint32_t* losy) {
    const __m512d d = _mm512_set1_pd(k.d), odwrotnosc = _mm512_set1_pd(k.odwrotnosc), c = _mm512_set1_pd(k.c);
    const __m256i dolne31 = _mm256_set1_epi32(Bity(kDolne));
    std::size_t i = 0;
    for (; i + 8 <= ile; i += 8) {
        const __m512i v = _mm512_loadu_si512(pary + 2 * i); // lanes u2:u1
        const __m256i u1 = _mm512_cvtepi64_epi32(v);
        const __m256i u2 = _mm256_and_si256(_mm512_cvtepi64_epi32(_mm512_srli_epi64(v, 32)), dolne31);
        const __m512d h = Reszta512(_mm512_cvtepi32_pd(u2), d, odwrotnosc);
        const __m512d x = _mm512_add_pd(_mm512_mul_pd(h, c), _mm512_cvtepu32_pd(u1));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(losy + i),
                            _mm512_cvttpd_epi32(Reszta512(x, d, odwrotnosc)));
    }
    return i;
}

ZMOWY_AVX2 inline __m256d Reszta256(__m256d x, __m256d d, __m256d odwrotnosc) {
    const __m256d e = _mm256_floor_pd(_mm256_mul_pd(x, odwrotnosc));
    const __m256d r = _mm256_sub_pd(x, _mm256_mul_pd(e, d));
    return _mm256_sub_pd(r, _mm256_and_pd(_mm256_cmp_pd(r, d, _CMP_GE_OQ), d));
}

ZMOWY_AVX2 std::size_t LosujZPar_Avx2(const StalePar& k, const std::uint32_t* pary, std::size_t ile,
                                      std::uint32_t* losy) {
    const __m256d d = _mm256_set1_pd(k.d), odwrotnosc = _mm256_set1_pd(k.odwrotnosc), c = _mm256_set1_pd(k.c);
    const __m256i rozplec = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m128i dolne31 = _mm_set1_epi32(Bity(kDolne));
    const __m128i znak = _mm_set1_epi32(Bity(kGorny));
    const __m256d dwa31 = _mm256_set1_pd(2147483648.0);
    std::size_t i = 0;
    for (; i + 4 <= ile; i += 4) {
        const __m256i v = _mm256_permutevar8x32_epi32(Wczytaj256(pary + 2 * i), rozplec); // u1 x4, u2 x4
        const __m128i u1 = _mm256_castsi256_si128(v);
        const __m128i u2 = _mm_and_si128(_mm256_extracti128_si256(v, 1), dolne31);
        // u1 as unsigned: flip the top bit, convert as signed, add 2^31 back (exact).
        const __m256d l = _mm256_add_pd(_mm256_cvtepi32_pd(_mm_xor_si128(u1, znak)), dwa31);
        const __m256d h = Reszta256(_mm256_cvtepi32_pd(u2), d, odwrotnosc);
        const __m256d x = _mm256_add_pd(_mm256_mul_pd(h, c), l);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(losy + i),
                         _mm256_cvttpd_epi32(Reszta256(x, d, odwrotnosc)));
    }
    return i;
}

#endif // ZMOWY_X86

void Skrec(std::uint32_t* x, Generator::Sciezka s) {
    switch (s) {
#ifdef ZMOWY_X86
    case Generator::Sciezka::Avx512:
        Skrec_Avx512(x);
        return;
    case Generator::Sciezka::Avx2:
        Skrec_Avx2(x);
        return;
    case Generator::Sciezka::Sse2:
        Skrec_Sse2(x);
        return;
#endif
    default:
        Skrec_Skalarna(x);
        return;
    }
}

void Temperuj(const std::uint32_t* x, std::uint32_t* wy, Generator::Sciezka s) {
    switch (s) {
#ifdef ZMOWY_X86
    case Generator::Sciezka::Avx512:
        Temperuj_Avx512(x, wy);
        return;
    case Generator::Sciezka::Avx2:
        Temperuj_Avx2(x, wy);
        return;
    case Generator::Sciezka::Sse2:
        Temperuj_Sse2(x, wy);
        return;
#endif
    default:
        Temperuj_Skalarna(x, wy);
        return;
    }
}

} // namespace

void LosujZPar(const Reduktor& r, const std::uint32_t* pary, std::size_t ile, std::uint32_t* losy,
               Generator::Sciezka s) {
    std::size_t i = 0;
#ifdef ZMOWY_X86
    if (r.Dzielnik() <= (std::uint64_t{1} << 25)) {
        if (s == Generator::Sciezka::Avx512)
            i = LosujZPar_Avx512(StalePar(r.Dzielnik()), pary, ile, losy);
        else if (s == Generator::Sciezka::Avx2)
            i = LosujZPar_Avx2(StalePar(r.Dzielnik()), pary, ile, losy);
    }
#else
    (void)s;
#endif
    for (; i < ile; ++i) {
        const std::uint64_t q = (static_cast<std::uint64_t>(pary[2 * i + 1] & kDolne) << 32) | pary[2 * i];
        losy[i] = static_cast<std::uint32_t>(r.Reszta(q));
    }
}

Generator::Generator(std::uint32_t ziarno) : sciezka_(NajlepszaSciezka()) {
    UstawZiarno(ziarno);
}

void Generator::UstawZiarno(std::uint32_t ziarno) {
    stan_[0] = ziarno;
    for (std::size_t i = 1; i < kSlowa; ++i)
        stan_[i] = 1812433253u * (stan_[i - 1] ^ (stan_[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
    pozycja_ = kSlowa;
}

void Generator::Uzupelnij() {
    Skrec(stan_.data(), sciezka_);
    Temperuj(stan_.data(), wyjscia_.data(), sciezka_);
    pozycja_ = 0;
}

void Generator::Pomin(unsigned long long ile) {
    while (ile > 0) {
        if (pozycja_ == kSlowa) {
            if (ile >= kSlowa) { // a whole block nobody reads: the state only
                Skrec(stan_.data(), sciezka_);
                ile -= kSlowa;
                continue;
            }
            Uzupelnij();
        }
        const auto krok = static_cast<std::size_t>(std::min<unsigned long long>(ile, kSlowa - pozycja_));
        pozycja_ += krok;
        ile -= krok;
    }
}

bool Generator::Dostepna(Sciezka s) {
    switch (s) {
    case Sciezka::Skalarna:
        return true;
#ifdef ZMOWY_X86
    case Sciezka::Sse2:
        return __builtin_cpu_supports("sse2") != 0;
    case Sciezka::Avx2:
        return __builtin_cpu_supports("avx2") != 0;
    case Sciezka::Avx512:
        return __builtin_cpu_supports("avx512f") != 0;
#endif
    default:
        return false;
    }
}

Generator::Sciezka Generator::NajlepszaSciezka() {
    static const Sciezka najlepsza = [] {
        for (const auto s : {Sciezka::Avx512, Sciezka::Avx2, Sciezka::Sse2})
            if (Dostepna(s))
                return s;
        return Sciezka::Skalarna;
    }();
    return najlepsza;
}

void Generator::UzyjSciezki(Sciezka s) {
    if (!Dostepna(s))
        throw std::invalid_argument("this processor cannot compute generator blocks that way");
    sciezka_ = s;
}

std::uint32_t LicznikMilisekund() {
#ifdef _WIN32
    return static_cast<std::uint32_t>(GetTickCount());
#else
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    const auto ms =
        static_cast<std::uint64_t>(t.tv_sec) * 1000u + static_cast<std::uint64_t>(t.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
#endif
}

} // namespace zmowy
