// Picks the block loops for a lane width.
#include "EngineKernels.h"

#include "CpuDispatch.h"

namespace tessock::engine
{
extern const EngineKernels plainKernels;
#if defined(__x86_64__) && defined(__GNUC__)
extern const EngineKernels pairKernels;
extern const EngineKernels quadKernels;
#endif

const EngineKernels& engineKernels (int laneWidth) noexcept
{
#if defined(__x86_64__) && defined(__GNUC__)
    // Tested widest first, since a width of 4 would also pass the test for 2; a width of 3 gets
    // the pairs.
    if (laneWidth >= 4)
        return quadKernels;
    if (laneWidth >= 2)
        return pairKernels;
#else
    (void) laneWidth;
#endif
    // Any width below 2 ends here, 0 and negatives included, and on other platforms every width
    // does.
    return plainKernels;
}

const EngineKernels& chosenEngineKernels() noexcept
{
    return engineKernels (kernels::cpudispatch::laneWidth());
}
} // namespace tessock::engine
