// Two-lane SSE2 exponential and soft-plus for the engine's hot loops, accurate to better than
// 1e-13 relative (exp) and 1e-13 absolute (soft-plus): close to the library functions, cheaper.
#pragma once

#if defined(__SSE2__)
#include <cmath>
#include <emmintrin.h>
#include <initializer_list>

namespace vectormath
{
// 2^(j/64) for j = 0..63, as constants so that the tables exist before any static initialiser.
struct ExpTable
{
    alignas (16) double value[64];
};
inline constexpr ExpTable expTable { {
        0x1.0000000000000p+0, 0x1.02c9a3e778061p+0, 0x1.059b0d3158574p+0, 0x1.0874518759bc8p+0,
        0x1.0b5586cf9890fp+0, 0x1.0e3ec32d3d1a2p+0, 0x1.11301d0125b51p+0, 0x1.1429aaea92de0p+0,
        0x1.172b83c7d517bp+0, 0x1.1a35beb6fcb75p+0, 0x1.1d4873168b9aap+0, 0x1.2063b88628cd6p+0,
        0x1.2387a6e756238p+0, 0x1.26b4565e27cddp+0, 0x1.29e9df51fdee1p+0, 0x1.2d285a6e4030bp+0,
        0x1.306fe0a31b715p+0, 0x1.33c08b26416ffp+0, 0x1.371a7373aa9cbp+0, 0x1.3a7db34e59ff7p+0,
        0x1.3dea64c123422p+0, 0x1.4160a21f72e2ap+0, 0x1.44e086061892dp+0, 0x1.486a2b5c13cd0p+0,
        0x1.4bfdad5362a27p+0, 0x1.4f9b2769d2ca7p+0, 0x1.5342b569d4f82p+0, 0x1.56f4736b527dap+0,
        0x1.5ab07dd485429p+0, 0x1.5e76f15ad2148p+0, 0x1.6247eb03a5585p+0, 0x1.6623882552225p+0,
        0x1.6a09e667f3bcdp+0, 0x1.6dfb23c651a2fp+0, 0x1.71f75e8ec5f74p+0, 0x1.75feb564267c9p+0,
        0x1.7a11473eb0187p+0, 0x1.7e2f336cf4e62p+0, 0x1.82589994cce13p+0, 0x1.868d99b4492edp+0,
        0x1.8ace5422aa0dbp+0, 0x1.8f1ae99157736p+0, 0x1.93737b0cdc5e5p+0, 0x1.97d829fde4e50p+0,
        0x1.9c49182a3f090p+0, 0x1.a0c667b5de565p+0, 0x1.a5503b23e255dp+0, 0x1.a9e6b5579fdbfp+0,
        0x1.ae89f995ad3adp+0, 0x1.b33a2b84f15fbp+0, 0x1.b7f76f2fb5e47p+0, 0x1.bcc1e904bc1d2p+0,
        0x1.c199bdd85529cp+0, 0x1.c67f12e57d14bp+0, 0x1.cb720dcef9069p+0, 0x1.d072d4a07897cp+0,
        0x1.d5818dcfba487p+0, 0x1.da9e603db3285p+0, 0x1.dfc97337b9b5fp+0, 0x1.e502ee78b3ff6p+0,
        0x1.ea4afa2a490dap+0, 0x1.efa1bee615a27p+0, 0x1.f50765b6e4540p+0, 0x1.fa7c1819e90d8p+0,
} };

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
};
inline constexpr LogTable logTable { {
        0x0.0p+0, 0x1.fc0a8b0fc03e4p-7, 0x1.f829b0e783300p-6, 0x1.77458f632dcfcp-5,
        0x1.f0a30c01162a6p-5, 0x1.341d7961bd1d1p-4, 0x1.6f0d28ae56b4cp-4, 0x1.a926d3a4ad563p-4,
        0x1.e27076e2af2e6p-4, 0x1.0d77e7cd08e59p-3, 0x1.29552f81ff523p-3, 0x1.44d2b6ccb7d1ep-3,
        0x1.5ff3070a793d4p-3, 0x1.7ab890210d909p-3, 0x1.9525a9cf456b4p-3, 0x1.af3c94e80bff3p-3,
        0x1.c8ff7c79a9a22p-3, 0x1.e27076e2af2e6p-3, 0x1.fb9186d5e3e2ap-3, 0x1.0a324e27390e3p-2,
        0x1.1675cababa60ep-2, 0x1.22941fbcf7966p-2, 0x1.2e8e2bae11d31p-2, 0x1.3a64c556945eap-2,
        0x1.4618bc21c5ec2p-2, 0x1.51aad872df82dp-2, 0x1.5d1bdbf5809cap-2, 0x1.686c81e9b14afp-2,
        0x1.739d7f6bbd007p-2, 0x1.7eaf83b82afc3p-2, 0x1.89a3386c1425bp-2, 0x1.947941c2116fbp-2,
        0x1.9f323ecbf984cp-2, 0x1.a9cec9a9a084ap-2, 0x1.b44f77bcc8f62p-2, 0x1.beb4d9da71b7cp-2,
        0x1.c8ff7c79a9a22p-2, 0x1.d32fe7e00ebd6p-2, 0x1.dd46a04c1c4a1p-2, 0x1.e744261d68788p-2,
        0x1.f128f5faf06ecp-2, 0x1.faf588f78f31fp-2, 0x1.02552a5a5d0ffp-1, 0x1.0723e5c1cdf40p-1,
        0x1.0be72e4252a83p-1, 0x1.109f39e2d4c97p-1, 0x1.154c3d2f4d5eap-1, 0x1.19ee6b467c96fp-1,
        0x1.1e85f5e7040d0p-1, 0x1.23130d7bebf42p-1, 0x1.2795e1289b11bp-1, 0x1.2c0e9ed448e8cp-1,
        0x1.307d7334f10bep-1, 0x1.34e289d9ce1d3p-1, 0x1.393e0d3562a1ap-1, 0x1.3d9026a7156fbp-1,
        0x1.41d8fe84672aep-1, 0x1.4618bc21c5ec2p-1, 0x1.4a4f85db03ebbp-1, 0x1.4e7d811b75bb1p-1,
        0x1.52a2d265bc5abp-1, 0x1.56bf9d5b3f399p-1, 0x1.5ad404c359f2dp-1, 0x1.5ee02a9241675p-1,
        0x1.62e42fefa39efp-1,
    }, {
        0x1.0000000000000p+0, 0x1.f81f81f81f820p-1, 0x1.f07c1f07c1f08p-1, 0x1.e9131abf0b767p-1,
        0x1.e1e1e1e1e1e1ep-1, 0x1.dae6076b981dbp-1, 0x1.d41d41d41d41dp-1, 0x1.cd85689039b0bp-1,
        0x1.c71c71c71c71cp-1, 0x1.c0e070381c0e0p-1, 0x1.bacf914c1bad0p-1, 0x1.b4e81b4e81b4fp-1,
        0x1.af286bca1af28p-1, 0x1.a98ef606a63bep-1, 0x1.a41a41a41a41ap-1, 0x1.9ec8e951033d9p-1,
        0x1.999999999999ap-1, 0x1.948b0fcd6e9e0p-1, 0x1.8f9c18f9c18fap-1, 0x1.8acb90f6bf3aap-1,
        0x1.8618618618618p-1, 0x1.8181818181818p-1, 0x1.7d05f417d05f4p-1, 0x1.78a4c8178a4c8p-1,
        0x1.745d1745d1746p-1, 0x1.702e05c0b8170p-1, 0x1.6c16c16c16c17p-1, 0x1.6816816816817p-1,
        0x1.642c8590b2164p-1, 0x1.6058160581606p-1, 0x1.5c9882b931057p-1, 0x1.58ed2308158edp-1,
        0x1.5555555555555p-1, 0x1.51d07eae2f815p-1, 0x1.4e5e0a72f0539p-1, 0x1.4afd6a052bf5bp-1,
        0x1.47ae147ae147bp-1, 0x1.446f86562d9fbp-1, 0x1.4141414141414p-1, 0x1.3e22cbce4a902p-1,
        0x1.3b13b13b13b14p-1, 0x1.3813813813814p-1, 0x1.3521cfb2b78c1p-1, 0x1.323e34a2b10bfp-1,
        0x1.2f684bda12f68p-1, 0x1.2c9fb4d812ca0p-1, 0x1.29e4129e4129ep-1, 0x1.27350b8812735p-1,
        0x1.2492492492492p-1, 0x1.21fb78121fb78p-1, 0x1.1f7047dc11f70p-1, 0x1.1cf06ada2811dp-1,
        0x1.1a7b9611a7b96p-1, 0x1.1811811811812p-1, 0x1.15b1e5f75270dp-1, 0x1.135c81135c811p-1,
        0x1.1111111111111p-1, 0x1.0ecf56be69c90p-1, 0x1.0c9714fbcda3bp-1, 0x1.0a6810a6810a7p-1,
        0x1.0842108421084p-1, 0x1.0624dd2f1a9fcp-1, 0x1.0410410410410p-1, 0x1.0204081020408p-1,
        0x1.0000000000000p-1,
} };

