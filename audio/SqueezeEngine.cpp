// The per-sample squeeze: detector, 4:1 reduction, make-up model, loudness correction and hiss.
#include "audio/SqueezeEngine.h"
#include "audio/CpuDispatch.h"
#include "audio/OnePole.h"
#include "audio/VectorMath.h"

#if defined(__SSE2__) && defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define TESSOCK_WIDE_ENGINE 1
#endif

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace
{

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

[[maybe_unused]] constexpr double tenOverLn10 = 4.3429448190325175; // 10 log10(x) = tenOverLn10 * ln(x), without SSE2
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
/** The table's cell for a squeeze and part level: what the bilinear interpolation needs. */
struct MakeUpCell
{
    double low, high; // the clamped level lies in (low, high]
    double rowLevel, span, top, slope;
};

MakeUpCell makeUpCell (double squeezeAmount, double level) noexcept
{
    const double s = std::clamp (squeezeAmount, 0.0, 1.0);
    const int col = std::min (static_cast<int> (10.0 * s), 9);
    const double colFrac = 10.0 * s - col;

    int row = 0;
    while (row < 4 && level > static_cast<double> (makeUpLevels[row + 1]))
        ++row;
    const float span = makeUpLevels[row + 1] - makeUpLevels[row];

    auto at = [] (int r, int c) { return static_cast<double> (makeUpTable[r][c]); };
    const double top = at (row, col) + (at (row, col + 1) - at (row, col)) * colFrac;
    const double bottom = at (row + 1, col) + (at (row + 1, col + 1) - at (row + 1, col)) * colFrac;
    constexpr double infinity = std::numeric_limits<double>::infinity();
    return { row == 0 ? -infinity : static_cast<double> (makeUpLevels[row]),
             row == 4 ? infinity : static_cast<double> (makeUpLevels[row + 1]),
             static_cast<double> (makeUpLevels[row]), static_cast<double> (span), top, bottom - top };
}

double residualIn (const MakeUpCell& cell, double level) noexcept
{
    return cell.top + cell.slope * ((level - cell.rowLevel) / cell.span);
}

/** The table's correction at a squeeze and part level: bilinear within a cell. */
double makeUpResidual (double squeezeAmount, double partLevelDb) noexcept
{
    const double level = std::clamp (partLevelDb, -36.0, -6.0);
    return residualIn (makeUpCell (squeezeAmount, level), level);
}

/** The logistic function, the knee's slope up to a factor; any finite or infinite z. */
double logistic (double z) noexcept
{
    return z >= 0.0 ? 1.0 / (1.0 + std::exp (-z)) : std::exp (z) / (1.0 + std::exp (z));
}

// Within this many dB of its anchor the make-up is taken from its cubic Taylor polynomial (the
// residual is linear there): the knee's fourth derivative is below 0.012, so the error of the
// difference of two knees stays below 2 x 0.012 / 24 x 2e-3^4 = 1.6e-14.
constexpr double kneeReach = 2e-3;

constexpr int chunkLength = 64; // samples per pass of the block loop, so the scratch stays small
} // namespace

double SqueezeEngine::makeUpDb (double squeezeAmount, double partLevelDb) noexcept
{
    return kneeDifference (partLevelDb + 36.0 * std::max (squeezeAmount, 0.0), partLevelDb) + makeUpResidual (squeezeAmount, partLevelDb);
}

inline double SqueezeEngine::makeUpNear (double squeezeAmount, double partLevelDb) noexcept
{
    if (squeezeAmount == anchorSqueeze && partLevelDb > anchorLow && partLevelDb <= anchorHigh)
    {
        const double d = partLevelDb - anchorPartDb;
        return anchorValue + d * (anchorSlope + d * (anchorCurve + d * anchorCubic));
    }
    return makeUpAnchored (squeezeAmount, partLevelDb);
}

