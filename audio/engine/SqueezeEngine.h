// The squeeze: a linked feed-forward compressor (its curve in SqueezeCurve.h) whose threshold and make-up move together,
// with a loudness correction and a timeline-locked hiss added before the gain.
#pragma once

#include "HissGenerator.h"
#include "LoudnessMatch.h"
#include "PartTracker.h"

#include <cstdint>
#include <limits>
#include <type_traits>

namespace tessock::engine
{
class SqueezeEngine
{
public:
    void prepare (double sampleRate, uint64_t seed);
    void reseed (uint64_t seed);
    void setSqueeze (double normalised) noexcept { squeezeTarget = normalised; }
    void restorePart (float levelDb, double seconds, float matchDb);
    void process (float* const* channels, int numChannels, int numSamples, int64_t position) noexcept;

    double getPartLevelDb() const noexcept { return partTracker.partDb; }
    double getPartSeconds() const noexcept { return partTracker.partSeconds; }
    double getMatchDb() const noexcept { return loudnessMatch.getMatchDb(); }
    float getBlockPeakReductionDb() const noexcept { return blockPeakReductionDb; }
    /** The largest magnitude of the channels it processed in the last block, before and after;
        a NaN sample does not count. */
    float getBlockInputPeak() const noexcept { return blockInputPeak; }
    float getBlockOutputPeak() const noexcept { return blockOutputPeak; }

    /** The make-up gain in dB for a squeeze (0..1) at a part level; pure, any thread. */
    static double makeUpDb (double squeeze, double partLevelDb) noexcept;
    /** makeUpDb for a run of points as the block loop takes them: within 2e-14 of it, cheaper
        while the points glide in small steps (each run picks up from the last one's point). */
    void makeUps (const double* squeezeAt, const double* partAt, double* makeUpAt, int count) noexcept;

    /** The rate in force (a rate that is not a positive number counts as 44100). */
    double getSampleRate() const noexcept { return sampleRate; }
    /** The squeeze in force, gliding towards the one last set. */
    double getSqueeze() const noexcept { return squeeze; }
    /** The detector's smoothed power and its envelope, and the smoothed gain reduction (dB). */
    double getDetectorPower() const noexcept { return power; }
    double getEnvelope() const noexcept { return envelope; }
    double getReductionDb() const noexcept { return reductionDb; }
    const PartTracker& getPartTracker() const noexcept { return partTracker; }
    const LoudnessMatch& getLoudnessMatch() const noexcept { return loudnessMatch; }
    const HissGenerator& getHiss() const noexcept { return hiss; }

private:
    double sampleRate = 44100.0;
    double attackCoef = 0.0;
    double releaseCoef = 0.0;
    double reductionCoef = 0.0;
    double squeezeCoef = 0.0;
    double power = 0.0;
    double envelope = 0.0;
    double reductionDb = 0.0;
    double squeeze = 0.4;
    double squeezeTarget = 0.4;
    PartTracker partTracker;
    LoudnessMatch loudnessMatch;
    float blockPeakReductionDb = 0.0f;
    HissGenerator hiss;
    float blockInputPeak = 0.0f, blockOutputPeak = 0.0f;

    static constexpr int chunkLength = 64; // samples per pass of the block loop, so the scratch stays small

    /** What the block loop carries from chunk to chunk, in locals rather than members. */
    struct Running
    {
        double smoothed, detectorPower, envelope, reduction;
        double highest;   // largest reduction of the block
        double inputPeak; // largest input magnitude of the block
        float outputPeak;
        uint64_t counter; // hiss counter of the chunk's first sample
    };

    /** One chunk's samples and what each pass leaves for the next. */
    struct Chunk
    {
        int count = 0;
        float* io[2] {};
        bool steady = false, anyNewPart = false, anyNonFinite = false;
        alignas (32) double squeezeAt[chunkLength], partAt[chunkLength], levelAt[chunkLength], makeUpAt[chunkLength];
        alignas (32) double weightedAt[chunkLength], gainDbAt[chunkLength];
        alignas (32) double inputAt[2 * chunkLength]; // stereo: the samples widened, in pairs
        alignas (32) float gainAt[chunkLength], hissAt[2 * chunkLength];
        bool newPartAt[chunkLength], activeAt[chunkLength];
    };

