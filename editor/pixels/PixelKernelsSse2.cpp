// The SSE2 kernel set: four pixels at a time, the rest of a row by the plain set.
#include "editor/pixels/PixelRows.h"
#include "editor/pixels/Sse2Lanes.h"

namespace
{
constexpr tessockpixels::PixelKernels sse2Set =
    tessockpixels::rows::KernelSet<tessockpixels::Sse2Lanes, &tessockpixels::PixelKernels::plain>::make ("sse2");
} // namespace

namespace tessockpixels
{
const PixelKernels* PixelKernels::sse2() noexcept
{
    return &sse2Set;
}
} // namespace tessockpixels