void SqueezeEngine::makeUps (const double* squeezeAt, const double* partAt, double* makeUpAt, int count) noexcept
{
    // Each sample's make-up as makeUpNear gives it (a sample whose squeeze and part level are the
    // last ones gets the same value again); two at a time while both stay near the anchor.
    int k = 0;
#if defined(__SSE2__)
    for (; k + 1 < count; k += 2)
    {
        if (squeezeAt[k] == anchorSqueeze && squeezeAt[k + 1] == anchorSqueeze)
        {
            const __m128d part = _mm_loadu_pd (partAt + k);
            const __m128d near = _mm_and_pd (_mm_cmpgt_pd (part, _mm_set1_pd (anchorLow)), _mm_cmple_pd (part, _mm_set1_pd (anchorHigh)));
            if (_mm_movemask_pd (near) == 3)
            {
                const __m128d d = _mm_sub_pd (part, _mm_set1_pd (anchorPartDb));
                const __m128d inner = _mm_add_pd (_mm_set1_pd (anchorCurve), _mm_mul_pd (d, _mm_set1_pd (anchorCubic)));
                const __m128d middle = _mm_add_pd (_mm_set1_pd (anchorSlope), _mm_mul_pd (d, inner));
                _mm_storeu_pd (makeUpAt + k, _mm_add_pd (_mm_set1_pd (anchorValue), _mm_mul_pd (d, middle)));
                continue;
            }
        }
        makeUpAt[k] = makeUpNear (squeezeAt[k], partAt[k]);
        makeUpAt[k + 1] = makeUpNear (squeezeAt[k + 1], partAt[k + 1]);
    }
#endif
    for (; k < count; ++k)
        makeUpAt[k] = makeUpNear (squeezeAt[k], partAt[k]);
}

double SqueezeEngine::makeUpAnchored (double squeezeAmount, double partLevelDb) noexcept
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    if (! (partLevelDb == partLevelDb))
    {
        anchorSqueeze = std::numeric_limits<double>::quiet_NaN(); // no expansion around a NaN
        return makeUpDb (squeezeAmount, partLevelDb);
    }

    // The residual is linear in the level between the table's rows (constant beyond them).
    const double level = std::clamp (partLevelDb, -36.0, -6.0);
    const MakeUpCell cell = makeUpCell (squeezeAmount, level);
    double low = -infinity, high = infinity, residualSlope = 0.0;
    if (partLevelDb <= -36.0)
        high = -36.0;
    else if (partLevelDb > -6.0)
        low = -6.0;
    else
    {
        low = std::max (cell.low, -36.0);
        high = std::min (cell.high, -6.0);
        residualSlope = cell.slope / cell.span;
    }

    const double above = partLevelDb + 36.0 * std::max (squeezeAmount, 0.0);
    // knee' = 0.75 logistic(z), knee'' = 0.375 logistic(z) (1 - logistic(z)),
    // knee''' = 0.1875 logistic(z) (1 - logistic(z)) (1 - 2 logistic(z)), z = (x + 4.9) / 2.
    const double highZ = logistic ((above + kneeOffset) / 2.0), lowZ = logistic ((partLevelDb + kneeOffset) / 2.0);
    anchorSqueeze = squeezeAmount;
    anchorPartDb = partLevelDb;
    anchorLow = std::max (low, partLevelDb - kneeReach);
    anchorHigh = std::min (high, partLevelDb + kneeReach);
    anchorValue = kneeDifference (above, partLevelDb) + residualIn (cell, level);
    anchorSlope = 0.75 * (highZ - lowZ) + residualSlope;
    anchorCurve = 0.1875 * (highZ * (1.0 - highZ) - lowZ * (1.0 - lowZ));
    anchorCubic = 0.03125 * (highZ * (1.0 - highZ) * (1.0 - 2.0 * highZ) - lowZ * (1.0 - lowZ) * (1.0 - 2.0 * lowZ));
    return anchorValue;
}

