// The squeeze's block entry point and the choice of its passes; the baseline passes are built here.
#include "SqueezeEnginePasses.h"

#include "CpuDispatch.h"

namespace tessock::engine
{
TESSOCK_DEFINE_PASSES (baselinePasses);

const SqueezeEngine::Passes& SqueezeEngine::chosenPasses() noexcept
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (kernels::cpudispatch::wideVectors())
        return widePasses;
#endif
    return baselinePasses;
}

void SqueezeEngine::process (float* const* channels, int numChannels, int numSamples, int64_t position) noexcept
{
    const int n = std::clamp (numChannels, 1, 2);
    if (position != hiss.expectedPosition || n != hiss.syncedChannels)
        hiss.sync (position, n);

    // Wrapping sum: a position at the end of the timeline must not overflow.
    hiss.expectedPosition = static_cast<int64_t> (static_cast<uint64_t> (position) + static_cast<uint64_t> (std::max (numSamples, 0)));
    blockPeakReductionDb = blockInputPeak = blockOutputPeak = 0.0f;
    if (numSamples <= 0 || numChannels <= 0 || channels == nullptr)
        return;

    if (n == 1)
        (this->*passes->mono) (channels, numSamples, position);
    else
        (this->*passes->stereo) (channels, numSamples, position);
}

} // namespace tessock::engine
