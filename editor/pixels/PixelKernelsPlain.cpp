// The plain kernel set (one pixel at a time, the reference the wider sets match) and the choice
// of the widest set the processor runs.
#include "editor/pixels/PixelRows.h"
#include "editor/pixels/PlainLanes.h"

namespace tessock::pixels
{
#if TESSOCK_PIXELS_AVX2
const PixelKernels& avx2KernelSet() noexcept; // in its own unit, compiled for AVX2
#endif

namespace
{
constexpr PixelKernels plainSet = rows::KernelSet<PlainLanes, nullptr>::make ("plain");
}

const PixelKernels& PixelKernels::plain() noexcept
{
    return plainSet;
}

#if ! TESSOCK_PIXELS_SSE2
const PixelKernels* PixelKernels::sse2() noexcept
{
    return nullptr;
}
#endif

const PixelKernels* PixelKernels::avx2() noexcept
{
#if TESSOCK_PIXELS_AVX2
    if (__builtin_cpu_supports ("avx2"))
        return &avx2KernelSet();
#endif
    return nullptr;
}

std::uint32_t PixelKernels::taps (const std::uint32_t* top, const std::uint32_t* bottom, int fx, int fy,
                                  std::uint32_t weight) noexcept
{
    return rows::taps<PlainLanes> (top[0], top[1], bottom[0], bottom[1], &fx, &fy, weight);
}

const PixelKernels& PixelKernels::widest (bool baseline) noexcept
{
    if (! baseline)
        if (const auto* wide = avx2())
            return *wide;
    if (const auto* narrow = sse2())
        return *narrow;
    return plain();
}
} // namespace tessock::pixels