    struct MeanSquares
    {
        double all, finite; // over the channels; finite counts a non-finite sample as 0
    };

    // The per-sample passes, built once per instruction set (Isa is kernels::Isa of the unit that
    // instantiates them: SqueezeEngineRun.cpp for the baseline, SqueezeEngineRunAvx2.cpp with -mavx2).
    template <typename Isa, int numChannels>
    void run (float* const* channels, int numSamples, int64_t position) noexcept;
    template <typename Isa, int numChannels, bool gliding>
    void trackAndDetect (Chunk& c, Running& r) noexcept;
    template <typename Isa, int numChannels, bool gliding, bool checked>
    void trackAndDetectSamples (Chunk& c, Running& r) noexcept;
    template <typename Isa, int numChannels>
    static bool scanInput (Chunk& c, double& inputPeak) noexcept;
    template <typename Isa, int numChannels, bool checked>
    static MeanSquares meanSquares (const Chunk& c, int k) noexcept;
    template <typename Isa, bool holding>
    void reduceAndMatch (Chunk& c, Running& r) noexcept;
    template <typename Isa, bool holding>
    void reduceAndGain (Chunk& c, Running& r, int from, int to, double loss, double* inputSum) noexcept;
    template <typename Isa, int numChannels>
    void weightAndHiss (Chunk& c, uint64_t counter) noexcept;
    template <typename Isa, bool masked>
    void weightAndHissStereo (Chunk& c, uint64_t counter) noexcept;
    template <typename Isa, bool masked>
    void weightAndHissStaggered (Chunk& c, uint64_t counter) noexcept;
    template <typename Isa, int numChannels>
    void addHissAndGain (Chunk& c, Running& r, uint64_t counter) noexcept;

    /** The block loops of one instruction set, for one and two channels. */
    struct Passes
    {
        void (SqueezeEngine::*mono) (float* const*, int, int64_t) noexcept;
        void (SqueezeEngine::*stereo) (float* const*, int, int64_t) noexcept;
    };
    static const Passes baselinePasses;
#if defined(__x86_64__) && defined(__GNUC__)
    static const Passes widePasses; // -mavx2 (VEX encoding, no fused multiply-adds): the same roundings
#endif
    static const Passes& chosenPasses() noexcept;

    // In place, 10 log10 of positive levels; gains as floats from dB. Both may write spare lanes
    // up to the next multiple of four.
    void decibels (double* values, int count) const noexcept;
    void gains (double* gainDb, float* gain, int count) const noexcept;

    /** makeUpDb to within 2e-14, cheaper while the part level glides in small steps. */
    double makeUpNear (double squeezeAmount, double partLevelDb) noexcept;
    /** The expansion around the anchor at d dB from it, on one value or a vector. */
    template <typename T>
    T nearAnchor (T d) const noexcept
    {
        auto c = [] (double v) { if constexpr (std::is_same_v<T, double>) return v; else return T::broadcast (v); };
        return c (anchorValue) + d * (c (anchorSlope) + d * (c (anchorCurve) + d * c (anchorCubic)));
    }
    /** The same for a chunk whose squeeze holds at the anchor's and whose part levels all lie
        within its reach, tested once; false when they do not. */
    template <typename Isa>
    bool makeUpsNearAnchor (Chunk& c) noexcept;
    /** makeUpDb exactly, and a new expansion around this point. */
    double makeUpAnchored (double squeezeAmount, double partLevelDb) noexcept;

    // The make-up at the last exactly computed point, with its first three derivatives' Taylor
    // coefficients, and the range of levels (at that squeeze) over which the expansion is used.
    double anchorSqueeze = std::numeric_limits<double>::quiet_NaN(), anchorPartDb = 0.0;
    double anchorLow = 0.0, anchorHigh = 0.0;
    double anchorValue = 0.0, anchorSlope = 0.0, anchorCurve = 0.0, anchorCubic = 0.0;
    const engine::EngineKernels* kernels = &engine::engineKernels (1); // chosen at prepare
    const Passes* passes = &baselinePasses;                            // chosen at prepare
};

} // namespace tessock::engine
