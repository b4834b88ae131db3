// The kernels lane by lane, as a processor without vector units runs them.
#define TESSOCK_LANES_PLAIN 1
#include "KernelWidthsOver.h"

const kerneltest::KernelsAtWidth kerneltest::plainWidth = kerneltest::plain::kernelsAtWidth<1>();
const kerneltest::PairOperations kerneltest::plainPairOperations = &kerneltest::plain::pairOperations;
