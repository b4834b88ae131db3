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
/** The table's correction at a squeeze and part level: bilinear within a cell. */
double makeUpResidual (double squeezeAmount, double partLevelDb) noexcept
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
    return top + (bottom - top) * rowFrac;
}

/** The logistic function, the knee's slope up to a factor; any finite or infinite z. */
double logistic (double z) noexcept
{
    return z >= 0.0 ? 1.0 / (1.0 + std::exp (-z)) : std::exp (z) / (1.0 + std::exp (z));
}

// Within this many dB of its anchor the knee difference is taken from its quadratic Taylor
// polynomial: its third derivative is below 0.036, so the error stays below 0.006 x 2e-4^3 = 5e-14.
constexpr double kneeReach = 2e-4;

constexpr int chunkLength = 64; // samples per pass of the block loop, so the scratch stays small
} // namespace

double SqueezeEngine::makeUpDb (double squeezeAmount, double partLevelDb) noexcept
{
    return kneeDifference (partLevelDb + 36.0 * std::max (squeezeAmount, 0.0), partLevelDb) + makeUpResidual (squeezeAmount, partLevelDb);
}

double SqueezeEngine::makeUpNear (double squeezeAmount, double partLevelDb) noexcept
{
    const double d = partLevelDb - anchorPartDb;
    if (squeezeAmount == anchorSqueeze && std::abs (d) <= kneeReach)
        return anchorKnee + d * (anchorSlope + d * anchorCurve) + makeUpResidual (squeezeAmount, partLevelDb);

    const double above = partLevelDb + 36.0 * std::max (squeezeAmount, 0.0);
    anchorSqueeze = squeezeAmount;
    anchorPartDb = partLevelDb;
    anchorKnee = kneeDifference (above, partLevelDb);
    // knee' = 0.75 logistic(z), knee'' = 0.375 logistic(z) (1 - logistic(z)), z = (x + 4.9) / 2.
    const double high = logistic ((above + kneeOffset) / 2.0), low = logistic ((partLevelDb + kneeOffset) / 2.0);
    anchorSlope = 0.75 * (high - low);
    anchorCurve = 0.1875 * (high * (1.0 - high) - low * (1.0 - low));
    return anchorKnee + makeUpResidual (squeezeAmount, partLevelDb);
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

    // Each chunk goes through in passes, so that the logarithms and exponentials of many
    // samples run side by side; every sample sees exactly the operations of a one-by-one loop.
    alignas (16) double squeezeAt[chunkLength], makeUpAt[chunkLength], levelAt[chunkLength], gainDbAt[chunkLength];
    alignas (16) float gainAt[chunkLength];
    bool newPartAt[chunkLength], activeAt[chunkLength];

    for (int begin = 0; begin < numSamples; begin += chunkLength)
    {
        const int count = std::min (chunkLength, numSamples - begin);
        float* io[2] = { channels[0] + begin, channels[n - 1] + begin };

        // The squeeze glide, the part tracker, the make-up model and the detector envelope.
        for (int k = 0; k < count; ++k)
        {
            smoothed += (squeezeTarget - smoothed) * squeezeCoef;
            if (std::abs (smoothed - squeezeTarget) < 1e-6)
                smoothed = squeezeTarget;
            squeezeAt[k] = smoothed;

            // The tracker sees the plain mean square (and drops it when not finite); the detector
            // counts a non-finite sample as 0 so it never holds a NaN.
            double sumSquares = 0.0, detectorSquares = 0.0;
            for (int ch = 0; ch < n; ++ch)
            {
                const double x = io[ch][k];
                sumSquares += x * x;
                detectorSquares += std::isfinite (x) ? x * x : 0.0;
            }
            newPartAt[k] = partTracker.addSample (sumSquares / n);

            const double part = partTracker.smoothedPartDb;
            if (! (smoothed == cachedSqueeze) || ! (part == cachedPartDb))
            {
                cachedSqueeze = smoothed;
                cachedPartDb = part;
                makeUp = makeUpNear (smoothed, part);
            }
            makeUpAt[k] = makeUp;

            detectorPower += (detectorSquares / n - detectorPower) * attackCoef;
            if (detectorPower > env)
                env = detectorPower;
            else
                env += (detectorPower - env) * releaseCoef;
            if (env < 1e-15)
                env = 0.0;
            levelAt[k] = std::max (1e-15, env);
        }
        decibels (levelAt, count);

        // Reduction, loudness weighting and match, and the gain in dB of each sample.
        for (int k = 0; k < count; ++k)
        {
            const double s = squeezeAt[k];
            activeAt[k] = s > 0.0 || loudnessMatch.matchDb != 0.0;
            const double targetDb = s > 0.0 ? 0.75 * std::max (levelAt[k] + 36.0 * s, 0.0) : 0.0;
            reduction += (targetDb - reduction) * reductionCoef;
            peak = std::max (peak, static_cast<float> (reduction));
            gainDbAt[k] = makeUpAt[k] - reduction + loudnessMatch.matchDb;

            if (newPartAt[k])
                loudnessMatch.reset (0.0);
            loudnessMatch.addSample (weightedPower<n> (io, k), levelAt[k]);
            loudnessMatch.update (s, makeUpAt[k]);
        }
        gains (gainDbAt, gainAt, count);

        // Hiss before the gain, written in place.
        for (int k = 0; k < count; ++k, counter += HissGenerator::counterStep)
        {
            for (int ch = 0; ch < n; ++ch)
            {
                const float out = io[ch][k] + hiss.next (ch, counter);
                io[ch][k] = activeAt[k] ? out * gainAt[k] : out;
            }
        }
    }

    squeeze = smoothed;
    power = detectorPower;
    envelope = env;
    reductionDb = reduction;
    currentMakeUpDb = makeUp;
    blockPeakReductionDb = peak;
}

