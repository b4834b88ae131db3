// The block loops lane by lane: the reference, and the path for processors without vector units.
#define TESSOCK_LANES_PLAIN 1
#include "EngineKernelsOver.h"

namespace tessock::engine
{
extern const EngineKernels plainKernels;
const EngineKernels plainKernels = plain::kernelsOfWidth<1>();
} // namespace tessock::engine
