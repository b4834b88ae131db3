// K-weighted measurement of the loudness the compressor takes away at 19 candidate thresholds,
// turned into a bounded correction matchDb.
#pragma once

#include <algorithm>
#include <cmath>

#include "audio/KWeighting.h"

class LoudnessMatch
{
public:
    static constexpr int numCandidates = 19;
    /** The per-sample arrays carry one spare lane so candidates go through in groups of four. */
    static constexpr int paddedCandidates = 20;

    using Biquad = BiquadCoefficients;

    void prepare (double sampleRate);

    /** The K-weighted sample for channel 0 or 1. */
    double weight (int channel, double x) noexcept
    {
        double* s = filterState[channel];
        const double y1 = stage1.b0 * x + s[0];
        s[0] = stage1.b1 * x - stage1.a1 * y1 + s[1];
        s[1] = stage1.b2 * x - stage1.a2 * y1;
        const double y2 = stage2.b0 * y1 + s[2];
        s[2] = stage2.b1 * y1 - stage2.a1 * y2 + s[3];
        s[3] = stage2.b2 * y1 - stage2.a2 * y2;
        return y2;
    }

    /** One sample of channel-averaged weighted power and the detector level in dB. */
    void addSample (double weightedPower, double levelDb) noexcept;

    /** The same as count calls of addSample, cheaper. */
    void addSamples (const double* weightedPower, const double* levelDb, int count) noexcept;

    /** Moves matchDb one sample toward its target. */
    void update (double squeeze, double makeUpDb) noexcept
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

    /** Forgets the analysis and restarts the blend from start. */
    void reset (double start) noexcept;

    /** Adopts a saved correction, clamped to +-12 dB. */
    void restore (float savedMatchDb) noexcept;

    double sampleRate = 44100.0;
    Biquad stage1;
    Biquad stage2;
    double filterState[2][4] {};
    double reductionCoef = 0.0;
    double stepCoef = 0.0;
    double matchCoef = 0.0;
    alignas (32) double candidateReductionDb[paddedCandidates] {};
    alignas (32) double candidateSum[paddedCandidates] {}; // complete only at a step boundary
    double candidateSlow1[numCandidates] {};
    double candidateSlow2[numCandidates] {};
    double lossDb[numCandidates] {};
    double inputSum = 0.0;
    double inputSlow1 = 0.0, inputSlow2 = 0.0;
    int sampleCount = 0;
    double activeSeconds = 0.0;
    double blendWeight = 0.0;
    double startDb = 0.0;
    double matchDb = 0.0;
    bool lossValid = false;

private:
    void step() noexcept;
    void lossInDecibels() noexcept;
    // The candidates from start on (a multiple of four) through count samples.
    void runCandidates (int start, const double* p, const double* levelDb, int count) noexcept;
    void runCandidatesWide (int start, const double* p, const double* levelDb, int count) noexcept;
    template <int pairs>
    void candidatePairs (int first, const double* p, const double* levelDb, int count) noexcept;
    template <int quads>
    void candidateQuads (int first, const double* p, const double* levelDb, int count) noexcept;

    // Candidates below zeroPrefix have added exactly p every sample of this step, so their
    // candidateSum is inputSum and is only written out when needed. Candidates below
    // firstLive hold a reduction of exactly 0.
    int zeroPrefix = paddedCandidates;
    int firstLive = numCandidates;
    bool wide = false; // the 256-bit candidate loop, chosen at prepare
};
