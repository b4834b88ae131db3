// K-weighted measurement of the loudness the compressor takes away at 19 candidate thresholds,
// turned into a bounded correction matchDb. In pieces: the K-weighting, the bank of candidates
// (with its Taylor-moment group), and the slow averages, losses and blend kept here.
#pragma once

#include <algorithm>
#include <cmath>

#include "CandidateBank.h"
#include "Candidates.h"
#include "KWeighting.h"

namespace tessock::engine
{
class LoudnessMatch
{
public:
    static constexpr int numCandidates = candidates::count;
    static constexpr int paddedCandidates = candidates::padded;
    static constexpr int stepLength = candidates::stepLength;

    void prepare (double sampleRate);

    /** The blend weight, 1 - exp(-activeSeconds), is carried from step to step rather than
        computed from the seconds: it stays within this much of the library's -expm1 per step
        since the reset (rounding of one multiply-add and one subtraction each step). */
    static constexpr double blendErrorPerStep = 4.5e-16;

    /** The K-weighted sample for channel 0 or 1. */
    double weight (int channel, double x) noexcept { return weighting.weight (channel, x); }

    /** The weighting itself, for its stereo path and its design. */
    KWeighting& kWeighting() noexcept { return weighting; }
    const KWeighting& kWeighting() const noexcept { return weighting; }

    /** One sample of channel-averaged weighted power and the detector level in dB. */
    void addSample (double weightedPower, double levelDb) noexcept;

    /** The same as count calls of addSample, cheaper. */
    void addSamples (const double* weightedPower, const double* levelDb, int count) noexcept;

    /** addSamples for count samples within one step (count <= samplesToStep()) whose powers the
        caller has already added, in order, to getInputSum(), giving inputSumAfter: a loop of the
        caller's can take that chain of additions in among its own. */
    void addSummedSamples (const double* weightedPower, const double* levelDb, int count, double inputSumAfter) noexcept;

    /** Samples still to come before the next step of the slow averages. */
    int samplesToStep() const noexcept { return stepLength - sampleCount; }

    /** Moves matchDb one sample toward its target. */
    void update (double squeeze, double makeUpDb) noexcept
    {
        updateWithLoss (squeeze, lossAt (squeeze), makeUpDb);
    }

    /** The measured loss update() uses at a squeeze above 0; it changes only with a step. */
    double lossAt (double squeeze) noexcept
    {
        if (! lossValid || ! (squeeze > 0.0))
            return 0.0;
        const double x = std::clamp (18.0 * squeeze, 0.0, 18.0);
        const int j = std::min (static_cast<int> (x), 17);
        if (j != lossPairIndex)
            lossPair (j);
        return lossPairDb[0] + (lossPairDb[1] - lossPairDb[0]) * (x - j);
    }

    /** The loss of candidate i in dB, 10 log10 (inputSlow2 / candidateSlow2[i]) as of the last
        step that measured one (where every slow average was above 0). */
    double lossDb (int i) const noexcept;

    /** update() for a squeeze above 0, with lossAt (squeeze) already looked up. */
    void updateSqueezing (double loss, double makeUpDb) noexcept
    {
        const double target = lossValid ? loss - makeUpDb : startDb;
        const double blended = std::clamp (startDb + (target - startDb) * blendWeight, -12.0, 12.0);
        matchDb += (blended - matchDb) * matchCoef;
    }

    /** update() with lossAt (squeeze) already looked up. */
    void updateWithLoss (double squeeze, double loss, double makeUpDb) noexcept
    {
        if (! (squeeze > 0.0))
        {
            matchDb += (0.0 - matchDb) * matchCoef;
            if (std::abs (matchDb) < 1e-4)
                matchDb = 0.0;
            return;
        }

        updateSqueezing (loss, makeUpDb);
    }

    /** Forgets the analysis and restarts the blend from start. */
    void reset (double start) noexcept;

    /** Adopts a saved correction, clamped to +-12 dB. */
    void restore (float savedMatchDb) noexcept;

    double getMatchDb() const noexcept { return matchDb; }
    double getStartDb() const noexcept { return startDb; }
    bool isLossValid() const noexcept { return lossValid; }
    double getActiveSeconds() const noexcept { return activeSeconds; }
    double getBlendWeight() const noexcept { return blendWeight; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getSampleCount() const noexcept { return sampleCount; }
    double getInputSum() const noexcept { return inputSum; }
    double getInputSlow2() const noexcept { return inputSlow2; }
    const CandidateBank::Values& candidateReductions() const noexcept { return bank.reductions(); }
    const double (&candidateSlowAverages() const noexcept)[numCandidates] { return candidateSlow2; }

private:
    void step() noexcept;
    void lossPair (int j) noexcept;

    double sampleRate = 44100.0;
    KWeighting weighting;
    double reductionCoef = 0.0;
    double stepCoef = 0.0;
    double matchCoef = 0.0;
    double stepBlend = 0.0; // 1 - exp(-d) for the seconds d of one step
    CandidateBank bank;
    double candidateSlow1[numCandidates] {};
    double candidateSlow2[numCandidates] {};
    // The slow averages the losses come from: candidateSlow2 and then inputSlow2, as of the
    // last step that measured them. The losses are worked out only where they are used.
    double lossBasis[numCandidates + 1] {};
    double inputSum = 0.0;
    double inputSlow1 = 0.0, inputSlow2 = 0.0;
    int sampleCount = 0;
    double activeSeconds = 0.0;
    double blendWeight = 0.0;
    double startDb = 0.0;
    double matchDb = 0.0;
    bool lossValid = false;
    int lossPairIndex = -1; // the candidates whose losses lossPairDb holds, -1 for none
    double lossPairDb[2] {};
};

} // namespace tessock::engine