template <int n>
double SqueezeEngine::weightedPower (float* const* io, int k) noexcept
{
    double sum = 0.0;
    for (int ch = 0; ch < n; ++ch)
    {
        const float x = io[ch][k];
        const double y = loudnessMatch.weight (ch, std::isfinite (x) ? static_cast<double> (x) : 0.0);
        sum += y * y;
    }
    return sum / n;
}

void SqueezeEngine::decibels (double* values, int count) noexcept
{
#if defined(__SSE2__)
    if (count & 1)
        values[count] = 1.0; // the spare lane of the last pair
    const __m128d scale = _mm_set1_pd (tenOverLn10);
    for (int k = 0; k < count; k += 2)
        _mm_store_pd (values + k, _mm_mul_pd (scale, vectormath::logPositive (_mm_load_pd (values + k))));
#else
    for (int k = 0; k < count; ++k)
        values[k] = tenOverLn10 * std::log (values[k]);
#endif
}

void SqueezeEngine::gains (const double* gainDb, float* gain, int count) noexcept
{
#if defined(__SSE2__)
    // Beyond these bounds the float gain is 0 or infinite either way; a NaN stays a NaN.
    const __m128d lowest = _mm_set1_pd (-708.0), highest = _mm_set1_pd (700.0), scale = _mm_set1_pd (ln10Over20);
    __m128d x[chunkLength / 2];
    const int pairs = (count + 1) / 2;
    for (int k = 0; k < pairs; ++k)
    {
        const __m128d g = 2 * k + 1 < count ? _mm_load_pd (gainDb + 2 * k) : _mm_set_sd (gainDb[2 * k]);
        x[k] = _mm_min_pd (highest, _mm_max_pd (lowest, _mm_mul_pd (g, scale)));
    }
    vectormath::expPairs<chunkLength / 2> (x, pairs);
    for (int k = 0; k < pairs; ++k)
    {
        const __m128 f = _mm_cvtpd_ps (x[k]);
        gain[2 * k] = _mm_cvtss_f32 (f);
        if (2 * k + 1 < count)
            gain[2 * k + 1] = _mm_cvtss_f32 (_mm_shuffle_ps (f, f, 1));
    }
#else
    for (int k = 0; k < count; ++k)
        gain[k] = static_cast<float> (std::exp (gainDb[k] * ln10Over20));
#endif
}
