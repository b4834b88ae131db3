// The kernels two lanes at a time on SSE2.
#include "KernelWidthsOver.h"

const kerneltest::KernelsAtWidth kerneltest::pairWidth = kerneltest::sse2::kernelsAtWidth<2>();
const kerneltest::PairOperations kerneltest::vectorPairOperations = &kerneltest::sse2::pairOperations;
