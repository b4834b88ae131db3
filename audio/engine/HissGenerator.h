// Timeline-locked, band-limited white noise at -84 dB RMS per channel.
// The white noise is a pure function of seed, channel and timeline index; the filters carry history.
#pragma once

#include <cstdint>
#include <limits>

#include "Lanes.h"

namespace tessock::engine
{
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
        float* s = state[channel];
        return filtered (coefficientsAs<float>(), white (channel, counter), s[0], s[1], s[2], s[3]);
    }

    /** Both channels as the lanes of one value, held by a caller between beginStereo() and
        endStereo() so that a loop keeps the filters in registers. */
    using Pair = kernels::Lanes<float, 2>;
    template <typename T>
    struct Coefficients
    {
        T highPassGain, highPassFeedback, lowPassB0, twiceLowPassB0, lowPassA1, lowPassA2, gain;
    };
    struct StereoState
    {
        Coefficients<Pair> c;
        Pair lastWhite, highPassed, delay1, delay2;
    };

    StereoState beginStereo() const noexcept
    {
        auto lanes = [this] (int i) { const float v[2] = { state[0][i], state[1][i] }; return Pair::load (v); };
        return { coefficientsAs<Pair>(), lanes (0), lanes (1), lanes (2), lanes (3) };
    }

    void endStereo (const StereoState& s) noexcept
    {
        const Pair* lanes[4] = { &s.lastWhite, &s.highPassed, &s.delay1, &s.delay2 };
        for (int i = 0; i < 4; ++i)
        {
            float v[2];
            lanes[i]->store (v);
            state[0][i] = v[0], state[1][i] = v[1];
        }
    }

    /** next() of channels 0 and 1 in the two lanes, with exactly its operations in each. */
    Pair nextStereo (StereoState& s, uint64_t counter) const noexcept
    {
        return nextStereo (s.c, channelSeed[0], channelSeed[1], counter, s.lastWhite, s.highPassed, s.delay1, s.delay2);
    }

    /** The same on seeds and filter state a loop holds in its own variables. */
    static Pair nextStereo (const Coefficients<Pair>& c, uint64_t seed0, uint64_t seed1, uint64_t counter, Pair& lastWhite,
                            Pair& highPassed, Pair& delay1, Pair& delay2) noexcept
    {
        const Pair top = Pair::fromIntegers (static_cast<int> (mixTop24 (counter + seed0)), static_cast<int> (mixTop24 (counter + seed1)));
        return filtered (c, whiteFrom (top), lastWhite, highPassed, delay1, delay2);
    }

    /** The finaliser of SplitMix64. */
    static constexpr uint64_t mix (uint64_t z) noexcept
    {
        z = mixedBeforeLastStep (z);
        return z ^ (z >> 31);
    }

    /** mix (z) >> 40 without mix's last step: its shift by 31 brings no bit above 32, so the
        exclusive or leaves the top 24 as they are. */
    static constexpr uint32_t mixTop24 (uint64_t z) noexcept
    {
        return static_cast<uint32_t> (mixedBeforeLastStep (z) >> 40);
    }

    static constexpr uint64_t mixedBeforeLastStep (uint64_t z) noexcept
    {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        return (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    }

    uint64_t channelSeed[2] {};
    float state[2][4] {}; // last white, high-pass output, two low-pass delays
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

private:
    static float lanesOf (float x, float) noexcept { return x; }
    static Pair lanesOf (float x, Pair) noexcept { return Pair::broadcast (x); }

    /** The top 24 bits of the mixed counter as a uniform value in [-1, 1). */
    template <typename T>
    static T whiteFrom (T top24) noexcept
    {
        const T u = top24 * lanesOf (5.9604644775390625e-8f, T {}); // 2^-24
        return (u + u) - lanesOf (1.0f, T {});
    }

    float white (int channel, uint64_t counter) const noexcept
    {
        return whiteFrom (static_cast<float> (mixTop24 (counter + channelSeed[channel])));
    }

    template <typename T>
    Coefficients<T> coefficientsAs() const noexcept
    {
        auto c = [] (float x) { return lanesOf (x, T {}); };
        return { c (highPassGainF), c (highPassFeedbackF), c (lowPassB0F), c (2.0f * lowPassB0F), c (lowPassA1F), c (lowPassA2F), c (gainF) };
    }

    /** One white sample through the high-pass and the low-pass; the state is the last white sample,
        the high-pass output and the two low-pass delays. */
    template <typename T>
    static T filtered (const Coefficients<T>& c, T white, T& lastWhite, T& highPassed, T& delay1, T& delay2) noexcept
    {
        const T hp = (white - lastWhite) * c.highPassGain - c.highPassFeedback * highPassed;
        lastWhite = white;
        highPassed = hp;
        const T out = c.lowPassB0 * hp + delay1;
        delay1 = c.twiceLowPassB0 * hp - c.lowPassA1 * out + delay2;
        delay2 = c.lowPassB0 * hp - c.lowPassA2 * out;
        return out * c.gain;
    }
};

} // namespace tessock::engine
