// K-weighting filters from their analogue prototypes, so the figures hold at any sample rate.
#include "tools/render/LoudnessMeter.h"

#include "audio/engine/KWeighting.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

// Measures loudness as a running pipeline. Each finite sample updates the peaks, passes two filter
// stages and adds its weighted square to a 100 ms step; every full step also completes a 400 ms
// block once four exist, and the integrated figure is computed from the stored blocks on request.
// Prepare must come before process, since it sizes the per-channel states and designs the filters
// and the interpolator; calling it again discards all earlier measurements. Filter memory and the
// partly filled step carry over between process calls, so the way the signal is cut into buffers
// does not alter the result.
void LoudnessMeter::prepare (double sampleRate, int numChannels)
{
    rate = sampleRate;
    channelCount = numChannels;

    shelf = tessock::engine::kweighting::shelf (rate);
    highPass = tessock::engine::kweighting::highPass (rate);

    // Brings the usual rates to at least 176.4 kHz: 44100 is multiplied by 4, 96000 by 2, and
    // 192000 is left alone.
    oversampling = rate < 96000.0 ? 4 : (rate < 192000.0 ? 2 : 1);
    const int length = oversampling * tapsPerPhase;
    interpolator.assign ((size_t) length, 0.0);

    for (int n = 0; n < length; ++n)
    {
        // Distance from the filter's centre in input samples. With 48 coefficients the centre is
        // 23.5, so n = 23 gives -0.125.
        const double t = (n - (length - 1) * 0.5) / oversampling;
        const double sinc = t == 0.0 ? 1.0 : std::sin (std::numbers::pi * t) / (std::numbers::pi * t);
        // A Blackman window sampled at half steps, which keeps it symmetric about the same centre
        // as the sinc and fades the cut-off ends.
        const double window = 0.42 - 0.5 * std::cos (2.0 * std::numbers::pi * (n + 0.5) / length)
                              + 0.08 * std::cos (4.0 * std::numbers::pi * (n + 0.5) / length);
        interpolator[(size_t) n] = sinc * window;
    }

    // Each phase sums to one, so a constant passes at its level.
    for (int p = 0; p < oversampling; ++p)
    {
        // The phases are interleaved: with 4 of them, phase 1 owns coefficients 1, 5, 9 and so on.
        double sum = 0;
        for (int j = 0; j < tapsPerPhase; ++j)
            sum += interpolator[(size_t) (j * oversampling + p)];
        for (int j = 0; j < tapsPerPhase; ++j)
            interpolator[(size_t) (j * oversampling + p)] /= sum;
    }

    states.assign ((size_t) numChannels, {});
    for (auto& s : states)
        s.history.assign ((size_t) tapsPerPhase, 0.0f);

    // At 44100 Hz a step is 4410 samples. The minimum of 1 keeps the fill counter able to reach
    // it.
    stepLength = std::max (1, (int) std::lround (rate * 0.1));
    stepFill = 0;
    stepEnergy = 0;
    steps.clear();
    blockPowers.clear();
    samplePeak = truePeak = 0;
}

double LoudnessMeter::weighting (int channel) const
{
    // Surround channels (from the fourth of five or more) are weighted up by 1.5 dB;
    // the low-frequency channel of 5.1 does not count.
    if (channelCount >= 6 && channel == 3)
        return 0.0;
    // With five channels this covers indexes 3 and 4; with six it starts at 4, because index 3 has
    // already returned zero.
    if (channelCount >= 5 && channel >= (channelCount >= 6 ? 4 : 3))
        return 1.41;
    return 1.0;
}

// Runs the sample through the shelf and then the high-pass, the output of one being the input of
// the next. Within a stage z[0] must be updated first, as it needs the old z[1].
double LoudnessMeter::kWeight (ChannelState& s, double x) const
{
    const Biquad* stages[2] { &shelf, &highPass };

    for (int i = 0; i < 2; ++i)
    {
        const auto& f = *stages[i];
        auto& z = s.z[i];
        const double y = f.b0 * x + z[0];
        z[0] = f.b1 * x - f.a1 * y + z[1];
        z[1] = f.b2 * x - f.a2 * y;
        x = y;
    }

    return x;
}

