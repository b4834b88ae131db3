// Integrated loudness of a signal (K-weighted, gated, in LUFS) and its sample and true peaks.
#pragma once

#include <cstdint>

#include "audio/engine/KWeighting.h"
#include <vector>

class LoudnessMeter
{
public:
    // Sets up the K-weighting for the sample rate and clears every measurement.
    void prepare (double sampleRate, int numChannels);

    // Non-finite samples count as silence so one bad sample cannot spoil the whole figure.
    void process (const float* const* channels, int numChannels, int numSamples);

    // Gated integrated loudness; minus infinity when no block passes the absolute gate.
    double getIntegratedLufs() const;

    // Largest absolute sample value and the largest value between samples (4x oversampled
    // below 96 kHz, 2x below 192 kHz), both linear with full scale 1.0.
    double getSamplePeak() const { return samplePeak; }
    double getTruePeak() const { return truePeak; }

    static double toDecibels (double linear);

private:
    using Biquad = tessock::engine::BiquadCoefficients;

    struct ChannelState
    {
        double z[2][2] {};          // direct form II transposed state per stage
        std::vector<float> history; // last input samples for the interpolator
        int historyPos = 0;
    };

    double weighting (int channel) const;
    double kWeight (ChannelState&, double x) const;
    double interpolatedPeak (ChannelState&, float x) const;
    void finishStep();

    double rate = 48000.0;
    int channelCount = 0;
    Biquad shelf, highPass;
    std::vector<ChannelState> states;

    int stepLength = 4800; // 100 ms: the hop of the 400 ms gating blocks
    int stepFill = 0;
    double stepEnergy = 0;
    std::vector<double> steps;       // weighted sum of squares per 100 ms step
    std::vector<double> blockPowers; // mean square of every complete 400 ms block

    int oversampling = 4;
    int tapsPerPhase = 12;
    std::vector<double> interpolator; // oversampling * tapsPerPhase coefficients
    double samplePeak = 0, truePeak = 0;
};
