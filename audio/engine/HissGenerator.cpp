// Hiss design (filters and level normalisation, double precision), seeding and pre-roll.
#include "HissGenerator.h"

#include <cmath>

namespace tessock::engine
{
// Sets the hiss filters and level for a sample rate, seeds the two channels, and rebuilds filter
// history at a timeline position. design() has to run before sync(), which uses its pre-roll
// length and, through next(), its float coefficients. reseed() leaves the filter state alone and
// resets only the expected position.
void HissGenerator::design (double fs)
{
    constexpr double pi = 3.141592653589793;

    // The constant is 20 pi, so the one-pole high-pass has its corner at 20 Hz, with zero gain at
    // DC and unity at Nyquist.
    const double kh = std::tan (62.83185307179586 / fs);
    highPassGain = 1.0 / (kh + 1.0);
    highPassFeedback = (kh - 1.0) / (kh + 1.0);

    // Keeps the corner below Nyquist, where the tangent diverges: 21600 Hz at 48 kHz, 30000 Hz at
    // 96 kHz.
    lowPassHz = std::min (0.45 * fs, 30000.0);
    const double k = std::tan (pi * lowPassHz / fs);
    const double norm = 1.0 / (1.0 + std::sqrt (2.0) * k + k * k);
    lowPassB0 = k * k * norm;
    lowPassA1 = 2.0 * (k * k - 1.0) * norm;
    lowPassA2 = (1.0 - std::sqrt (2.0) * k + k * k) * norm;

    // Mean power gain of both filters over white noise, sampled at bin centres.
    constexpr int bins = 8192;
    const double b0 = lowPassB0, a1 = lowPassA1, a2 = lowPassA2, fb = highPassFeedback;
    double sum = 0.0;
    for (int i = 0; i < bins; ++i)
    {
        const double w = (i + 0.5) * pi / bins;
        const double c = std::cos (w), s = std::sin (w);
        const double c2 = std::cos (2.0 * w), s2 = std::sin (2.0 * w);
        const double hp = highPassGain * highPassGain * ((1.0 - c) * (1.0 - c) + s * s)
                          / ((1.0 + fb * c) * (1.0 + fb * c) + (fb * s) * (fb * s));
        const double numRe = 1.0 + 2.0 * c + c2, numIm = 2.0 * s + s2;
        const double denRe = 1.0 + a1 * c + a2 * c2, denIm = a1 * s + a2 * s2;
        const double lp = b0 * b0 * (numRe * numRe + numIm * numIm) / (denRe * denRe + denIm * denIm);
        sum += hp * lp;
    }
    const double powerGain = sum / bins;

    // Uniform noise in [-1, 1) has RMS sqrt(1/3); dividing by that and the filters' RMS gain
    // leaves 10^-4.2, or -84 dB.
    gain = std::pow (10.0, -4.2) / (std::sqrt (powerGain) * std::sqrt (1.0 / 3.0));

    highPassGainF = static_cast<float> (highPassGain);
    highPassFeedbackF = static_cast<float> (highPassFeedback);
    lowPassB0F = static_cast<float> (lowPassB0);
    lowPassA1F = static_cast<float> (lowPassA1);
    lowPassA2F = static_cast<float> (lowPassA2);
    gainF = static_cast<float> (gain);

    preRollSamples = static_cast<int> (std::lround (0.25 * fs));
}

void HissGenerator::reseed (uint64_t seed)
{
    // Different offsets give the channels different noise from one seed.
    channelSeed[0] = mix (seed + 0x02ca302f01502f21ull);
    channelSeed[1] = mix (seed + 0xd47f7a61d2e31c24ull);
    expectedPosition = std::numeric_limits<int64_t>::min();
}

void HissGenerator::sync (int64_t position, int numChannels)
{
    for (auto& channel : state)
        for (auto& value : channel)
            value = 0.0f;

    // Index arithmetic in unsigned so a position near the ends of the range wraps instead of overflowing.
    const uint64_t first = static_cast<uint64_t> (position) - static_cast<uint64_t> (preRollSamples);
    for (int ch = 0; ch < numChannels && ch < 2; ++ch)
    {
        // The last pre-roll sample is position - 1, so the caller carries on at position *
        // counterStep with the filters settled.
        uint64_t counter = first * counterStep;
        for (int i = 0; i < preRollSamples; ++i, counter += counterStep)
            next (ch, counter);
    }
    syncedChannels = numChannels;
}

} // namespace tessock::engine
