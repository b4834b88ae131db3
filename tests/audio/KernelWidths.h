// The kernels of audio/kernels applied over arrays at one lane width each, for tests that hold
// them to their bounds and to each other. Each width is compiled in its own translation unit.
#pragma once

namespace kerneltest
{
using Apply = void (*) (const double* in, double* out, int count); // count a multiple of 4

struct KernelsAtWidth
{
    int width;
    Apply expCoarse, expFine, expFineAnywhere, logPositive, decibelsOf, softPlus;
};

extern const KernelsAtWidth plainWidth;
#if defined(__x86_64__)
extern const KernelsAtWidth pairWidth, quadWidth;
#endif
} // namespace kerneltest
