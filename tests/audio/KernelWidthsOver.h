// Instantiates the kernels over arrays for the lane width of the including translation unit.
#pragma once

#include "ExpLog.h"
#include "KernelWidths.h"

namespace kerneltest::TESSOCK_LANES_ISA
{
template <typename L, L (*kernel) (L)>
void apply (const double* in, double* out, int count)
{
    for (int k = 0; k + L::size <= count; k += L::size)
        kernel (L::load (in + k)).store (out + k);
}

template <int width>
constexpr KernelsAtWidth kernelsAtWidth()
{
    using L = kernels::Lanes<double, width>;
    return { width,
             &apply<L, kernels::expCoarse<L>>,
             &apply<L, kernels::expFine<L>>,
             &apply<L, kernels::expFineAnywhere<L>>,
             &apply<L, kernels::logPositive<L>>,
             &apply<L, kernels::decibelsOf<L>>,
             &apply<L, kernels::softPlus<L>> };
}
} // namespace kerneltest::TESSOCK_LANES_ISA