/** log(1 + d) for |d| <= 1/128 to degree 7, Estrin's form: absolute error below 1e-17. */
inline __m128d log1pSmall (__m128d d) noexcept
{
    const __m128d d2 = _mm_mul_pd (d, d), d4 = _mm_mul_pd (d2, d2);
    auto pair = [d] (double c0, double c1) { return _mm_add_pd (_mm_set1_pd (c0), _mm_mul_pd (_mm_set1_pd (c1), d)); };
    const __m128d lo = _mm_add_pd (_mm_mul_pd (d, pair (1.0, -0.5)), _mm_mul_pd (_mm_mul_pd (d, d2), pair (1.0 / 3.0, -0.25)));
    const __m128d hi = _mm_add_pd (pair (0.2, -1.0 / 6.0), _mm_mul_pd (d2, _mm_set1_pd (1.0 / 7.0)));
    return _mm_add_pd (lo, _mm_mul_pd (_mm_mul_pd (d, d4), hi));
}

/** For w in [1, 2]: the table index j of the nearest 1 + j/64, that base, and its two table values. */
struct LogSplit
{
    __m128d base, inverse, logBase;
};

inline LogSplit splitUnitRange (__m128d w) noexcept
{
    const __m128d one = _mm_set1_pd (1.0);
    const __m128d magic = _mm_set1_pd (6755399441055744.0);
    const __m128d t = _mm_add_pd (_mm_mul_pd (_mm_sub_pd (w, one), _mm_set1_pd (64.0)), magic);
    const __m128i j = _mm_and_si128 (_mm_castpd_si128 (t), _mm_set1_epi64x (127));
    const auto j0 = static_cast<int> (_mm_cvtsi128_si64 (j));
    const auto j1 = static_cast<int> (_mm_cvtsi128_si64 (_mm_unpackhi_epi64 (j, j)));
    return { _mm_add_pd (one, _mm_mul_pd (_mm_sub_pd (t, magic), _mm_set1_pd (1.0 / 64.0))),
             _mm_loadh_pd (_mm_load_sd (logTable.inverse + j0), logTable.inverse + j1),
             _mm_loadh_pd (_mm_load_sd (logTable.logOf + j0), logTable.logOf + j1) };
}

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

    const LogSplit split = splitUnitRange (w);
    const __m128d d = _mm_mul_pd (_mm_sub_pd (w, split.base), split.inverse);
    const __m128d log1pU = _mm_add_pd (_mm_add_pd (split.logBase, log1pSmall (d)), _mm_mul_pd (lost, split.inverse));
    return _mm_add_pd (_mm_max_pd (z, _mm_setzero_pd()), log1pU);
}

