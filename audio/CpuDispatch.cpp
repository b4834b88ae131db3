// Processor feature check for the engine's 256-bit loops.
#include "audio/CpuDispatch.h"

#include <atomic>

namespace
{
// Stands alone and publishes no other data, so relaxed loads and stores are enough.
std::atomic<bool> baselineForced { false };
}

bool cpudispatch::wideVectors() noexcept
{
#if defined(__x86_64__) && defined(__GNUC__)
    return ! baselineForced.load (std::memory_order_relaxed) && __builtin_cpu_supports ("avx2");
#else
    // Without this target the flag has no effect: the baseline is always reported.
    return false;
#endif
}

void cpudispatch::forceBaseline (bool force) noexcept
{
    baselineForced.store (force, std::memory_order_relaxed);
}
