// Timeline-locked, band-limited white noise at -84 dB RMS per channel.
// The white noise is a pure function of seed, channel and timeline index; the filters carry history.
#pragma once

#include <cstdint>
#include <limits>

class HissGenerator
{
public:
    /** Counter step per timeline sample (64-bit wrap-around). */
    static constexpr uint64_t counterStep = 0x9e3779b97f4a7c15ull;

    /** Filter coefficients, level normalisation and pre-roll length for a sample rate. */
    void design (double sampleRate);

    /** Derives the channel seeds and forces a synchronisation at the next block. */
    void reseed (uint64_t seed);

    /** Clears the filters and runs them over the pre-roll before position. */
    void sync (int64_t position, int numChannels);

    /** The hiss sample of a channel; counter is the timeline index times counterStep. */
    float next (int channel, uint64_t counter) noexcept
    {
        const uint64_t z = mix (counter + channelSeed[channel]);
        const float u = static_cast<float> (z >> 40) * 5.9604644775390625e-8f; // 2^-24
        const float white = (u + u) - 1.0f;
        float* s = state[channel];
        const float hp = (white - s[0]) * highPassGainF - highPassFeedbackF * s[1];
        s[0] = white;
        s[1] = hp;
        const float out = lowPassB0F * hp + s[2];
        s[2] = 2.0f * lowPassB0F * hp - lowPassA1F * out + s[3];
        s[3] = lowPassB0F * hp - lowPassA2F * out;
        return out * gainF;
    }

    /** The finaliser of SplitMix64. */
    static constexpr uint64_t mix (uint64_t z) noexcept
    {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    uint64_t channelSeed[2] {};
    float state[2][4] {};           // last white, high-pass output, two low-pass delays
    double highPassGain = 1.0, highPassFeedback = 0.0;
    double lowPassB0 = 1.0, lowPassA1 = 0.0, lowPassA2 = 0.0;
    float highPassGainF = 1.0f, highPassFeedbackF = 0.0f;
    float lowPassB0F = 1.0f, lowPassA1F = 0.0f, lowPassA2F = 0.0f;
    double gain = 0.0;
    float gainF = 0.0f;
    double lowPassHz = 0.0;
    int preRollSamples = 0;
    int syncedChannels = 0;
    int64_t expectedPosition = std::numeric_limits<int64_t>::min();
};
