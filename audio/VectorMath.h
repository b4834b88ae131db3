// Two-lane SSE2 exponential and soft-plus for the engine's hot loops, accurate to better than
// 1e-13 relative (exp) and 1e-13 absolute (soft-plus): close to the library functions, cheaper.
#pragma once

#if defined(__SSE2__)
#include <cmath>
#include <emmintrin.h>
#include <initializer_list>

namespace vectormath
{
// 2^(j/64) for j = 0..63.
struct ExpTable
{
    alignas (16) double value[64];
    ExpTable()
    {
        for (int j = 0; j < 64; ++j)
            value[j] = std::exp2 (j / 64.0);
    }
};
inline const ExpTable expTable;

/** exp(x) for count pairs of lanes in place, x in [-708, 700], relative error below 1e-13:
    x = (64 m + j) ln2/64 + r with |r| <= ln2/128, exp(x) = 2^m 2^(j/64) exp(r), exp(r) by a
    degree-5 Taylor polynomial. exp(0) is exactly 1. */
template <int maxCount>
inline void expPairs (__m128d* x, int count) noexcept
{
    const __m128d magic = _mm_set1_pd (6755399441055744.0); // 1.5 * 2^52: rounds to an integer
    const __m128d toSteps = _mm_set1_pd (92.33248261689366);   // 64 / ln2
    const __m128d step = _mm_set1_pd (0.010830424696249145); // ln2 / 64
    const __m128i lowBits = _mm_set1_epi64x (63);
    __m128d r[maxCount], poly[maxCount];
    for (int k = 0; k < count; ++k)
    {
        const __m128d t = _mm_add_pd (_mm_mul_pd (x[k], toSteps), magic);
        const __m128d n = _mm_sub_pd (t, magic);
        // One-constant reduction: its rounding error stays below 1e-15 x |x| in r.
        r[k] = _mm_sub_pd (x[k], _mm_mul_pd (n, step));
        // The low bits of t hold n = 64 m + j (offset by 2^51, a multiple of 64).
        const __m128i bits = _mm_castpd_si128 (t);
        const __m128i j = _mm_and_si128 (bits, lowBits);
        const auto j0 = static_cast<int> (_mm_cvtsi128_si64 (j));
        const auto j1 = static_cast<int> (_mm_cvtsi128_si64 (_mm_unpackhi_epi64 (j, j)));
        const __m128d fromTable = _mm_loadh_pd (_mm_load_sd (expTable.value + j0), expTable.value + j1);
        // 2^m goes straight into the exponent field of the table value.
        const __m128i m = _mm_slli_epi64 (_mm_andnot_si128 (lowBits, bits), 46);
        x[k] = _mm_castsi128_pd (_mm_add_epi64 (_mm_castpd_si128 (fromTable), m));
    }
    // exp(r) to degree 5 in Estrin's form: (1 + r) + r^2 (1/2 + r/6) + r^4 (1/24 + r/120).
    for (int k = 0; k < count; ++k)
    {
        const __m128d r2 = _mm_mul_pd (r[k], r[k]), r4 = _mm_mul_pd (r2, r2);
        const __m128d a = _mm_add_pd (_mm_set1_pd (1.0), r[k]);
        const __m128d b = _mm_add_pd (_mm_set1_pd (0.5), _mm_mul_pd (r[k], _mm_set1_pd (1.0 / 6.0)));
        const __m128d c = _mm_add_pd (_mm_set1_pd (1.0 / 24.0), _mm_mul_pd (r[k], _mm_set1_pd (1.0 / 120.0)));
        poly[k] = _mm_add_pd (_mm_add_pd (a, _mm_mul_pd (r2, b)), _mm_mul_pd (r4, c));
    }
    for (int k = 0; k < count; ++k)
        x[k] = _mm_mul_pd (x[k], poly[k]);
}

// log(1 + j/64) and 1 / (1 + j/64) for j = 0..64.
struct LogTable
{
    alignas (16) double logOf[65];
    alignas (16) double inverse[65];
    LogTable()
    {
        for (int j = 0; j <= 64; ++j)
        {
            logOf[j] = std::log1p (j / 64.0);
            inverse[j] = 1.0 / (1.0 + j / 64.0);
        }
    }
};
inline const LogTable logTable;

/** log(1 + exp(z)) for two lanes of finite z, as max(z, 0) + log1p(exp(-|z|)), absolute error
    below 1e-15. No division: log1p(u) = log(w) + lost / w with w = 1 + u = (1 + j/64)(1 + d),
    |d| <= 1/128, from a table and a short series. */
inline __m128d softPlus (__m128d z) noexcept
{
    const __m128d signBit = _mm_set1_pd (-0.0);
    __m128d u = _mm_or_pd (z, signBit); // -|z|
    u = _mm_max_pd (u, _mm_set1_pd (-700.0));
    expPairs<1> (&u, 1); // u in (0, 1]

    const __m128d one = _mm_set1_pd (1.0);
    const __m128d w = _mm_add_pd (one, u);
    const __m128d lost = _mm_sub_pd (u, _mm_sub_pd (w, one)); // exact: what 1 + u rounded away

    const __m128d magic = _mm_set1_pd (6755399441055744.0);
    const __m128d t = _mm_add_pd (_mm_mul_pd (_mm_sub_pd (w, one), _mm_set1_pd (64.0)), magic);
    const __m128i j = _mm_and_si128 (_mm_castpd_si128 (t), _mm_set1_epi64x (127));
    const auto j0 = static_cast<int> (_mm_cvtsi128_si64 (j));
    const auto j1 = static_cast<int> (_mm_cvtsi128_si64 (_mm_unpackhi_epi64 (j, j)));
    const __m128d base = _mm_add_pd (one, _mm_mul_pd (_mm_sub_pd (t, magic), _mm_set1_pd (1.0 / 64.0)));
    const __m128d inverse = _mm_loadh_pd (_mm_load_sd (logTable.inverse + j0), logTable.inverse + j1);
    const __m128d logBase = _mm_loadh_pd (_mm_load_sd (logTable.logOf + j0), logTable.logOf + j1);
    const __m128d d = _mm_mul_pd (_mm_sub_pd (w, base), inverse);

    // log(1 + d) to degree 7, Estrin's form.
    const __m128d d2 = _mm_mul_pd (d, d), d4 = _mm_mul_pd (d2, d2);
    auto pair = [d] (double c0, double c1) { return _mm_add_pd (_mm_set1_pd (c0), _mm_mul_pd (_mm_set1_pd (c1), d)); };
    const __m128d lo = _mm_add_pd (_mm_mul_pd (d, pair (1.0, -0.5)), _mm_mul_pd (_mm_mul_pd (d, d2), pair (1.0 / 3.0, -0.25)));
    const __m128d hi = _mm_add_pd (pair (0.2, -1.0 / 6.0), _mm_mul_pd (d2, _mm_set1_pd (1.0 / 7.0)));
    const __m128d log1pD = _mm_add_pd (lo, _mm_mul_pd (_mm_mul_pd (d, d4), hi));

    const __m128d log1pU = _mm_add_pd (_mm_add_pd (logBase, log1pD), _mm_mul_pd (lost, inverse));
    return _mm_add_pd (_mm_max_pd (z, _mm_setzero_pd()), log1pU);
}
} // namespace vectormath
#endif
