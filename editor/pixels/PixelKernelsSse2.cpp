// The SSE2 kernel set: four pixels at a time, the rest of a row by the plain set.
#include "editor/pixels/PixelRows.h"
#include "editor/pixels/Sse2Lanes.h"

namespace
{
constexpr tessock::pixels::PixelKernels sse2Set =
    tessock::pixels::rows::KernelSet<tessock::pixels::Sse2Lanes, &tessock::pixels::PixelKernels::plain>::make ("sse2");
} // namespace

namespace tessock::pixels
{
const PixelKernels* PixelKernels::sse2() noexcept
{
    return &sse2Set;
}
} // namespace tessock::pixels
