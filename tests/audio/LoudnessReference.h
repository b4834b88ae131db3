// A plain, literal loudness analysis, kept as the yardstick for the optimised one.
#pragma once

#include "audio/engine/SqueezeCurve.h"

#include <algorithm>
#include <cmath>

// Estimates how much loudness 19 candidate amounts of reduction would each cost and glides a match
// gain towards making up the loss. addSample gathers powers and, once per 32 samples, smooths
// their means and refreshes lossDb; update interpolates in that table and moves matchDb one step.
// prepare has to run first, because the coefficients start at zero and hold everything still.
// reset restarts the measurement but leaves matchDb where it is, so the gain itself does not jump.
struct LoudnessReference
{
    static constexpr int count = 19;
    double sampleRate = 48000.0, reductionCoef = 0.0, stepCoef = 0.0, matchCoef = 0.0;
    double candidateReductionDb[count] {}, candidateSum[count] {}, candidateSlow1[count] {}, candidateSlow2[count] {}, lossDb[count] {};
    double inputSum = 0.0, inputSlow1 = 0.0, inputSlow2 = 0.0;
    int sampleCount = 0;
    double activeSeconds = 0.0, blendWeight = 0.0, startDb = 0.0, matchDb = 0.0;
    bool lossValid = false;

    void prepare (double rate)
    {
        sampleRate = rate;
        reductionCoef = 1.0 - std::exp (-1.0 / (0.002 * rate));
        matchCoef = 1.0 - std::exp (-1.0 / (0.05 * rate));
        // The averages move once per 32 samples, so the exponent counts 32 samples against a 4 s
        // time constant.
        stepCoef = 1.0 - std::exp (-32.0 / (4.0 * rate));
    }

    void addSample (double p, double levelDb)
    {
        inputSum += p;
        for (int i = 0; i < count; ++i)
        {
            const double target = tessock::engine::curve::reductionSlope * std::max (levelDb + tessock::engine::curve::gridDb * i, 0.0);
            candidateReductionDb[i] += (target - candidateReductionDb[i]) * reductionCoef;
            if (candidateReductionDb[i] < 1e-9)
                candidateReductionDb[i] = 0.0;
            candidateSum[i] += p * std::pow (10.0, -candidateReductionDb[i] / 10.0);
        }
        if (++sampleCount < 32)
            return;

        const double n = sampleCount;
        const double mean = inputSum / n;
        // A group at or below 1e-7 (-70 dB) moves no average and adds no active time, so pauses do
        // not dilute the estimate; its sums are still cleared below.
        if (mean > 1e-7)
        {
            inputSlow1 += (mean - inputSlow1) * stepCoef;
            inputSlow2 += (inputSlow1 - inputSlow2) * stepCoef;
            bool positive = inputSlow2 > 0.0;
            for (int i = 0; i < count; ++i)
            {
                candidateSlow1[i] += (candidateSum[i] / n - candidateSlow1[i]) * stepCoef;
                candidateSlow2[i] += (candidateSlow1[i] - candidateSlow2[i]) * stepCoef;
                positive = positive && candidateSlow2[i] > 0.0;
            }
            activeSeconds += n / sampleRate;
            // The measurement gains trust with active time: 63 % after 1 s, 95 % after 3 s.
            blendWeight = 1.0 - std::exp (-activeSeconds);
            if (positive)
            {
                for (int i = 0; i < count; ++i)
                    lossDb[i] = 10.0 * std::log10 (inputSlow2 / candidateSlow2[i]);
                lossValid = true;
            }
        }
        inputSum = 0.0;
        std::fill (candidateSum, candidateSum + count, 0.0);
        sampleCount = 0;
    }

    void update (double squeeze, double makeUpDb)
    {
        if (squeeze <= 0.0)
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
            // The cap at 17 keeps j + 1 inside the table. Squeeze 0.4 gives x = 7.2, so entry 7
            // plus 0.2 of the way to entry 8; squeeze 1 gives j = 17 and the whole way to entry
            // 18.
            const int j = std::min (static_cast<int> (x), 17);
            target = lossDb[j] + (lossDb[j + 1] - lossDb[j]) * (x - j) - makeUpDb;
        }
        matchDb += (std::clamp (startDb + (target - startDb) * blendWeight, -12.0, 12.0) - matchDb) * matchCoef;
    }

    void reset (double start)
    {
        inputSlow1 = inputSlow2 = inputSum = 0.0;
        std::fill (candidateSlow1, candidateSlow1 + count, 0.0);
        std::fill (candidateSlow2, candidateSlow2 + count, 0.0);
        std::fill (candidateSum, candidateSum + count, 0.0);
        sampleCount = 0;
        activeSeconds = blendWeight = 0.0;
        lossValid = false;
        startDb = start;
    }
};
