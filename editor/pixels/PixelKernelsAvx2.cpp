// The AVX2 kernel set: eight pixels at a time, the rest of a row by the SSE2 set. Compiled with
// -mavx2 on x86-64; PixelKernels::avx2 hands it out only where the processor has AVX2.
#include "editor/pixels/Avx2Lanes.h"
#include "editor/pixels/PixelRows.h"

namespace
{
const tessockpixels::PixelKernels& sse2Set() noexcept
{
    return *tessockpixels::PixelKernels::sse2();
}

constexpr tessockpixels::PixelKernels avx2Set = tessockpixels::rows::KernelSet<tessockpixels::Avx2Lanes, &sse2Set>::make ("avx2");
} // namespace

namespace tessockpixels
{
const PixelKernels& avx2KernelSet() noexcept
{
    return avx2Set;
}
} // namespace tessockpixels
