// Lanes<double, 2> on SSE2: the same operations as the plain form, two lanes per instruction.
#pragma once

#include <emmintrin.h>

namespace tessock::kernels
{
// Lanes.h includes this header in AVX2 builds too; the namespace is then avx2, and these two-lane
// types are distinct from the baseline ones.
inline namespace TESSOCK_LANES_ISA
{
template <>
struct Lanes<double, 2>
{
    static constexpr int size = 2;
    __m128d v;

    struct Bits
    {
        __m128i v;
    };

    static Lanes broadcast (double x) noexcept { return { _mm_set1_pd (x) }; }
    static Lanes load (const double* at) noexcept { return { _mm_loadu_pd (at) }; }
    /** Lane 0 from a, lane 1 from b. */
    static Lanes pair (double a, double b) noexcept { return { _mm_set_pd (b, a) }; }
    // The unpack interleaves the two scalars into a, b, 0, 0, and the conversion widens the lower
    // two, which is exact for every float that is not a NaN.
    static Lanes fromFloats (float a, float b) noexcept { return { _mm_cvtps_pd (_mm_unpacklo_ps (_mm_set_ss (a), _mm_set_ss (b))) }; }
    void store (double* at) const noexcept { _mm_storeu_pd (at, v); }
    // The conversion leaves its two floats in the low half of the register, and storel writes only
    // that half: 8 bytes, so at needs room for two floats and no more.
    void storeFloats (float* at) const noexcept { _mm_storel_pi (reinterpret_cast<__m64*> (at), _mm_cvtpd_ps (v)); }
    double low() const noexcept { return _mm_cvtsd_f64 (v); }
    // Only the low lane can be read out directly, so the upper one is first copied down.
    double high() const noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }

    friend Lanes operator+ (Lanes a, Lanes b) noexcept { return { _mm_add_pd (a.v, b.v) }; }
    friend Lanes operator- (Lanes a, Lanes b) noexcept { return { _mm_sub_pd (a.v, b.v) }; }
    friend Lanes operator* (Lanes a, Lanes b) noexcept { return { _mm_mul_pd (a.v, b.v) }; }
    // The second operand also wins between zeros of opposite sign: max (0.0, -0.0) gives -0.0, as
    // the plain form's x > y ? x : y does.
    friend Lanes max (Lanes a, Lanes b) noexcept { return { _mm_max_pd (a.v, b.v) }; }
    friend Lanes min (Lanes a, Lanes b) noexcept { return { _mm_min_pd (a.v, b.v) }; }

    static Lanes fromBits (Bits b) noexcept { return { _mm_castsi128_pd (b.v) }; }
    Bits bits() const noexcept { return { _mm_castpd_si128 (v) }; }
    // A lane with a NaN on either side compares false and becomes all zeros.
    friend Lanes lessThan (Lanes a, Lanes b) noexcept { return { _mm_cmplt_pd (a.v, b.v) }; }
    // The complement applies to the first operand, hence mask before x.
    friend Lanes clearWhere (Lanes mask, Lanes x) noexcept { return { _mm_andnot_pd (mask.v, x.v) }; }
    friend Lanes lessEqual (Lanes a, Lanes b) noexcept { return { _mm_cmple_pd (a.v, b.v) }; }
    friend Lanes operator& (Lanes a, Lanes b) noexcept { return { _mm_and_pd (a.v, b.v) }; }
    friend Lanes operator| (Lanes a, Lanes b) noexcept { return { _mm_or_pd (a.v, b.v) }; }
    friend bool anyLane (Lanes mask) noexcept { return _mm_movemask_pd (mask.v) != 0; }
    // Bit 0 is lane 0's sign and bit 1 is lane 1's, so 3 means both are set; a mask with only lane
    // 1 set gives 2.
    friend bool allLanes (Lanes mask) noexcept { return _mm_movemask_pd (mask.v) == 3; }

    static Bits bitsOf (uint64_t x) noexcept { return { _mm_set1_epi64x (static_cast<long long> (x)) }; }
    friend Bits operator& (Bits a, Bits b) noexcept { return { _mm_and_si128 (a.v, b.v) }; }
    friend Bits operator| (Bits a, Bits b) noexcept { return { _mm_or_si128 (a.v, b.v) }; }
    friend Bits operator+ (Bits a, Bits b) noexcept { return { _mm_add_epi64 (a.v, b.v) }; }
    friend Bits andNot (Bits a, Bits b) noexcept { return { _mm_andnot_si128 (a.v, b.v) }; }
    template <int shift>
    friend Bits shiftLeft (Bits a) noexcept { return { _mm_slli_epi64 (a.v, shift) }; }
    // Shifts in zeros, not copies of the sign bit, as >> does on uint64_t.
    template <int shift>
    friend Bits shiftRight (Bits a) noexcept { return { _mm_srli_epi64 (a.v, shift) }; }
    /** By two plain loads: cheaper than a gather, and the same values. */
    static Lanes lookUp (const double* table, Bits index) noexcept
    {
        const auto j0 = _mm_cvtsi128_si64 (index.v);
        // SSE2 has no instruction to extract the upper 64-bit integer, so it is moved to the low
        // half first.
        const auto j1 = _mm_cvtsi128_si64 (_mm_unpackhi_epi64 (index.v, index.v));
        // The first load fills lane 0 and the second replaces lane 1. Both indices must lie within
        // the table, as neither is checked.
        return { _mm_loadh_pd (_mm_load_sd (table + j0), table + j1) };
    }
};

/** Two floats in the low half of an SSE register. */
template <>
struct Lanes<float, 2>
{
    static constexpr int size = 2;
    // The upper two floats are not part of the value: broadcast fills them and load zeroes them.
    // Arithmetic runs over all four, but store, low and high read only the lower two.
    __m128 v;

    static Lanes broadcast (float x) noexcept { return { _mm_set1_ps (x) }; }
    // The integers are packed side by side, then converted together: (3, -2) becomes 3, -2, 0, 0.
    static Lanes fromIntegers (int a, int b) noexcept { return { _mm_cvtepi32_ps (_mm_unpacklo_epi32 (_mm_cvtsi32_si128 (a), _mm_cvtsi32_si128 (b))) }; }
    // Moves 8 bytes unchanged, with no conversion from double; a full four-float load would read
    // past a two-float array.
    static Lanes load (const float* at) noexcept { return { _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (at))) }; }
    static Lanes pair (float a, float b) noexcept { return { _mm_unpacklo_ps (_mm_set_ss (a), _mm_set_ss (b)) }; }
    void store (float* at) const noexcept { _mm_storel_pi (reinterpret_cast<__m64*> (at), v); }
    float low() const noexcept { return _mm_cvtss_f32 (v); }
    // Selector 1 brings element 1 down to the lane that can be read out.
    float high() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, 1)); }

    friend Lanes operator+ (Lanes a, Lanes b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend Lanes operator- (Lanes a, Lanes b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend Lanes operator* (Lanes a, Lanes b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
    // -0.0f has only its sign bit set, so and-not clears that bit and keeps the rest: -2.5 becomes
    // 2.5, and a NaN stays a NaN.
    friend Lanes magnitude (Lanes a) noexcept { return { _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v) }; }
    friend Lanes max (Lanes a, Lanes b) noexcept { return { _mm_max_ps (a.v, b.v) }; }
};
} // namespace TESSOCK_LANES_ISA
} // namespace tessock::kernels