void SqueezeEngine::prepare (double rate, uint64_t seed)
{
    // A rate that is not a positive number counts as 44100 (an infinite one would leave the hiss
    // design dividing by zero and its pre-roll length undefined).
    sampleRate = rate > 0.0 && std::isfinite (rate) ? rate : 44100.0;
    attackCoef = onePoleCoefficient (0.01, sampleRate);
    releaseCoef = onePoleCoefficient (0.1, sampleRate);
    reductionCoef = onePoleCoefficient (0.002, sampleRate);
    squeezeCoef = onePoleCoefficient (0.02, sampleRate);
    partTracker.prepare (sampleRate);
    loudnessMatch.prepare (sampleRate);
    wide = cpudispatch::wideVectors();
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
    double highest = 0.0; // the float rounding of the largest reduction is the largest rounded one

    // Each chunk goes through in passes, so that the logarithms and exponentials of many
    // samples run side by side; every sample sees exactly the operations of a one-by-one loop.
    alignas (32) double squeezeAt[chunkLength], makeUpAt[chunkLength], levelAt[chunkLength], gainDbAt[chunkLength];
    alignas (32) double weightedAt[chunkLength], partAt[chunkLength];
    alignas (32) float gainAt[chunkLength];
    bool newPartAt[chunkLength], activeAt[chunkLength];

    for (int begin = 0; begin < numSamples; begin += chunkLength)
    {
        const int count = std::min (chunkLength, numSamples - begin);
        float* io[2] = { channels[0] + begin, channels[n - 1] + begin };
        bool anyNewPart = false, anyNonFinite = false;

        PartTracker::Running tracking = partTracker.begin(); // in registers through the loop
        // The squeeze glide, the part tracker, the make-up model and the detector envelope. A
        // squeeze already on its target stays there exactly: that loop leaves the glide out.
        auto trackAndDetect = [&] (auto gliding)
        {
            for (int k = 0; k < count; ++k)
            {
                if constexpr (decltype (gliding)::value)
                {
                    smoothed += (squeezeTarget - smoothed) * squeezeCoef;
                    if (std::abs (smoothed - squeezeTarget) < 1e-6)
                        smoothed = squeezeTarget;
                }
                squeezeAt[k] = smoothed;

                // The tracker sees the plain mean square (and drops it when not finite); the
                // detector counts a non-finite sample as 0 so it never holds a NaN.
                double sumSquares, detectorSquares;
#if defined(__SSE2__)
                if constexpr (n == 2)
                {
                    const __m128d x = _mm_cvtps_pd (_mm_unpacklo_ps (_mm_load_ss (io[0] + k), _mm_load_ss (io[1] + k)));
                    const __m128d squares = _mm_mul_pd (x, x);
                    sumSquares = _mm_cvtsd_f64 (_mm_add_sd (squares, _mm_unpackhi_pd (squares, squares)));
                    detectorSquares = sumSquares;
                    if (! (sumSquares - sumSquares == 0.0)) // a channel not finite: only the finite ones count
                    {
                        anyNonFinite = true;
                        const __m128d finite = _mm_and_pd (squares, _mm_cmpeq_pd (_mm_sub_pd (x, x), _mm_setzero_pd()));
                        detectorSquares = _mm_cvtsd_f64 (_mm_add_sd (finite, _mm_unpackhi_pd (finite, finite)));
                    }
                }
                else
#endif
                {
                    sumSquares = 0.0, detectorSquares = 0.0;
                    for (int ch = 0; ch < n; ++ch)
                    {
                        const double x = io[ch][k];
                        sumSquares += x * x;
                        detectorSquares += std::isfinite (x) ? x * x : 0.0;
                    }
                }
                const bool newPart = partTracker.add (tracking, sumSquares / n);
                newPartAt[k] = newPart;
                anyNewPart = anyNewPart || newPart;

                partAt[k] = tracking.smoothedPartDb;

                detectorPower += (detectorSquares / n - detectorPower) * attackCoef;
                if (detectorPower > env)
                    env = detectorPower;
                else
                    env += (detectorPower - env) * releaseCoef;
                if (env < 1e-15)
                    env = 0.0;
                levelAt[k] = std::max (1e-15, env);
            }
        };
        const bool steady = smoothed == squeezeTarget;
        if (steady)
            trackAndDetect (std::false_type {});
        else
            trackAndDetect (std::true_type {});
        partTracker.end (tracking);
        decibels (levelAt, count);
        makeUps (squeezeAt, partAt, makeUpAt, count);
        makeUp = makeUpAt[count - 1];
        cachedSqueeze = squeezeAt[count - 1];
        cachedPartDb = partAt[count - 1];

#if defined(__SSE2__)
        alignas (16) float hissAt[2 * chunkLength];
        if constexpr (n == 2)
        {
            if (anyNonFinite)
                weightAndHissStereo<true> (io, weightedAt, hissAt, count, counter);
            else
                weightAndHissStereo<false> (io, weightedAt, hissAt, count, counter);
        }
        else
#endif
            weightChunk<n> (io, weightedAt, count);

        // Reduction, loudness match, and the gain in dB of each sample. The analysis takes its
        // samples in runs that end where its step or a new part falls: the match's update of
        // every sample but a run's last cannot see what the analysis does with the run.
        // The match's loss only changes with a step, so while the squeeze holds it is looked up
        // once per run; a squeeze that holds above 0 keeps every sample active.
        const bool squeezing = steady && smoothed > 0.0;
        const double threshold = 36.0 * smoothed;
        double loss = 0.0;
        auto gainAndUpdate = [&] (int k, auto holding)
        {
            if constexpr (decltype (holding)::value)
            {
                const double targetDb = 0.75 * std::max (levelAt[k] + threshold, 0.0);
                reduction += (targetDb - reduction) * reductionCoef;
                highest = std::max (highest, reduction);
                gainDbAt[k] = makeUpAt[k] - reduction + loudnessMatch.matchDb;
                loudnessMatch.updateSqueezing (loss, makeUpAt[k]);
            }
            else
            {
                const double s = squeezeAt[k];
                activeAt[k] = s > 0.0 || loudnessMatch.matchDb != 0.0;
                const double targetDb = s > 0.0 ? 0.75 * std::max (levelAt[k] + 36.0 * s, 0.0) : 0.0;
                reduction += (targetDb - reduction) * reductionCoef;
                highest = std::max (highest, reduction);
                gainDbAt[k] = makeUpAt[k] - reduction + loudnessMatch.matchDb;
                loudnessMatch.updateWithLoss (s, steady ? loss : loudnessMatch.lossAt (s), makeUpAt[k]);
            }
        };
        auto gainRuns = [&] (auto holding)
        {
            for (int k = 0; k < count;)
            {
                if (newPartAt[k])
                    loudnessMatch.reset (0.0);
                int end = std::min (count, k + (32 - loudnessMatch.sampleCount));
                if (anyNewPart)
                    for (int j = k + 1; j < end; ++j)
                        if (newPartAt[j])
                        {
                            end = j;
                            break;
                        }
                loss = loudnessMatch.lossAt (squeezeAt[k]);
                for (int j = k; j < end - 1; ++j)
                    gainAndUpdate (j, holding);
                loudnessMatch.addSamples (weightedAt + k, levelAt + k, end - k);
                loss = loudnessMatch.lossAt (squeezeAt[k]);
                gainAndUpdate (end - 1, holding);
                k = end;
            }
        };
        if (squeezing)
        {
            gainRuns (std::true_type {});
            std::fill_n (activeAt, count, true);
        }
        else
            gainRuns (std::false_type {});
        gains (gainDbAt, gainAt, count);

#if defined(__SSE2__)
        if constexpr (n == 2)
        {
            for (int k = 0; k < count; ++k)
            {
                const __m128 x = _mm_unpacklo_ps (_mm_load_ss (io[0] + k), _mm_load_ss (io[1] + k));
                __m128 y = _mm_add_ps (x, _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (hissAt + 2 * k))));
                if (activeAt[k])
                    y = _mm_mul_ps (y, _mm_set1_ps (gainAt[k]));
                _mm_store_ss (io[0] + k, y);
                _mm_store_ss (io[1] + k, _mm_shuffle_ps (y, y, 1));
            }
        }
        else
