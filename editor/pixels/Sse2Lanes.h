// Four pixels at a time in SSE2: their sixteen channels in two vectors of 16-bit lanes (pixels
// 0, 1 in the low one, 2, 3 in the high one, as the bytes unpack).
#pragma once

#include <cstdint>
#include <cstring>

#include "editor/pixels/SteppedPoints.h"
#include <emmintrin.h>

namespace tessock::pixels
{
// Supplies the vector operations the row templates are written over. Pixels travel as one vector
// of packed bytes; widen splits them into 16-bit lanes for the arithmetic, and narrow brings them
// back to be stored or packed to three bytes each. Everything is static and holds no state. Loads
// and stores are the unaligned forms, so a row's last step may start at any pixel.
struct Sse2Lanes
{
    static constexpr int width = 4;
    // A step writes 14 bytes for the 12 it keeps, so packSteps uses it only while a fifth pixel
    // leaves 15 bytes of room.
    static constexpr int spill = 1; // packSpilling writes two bytes into the next pixel

    using Points = SteppedPoints<width>;

    using Pixels = __m128i;
    struct Words
    {
        __m128i lo, hi;
    };

    static Pixels load (const std::uint32_t* p) noexcept { return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p)); }
    static void store (std::uint32_t* p, Pixels v) noexcept { _mm_storeu_si128 (reinterpret_cast<__m128i*> (p), v); }
    static void storeBytes (std::uint8_t* p, Pixels v) noexcept { _mm_storeu_si128 (reinterpret_cast<__m128i*> (p), v); }
    static Pixels keepWhereClear (Pixels any, Pixels kept, Pixels fresh) noexcept
    {
        // Each 32-bit compare yields all ones or all zeros, so the mask picks whole pixels, never
        // single channels.
        const __m128i clear = _mm_cmpeq_epi32 (any, _mm_setzero_si128());
        return _mm_or_si128 (_mm_and_si128 (clear, kept), _mm_andnot_si128 (clear, fresh));
    }
    static unsigned clearPixels (Pixels v) noexcept
    {
        // Takes the top bit of each pixel's compare, pixel 0 in bit 0: with only pixel 2 clear the
        // result is 4. maskRow relies on this order to find the first and last shown pixels.
        return (unsigned) _mm_movemask_ps (_mm_castsi128_ps (_mm_cmpeq_epi32 (v, _mm_setzero_si128())));
    }
    static Pixels either (Pixels a, Pixels b) noexcept { return _mm_or_si128 (a, b); }
    static bool allClear (Pixels v) noexcept { return _mm_movemask_epi8 (_mm_cmpeq_epi32 (v, _mm_setzero_si128())) == 0xffff; }

    static Words widen (Pixels v) noexcept
    {
        const __m128i zero = _mm_setzero_si128();
        return { _mm_unpacklo_epi8 (v, zero), _mm_unpackhi_epi8 (v, zero) };
    }
    // Saturates lanes read as signed: 300 becomes 255, but 0x8000 and above become 0, so sums must
    // stay below 32768 to clamp upwards.
    static Pixels narrow (Words w) noexcept { return _mm_packus_epi16 (w.lo, w.hi); }
    static Words loadWords (const std::uint16_t* p) noexcept
    {
        return { _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p)), _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p + 8)) };
    }
    static Words splat (int v) noexcept
    {
        const __m128i s = _mm_set1_epi16 ((short) v);
        return { s, s };
    }
    static Words levelsPerPixel (const std::uint8_t* levels) noexcept
    {
        // Reads exactly four levels, so a step at the row's end stays inside the array.
        std::uint32_t four;
        std::memcpy (&four, levels, 4);
        __m128i k = _mm_unpacklo_epi8 (_mm_cvtsi32_si128 ((int) four), _mm_setzero_si128());
        // Levels a b c d become a a b b c c d d here, then a a a a b b b b in the low vector and c
        // c c c d d d d in the high one.
        k = _mm_unpacklo_epi16 (k, k);
        return { _mm_unpacklo_epi32 (k, k), _mm_unpackhi_epi32 (k, k) };
    }
    static Words perPixel (const int* values) noexcept
    {
        __m128i v = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (values));
        // Copies each value's low half into its high half, 5 becoming 0x00050005. This needs
        // values of 0..65535; the fractions passed in are 0..255.
        v = _mm_or_si128 (v, _mm_slli_epi32 (v, 16));
        return { _mm_unpacklo_epi32 (v, v), _mm_unpackhi_epi32 (v, v) };
    }

    static Words add (Words a, Words b) noexcept { return { _mm_add_epi16 (a.lo, b.lo), _mm_add_epi16 (a.hi, b.hi) }; }
    static Words sub (Words a, Words b) noexcept { return { _mm_sub_epi16 (a.lo, b.lo), _mm_sub_epi16 (a.hi, b.hi) }; }
    static Words mulLow (Words a, Words b) noexcept { return { _mm_mullo_epi16 (a.lo, b.lo), _mm_mullo_epi16 (a.hi, b.hi) }; }
    // The unsigned form matters: taps passes sums up to 255 x 256 = 65280, which a signed multiply
    // would read as -256.
    static Words mulHigh (Words a, Words b) noexcept { return { _mm_mulhi_epu16 (a.lo, b.lo), _mm_mulhi_epu16 (a.hi, b.hi) }; }
    // x plus the carry out of the 16-bit sum = addend + something: 1 where sum < addend, an
    // unsigned compare made of SSE2's signed one.
    static Words addCarryOf (Words x, Words sum, Words addend) noexcept
    {
        // Flipping the top bit makes the signed compare order lanes as unsigned. For sum 1 and
        // addend 0xffff it compares 0x8001 with 0x7fff, which is less; the mask is -1, and
        // subtracting it adds the carry.
        const __m128i sign = _mm_set1_epi16 ((short) 0x8000);
        auto half = [sign] (__m128i v, __m128i s, __m128i a) { return _mm_sub_epi16 (v, _mm_cmplt_epi16 (_mm_xor_si128 (s, sign), _mm_xor_si128 (a, sign))); };
        return { half (x.lo, sum.lo, addend.lo), half (x.hi, sum.hi, addend.hi) };
    }
    static Words equal (Words a, Words b) noexcept { return { _mm_cmpeq_epi16 (a.lo, b.lo), _mm_cmpeq_epi16 (a.hi, b.hi) }; }
    template <int bits>
    static Words shiftRight (Words a) noexcept
    {
        return { _mm_srli_epi16 (a.lo, bits), _mm_srli_epi16 (a.hi, bits) };
    }
    static Words alphas (Words a) noexcept
    {
        // 0xff picks word 3, the alpha, four times: the low shuffle serves a vector's first pixel,
        // the high one its second.
        return { _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (a.lo, 0xff), 0xff),
                 _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (a.hi, 0xff), 0xff) };
    }

    // Twelve bytes of blue, green and red: each pixel's three bytes moved down over the alpha
    // bytes before it.
    static void pack (std::uint8_t* rgb, Pixels four) noexcept
    {
        // Selects pixel 0's colour bytes; shifted up by 4k bytes it selects pixel k's, which then
        // move down k bytes. Pixel 3's bytes 12..14 land at 9..11.
        const __m128i lane = _mm_setr_epi32 (0x00ffffff, 0, 0, 0);
        const __m128i packed = _mm_or_si128 (_mm_or_si128 (_mm_and_si128 (four, lane),
                                                           _mm_srli_si128 (_mm_and_si128 (four, _mm_slli_si128 (lane, 4)), 1)),
                                             _mm_or_si128 (_mm_srli_si128 (_mm_and_si128 (four, _mm_slli_si128 (lane, 8)), 2),
                                                           _mm_srli_si128 (_mm_and_si128 (four, _mm_slli_si128 (lane, 12)), 3)));
        // Eight bytes and then four, so nothing past the twelfth is touched, even at the end of
        // the row.
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (rgb), packed);
        const auto last = (std::uint32_t) _mm_cvtsi128_si32 (_mm_srli_si128 (packed, 8));
        std::memcpy (rgb + 8, &last, 4);
    }
    // The same in fewer steps, writing two bytes past the twelve.
    static void packSpilling (std::uint8_t* rgb, Pixels four) noexcept
    {
        // Each half's second pixel moved down over its first one's alpha: six bytes per half.
        const __m128i first = _mm_set_epi32 (0, 0x00ffffff, 0, 0x00ffffff);
        const __m128i six = _mm_or_si128 (_mm_and_si128 (four, first), _mm_srli_epi64 (_mm_and_si128 (four, _mm_slli_epi64 (first, 32)), 8));
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (rgb), six);
        // Must follow the first store, whose two zero bytes at 6 and 7 it overwrites. Its own two
        // land at 12 and 13, where the next step writes.
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (rgb + 6), _mm_srli_si128 (six, 8));
    }

    static void pairs (const std::uint8_t* base, const int* offsets, Pixels& left, Pixels& right) noexcept
    {
        // One eight-byte load fetches a point's left and right pixels together, as they are
        // neighbours in memory.
        auto pair = [base, offsets] (int k) { return _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (base + offsets[k])); };
        const __m128i near = _mm_unpacklo_epi64 (pair (0), pair (1)), far = _mm_unpacklo_epi64 (pair (2), pair (3));
        // near holds left 0, right 0, left 1, right 1, and far the same for points 2 and 3; 0x88
        // gathers the even elements, 0xdd the odd ones.
        left = _mm_castps_si128 (_mm_shuffle_ps (_mm_castsi128_ps (near), _mm_castsi128_ps (far), 0x88));
        right = _mm_castps_si128 (_mm_shuffle_ps (_mm_castsi128_ps (near), _mm_castsi128_ps (far), 0xdd));
    }
};
} // namespace tessock::pixels
