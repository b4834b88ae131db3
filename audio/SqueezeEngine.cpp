// The per-sample squeeze: detector, 4:1 reduction, make-up model, loudness correction and hiss.
#include "audio/SqueezeEngine.h"
#include "audio/VectorMath.h"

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

constexpr double tenOverLn10 = 4.3429448190325175;  // 10 log10(x) = tenOverLn10 * ln(x)
constexpr double ln10Over20 = 0.11512925464970229; // 10^(g/20) = exp(g * ln10Over20)

// Soft knee of the average 4:1 reduction, 1.5 log1p(exp((x + 4.9) / 2)): 0.75 dB per dB well
// above the threshold. kneeDifference gives knee(a) - knee(b), both in one vector.
constexpr double kneeOffset = static_cast<double> (4.9f);

double kneeDifference (double a, double b) noexcept
{
#if defined(__SSE2__)
    const __m128d z = _mm_mul_pd (_mm_add_pd (_mm_set_pd (b, a), _mm_set1_pd (kneeOffset)), _mm_set1_pd (0.5));
    const __m128d k = _mm_mul_pd (_mm_set1_pd (1.5), vectormath::softPlus (z));
    return _mm_cvtsd_f64 (k) - _mm_cvtsd_f64 (_mm_unpackhi_pd (k, k));
#else
    auto knee = [] (double x) { return 1.5 * std::log1p (std::exp ((x + kneeOffset) / 2.0)); };
    return knee (a) - knee (b);
#endif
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

    return kneeDifference (partLevelDb + 36.0 * std::max (squeezeAmount, 0.0), partLevelDb) + residual;
}

void SqueezeEngine::prepare (double rate, uint64_t seed)
{
    // A rate that is not a positive number counts as 44100 (an infinite one would leave the hiss
    // design dividing by zero and its pre-roll length undefined).
    sampleRate = rate > 0.0 && std::isfinite (rate) ? rate : 44100.0;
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
    levelEnvelope = -1.0; // forces the first level computation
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

    if (n == 1)
        run<1> (channels, numSamples, position);
    else
        run<2> (channels, numSamples, position);
}

template <int n>
void SqueezeEngine::run (float* const* channels, int numSamples, int64_t position) noexcept
{
    uint64_t counter = static_cast<uint64_t> (position) * HissGenerator::counterStep;

    // Working copies in locals: the compiler cannot keep members in registers across the
    // stores into the channel buffers.
    double smoothed = squeeze, detectorPower = power, env = envelope, reduction = reductionDb, makeUp = currentMakeUpDb;
    float peak = 0.0f;

    for (int k = 0; k < numSamples; ++k, counter += HissGenerator::counterStep)
    {
        smoothed += (squeezeTarget - smoothed) * squeezeCoef;
        if (std::abs (smoothed - squeezeTarget) < 1e-6)
            smoothed = squeezeTarget;

        const bool active = smoothed > 0.0 || loudnessMatch.matchDb != 0.0;

        // The tracker sees the plain mean square (and drops it when not finite); the detector
        // counts a non-finite sample as 0 so it never holds a NaN.
        double sumSquares = 0.0, detectorSquares = 0.0;
        for (int ch = 0; ch < n; ++ch)
        {
            const double x = channels[ch][k];
            sumSquares += x * x;
            detectorSquares += std::isfinite (x) ? x * x : 0.0;
        }

        if (partTracker.addSample (sumSquares / n))
            loudnessMatch.reset (0.0);

        // The make-up model only needs the squeeze and the part level: started early, its
        // latency overlaps the detector's.
        if (! (smoothed == cachedSqueeze) || ! (partTracker.smoothedPartDb == cachedPartDb))
        {
            cachedSqueeze = smoothed;
            cachedPartDb = partTracker.smoothedPartDb;
            makeUp = makeUpDb (smoothed, cachedPartDb);
        }

        detectorPower += (detectorSquares / n - detectorPower) * attackCoef;
        if (detectorPower > env)
            env = detectorPower;
        else
            env += (detectorPower - env) * releaseCoef;
        if (env < 1e-15)
            env = 0.0;

        if (! (env == levelEnvelope))
        {
            levelEnvelope = env;
            levelDb = tenOverLn10 * std::log (std::max (1e-15, env));
        }
        const double targetDb = smoothed > 0.0 ? 0.75 * std::max (levelDb + 36.0 * smoothed, 0.0) : 0.0;
        reduction += (targetDb - reduction) * reductionCoef;

        if (active)
        {
            const double gainDb = makeUp - reduction + loudnessMatch.matchDb;
            if (! (gainDb == lastGainDb))
            {
                lastGainDb = gainDb;
                lastGain = static_cast<float> (std::exp (gainDb * ln10Over20));
            }
        }

        peak = std::max (peak, static_cast<float> (reduction));

        double weightedSquares = 0.0;
        for (int ch = 0; ch < n; ++ch)
        {
            const float x = channels[ch][k];
            const double xs = std::isfinite (x) ? static_cast<double> (x) : 0.0;
            const double y = loudnessMatch.weight (ch, xs);
            weightedSquares += y * y;
            const float out = x + hiss.next (ch, counter);
            channels[ch][k] = active ? out * lastGain : out;
        }

        loudnessMatch.addSample (weightedSquares / n, levelDb);
        loudnessMatch.update (smoothed, makeUp);
    }

    squeeze = smoothed;
    power = detectorPower;
    envelope = env;
    reductionDb = reduction;
    currentMakeUpDb = makeUp;
    blockPeakReductionDb = peak;
}
