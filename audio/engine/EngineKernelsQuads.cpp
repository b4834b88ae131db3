// The block loops four lanes at a time; compiled with -mavx2 and run only where the processor has it.
#include "EngineKernelsOver.h"

namespace tessock::engine
{
extern const EngineKernels quadKernels;
const EngineKernels quadKernels = avx2::kernelsOfWidth<4>();
} // namespace tessock::engine
