// The kernels four lanes at a time; compiled with -mavx2, run only where the processor has it.
#include "KernelWidthsOver.h"

const kerneltest::KernelsAtWidth kerneltest::quadWidth = kerneltest::avx2::kernelsAtWidth<4>();
