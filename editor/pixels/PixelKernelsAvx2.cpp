// The AVX2 kernel set: eight pixels at a time, the rest of a row by the SSE2 set. Compiled with
// -mavx2 on x86-64; PixelKernels::avx2 hands it out only where the processor has AVX2.
#include "editor/pixels/Avx2Lanes.h"
#include "editor/pixels/PixelRows.h"

namespace
{
const tessock::pixels::PixelKernels& sse2Set() noexcept
{
    return *tessock::pixels::PixelKernels::sse2();
}

constexpr tessock::pixels::PixelKernels avx2Set = tessock::pixels::rows::KernelSet<tessock::pixels::Avx2Lanes, &sse2Set>::make ("avx2");
} // namespace

namespace tessock::pixels
{
const PixelKernels& avx2KernelSet() noexcept
{
    return avx2Set;
}
} // namespace tessock::pixels
