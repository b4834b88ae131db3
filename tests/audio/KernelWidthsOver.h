// Instantiates the kernels over arrays for the lane width of the including translation unit.
#pragma once

#include "ExpLog.h"
#include "KernelWidths.h"

#include <initializer_list>

namespace kerneltest::TESSOCK_LANES_ISA
{
template <typename L, L (*kernel) (L)>
void apply (const double* in, double* out, int count)
{
    for (int k = 0; k + L::size <= count; k += L::size)
        kernel (L::load (in + k)).store (out + k);
}

template <typename T>
void storeAll (double*& out, const T& value)
{
    out[0] = value.low(), out[1] = value.high();
    out += 2;
}

inline void pairOperations (const double* a, const double* b, int count, double* out)
{
    using P = tessock::kernels::Lanes<double, 2>;
    using F = tessock::kernels::Lanes<float, 2>;
    for (int k = 0; k + 1 < count; k += 2)
    {
        const P x = P::load (a + k), y = P::load (b + k);
        for (const P& value : { max (x, y), min (x, y), x + y, x - y, x * y, lessThan (x, y) & x, lessEqual (x, y) | y,
                                clearWhere (lessThan (x, y), x), P::pair (a[k], b[k]), P::fromFloats (static_cast<float> (a[k]), static_cast<float> (b[k])),
                                P::fromBits (x.bits() & P::bitsOf (0xfff0000000000000ull)) })
            storeAll (out, value);
        *out++ = allLanes (lessEqual (x, y)) ? 1.0 : 0.0;
        *out++ = anyLane (lessThan (x, y)) ? 1.0 : 0.0;
        const F f = F::pair (static_cast<float> (a[k]), static_cast<float> (b[k]));
        const F g = F::fromIntegers (k * 12345 % (1 << 24), (k * 777) % (1 << 24)) * F::broadcast (5.9604644775390625e-8f);
        float stored[2];
        ((f + g) * f - g).store (stored);
        const F back = F::load (stored);
        for (const F& value : { f + g, f - g, back, F::broadcast (static_cast<float> (b[k])) * f })
            storeAll (out, value);
    }
}

template <int width>
constexpr KernelsAtWidth kernelsAtWidth()
{
    using L = tessock::kernels::Lanes<double, width>;
    return { width,
             &apply<L, tessock::kernels::expCoarse<L>>,
             &apply<L, tessock::kernels::expFine<L>>,
             &apply<L, tessock::kernels::expFineAnywhere<L>>,
             &apply<L, tessock::kernels::logPositive<L>>,
             &apply<L, tessock::kernels::decibelsOf<L>>,
             &apply<L, tessock::kernels::softPlus<L>> };
}
} // namespace kerneltest::TESSOCK_LANES_ISA
