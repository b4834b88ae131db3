// The engine's exponentials and logarithms, each written once over Lanes<double, N>: table plus short
// polynomial, close to the library functions and cheaper. Every lane takes the same operations at
// any N, so all widths give the same bits.
#pragma once

#include <cmath>

#include "KernelTables.h"
#include "Lanes.h"

namespace tessock::kernels
{
inline namespace TESSOCK_LANES_ISA
{
/** 1.5 x 2^52: x + roundingShift - roundingShift is x rounded to an integer (|x| < 2^51), and the
    low bits of x + roundingShift hold that integer. */
inline constexpr double roundingShift = 6755399441055744.0;

/** x + roundingShift, whose low mantissa bits hold x rounded to an integer. */
template <typename L>
inline L shiftedForRounding (L x) noexcept
{
    return x + L::broadcast (roundingShift);
}

/** 2^m (m from the bits above tableBits of shifted) times the table value it picked, by adding m into
    the exponent field: the scale of an exponential x = (2^tableBits m + j) ln2 / 2^tableBits + r. */
template <int tableBits, typename L>
inline L exponentScale (const double* table, L shifted) noexcept
{
    using Bits = typename L::Bits;
    const Bits lowBits = L::bitsOf ((1u << tableBits) - 1u);
    const Bits bits = shifted.bits();
    const L fromTable = L::lookUp (table, bits & lowBits);
    return L::fromBits (fromTable.bits() + shiftLeft<52 - tableBits> (andNot (lowBits, bits)));
}

/** x = (2^tableBits m + j) ln2 / 2^tableBits + r: r, and 2^m 2^(j / 2^tableBits) from the table. */
template <typename L>
struct ExpReduction
{
    L r, scale;
};

template <int tableBits, typename L>
inline ExpReduction<L> reduceForExp (L x, const double* table, double toSteps, double step) noexcept
{
    const L t = shiftedForRounding (x * L::broadcast (toSteps));
    const L n = t - L::broadcast (roundingShift);
    // One-constant reduction: its rounding error stays below 1e-15 x |x| in r.
    return { x - n * L::broadcast (step), exponentScale<tableBits> (table, t) };
}

/** exp(x) for x in [-708, 700], relative error below 1e-13: x = (64 m + j) ln2/64 + r with
    |r| <= ln2/128, exp(r) by a degree-5 Taylor polynomial. exp(0) is exactly 1. */
template <typename L>
inline L expCoarse (L x) noexcept
{
    // 64 / ln2 and ln2 / 64.
    const auto [r, scale] = reduceForExp<6> (x, tables::expTable.value, 92.33248261689366, 0.010830424696249145);
    // Estrin's form: (1 + r) + r^2 (1/2 + r/6) + r^4 (1/24 + r/120).
    const L r2 = r * r, r4 = r2 * r2;
    const L a = L::broadcast (1.0) + r;
    const L b = L::broadcast (0.5) + r * L::broadcast (1.0 / 6.0);
    const L c = L::broadcast (1.0 / 24.0) + r * L::broadcast (1.0 / 120.0);
    return scale * ((a + r2 * b) + r4 * c);
}

/** exp(x) for x in [-708, 700], relative error below 2.2e-13, most of it from the reduction at
    large |x| (ample for sums checked to 1e-9):
    x = (256 m + j) ln2/256 + r, |r| <= ln2/512, exp(r) to degree 3. exp(0) is exactly 1. */
template <typename L>
inline L expFine (L x) noexcept
{
    // 256 / ln2 and ln2 / 256.
    const auto [r, scale] = reduceForExp<8> (x, tables::fineExpTable.value, 369.3299304675746, 0.0027076061740622863);
    const L poly = (L::broadcast (1.0) + r) + (r * r) * (L::broadcast (0.5) + r * L::broadcast (1.0 / 6.0));
    return scale * poly;
}

/** expFine for any x, with lanes below -708 (whose result is below the smallest normal number)
    taken from the library. */
template <typename L>
inline L expFineAnywhere (L x) noexcept
{
    const L lowest = L::broadcast (-708.0);
    L e = expFine (max (x, lowest));
    if (anyLane (lessThan (x, lowest)))
    {
        double in[L::size], out[L::size];
        x.store (in);
        e.store (out);
        for (int lane = 0; lane < L::size; ++lane)
            if (in[lane] < -708.0)
                out[lane] = std::exp (in[lane]);
        e = L::load (out);
    }
    return e;
}

/** log(1 + d) for |d| <= 1/128 to degree 7, Estrin's form: absolute error below 1e-17. */
template <typename L>
inline L log1pSmall (L d) noexcept
{
    const L d2 = d * d, d4 = d2 * d2;
    auto pair = [d] (double c0, double c1) { return L::broadcast (c0) + L::broadcast (c1) * d; };
    const L lo = d * pair (1.0, -0.5) + (d * d2) * pair (1.0 / 3.0, -0.25);
    const L hi = pair (0.2, -1.0 / 6.0) + d2 * L::broadcast (1.0 / 7.0);
    return lo + (d * d4) * hi;
}

/** For w in [1, 2]: the nearest 1 + j/64, its inverse and its logarithm, from the table. */
template <typename L>
struct LogSplit
{
    L base, inverse, logBase;
};

template <typename L>
inline LogSplit<L> splitUnitRange (L w) noexcept
{
    const L one = L::broadcast (1.0);
    const L t = shiftedForRounding ((w - one) * L::broadcast (64.0));
    const typename L::Bits j = t.bits() & L::bitsOf (127);
    return { one + (t - L::broadcast (roundingShift)) * L::broadcast (1.0 / 64.0),
             L::lookUp (tables::logTable.inverse, j), L::lookUp (tables::logTable.logOf, j) };
}

/** log(1 + exp(z)) for finite z, as max(z, 0) + log1p(exp(-|z|)), error below 1e-15 plus the
    rounding of the result.
    No division: log1p(u) = log(w) + lost / w with w = 1 + u = (1 + j/64)(1 + d), |d| <= 1/128. */
template <typename L>
inline L softPlus (L z) noexcept
{
    const L minusAbs = L::fromBits (z.bits() | L::bitsOf (0x8000000000000000ull));
    const L u = expCoarse (max (minusAbs, L::broadcast (-700.0))); // in (0, 1]
    const L one = L::broadcast (1.0);
    const L w = one + u;
    const L lost = u - (w - one); // exact: what 1 + u rounded away
    const LogSplit<L> split = splitUnitRange (w);
    const L d = (w - split.base) * split.inverse;
    const L log1pU = (split.logBase + log1pSmall (d)) + lost * split.inverse;
    return max (z, L::broadcast (0.0)) + log1pU;
}

/** Natural log of positive, normal, finite x, error below 1e-15 plus the rounding of the result
    (2.3e-16 of it): x = 2^e m with m in
    [1, 2), log x = e ln2 + log(1 + j/64) + log(1 + d). */
template <typename L>
inline L logPositive (L x) noexcept
{
    constexpr double twoTo52 = 4503599627370496.0;
    const typename L::Bits bits = x.bits();
    const L m = L::fromBits ((bits & L::bitsOf (0x000fffffffffffffull)) | L::bitsOf (0x3ff0000000000000ull));
    // The biased exponent as a double: 2^52 with the exponent bits in its low mantissa, less 2^52 + 1023.
    const L e = L::fromBits (shiftRight<52> (bits) | L::broadcast (twoTo52).bits()) - L::broadcast (twoTo52 + 1023.0);
    const LogSplit<L> split = splitUnitRange (m);
    const L d = (m - split.base) * split.inverse;
    // ln2 in two parts; e times the first is exact for |e| < 2^11.
    const L small = e * L::broadcast (0x1.ef35793c76730p-45) + log1pSmall (d);
    return e * L::broadcast (0x1.62e42fefa3800p-1) + (split.logBase + small);
}

/** 10 log10 of positive, normal, finite x. */
template <typename L>
inline L decibelsOf (L x) noexcept
{
    return L::broadcast (4.3429448190325175) * logPositive (x); // 10 / ln 10
}
} // namespace TESSOCK_LANES_ISA
} // namespace tessock::kernels
