// Processor feature check for the fast loops.
#include "CpuDispatch.h"

#include <algorithm>
#include <atomic>

namespace tessock::kernels
{
namespace
{
// The cap is a lone number that guards no other data, so relaxed ordering is enough.
std::atomic<int> widthCap { 4 };

int processorWidth() noexcept
{
#if defined(__x86_64__) && defined(__GNUC__)
    // Every x86-64 processor has SSE2, so 2 needs no check.
    return __builtin_cpu_supports ("avx2") ? 4 : 2;
#else
    return 1;
#endif
}
} // namespace

int cpudispatch::laneWidth() noexcept
{
    // The cap only narrows: 4 on a two-lane processor still gives 2.
    return std::min (processorWidth(), widthCap.load (std::memory_order_relaxed));
}

bool cpudispatch::wideVectors() noexcept
{
    return laneWidth() >= 4;
}

void cpudispatch::limitLaneWidth (int widest) noexcept
{
    // Rounds down: 3 becomes 2, and 0 or less becomes 1.
    widthCap.store (widest >= 4 ? 4 : (widest >= 2 ? 2 : 1), std::memory_order_relaxed);
}

int cpudispatch::laneWidthLimit() noexcept
{
    return widthCap.load (std::memory_order_relaxed);
}

void cpudispatch::forceBaseline (bool force) noexcept
{
    limitLaneWidth (force ? 2 : 4);
}

} // namespace tessock::kernels
