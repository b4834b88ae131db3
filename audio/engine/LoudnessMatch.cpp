// The loudness match: the weighted power of the input and after each candidate's reduction,
// their slow averages, the losses they give, and the blended correction matchDb.
#include "LoudnessMatch.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "ExpLog.h"
#include "OnePole.h"

namespace tessock::engine
{
void LoudnessMatch::prepare (double rate)
{
    sampleRate = rate;
    weighting.design (rate);
    reductionCoef = onePoleCoefficient (0.002, rate);
    bank.prepare (reductionCoef, engine::chosenEngineKernels());
    matchCoef = onePoleCoefficient (0.05, rate);
    stepCoef = 1.0 - std::exp (-static_cast<double> (stepLength) / (4.0 * rate));
    stepBlend = -std::expm1 (-static_cast<double> (stepLength) / rate);

    sampleCount = 0;
    inputSum = 0.0;
    bank.clearSums();
}

void LoudnessMatch::addSample (double p, double levelDb) noexcept
{
    addSamples (&p, &levelDb, 1);
}

void LoudnessMatch::addSamples (const double* p, const double* levelDb, int count) noexcept
{
    while (count > 0)
    {
        const int n = std::min (count, stepLength - sampleCount);
        // The sum's chain of additions first, so that it overlaps the bank's work, which needs
        // only the sum before these samples.
        double sum = inputSum;
        for (int k = 0; k < n; ++k)
            sum += p[k];
        addSummedSamples (p, levelDb, n, sum);
        p += n, levelDb += n, count -= n;
    }
}

void LoudnessMatch::addSummedSamples (const double* p, const double* levelDb, int n, double inputSumAfter) noexcept
{
    if (n <= 0)
        return;
    if (sampleCount == 0)
        bank.beginStep();
    const bool stepEnds = sampleCount + n >= stepLength;
    const double before = inputSum;
    inputSum = inputSumAfter;
    bank.add (p, levelDb, n, before, stepEnds);
    sampleCount += n;
    if (stepEnds)
        step();
}

namespace
{
using Pair = kernels::Lanes<double, 2>;

/** The two cascaded slow averages moving toward a target, on one value or a pair. */
template <typename T>
void slowStep (T& slow1, T& slow2, T target, T coef) noexcept
{
    slow1 = slow1 + (target - slow1) * coef;
    slow2 = slow2 + (slow1 - slow2) * coef;
}
} // namespace

void LoudnessMatch::step() noexcept
{
    bank.completeSums (inputSum);
    const auto& candidateSum = bank.sums();

    // A step always holds stepLength samples, and dividing by a power of two rounds exactly as
    // multiplying by its inverse does.
    const double n = static_cast<double> (sampleCount);
    const double perSample = 1.0 / stepLength;
    const double mean = inputSum * perSample;
    if (mean > 1e-7)
    {
        slowStep (inputSlow1, inputSlow2, mean, stepCoef);
        // The candidates two at a time, with the same operations each.
        const Pair coef = Pair::broadcast (stepCoef), scale = Pair::broadcast (perSample), zero = Pair::broadcast (0.0);
        Pair positive = lessEqual (zero, zero);
        int i = 0;
        for (; i + 1 < numCandidates; i += 2)
        {
            Pair slow1 = Pair::load (candidateSlow1 + i), slow2 = Pair::load (candidateSlow2 + i);
            slowStep (slow1, slow2, Pair::load (candidateSum + i) * scale, coef);
            slow1.store (candidateSlow1 + i);
            slow2.store (candidateSlow2 + i);
            positive = positive & lessThan (zero, slow2);
        }
        bool allPositive = allLanes (positive);
        for (; i < numCandidates; ++i)
        {
            slowStep (candidateSlow1[i], candidateSlow2[i], candidateSum[i] * perSample, stepCoef);
            allPositive = allPositive && candidateSlow2[i] > 0.0;
        }
        activeSeconds += n / sampleRate;
        // 1 - exp(-t) after a step of d is 1 - exp(-(t - d)) exp(-d): the blend's remainder
        // shrinks by the step's factor. From 40 s on, 1 - exp(-t) rounds to exactly 1.
        blendWeight = activeSeconds < 40.0 ? blendWeight + (1.0 - blendWeight) * stepBlend : 1.0;
        if (inputSlow2 > 0.0 && allPositive)
        {
            std::copy (candidateSlow2, candidateSlow2 + numCandidates, lossBasis);
            lossBasis[numCandidates] = inputSlow2;
            lossPairIndex = -1;
            lossValid = true;
        }
    }
    inputSum = 0.0;
    bank.clearSums();
    sampleCount = 0;
}

namespace
{
/** 10 log10 of two positive ratios: the vector logarithm for normal ones, the library's for any other. */
void ratiosInDecibels (double ratio[2]) noexcept
{
    using Pair = kernels::Lanes<double, 2>;
    const Pair level = kernels::decibelsOf (Pair::pair (ratio[0], ratio[1]));
    const double levels[2] = { level.low(), level.high() };
    for (int lane = 0; lane < 2; ++lane)
    {
        const double r = ratio[lane];
        ratio[lane] = r >= std::numeric_limits<double>::min() && r <= std::numeric_limits<double>::max() ? levels[lane] : 10.0 * std::log10 (r);
    }
}
} // namespace

double LoudnessMatch::lossDb (int i) const noexcept
{
    if (! (lossBasis[numCandidates] > 0.0))
        return 0.0; // nothing measured yet
    double ratio[2] = { lossBasis[numCandidates] / lossBasis[i], 1.0 };
    ratiosInDecibels (ratio);
    return ratio[0];
}

void LoudnessMatch::lossPair (int j) noexcept
{
    lossPairDb[0] = lossBasis[numCandidates] / lossBasis[j];
    lossPairDb[1] = lossBasis[numCandidates] / lossBasis[j + 1];
    ratiosInDecibels (lossPairDb);
    lossPairIndex = j;
}

void LoudnessMatch::reset (double start) noexcept
{
    bank.endGroup();
    inputSlow1 = inputSlow2 = 0.0;
    std::fill (std::begin (candidateSlow1), std::end (candidateSlow1), 0.0);
    std::fill (std::begin (candidateSlow2), std::end (candidateSlow2), 0.0);
    inputSum = 0.0;
    bank.clearSums();
    sampleCount = 0;
    activeSeconds = 0.0;
    blendWeight = 0.0;
    lossValid = false;
    startDb = start;
}

void LoudnessMatch::restore (float savedMatchDb) noexcept
{
    matchDb = std::clamp (static_cast<double> (savedMatchDb), -12.0, 12.0);
    reset (matchDb);
}

} // namespace tessock::engine