// Stores the sample in a ring buffer and returns the larger of its own magnitude and the
// interpolated values around it.
double LoudnessMeter::interpolatedPeak (ChannelState& s, float x) const
{
    s.history[(size_t) s.historyPos] = x;
    s.historyPos = (s.historyPos + 1) % tapsPerPhase;

    double peak = std::abs ((double) x);

    if (oversampling == 1)
        return peak;

    for (int p = 0; p < oversampling; ++p)
    {
        double y = 0;
        // The write position has already moved on, so the newest sample lies one behind it. Adding
        // twice the length keeps the index from going negative: position 0 with j = 11 gives 12,
        // which wraps to 0.
        for (int j = 0; j < tapsPerPhase; ++j)
        {
            // history, newest first
            const int index = (s.historyPos - 1 - j + 2 * tapsPerPhase) % tapsPerPhase;
            y += s.history[(size_t) index] * interpolator[(size_t) (j * oversampling + p)];
        }
        peak = std::max (peak, std::abs (y));
    }

    return peak;
}

void LoudnessMeter::process (const float* const* channels, int numChannels, int numSamples)
{
    // Channels beyond the prepared count have no state and are ignored.
    numChannels = std::min (numChannels, channelCount);

    for (int i = 0; i < numSamples; ++i)
    {
        double energy = 0;

        for (int c = 0; c < numChannels; ++c)
        {
            float x = channels[c][i];
            // The filters feed their output back, so a single NaN would otherwise stay in their
            // state for the rest of the signal.
            if (! std::isfinite (x))
                x = 0.0f;

            auto& s = states[(size_t) c];
            samplePeak = std::max (samplePeak, (double) std::abs (x));
            truePeak = std::max (truePeak, interpolatedPeak (s, x));

            const double y = kWeight (s, x);
            energy += weighting (c) * y * y;
        }

        stepEnergy += energy;

        if (++stepFill == stepLength)
            finishStep();
    }
}

// Blocks overlap by three steps: one second of audio makes 10 steps and 7 blocks. A step still
// unfilled when the signal ends is not counted.
void LoudnessMeter::finishStep()
{
    steps.push_back (stepEnergy);
    stepEnergy = 0;
    stepFill = 0;

    if (steps.size() >= 4)
    {
        const auto n = steps.size();
        const double sum = steps[n - 1] + steps[n - 2] + steps[n - 3] + steps[n - 4];
        blockPowers.push_back (sum / (4.0 * stepLength));
    }
}

double LoudnessMeter::getIntegratedLufs() const
{
    const auto loudness = [] (double power) { return -0.691 + 10.0 * std::log10 (power); };
    // The -70 LUFS gate turned into a mean power, about 1.17e-7, so blocks can be compared without
    // taking a logarithm of each.
    const double absoluteGate = std::pow (10.0, (-70.0 + 0.691) / 10.0);

    double sum = 0;
    int count = 0;
    for (double p : blockPowers)
        if (p > absoluteGate)
        {
            sum += p;
            ++count;
        }

    if (count == 0)
        return -std::numeric_limits<double>::infinity();

    // Ten units below the mean loudness of the blocks that passed the first gate. The 0.691
    // offsets cancel, so this equals a tenth of their mean power.
    const double relativeGate = std::pow (10.0, (loudness (sum / count) - 10.0 + 0.691) / 10.0);

    double gatedSum = 0;
    int gatedCount = 0;
    for (double p : blockPowers)
        if (p > absoluteGate && p > relativeGate)
        {
            gatedSum += p;
            ++gatedCount;
        }

    if (gatedCount == 0)
        return -std::numeric_limits<double>::infinity();

    return loudness (gatedSum / gatedCount);
}

// Zero gives minus infinity, which callers turn into their own text or null; 0.5 gives about
// -6.02.
double LoudnessMeter::toDecibels (double linear)
{
    return linear > 0.0 ? 20.0 * std::log10 (linear) : -std::numeric_limits<double>::infinity();
}