/** Natural log of two lanes of positive, normal, finite x, absolute error below 1e-15:
    x = 2^e m with m in [1, 2), log x = e ln2 + log(1 + j/64) + log(1 + d). */
inline __m128d logPositive (__m128d x) noexcept
{
    const __m128i bits = _mm_castpd_si128 (x);
    const __m128d m = _mm_castsi128_pd (_mm_or_si128 (_mm_and_si128 (bits, _mm_set1_epi64x (0x000fffffffffffffll)),
                                                      _mm_set1_epi64x (0x3ff0000000000000ll)));
    // The biased exponent as a double: 2^52 with the exponent bits in its low mantissa, less 2^52 + 1023.
    const __m128d twoTo52 = _mm_set1_pd (4503599627370496.0);
    const __m128d e = _mm_sub_pd (_mm_castsi128_pd (_mm_or_si128 (_mm_srli_epi64 (bits, 52), _mm_castpd_si128 (twoTo52))),
                                  _mm_set1_pd (4503599627370496.0 + 1023.0));
    const LogSplit split = splitUnitRange (m);
    const __m128d d = _mm_mul_pd (_mm_sub_pd (m, split.base), split.inverse);
    // ln2 in two parts; e times the first is exact for |e| < 2^11.
    const __m128d ln2Hi = _mm_set1_pd (0x1.62e42fefa3800p-1), ln2Lo = _mm_set1_pd (0x1.ef35793c76730p-45);
    const __m128d small = _mm_add_pd (_mm_mul_pd (e, ln2Lo), log1pSmall (d));
    return _mm_add_pd (_mm_mul_pd (e, ln2Hi), _mm_add_pd (split.logBase, small));
}
} // namespace vectormath
#endif