#endif
            hissChunk<n> (io, gainAt, activeAt, count, counter);
        counter += static_cast<uint64_t> (count) * HissGenerator::counterStep;
    }

    squeeze = smoothed;
    power = detectorPower;
    envelope = env;
    reductionDb = reduction;
    currentMakeUpDb = makeUp;
    blockPeakReductionDb = static_cast<float> (highest);
}

#if defined(__SSE2__)
// Stereo: both channels' weighting and hiss filters in one loop, so that their chains overlap;
// the hiss is added after the gains are known. Each lane takes exactly the operations of
// LoudnessMatch::weight and HissGenerator::next.
template <bool masked>
void SqueezeEngine::weightAndHissStereo (float* const* io, double* weighted, float* hissOut, int count, uint64_t counter) noexcept
{
    auto& wst = loudnessMatch.filterState;
    const auto& f1 = loudnessMatch.stage1;
    const auto& f2 = loudnessMatch.stage2;
    __m128d s0 = _mm_set_pd (wst[1][0], wst[0][0]), s1 = _mm_set_pd (wst[1][1], wst[0][1]);
    __m128d s2 = _mm_set_pd (wst[1][2], wst[0][2]), s3 = _mm_set_pd (wst[1][3], wst[0][3]);
    const __m128d b10 = _mm_set1_pd (f1.b0), b11 = _mm_set1_pd (f1.b1), b12 = _mm_set1_pd (f1.b2);
    const __m128d a11 = _mm_set1_pd (f1.a1), a12 = _mm_set1_pd (f1.a2);
    const __m128d b21 = _mm_set1_pd (f2.b1), a21 = _mm_set1_pd (f2.a1), a22 = _mm_set1_pd (f2.a2);
    const __m128d zero = _mm_setzero_pd(), half = _mm_set1_pd (0.5);

    auto& st = hiss.state;
    __m128 white0 = _mm_setr_ps (st[0][0], st[1][0], 0.0f, 0.0f), hp0 = _mm_setr_ps (st[0][1], st[1][1], 0.0f, 0.0f);
    __m128 z1 = _mm_setr_ps (st[0][2], st[1][2], 0.0f, 0.0f), z2 = _mm_setr_ps (st[0][3], st[1][3], 0.0f, 0.0f);
    const __m128 g = _mm_set1_ps (hiss.highPassGainF), fb = _mm_set1_ps (hiss.highPassFeedbackF);
    const __m128 b0 = _mm_set1_ps (hiss.lowPassB0F), twoB0 = _mm_set1_ps (2.0f * hiss.lowPassB0F);
    const __m128 a1 = _mm_set1_ps (hiss.lowPassA1F), a2 = _mm_set1_ps (hiss.lowPassA2F), level = _mm_set1_ps (hiss.gainF);
    const __m128 unit = _mm_set1_ps (5.9604644775390625e-8f), one = _mm_set1_ps (1.0f);
    const uint64_t seed0 = hiss.channelSeed[0], seed1 = hiss.channelSeed[1];

    for (int k = 0; k < count; ++k, counter += HissGenerator::counterStep)
    {
        const __m128d raw = _mm_cvtps_pd (_mm_unpacklo_ps (_mm_load_ss (io[0] + k), _mm_load_ss (io[1] + k)));
        // A non-finite sample counts as 0 (a chunk of finite ones needs no mask).
        const __m128d x = masked ? _mm_and_pd (raw, _mm_cmpeq_pd (_mm_sub_pd (raw, raw), zero)) : raw;
        const __m128d y1 = _mm_add_pd (_mm_mul_pd (b10, x), s0);
        s0 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b11, x), _mm_mul_pd (a11, y1)), s1);
        s1 = _mm_sub_pd (_mm_mul_pd (b12, x), _mm_mul_pd (a12, y1));
        // The high-pass stage's numerator is 1, -2, 1 (kweighting::highPass): a product by 1 is exact.
        const __m128d y2 = _mm_add_pd (y1, s2);
        s2 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b21, y1), _mm_mul_pd (a21, y2)), s3);
        s3 = _mm_sub_pd (y1, _mm_mul_pd (a22, y2));
        const __m128d squares = _mm_mul_pd (y2, y2);
        _mm_store_sd (weighted + k, _mm_mul_sd (_mm_add_sd (squares, _mm_unpackhi_pd (squares, squares)), half));

        const auto top0 = static_cast<int> (HissGenerator::mix (counter + seed0) >> 40);
        const auto top1 = static_cast<int> (HissGenerator::mix (counter + seed1) >> 40);
        const __m128 u = _mm_mul_ps (_mm_cvtepi32_ps (_mm_unpacklo_epi32 (_mm_cvtsi32_si128 (top0), _mm_cvtsi32_si128 (top1))), unit);
        const __m128 white = _mm_sub_ps (_mm_add_ps (u, u), one);
        const __m128 hp = _mm_sub_ps (_mm_mul_ps (_mm_sub_ps (white, white0), g), _mm_mul_ps (fb, hp0));
        white0 = white;
        hp0 = hp;
        const __m128 out = _mm_add_ps (_mm_mul_ps (b0, hp), z1);
        z1 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (twoB0, hp), _mm_mul_ps (a1, out)), z2);
        z2 = _mm_sub_ps (_mm_mul_ps (b0, hp), _mm_mul_ps (a2, out));
        _mm_storel_pi (reinterpret_cast<__m64*> (hissOut + 2 * k), _mm_mul_ps (out, level));
    }
    _mm_storel_pd (&wst[0][0], s0), _mm_storeh_pd (&wst[1][0], s0);
    _mm_storel_pd (&wst[0][1], s1), _mm_storeh_pd (&wst[1][1], s1);
    _mm_storel_pd (&wst[0][2], s2), _mm_storeh_pd (&wst[1][2], s2);
    _mm_storel_pd (&wst[0][3], s3), _mm_storeh_pd (&wst[1][3], s3);
    alignas (16) float lanes[4][4];
    _mm_store_ps (lanes[0], white0), _mm_store_ps (lanes[1], hp0), _mm_store_ps (lanes[2], z1), _mm_store_ps (lanes[3], z2);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4; ++i)
            st[ch][i] = lanes[i][ch];
}
#endif

