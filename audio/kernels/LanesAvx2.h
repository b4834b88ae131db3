// Lanes<double, 4> on AVX2: the same operations as the plain form, four lanes per instruction.
// Only translation units compiled with -mavx2 see it.
#pragma once

#include <immintrin.h>

namespace tessock::kernels
{
// The 128-bit halves below are read through the __m128d member of the SSE2 Lanes<double, 2>, so
// Lanes.h has to include LanesSse2.h before this header.
inline namespace TESSOCK_LANES_ISA
{
template <>
struct Lanes<double, 4>
{
    static constexpr int size = 4;
    __m256d v;

    struct Bits
    {
        __m256i v;
    };

    static Lanes broadcast (double x) noexcept { return { _mm256_set1_pd (x) }; }
    static Lanes load (const double* at) noexcept { return { _mm256_loadu_pd (at) }; }
    void store (double* at) const noexcept { _mm256_storeu_pd (at, v); }
    // Narrows to four floats in a 128-bit register, so exactly 16 bytes are written; at needs no
    // alignment.
    void storeFloats (float* at) const noexcept { _mm_storeu_ps (at, _mm256_cvtpd_ps (v)); }
    /** Lanes 0 and 1 from low, 2 and 3 from high; and the two halves back. */
    static Lanes fromPairs (Lanes<double, 2> low, Lanes<double, 2> high) noexcept
    {
        // The widening cast leaves the upper 128 bits undefined; the insert then fills them with
        // high, so no undefined lane gets out.
        return { _mm256_insertf128_pd (_mm256_castpd128_pd256 (low.v), high.v, 1) };
    }
    Lanes<double, 2> lowPair() const noexcept { return { _mm256_castpd256_pd128 (v) }; }
    Lanes<double, 2> highPair() const noexcept { return { _mm256_extractf128_pd (v, 1) }; }

    friend Lanes operator+ (Lanes a, Lanes b) noexcept { return { _mm256_add_pd (a.v, b.v) }; }
    friend Lanes operator- (Lanes a, Lanes b) noexcept { return { _mm256_sub_pd (a.v, b.v) }; }
    friend Lanes operator* (Lanes a, Lanes b) noexcept { return { _mm256_mul_pd (a.v, b.v) }; }
    // Operand order matters: max (NaN, 1) gives 1 but max (1, NaN) gives NaN, as x > y ? x : y
    // does in the plain form.
    friend Lanes max (Lanes a, Lanes b) noexcept { return { _mm256_max_pd (a.v, b.v) }; }
    friend Lanes min (Lanes a, Lanes b) noexcept { return { _mm256_min_pd (a.v, b.v) }; }

    static Lanes fromBits (Bits b) noexcept { return { _mm256_castsi256_pd (b.v) }; }
    Bits bits() const noexcept { return { _mm256_castpd_si256 (v) }; }
    // Ordered comparison: a NaN on either side gives an all-zero mask, as < does in C++.
    friend Lanes lessThan (Lanes a, Lanes b) noexcept { return { _mm256_cmp_pd (a.v, b.v, _CMP_LT_OQ) }; }
    // The instruction complements its first operand, so the mask has to come first; swapped, it
    // would keep the mask's bits where x has none.
    friend Lanes clearWhere (Lanes mask, Lanes x) noexcept { return { _mm256_andnot_pd (mask.v, x.v) }; }
    friend Lanes lessEqual (Lanes a, Lanes b) noexcept { return { _mm256_cmp_pd (a.v, b.v, _CMP_LE_OQ) }; }
    friend Lanes operator& (Lanes a, Lanes b) noexcept { return { _mm256_and_pd (a.v, b.v) }; }
    friend Lanes operator| (Lanes a, Lanes b) noexcept { return { _mm256_or_pd (a.v, b.v) }; }
    // Movemask collects the four sign bits, so only the top bit of a lane decides, like lane >> 63
    // in the plain form.
    friend bool anyLane (Lanes mask) noexcept { return _mm256_movemask_pd (mask.v) != 0; }
    // 15 is binary 1111, one sign bit for each of the four lanes.
    friend bool allLanes (Lanes mask) noexcept { return _mm256_movemask_pd (mask.v) == 15; }

    static Bits bitsOf (uint64_t x) noexcept { return { _mm256_set1_epi64x (static_cast<long long> (x)) }; }
    friend Bits operator& (Bits a, Bits b) noexcept { return { _mm256_and_si256 (a.v, b.v) }; }
    friend Bits operator| (Bits a, Bits b) noexcept { return { _mm256_or_si256 (a.v, b.v) }; }
    // Each lane wraps modulo 2^64 and carries nothing into its neighbour, as uint64_t addition
    // does.
    friend Bits operator+ (Bits a, Bits b) noexcept { return { _mm256_add_epi64 (a.v, b.v) }; }
    friend Bits andNot (Bits a, Bits b) noexcept { return { _mm256_andnot_si256 (a.v, b.v) }; }
    template <int shift>
    friend Bits shiftLeft (Bits a) noexcept { return { _mm256_slli_epi64 (a.v, shift) }; }
    // A logical shift: zeros enter at the top even when the sign bit is set, matching >> on
    // uint64_t.
    template <int shift>
    friend Bits shiftRight (Bits a) noexcept { return { _mm256_srli_epi64 (a.v, shift) }; }
    /** By plain loads: on several processors cheaper than a gather instruction, and the same values. */
    static Lanes lookUp (const double* table, Bits index) noexcept
    {
        // The indices are split into halves because the 64-bit extractions below work on 128-bit
        // registers.
        const __m128i low = _mm256_castsi256_si128 (index.v), high = _mm256_extracti128_si256 (index.v, 1);
        // Indices count doubles, not bytes: index 3 reads 24 bytes past table. Nothing checks the
        // range, so the caller must keep every lane's index inside the table.
        const __m128d a = _mm_loadh_pd (_mm_load_sd (table + _mm_cvtsi128_si64 (low)), table + _mm_extract_epi64 (low, 1));
        const __m128d b = _mm_loadh_pd (_mm_load_sd (table + _mm_cvtsi128_si64 (high)), table + _mm_extract_epi64 (high, 1));
        return { _mm256_insertf128_pd (_mm256_castpd128_pd256 (a), b, 1) };
    }
};
} // namespace TESSOCK_LANES_ISA
} // namespace tessock::kernels
