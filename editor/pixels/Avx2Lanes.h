// Eight pixels at a time in AVX2: their 32 channels in two vectors of 16-bit lanes, laid out as
// the bytes unpack within each 128-bit half (pixels 0, 1, 4, 5 low, 2, 3, 6, 7 high). Include it
// only from a unit compiled with -mavx2.
#pragma once

#include <cstdint>
#include <cstring>
#include <immintrin.h>

namespace tessock::pixels
{
struct Avx2Lanes
{
    static constexpr int width = 8;
    static constexpr int spill = 0;

    // The sample points eight at a time in vectors, as SteppedPoints works them out one by one.
    struct Points
    {
        Points (int px, int py, int dx, int dy) noexcept
        {
            const __m256i lanes = _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7);
            x = _mm256_add_epi32 (_mm256_set1_epi32 (px), _mm256_mullo_epi32 (lanes, _mm256_set1_epi32 (dx)));
            y = _mm256_add_epi32 (_mm256_set1_epi32 (py), _mm256_mullo_epi32 (lanes, _mm256_set1_epi32 (dy)));
            stepX = _mm256_set1_epi32 (8 * dx);
            stepY = _mm256_set1_epi32 (8 * dy);
        }
        void next (int stride, int* offsets, int* fx, int* fy) noexcept
        {
            const __m256i half = _mm256_set1_epi32 (128), fraction = _mm256_set1_epi32 (255);
            const __m256i hx = _mm256_sub_epi32 (_mm256_srai_epi32 (x, 8), half);
            const __m256i hy = _mm256_sub_epi32 (_mm256_srai_epi32 (y, 8), half);
            const __m256i at = _mm256_add_epi32 (_mm256_mullo_epi32 (_mm256_srai_epi32 (hy, 8), _mm256_set1_epi32 (stride)),
                                                 _mm256_slli_epi32 (_mm256_srai_epi32 (hx, 8), 2));
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (offsets), at);
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (fx), _mm256_and_si256 (hx, fraction));
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (fy), _mm256_and_si256 (hy, fraction));
            x = _mm256_add_epi32 (x, stepX);
            y = _mm256_add_epi32 (y, stepY);
        }
        __m256i x, y, stepX, stepY;
    };

    using Pixels = __m256i;
    struct Words
    {
        __m256i lo, hi;
    };

    static Pixels load (const std::uint32_t* p) noexcept { return _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (p)); }
    static void store (std::uint32_t* p, Pixels v) noexcept { _mm256_storeu_si256 (reinterpret_cast<__m256i*> (p), v); }
    static void storeBytes (std::uint8_t* p, Pixels v) noexcept { _mm256_storeu_si256 (reinterpret_cast<__m256i*> (p), v); }
    static Pixels keepWhereClear (Pixels any, Pixels kept, Pixels fresh) noexcept
    {
        return _mm256_blendv_epi8 (fresh, kept, _mm256_cmpeq_epi32 (any, _mm256_setzero_si256()));
    }
    static unsigned clearPixels (Pixels v) noexcept
    {
        return (unsigned) _mm256_movemask_ps (_mm256_castsi256_ps (_mm256_cmpeq_epi32 (v, _mm256_setzero_si256())));
    }
    static Pixels either (Pixels a, Pixels b) noexcept { return _mm256_or_si256 (a, b); }
    static bool allClear (Pixels v) noexcept { return _mm256_testz_si256 (v, v) != 0; }

    static Words widen (Pixels v) noexcept
    {
        const __m256i zero = _mm256_setzero_si256();
        return { _mm256_unpacklo_epi8 (v, zero), _mm256_unpackhi_epi8 (v, zero) };
    }
    static Pixels narrow (Words w) noexcept { return _mm256_packus_epi16 (w.lo, w.hi); }
    // 32 words in memory order, split between the halves so that narrow gives them back in order.
    static Words loadWords (const std::uint16_t* p) noexcept
    {
        const __m256i a = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (p));
        const __m256i b = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (p + 16));
        return { _mm256_permute2x128_si256 (a, b, 0x20), _mm256_permute2x128_si256 (a, b, 0x31) };
    }
    static Words splat (int v) noexcept
    {
        const __m256i s = _mm256_set1_epi16 ((short) v);
        return { s, s };
    }
    static Words levelsPerPixel (const std::uint8_t* levels) noexcept
    {
        const __m128i w = _mm_unpacklo_epi8 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (levels)), _mm_setzero_si128());
        const __m128i a = _mm_unpacklo_epi16 (w, w), b = _mm_unpackhi_epi16 (w, w);
        return { _mm256_set_m128i (_mm_unpacklo_epi32 (b, b), _mm_unpacklo_epi32 (a, a)),
                 _mm256_set_m128i (_mm_unpackhi_epi32 (b, b), _mm_unpackhi_epi32 (a, a)) };
    }
    static Words perPixel (const int* values) noexcept
    {
        __m256i v = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (values));
        v = _mm256_or_si256 (v, _mm256_slli_epi32 (v, 16));
        return { _mm256_unpacklo_epi32 (v, v), _mm256_unpackhi_epi32 (v, v) };
    }

    static Words add (Words a, Words b) noexcept { return { _mm256_add_epi16 (a.lo, b.lo), _mm256_add_epi16 (a.hi, b.hi) }; }
    static Words sub (Words a, Words b) noexcept { return { _mm256_sub_epi16 (a.lo, b.lo), _mm256_sub_epi16 (a.hi, b.hi) }; }
    static Words mulLow (Words a, Words b) noexcept { return { _mm256_mullo_epi16 (a.lo, b.lo), _mm256_mullo_epi16 (a.hi, b.hi) }; }
    static Words mulHigh (Words a, Words b) noexcept { return { _mm256_mulhi_epu16 (a.lo, b.lo), _mm256_mulhi_epu16 (a.hi, b.hi) }; }
    // x plus the carry out of the 16-bit sum = addend + something: 1 where sum < addend. The
    // sum carried unless it is at least the addend (max of the two is the sum).
    static Words addCarryOf (Words x, Words sum, Words addend) noexcept
    {
        const __m256i one = _mm256_set1_epi16 (1);
        auto half = [one] (__m256i v, __m256i s, __m256i a) { return _mm256_add_epi16 (v, _mm256_add_epi16 (_mm256_cmpeq_epi16 (_mm256_max_epu16 (s, a), s), one)); };
        return { half (x.lo, sum.lo, addend.lo), half (x.hi, sum.hi, addend.hi) };
    }
    static Words equal (Words a, Words b) noexcept { return { _mm256_cmpeq_epi16 (a.lo, b.lo), _mm256_cmpeq_epi16 (a.hi, b.hi) }; }
    template <int bits>
    static Words shiftRight (Words a) noexcept
    {
        return { _mm256_srli_epi16 (a.lo, bits), _mm256_srli_epi16 (a.hi, bits) };
    }
    static Words alphas (Words a) noexcept
    {
        return { _mm256_shufflehi_epi16 (_mm256_shufflelo_epi16 (a.lo, 0xff), 0xff),
                 _mm256_shufflehi_epi16 (_mm256_shufflelo_epi16 (a.hi, 0xff), 0xff) };
    }

    // 24 bytes of blue, green and red: each half's twelve bytes moved to its bottom.
    static void pack (std::uint8_t* rgb, Pixels eight) noexcept
    {
        const __m256i order = _mm256_setr_epi8 (0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,
                                                0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
        const __m256i packed = _mm256_shuffle_epi8 (eight, order);
        const __m128i lo = _mm256_castsi256_si128 (packed), hi = _mm256_extracti128_si256 (packed, 1);
        // The first store's last four bytes are written over by the second.
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (rgb), lo);
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (rgb + 12), hi);
        const auto last = (std::uint32_t) _mm_cvtsi128_si32 (_mm_srli_si128 (hi, 8));
        std::memcpy (rgb + 20, &last, 4);
    }
    static void packSpilling (std::uint8_t* rgb, Pixels eight) noexcept { pack (rgb, eight); }

    // Each pixel's two columns in one eight-byte load, sorted into left and right taps: faster
    // than gathers where those are slow, and the same bytes.
    static void pairs (const std::uint8_t* base, const int* offsets, Pixels& left, Pixels& right) noexcept
    {
        auto pair = [base, offsets] (int k) { return _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (base + offsets[k])); };
        // Pixels 0, 1 | 4, 5 and 2, 3 | 6, 7, as the 128-bit halves shuffle.
        const __m256i near = _mm256_inserti128_si256 (_mm256_castsi128_si256 (_mm_unpacklo_epi64 (pair (0), pair (1))),
                                                      _mm_unpacklo_epi64 (pair (4), pair (5)), 1);
        const __m256i far = _mm256_inserti128_si256 (_mm256_castsi128_si256 (_mm_unpacklo_epi64 (pair (2), pair (3))),
                                                     _mm_unpacklo_epi64 (pair (6), pair (7)), 1);
        left = _mm256_castps_si256 (_mm256_shuffle_ps (_mm256_castsi256_ps (near), _mm256_castsi256_ps (far), 0x88));
        right = _mm256_castps_si256 (_mm256_shuffle_ps (_mm256_castsi256_ps (near), _mm256_castsi256_ps (far), 0xdd));
    }
};
} // namespace tessock::pixels