template <int n>
void SqueezeEngine::weightChunk (float* const* io, double* weighted, int count) noexcept
{
    for (int k = 0; k < count; ++k)
    {
        double sum = 0.0;
        for (int ch = 0; ch < n; ++ch)
        {
            const float x = io[ch][k];
            const double y = loudnessMatch.weight (ch, std::isfinite (x) ? static_cast<double> (x) : 0.0);
            sum += y * y;
        }
        weighted[k] = sum / n;
    }
}

template <int n>
void SqueezeEngine::hissChunk (float* const* io, const float* gain, const bool* active, int count, uint64_t counter) noexcept
{
    for (int k = 0; k < count; ++k, counter += HissGenerator::counterStep)
        for (int ch = 0; ch < n; ++ch)
        {
            const float out = io[ch][k] + hiss.next (ch, counter);
            io[ch][k] = active[k] ? out * gain[k] : out;
        }
}

void SqueezeEngine::decibels (double* values, int count) const noexcept
{
#if defined(__SSE2__)
    const int padded = (count + 3) & ~3;
    for (int k = count; k < padded; ++k)
        values[k] = 1.0; // spare lanes of the last group
#if TESSOCK_WIDE_ENGINE
    if (wide)
        return decibelsWide (values, padded);
#endif
    vectormath::decibelsPairs (values, padded);
#else
    for (int k = 0; k < count; ++k)
        values[k] = tenOverLn10 * std::log (values[k]);
#endif
}

