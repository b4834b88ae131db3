// The block loops two lanes at a time on SSE2 (every x86-64 processor).
#include "EngineKernelsOver.h"

namespace tessock::engine
{
extern const EngineKernels pairKernels;
const EngineKernels pairKernels = sse2::kernelsOfWidth<2>();
} // namespace tessock::engine
