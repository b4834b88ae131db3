// K-weighted measurement of the loudness the compressor takes away at 19 candidate thresholds,
// turned into a bounded correction matchDb.
#pragma once

#include <algorithm>
#include <cmath>

#include "EngineKernels.h"
#include "KWeighting.h"
#include "Lanes.h"

class LoudnessMatch
{
public:
    static constexpr int numCandidates = 19;
    /** The per-sample arrays carry one spare lane so candidates go through in groups of four. */
    static constexpr int paddedCandidates = 20;
    /** Samples per step of the slow averages (a power of two: the step's mean divides exactly). */
    static constexpr int stepLength = 32;

    using Biquad = BiquadCoefficients;

    void prepare (double sampleRate);

    /** The K-weighted sample for channel 0 or 1. */
    double weight (int channel, double x) noexcept
    {
        double* s = filterState[channel];
        return weighted (coefficientsAs<double>(), x, s[0], s[1], s[2], s[3]);
    }

    /** Both channels' weighting as the lanes of one pair, with its coefficients, held by a caller
        between beginStereo() and endStereo() so that a loop keeps it all in registers. */
    using Pair = kernels::Lanes<double, 2>;
    template <typename T>
    struct Coefficients
    {
        T b10, b11, b12, a11, a12, b20, b21, b22, a21, a22;
    };
    struct StereoWeighting
    {
        Coefficients<Pair> c;
        Pair s0, s1, s2, s3;
    };

    StereoWeighting beginStereo() const noexcept
    {
        const auto& f = filterState;
        return { coefficientsAs<Pair>(), Pair::pair (f[0][0], f[1][0]), Pair::pair (f[0][1], f[1][1]),
                 Pair::pair (f[0][2], f[1][2]), Pair::pair (f[0][3], f[1][3]) };
    }

    void endStereo (const StereoWeighting& w) noexcept
    {
        const Pair* lanes[4] = { &w.s0, &w.s1, &w.s2, &w.s3 };
        for (int i = 0; i < 4; ++i)
            filterState[0][i] = lanes[i]->low(), filterState[1][i] = lanes[i]->high();
    }

    /** weight() of channel 0 and 1 in the two lanes, with exactly its operations in each. */
    static Pair weightStereo (StereoWeighting& w, Pair x) noexcept { return weighted (w.c, x, w.s0, w.s1, w.s2, w.s3); }

    /** One sample of channel-averaged weighted power and the detector level in dB. */
    void addSample (double weightedPower, double levelDb) noexcept;

    /** The same as count calls of addSample, cheaper. */
    void addSamples (const double* weightedPower, const double* levelDb, int count) noexcept;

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

    double sampleRate = 44100.0;
    Biquad stage1;
    Biquad stage2;
    double filterState[2][4] {};
    double reductionCoef = 0.0;
    // A candidate's smoothing as r (1 - c) + 0.75 max (level + 2i, 0) c: the same step as
    // r + (target - r) c up to rounding, with one operation less in the chain from sample to sample.
    double reductionKeep = 1.0;
    double targetShare = 0.0;
    double stepCoef = 0.0;
    double matchCoef = 0.0;
    alignas (32) double candidateReductionDb[paddedCandidates] {};
    alignas (32) double candidateSum[paddedCandidates] {}; // complete only at a step boundary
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

    /** Longest Taylor series the candidate group uses for its spread (orders 0 to 9). */
    static constexpr int maxGroupOrder = engine::maxGroupOrder;

private:
    static double lanesOf (double x, double) noexcept { return x; }
    static Pair lanesOf (double x, Pair) noexcept { return Pair::broadcast (x); }

    template <typename T>
    Coefficients<T> coefficientsAs() const noexcept
    {
        auto c = [] (double v) { return lanesOf (v, T {}); };
        return { c (stage1.b0), c (stage1.b1), c (stage1.b2), c (stage1.a1), c (stage1.a2),
                 c (stage2.b0), c (stage2.b1), c (stage2.b2), c (stage2.a1), c (stage2.a2) };
    }

    /** The two stages in series, each a biquad in transposed direct form II with delays s0, s1
        (shelf) and s2, s3 (high-pass). */
    template <typename T>
    static T weighted (const Coefficients<T>& c, T x, T& s0, T& s1, T& s2, T& s3) noexcept
    {
        const T y1 = c.b10 * x + s0;
        s0 = c.b11 * x - c.a11 * y1 + s1;
        s1 = c.b12 * x - c.a12 * y1;
        const T y2 = c.b20 * y1 + s2;
        s2 = c.b21 * y1 - c.a21 * y2 + s3;
        s3 = c.b22 * y1 - c.a22 * y2;
        return y2;
    }

    void step() noexcept;
    void lossPair (int j) noexcept;
    int lossPairIndex = -1; // the candidates whose losses lossPairDb holds, -1 for none
    double lossPairDb[2] {};
    // The candidates from start on (a multiple of four) through count samples.
    void runCandidates (int start, int end, const double* p, const double* levelDb, int count) noexcept;

    // The candidate group: candidates from groupLow to the top one whose targets stayed
    // above 0 through this step. Their reductions differ from the top one's by a constant plus
    // a spread that shrinks by the smoothing factor each sample, so every one of their
    // exponentials is the top one's times a constant times a short series in the spread: the
    // step keeps the top candidate's sum weighted by powers of that factor (the moments) and
    // works out each member's reduction and sum when it leaves the group or the step ends.
    void formGroup() noexcept;
    int runGroup (const double* p, const double* levelDb, int count, bool kept) noexcept; // kept: all count samples keep the group
    void shrinkGroup (double levelDb) noexcept;
    void writeGroupReductions (int from, int to) noexcept;
    void closeGroupSums (int from, int to) noexcept;
    void endGroup() noexcept;

    // Candidates below zeroPrefix have added exactly p every sample of this step, so their
    // candidateSum is inputSum and is only written out when needed. Candidates below
    // firstLive hold a reduction of exactly 0.
    int zeroPrefix = paddedCandidates;
    int firstLive = numCandidates;
    const engine::EngineKernels* kernels = &engine::engineKernels (1); // chosen at prepare

    bool grouped = false;
    int groupLow = paddedCandidates;
    int groupSamples = 0; // samples of this step taken by the group
    int groupOrder = 0;
    double groupDelta[numCandidates] {}; // each member's spread at the step's start
    alignas (16) double groupMoments[maxGroupOrder + 1] {};
    // The smoothing factor's powers: shareOf[j][m] is ((1 - reductionCoef)^j)^m.
    alignas (16) double shareOf[stepLength + 1][maxGroupOrder + 1] {};
    double topRatio[numCandidates] {}; // exp(-c R_i) / exp(-c R_top) without the spread
};