void SqueezeEngine::gains (double* gainDb, float* gain, int count) const noexcept
{
#if defined(__SSE2__)
    const int padded = (count + 3) & ~3;
    for (int k = count; k < padded; ++k)
        gainDb[k] = 0.0; // spare lanes of the last group
#if TESSOCK_WIDE_ENGINE
    if (wide)
        return gainsWide (gainDb, gain, padded);
#endif
    // Beyond these bounds the float gain is 0 or infinite either way; a NaN stays a NaN.
    const __m128d lowest = _mm_set1_pd (-708.0), highest = _mm_set1_pd (700.0), scale = _mm_set1_pd (ln10Over20);
    for (int k = 0; k < padded; k += 2)
    {
        __m128d x = _mm_min_pd (highest, _mm_max_pd (lowest, _mm_mul_pd (_mm_load_pd (gainDb + k), scale)));
        vectormath::expPairs<1> (&x, 1);
        _mm_storel_pi (reinterpret_cast<__m64*> (gain + k), _mm_cvtpd_ps (x));
    }
#else
    for (int k = 0; k < count; ++k)
        gain[k] = static_cast<float> (std::exp (gainDb[k] * ln10Over20));
#endif
}

#if TESSOCK_WIDE_ENGINE
// Four lanes at a time, each with exactly the operations of vectormath::logPositive and expPairs.
__attribute__ ((target ("avx2"))) void SqueezeEngine::decibelsWide (double* values, int padded) noexcept
{
    vectormath::decibelsQuads (values, padded);
}

