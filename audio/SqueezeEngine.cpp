// The per-sample squeeze: detector, 4:1 reduction, make-up model, loudness correction and hiss.
#include "audio/SqueezeEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
double coefficientFor (double seconds, double rate)
{
    return -std::expm1 (-1.0 / (seconds * rate));
}

// Residual corrections of the make-up model; rows are part levels, columns squeeze 0, 0.1 .. 1.
constexpr float makeUpLevels[6] = { -36.0f, -30.0f, -24.0f, -18.0f, -12.0f, -6.0f };
constexpr float makeUpTable[6][11] = {
    { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -0.02f, -0.12f, -0.51f, -0.28f, -0.36f },
    { 0.0f, 0.0f, 0.0f, 0.0f, -0.01f, -0.07f, -0.37f, -0.37f, -0.29f, -0.54f, -0.82f },
    { 0.0f, 0.0f, -0.01f, -0.04f, -0.21f, -0.48f, -0.26f, -0.45f, -0.71f, -1.0f, -1.36f },
    { 0.0f, -0.02f, -0.12f, -0.5f, -0.28f, -0.36f, -0.62f, -0.9f, -1.23f, -1.48f, -1.48f },
    { 0.0f, -0.3f, -0.3f, -0.22f, -0.47f, -0.75f, -1.04f, -1.38f, -1.41f, -1.41f, -1.41f },
    { 0.0f, 0.72f, 0.53f, 0.27f, -0.02f, -0.38f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f },
};

// Soft knee of the average 4:1 reduction: 0.75 dB per dB well above the threshold.
double knee (double x) noexcept
{
    return 1.5 * std::log1p (std::exp ((x + static_cast<double> (4.9f)) / 2.0));
}
} // namespace

double SqueezeEngine::makeUpDb (double squeezeAmount, double partLevelDb) noexcept
{
    const double s = std::clamp (squeezeAmount, 0.0, 1.0);
    const int col = std::min (static_cast<int> (10.0 * s), 9);
    const double colFrac = 10.0 * s - col;

    const double level = std::clamp (partLevelDb, -36.0, -6.0);
    int row = 0;
    while (row < 4 && level > static_cast<double> (makeUpLevels[row + 1]))
        ++row;
    const float span = makeUpLevels[row + 1] - makeUpLevels[row];
    const double rowFrac = (level - static_cast<double> (makeUpLevels[row])) / static_cast<double> (span);

    auto at = [] (int r, int c) { return static_cast<double> (makeUpTable[r][c]); };
    const double top = at (row, col) + (at (row, col + 1) - at (row, col)) * colFrac;
    const double bottom = at (row + 1, col) + (at (row + 1, col + 1) - at (row + 1, col)) * colFrac;
    const double residual = top + (bottom - top) * rowFrac;

    return knee (partLevelDb + 36.0 * std::max (squeezeAmount, 0.0)) - knee (partLevelDb) + residual;
}

void SqueezeEngine::prepare (double rate, uint64_t seed)
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    attackCoef = coefficientFor (0.01, sampleRate);
    releaseCoef = coefficientFor (0.1, sampleRate);
    reductionCoef = coefficientFor (0.002, sampleRate);
    squeezeCoef = coefficientFor (0.02, sampleRate);
    partTracker.prepare (sampleRate);
    loudnessMatch.prepare (sampleRate);
    cachedSqueeze = -1.0;
    hiss.design (sampleRate);
    hiss.reseed (seed);
    power = envelope = reductionDb = 0.0;
    squeeze = squeezeTarget;
    blockPeakReductionDb = 0.0f;
}

void SqueezeEngine::reseed (uint64_t seed)
{
    hiss.reseed (seed);
}

void SqueezeEngine::restorePart (float levelDb, double seconds, float savedMatchDb)
{
    if (! std::isfinite (levelDb) || ! (seconds > 0.0))
        return;
    if (std::isfinite (savedMatchDb))
        loudnessMatch.restore (savedMatchDb);
    partTracker.restore (levelDb, seconds);
    cachedSqueeze = -1.0;
}

void SqueezeEngine::process (float* const* channels, int numChannels, int numSamples, int64_t position) noexcept
{
    const int n = std::clamp (numChannels, 1, 2);
    if (position != hiss.expectedPosition || n != hiss.syncedChannels)
        hiss.sync (position, n);

    // Wrapping sum: a position at the end of the timeline must not overflow.
    hiss.expectedPosition = static_cast<int64_t> (static_cast<uint64_t> (position) + static_cast<uint64_t> (std::max (numSamples, 0)));
    blockPeakReductionDb = 0.0f;
    if (numSamples <= 0 || numChannels <= 0 || channels == nullptr)
        return;

    const double channelScale = 1.0 / n;
    uint64_t counter = static_cast<uint64_t> (position) * HissGenerator::counterStep;

    for (int k = 0; k < numSamples; ++k, counter += HissGenerator::counterStep)
    {
        squeeze += (squeezeTarget - squeeze) * squeezeCoef;
        if (std::abs (squeeze - squeezeTarget) < 1e-6)
            squeeze = squeezeTarget;

        const bool active = squeeze > 0.0 || loudnessMatch.matchDb != 0.0;

        // The tracker sees the plain mean square (and drops it when not finite); the detector
        // counts a non-finite sample as 0 so it never holds a NaN.
        double sumSquares = 0.0, detectorSquares = 0.0;
        for (int ch = 0; ch < n; ++ch)
        {
            const double x = channels[ch][k];
            sumSquares += x * x;
            detectorSquares += std::isfinite (x) ? x * x : 0.0;
        }
        const double m = sumSquares / n;
        const double detector = detectorSquares / n;

        if (partTracker.addSample (m))
            loudnessMatch.reset (0.0);

        power += (detector - power) * attackCoef;
        if (power > envelope)
            envelope = power;
        else
            envelope += (power - envelope) * releaseCoef;
        if (envelope < 1e-15)
            envelope = 0.0;

        const double levelDb = 10.0 * std::log10 (std::max (1e-15, envelope));
        const double targetDb = squeeze > 0.0 ? 0.75 * std::max (levelDb + 36.0 * squeeze, 0.0) : 0.0;
        reductionDb += (targetDb - reductionDb) * reductionCoef;

        if (! (squeeze == cachedSqueeze) || ! (partTracker.smoothedPartDb == cachedPartDb))
        {
            cachedSqueeze = squeeze;
            cachedPartDb = partTracker.smoothedPartDb;
            currentMakeUpDb = makeUpDb (squeeze, cachedPartDb);
        }

        float gain = 1.0f;
        if (active)
            gain = static_cast<float> (std::pow (10.0, (currentMakeUpDb - reductionDb + loudnessMatch.matchDb) / 20.0));

        blockPeakReductionDb = std::max (blockPeakReductionDb, static_cast<float> (reductionDb));

        double weightedSquares = 0.0;
        for (int ch = 0; ch < n; ++ch)
        {
            const float x = channels[ch][k];
            const double xs = std::isfinite (x) ? static_cast<double> (x) : 0.0;
            const double y = loudnessMatch.weight (ch, xs);
            weightedSquares += y * y;
            const float out = x + hiss.next (ch, counter);
            channels[ch][k] = active ? out * gain : out;
        }

        loudnessMatch.addSample (weightedSquares * channelScale, levelDb);
        loudnessMatch.update (squeeze, currentMakeUpDb);
    }
}
