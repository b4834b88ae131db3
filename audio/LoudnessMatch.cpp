// K-weighting design, the candidate analysis and the blended correction.
#include "audio/LoudnessMatch.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
double coefficientFor (double seconds, double rate)
{
    return -std::expm1 (-1.0 / (seconds * rate));
}
} // namespace

void LoudnessMatch::prepare (double rate)
{
    sampleRate = rate;

    {
        const double k = std::tan (5284.078578647628 / rate);
        const double vh = std::pow (10.0, 0.19999219269866736);
        const double vb = std::pow (vh, 0.4996667741545416);
        const double q = 0.7071752369554196;
        const double a0 = 1.0 + k / q + k * k;
        stage1.b0 = (vh + vb * k / q + k * k) / a0;
        stage1.b1 = 2.0 * (k * k - vh) / a0;
        stage1.b2 = (vh - vb * k / q + k * k) / a0;
        stage1.a1 = 2.0 * (k * k - 1.0) / a0;
        stage1.a2 = (1.0 - k / q + k * k) / a0;
    }
    {
        const double k = std::tan (119.8061151453059 / rate);
        const double q = 0.5003270373238773;
        const double d = 1.0 + k / q + k * k;
        stage2.b0 = 1.0;
        stage2.b1 = -2.0;
        stage2.b2 = 1.0;
        stage2.a1 = 2.0 * (k * k - 1.0) / d;
        stage2.a2 = (1.0 - k / q + k * k) / d;
    }

    reductionCoef = coefficientFor (0.002, rate);
    matchCoef = coefficientFor (0.05, rate);
    stepCoef = 1.0 - std::exp (-32.0 / (4.0 * rate));

    for (auto& channel : filterState)
        for (auto& value : channel)
            value = 0.0;
    sampleCount = 0;
    inputSum = 0.0;
    std::fill (std::begin (candidateSum), std::end (candidateSum), 0.0);
}

void LoudnessMatch::addSample (double p, double levelDb) noexcept
{
    inputSum += p;
    for (int i = 0; i < numCandidates; ++i)
    {
        const double target = 0.75 * std::max (levelDb + 2.0 * i, 0.0);
        double r = candidateReductionDb[i] + (target - candidateReductionDb[i]) * reductionCoef;
        if (r < 1e-9)
            r = 0.0;
        candidateReductionDb[i] = r;
        candidateSum[i] += r == 0.0 ? p : p * std::exp (-r * 0.23025850929940458);
    }
    if (++sampleCount >= 32)
        step();
}

void LoudnessMatch::step() noexcept
{
    const double n = static_cast<double> (sampleCount);
    const double mean = inputSum / n;
    if (mean > 1e-7)
    {
        inputSlow1 += (mean - inputSlow1) * stepCoef;
        inputSlow2 += (inputSlow1 - inputSlow2) * stepCoef;
        bool allPositive = true;
        for (int i = 0; i < numCandidates; ++i)
        {
            candidateSlow1[i] += (candidateSum[i] / n - candidateSlow1[i]) * stepCoef;
            candidateSlow2[i] += (candidateSlow1[i] - candidateSlow2[i]) * stepCoef;
            allPositive = allPositive && candidateSlow2[i] > 0.0;
        }
        activeSeconds += n / sampleRate;
        blendWeight = -std::expm1 (-activeSeconds);
        if (inputSlow2 > 0.0 && allPositive)
        {
            for (int i = 0; i < numCandidates; ++i)
                lossDb[i] = 10.0 * std::log10 (inputSlow2 / candidateSlow2[i]);
            lossValid = true;
        }
    }
    inputSum = 0.0;
    std::fill (std::begin (candidateSum), std::end (candidateSum), 0.0);
    sampleCount = 0;
}

void LoudnessMatch::update (double squeeze, double makeUpDb) noexcept
{
    if (! (squeeze > 0.0))
    {
        matchDb += (0.0 - matchDb) * matchCoef;
        if (std::abs (matchDb) < 1e-4)
            matchDb = 0.0;
        return;
    }

    double target = startDb;
    if (lossValid)
    {
        const double x = std::clamp (18.0 * squeeze, 0.0, 18.0);
        const int j = std::min (static_cast<int> (x), 17);
        const double loss = lossDb[j] + (lossDb[j + 1] - lossDb[j]) * (x - j);
        target = loss - makeUpDb;
    }
    const double blended = std::clamp (startDb + (target - startDb) * blendWeight, -12.0, 12.0);
    matchDb += (blended - matchDb) * matchCoef;
}

void LoudnessMatch::reset (double start) noexcept
{
    inputSlow1 = inputSlow2 = 0.0;
    std::fill (std::begin (candidateSlow1), std::end (candidateSlow1), 0.0);
    std::fill (std::begin (candidateSlow2), std::end (candidateSlow2), 0.0);
    inputSum = 0.0;
    std::fill (std::begin (candidateSum), std::end (candidateSum), 0.0);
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
