// The squeeze engine's set-up and its make-up model; the block loop is in SqueezeEngineRun.cpp.
#include "SqueezeEngine.h"
#include "ExpLog.h"
#include "OnePole.h"
#include "SqueezeCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace tessock::engine
{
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

using Pair = kernels::Lanes<double, 2>;

// The table's rows span these part levels; the residual is constant beyond them.
constexpr double lowestRowDb = static_cast<double> (makeUpLevels[0]);
constexpr double highestRowDb = static_cast<double> (makeUpLevels[5]);

// Soft knee of the average reduction, kneeScale log1p(exp((x + kneeOffset) / kneeWidthDb)): its
// slope tends to curve::reductionSlope well above the threshold. kneeDifference gives
// knee(a) - knee(b), both in one vector.
constexpr double kneeOffset = static_cast<double> (4.9f);
constexpr double kneeWidthDb = 2.0;
constexpr double kneeScale = curve::reductionSlope * kneeWidthDb;
// knee'' / 2 and knee''' / 6 without their logistic factors (the Taylor terms of makeUpAnchored).
constexpr double kneeCurveFactor = curve::reductionSlope / (2.0 * kneeWidthDb);
constexpr double kneeCubicFactor = curve::reductionSlope / (6.0 * kneeWidthDb * kneeWidthDb);
static_assert (kneeScale == 1.5 && kneeCurveFactor == 0.1875 && kneeCubicFactor == 0.03125);

double kneeDifference (double a, double b) noexcept
{
    const Pair z = (Pair::pair (a, b) + Pair::broadcast (kneeOffset)) * Pair::broadcast (1.0 / kneeWidthDb);
    const Pair k = Pair::broadcast (kneeScale) * kernels::softPlus (z);
    return k.low() - k.high();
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
    const double level = std::clamp (partLevelDb, lowestRowDb, highestRowDb);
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

} // namespace

double SqueezeEngine::makeUpDb (double squeezeAmount, double partLevelDb) noexcept
{
    return kneeDifference (partLevelDb + curve::thresholdRangeDb * std::max (squeezeAmount, 0.0), partLevelDb) + makeUpResidual (squeezeAmount, partLevelDb);
}

inline double SqueezeEngine::makeUpNear (double squeezeAmount, double partLevelDb) noexcept
{
    if (squeezeAmount == anchorSqueeze && partLevelDb > anchorLow && partLevelDb <= anchorHigh)
        return nearAnchor (partLevelDb - anchorPartDb);
    return makeUpAnchored (squeezeAmount, partLevelDb);
}

void SqueezeEngine::makeUps (const double* squeezeAt, const double* partAt, double* makeUpAt, int count) noexcept
{
    // Each sample's make-up as makeUpNear gives it, two at a time while both stay near the anchor.
    // The expansion stands in for the cache of the last point: a sample whose squeeze and part
    // level are the last ones lies at the anchor or within its reach, and gets the same value again.
    int k = 0;
    for (; k + 1 < count; k += 2)
    {
        if (squeezeAt[k] == anchorSqueeze && squeezeAt[k + 1] == anchorSqueeze)
        {
            const Pair part = Pair::load (partAt + k);
            if (allLanes (lessThan (Pair::broadcast (anchorLow), part) & lessEqual (part, Pair::broadcast (anchorHigh))))
            {
                nearAnchor (part - Pair::broadcast (anchorPartDb)).store (makeUpAt + k);
                continue;
            }
        }
        makeUpAt[k] = makeUpNear (squeezeAt[k], partAt[k]);
        makeUpAt[k + 1] = makeUpNear (squeezeAt[k + 1], partAt[k + 1]);
    }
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
    const double level = std::clamp (partLevelDb, lowestRowDb, highestRowDb);
    const MakeUpCell cell = makeUpCell (squeezeAmount, level);
    double low = -infinity, high = infinity, residualSlope = 0.0;
    if (partLevelDb <= lowestRowDb)
        high = lowestRowDb;
    else if (partLevelDb > highestRowDb)
        low = highestRowDb;
    else
    {
        low = std::max (cell.low, lowestRowDb);
        high = std::min (cell.high, highestRowDb);
        residualSlope = cell.slope / cell.span;
    }

    const double above = partLevelDb + curve::thresholdRangeDb * std::max (squeezeAmount, 0.0);
    // knee' = reductionSlope logistic(z), knee'' = knee' (1 - logistic(z)) / kneeWidthDb,
    // knee''' = knee'' (1 - 2 logistic(z)) / kneeWidthDb, z = (x + kneeOffset) / kneeWidthDb.
    const double highZ = logistic ((above + kneeOffset) / kneeWidthDb);
    const double lowZ = logistic ((partLevelDb + kneeOffset) / kneeWidthDb);
    anchorSqueeze = squeezeAmount;
    anchorPartDb = partLevelDb;
    anchorLow = std::max (low, partLevelDb - kneeReach);
    anchorHigh = std::min (high, partLevelDb + kneeReach);
    anchorValue = kneeDifference (above, partLevelDb) + residualIn (cell, level);
    anchorSlope = curve::reductionSlope * (highZ - lowZ) + residualSlope;
    anchorCurve = kneeCurveFactor * (highZ * (1.0 - highZ) - lowZ * (1.0 - lowZ));
    anchorCubic = kneeCubicFactor * (highZ * (1.0 - highZ) * (1.0 - 2.0 * highZ) - lowZ * (1.0 - lowZ) * (1.0 - 2.0 * lowZ));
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
    kernels = &engine::chosenEngineKernels();
    passes = &chosenPasses();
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
}

void SqueezeEngine::decibels (double* values, int count) const noexcept
{
    const int padded = (count + 3) & ~3;
    for (int k = count; k < padded; ++k)
        values[k] = 1.0; // spare lanes of the last group
    kernels->decibels (values, padded);
}

void SqueezeEngine::gains (double* gainDb, float* gain, int count) const noexcept
{
    const int padded = (count + 3) & ~3;
    for (int k = count; k < padded; ++k)
        gainDb[k] = 0.0; // spare lanes of the last group
    kernels->gains (gainDb, gain, padded);
}

} // namespace tessock::engine
