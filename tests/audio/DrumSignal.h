// Deterministic drum-like test material: kicks and snares with decays, and silent gaps.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace drumsignal
{
/** Interleaving-free stereo buffer: two channels of numSamples each. */
struct Stereo
{
    std::vector<float> left, right;
};

/** A bar-based pattern at 120 bpm; every fourth bar has a one-beat gap of silence.
    gainDb scales the whole pattern (0 dB puts kick peaks near full scale). */
inline Stereo make (double sampleRate, double seconds, double gainDb = 0.0, uint64_t seed = 1)
{
    const auto total = static_cast<size_t> (seconds * sampleRate);
    Stereo out { std::vector<float> (total, 0.0f), std::vector<float> (total, 0.0f) };
    const double gain = std::pow (10.0, gainDb / 20.0);
    const double beat = 0.5 * sampleRate;
    uint64_t state = seed * 0x9e3779b97f4a7c15ull + 1;
    auto noise = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<double> (state >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    };

    for (size_t i = 0; i < total; ++i)
    {
        const double beatPos = static_cast<double> (i) / beat;
        const auto beatIndex = static_cast<int64_t> (beatPos);
        const double t = (beatPos - static_cast<double> (beatIndex)) * 0.5; // seconds into the beat
        const bool gap = (beatIndex % 16) == 15;
        double l = 0.0, r = 0.0;
        if (! gap)
        {
            if (beatIndex % 2 == 0)
            {
                // Kick: a falling sine with a fast decay.
                const double phase = 2.0 * 3.141592653589793 * (50.0 * t + 40.0 * (1.0 - std::exp (-t * 30.0)) / 30.0);
                const double kick = 0.9 * std::sin (phase) * std::exp (-t * 9.0);
                l += kick;
                r += kick;
            }
            else
            {
                // Snare: noise with a tone, decaying.
                const double env = std::exp (-t * 18.0);
                const double tone = 0.3 * std::sin (2.0 * 3.141592653589793 * 190.0 * t);
                l += 0.5 * (noise() + tone) * env;
                r += 0.5 * (noise() + tone) * env;
            }
            // Hats on every eighth.
            const double tHat = std::fmod (t, 0.25);
            const double hat = 0.08 * noise() * std::exp (-tHat * 60.0);
            l += hat;
            r += 0.8 * hat;
        }
        out.left[i] = static_cast<float> (l * gain);
        out.right[i] = static_cast<float> (r * gain);
    }
    return out;
}
} // namespace drumsignal