__attribute__ ((target ("avx2"))) void SqueezeEngine::gainsWide (const double* gainDb, float* gain, int padded) noexcept
{
    const __m256d lowest = _mm256_set1_pd (-708.0), highest = _mm256_set1_pd (700.0), toDecibels = _mm256_set1_pd (ln10Over20);
    const __m256d magic = _mm256_set1_pd (6755399441055744.0);
    const __m256d toSteps = _mm256_set1_pd (92.33248261689366), step = _mm256_set1_pd (0.010830424696249145);
    const __m256i lowBits = _mm256_set1_epi64x (63);
    for (int k = 0; k < padded; k += 4)
    {
        const __m256d x = _mm256_min_pd (highest, _mm256_max_pd (lowest, _mm256_mul_pd (_mm256_load_pd (gainDb + k), toDecibels)));
        const __m256d t = _mm256_add_pd (_mm256_mul_pd (x, toSteps), magic);
        const __m256d n = _mm256_sub_pd (t, magic);
        const __m256d r = _mm256_sub_pd (x, _mm256_mul_pd (n, step));
        const __m256i bits = _mm256_castpd_si256 (t);
        const __m256d fromTable = vectormath::lookUp4 (vectormath::expTable.value, _mm256_and_si256 (bits, lowBits));
        const __m256i m = _mm256_slli_epi64 (_mm256_andnot_si256 (lowBits, bits), 46);
        const __m256d scale = _mm256_castsi256_pd (_mm256_add_epi64 (_mm256_castpd_si256 (fromTable), m));
        const __m256d r2 = _mm256_mul_pd (r, r), r4 = _mm256_mul_pd (r2, r2);
        const __m256d a = _mm256_add_pd (_mm256_set1_pd (1.0), r);
        const __m256d b = _mm256_add_pd (_mm256_set1_pd (0.5), _mm256_mul_pd (r, _mm256_set1_pd (1.0 / 6.0)));
        const __m256d c = _mm256_add_pd (_mm256_set1_pd (1.0 / 24.0), _mm256_mul_pd (r, _mm256_set1_pd (1.0 / 120.0)));
        const __m256d poly = _mm256_add_pd (_mm256_add_pd (a, _mm256_mul_pd (r2, b)), _mm256_mul_pd (r4, c));
        _mm_store_ps (gain + k, _mm256_cvtpd_ps (_mm256_mul_pd (scale, poly)));
    }
}
#endif
