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

/** The pair operations the engine uses outside its kernel sets (Lanes<double, 2> and
    Lanes<float, 2>), applied to pairs of a[k], b[k]: pairOutputs values per pair into out. */
using PairOperations = void (*) (const double* a, const double* b, int count, double* out); // count even
inline constexpr int pairOutputs = 32;

extern const KernelsAtWidth plainWidth;
extern const PairOperations plainPairOperations;
#if defined(__x86_64__)
extern const KernelsAtWidth pairWidth, quadWidth;
extern const PairOperations vectorPairOperations;
#endif
} // namespace kerneltest
