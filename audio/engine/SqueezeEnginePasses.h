// The per-sample passes of the squeeze's block loop, over the instruction set of the unit that
// includes this file. Each chunk of samples goes through in passes, so that the logarithms and
// exponentials of many samples run side by side; every sample sees exactly the operations of a
// one-by-one loop, in this order per sample: squeeze glide, mean square, part tracker, detector,
// level, reduction, make-up, gain, weighting, hiss, output, analysis, match.
#pragma once

#include "SqueezeCurve.h"
#include "SqueezeEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
 #include <immintrin.h>
#endif

namespace tessock::engine
{
// The AVX2 unit takes every inline helper into its passes: an out-of-line copy compiled there
// could stand in for the baseline's at link time and run on a processor without AVX2.
#if defined(__AVX2__)
 #define TESSOCK_PASSES_ENTRY __attribute__ ((flatten))
#else
 #define TESSOCK_PASSES_ENTRY
#endif

/** Two doubles of this unit's instruction set (only the passes' units include this file), and
    the widest vector of doubles it has. */
using PassPair = kernels::Lanes<double, 2>;
#if defined(__AVX2__)
using PassWide = kernels::Lanes<double, 4>;
#else
using PassWide = PassPair;
#endif

template <typename Isa, int n>
TESSOCK_PASSES_ENTRY void SqueezeEngine::run (float* const* channels, int numSamples, int64_t position) noexcept
{
    Running r { squeeze, power, envelope, reductionDb, 0.0, 0.0, 0.0f, static_cast<uint64_t> (position) * HissGenerator::counterStep };
    Chunk c;
    for (int begin = 0; begin < numSamples; begin += chunkLength)
    {
        c.count = std::min (chunkLength, numSamples - begin);
        c.io[0] = channels[0] + begin;
        c.io[1] = channels[n - 1] + begin;
        c.steady = r.smoothed == squeezeTarget;

        if (c.steady)
            trackAndDetect<Isa, n, false> (c, r);
        else
            trackAndDetect<Isa, n, true> (c, r);
        decibels (c.levelAt, c.count);
        if (! (c.steady && makeUpsNearAnchor<Isa> (c)))
            makeUps (c.squeezeAt, c.partAt, c.makeUpAt, c.count);

        weightAndHiss<Isa, n> (c, r.counter);
        if (c.steady && r.smoothed > 0.0)
        {
            reduceAndMatch<Isa, true> (c, r);
            std::fill_n (c.activeAt, c.count, true); // a squeeze that holds above 0 keeps every sample active
        }
        else
            reduceAndMatch<Isa, false> (c, r);
        gains (c.gainDbAt, c.gainAt, c.count);
        addHissAndGain<Isa, n> (c, r, r.counter);
        r.counter += static_cast<uint64_t> (c.count) * HissGenerator::counterStep;
    }

    squeeze = r.smoothed;
    power = r.detectorPower;
    envelope = r.envelope;
    reductionDb = r.reduction;
    blockPeakReductionDb = static_cast<float> (r.highest); // the float rounding of the largest reduction is the largest rounded one
    blockInputPeak = static_cast<float> (r.inputPeak);     // exact: the largest of widened floats
    blockOutputPeak = r.outputPeak;
}

template <typename Isa>
bool SqueezeEngine::makeUpsNearAnchor (Chunk& c) noexcept
{
    if (! (c.squeezeAt[0] == anchorSqueeze))
        return false;
    // The expansion for every sample while testing that each lies within reach (a NaN does not).
    using Wide = PassWide;
    const Wide low = Wide::broadcast (anchorLow), high = Wide::broadcast (anchorHigh), anchor = Wide::broadcast (anchorPartDb);
    Wide inside = lessEqual (low, low);
    int k = 0;
    for (; k + Wide::size <= c.count; k += Wide::size)
    {
        const Wide part = Wide::load (c.partAt + k);
        inside = inside & lessThan (low, part) & lessEqual (part, high);
        nearAnchor (part - anchor).store (c.makeUpAt + k);
    }
    bool within = allLanes (inside);
    for (; k < c.count; ++k)
    {
        const double part = c.partAt[k];
        within = within && part > anchorLow && part <= anchorHigh;
        c.makeUpAt[k] = nearAnchor (part - anchorPartDb);
    }
    return within;
}

// The squeeze glide, the part tracker and the detector envelope. A squeeze already on its target
// stays there exactly: that pass leaves the glide out. A chunk found all finite by the scan runs
// without the per-sample tests for samples that are not.
template <typename Isa, int n, bool gliding>
void SqueezeEngine::trackAndDetect (Chunk& c, Running& r) noexcept
{
    c.anyNonFinite = scanInput<Isa, n> (c, r.inputPeak);
    if (c.anyNonFinite)
        trackAndDetectSamples<Isa, n, gliding, true> (c, r);
    else
        trackAndDetectSamples<Isa, n, gliding, false> (c, r);
}

template <typename Isa, int n, bool gliding, bool checked>
void SqueezeEngine::trackAndDetectSamples (Chunk& c, Running& r) noexcept
{
    // Working copies in locals: the compiler cannot keep members in registers across the stores
    // into the chunk's arrays.
    double smoothed = r.smoothed, detectorPower = r.detectorPower, env = r.envelope;
    PartTracker::Running tracking = partTracker.begin();
    bool anyNewPart = false;
    for (int k = 0; k < c.count; ++k)
    {
        if constexpr (gliding)
        {
            smoothed += (squeezeTarget - smoothed) * squeezeCoef;
            if (std::abs (smoothed - squeezeTarget) < 1e-6)
                smoothed = squeezeTarget;
        }
        c.squeezeAt[k] = smoothed;

        // The tracker sees the plain mean square (and drops it when not finite); the detector
        // counts a non-finite sample as 0 so it never holds a NaN.
        const MeanSquares m = meanSquares<Isa, n, checked> (c, k);
        const bool newPart = partTracker.add<checked> (tracking, m.all);
        c.newPartAt[k] = newPart;
        anyNewPart = anyNewPart || newPart;
        c.partAt[k] = tracking.smoothedPartDb;

        detectorPower += (m.finite - detectorPower) * attackCoef;
        if (detectorPower > env)
            env = detectorPower;
        else
            env += (detectorPower - env) * releaseCoef;
        if (env < 1e-15)
            env = 0.0;
        c.levelAt[k] = std::max (1e-15, env);
    }
    partTracker.end (tracking);
    c.anyNewPart = anyNewPart;
    r.smoothed = smoothed, r.detectorPower = detectorPower, r.envelope = env;
}

// The chunk's input peak and whether it holds a sample that is not finite; stereo also widens the
// samples into pairs for the passes that follow. The peak takes the magnitudes (sign bits cleared)
// and keeps its value where a sample is a NaN, in whatever order it meets them.
template <typename Isa, int n>
bool SqueezeEngine::scanInput (Chunk& c, double& inputPeak) noexcept
{
    const PassPair signBit = PassPair::broadcast (-0.0), zero = PassPair::broadcast (0.0);
    PassPair peak = PassPair::broadcast (inputPeak);
    PassPair finite = lessEqual (zero, zero);
    int k = 0;
    if constexpr (n == 2)
    {
#if defined(__AVX2__)
        // Four frames at a time; x - x is +0 for a finite float and a NaN for any other.
        const __m128 floatSign = _mm_set1_ps (-0.0f);
        __m128 peaks = _mm_setzero_ps(), nonFinite = _mm_setzero_ps();
        for (; k + 4 <= c.count; k += 4)
        {
            const __m128 left = _mm_loadu_ps (c.io[0] + k), right = _mm_loadu_ps (c.io[1] + k);
            peaks = _mm_max_ps (_mm_andnot_ps (floatSign, left), peaks);
            peaks = _mm_max_ps (_mm_andnot_ps (floatSign, right), peaks);
            nonFinite = _mm_or_ps (nonFinite, _mm_or_ps (_mm_sub_ps (left, left), _mm_sub_ps (right, right)));
            _mm256_store_pd (c.inputAt + 2 * k, _mm256_cvtps_pd (_mm_unpacklo_ps (left, right)));
            _mm256_store_pd (c.inputAt + 2 * k + 4, _mm256_cvtps_pd (_mm_unpackhi_ps (left, right)));
        }
        const __m128 highest = _mm_max_ps (peaks, _mm_movehl_ps (peaks, peaks));
        const float peakFloat = std::max (_mm_cvtss_f32 (highest), _mm_cvtss_f32 (_mm_shuffle_ps (highest, highest, 1)));
        peak = max (PassPair::broadcast (peakFloat), peak);
        if (_mm_movemask_ps (_mm_cmpunord_ps (nonFinite, nonFinite)) != 0)
            finite = zero;
#endif
        for (; k < c.count; ++k)
        {
            const PassPair x = PassPair::fromFloats (c.io[0][k], c.io[1][k]);
            x.store (c.inputAt + 2 * k);
            peak = max (clearWhere (signBit, x), peak);
            finite = finite & lessEqual (x - x, zero);
        }
    }
    else
    {
        for (; k + 1 < c.count; k += 2)
        {
            const PassPair x = PassPair::fromFloats (c.io[0][k], c.io[0][k + 1]);
            peak = max (clearWhere (signBit, x), peak);
            finite = finite & lessEqual (x - x, zero);
        }
        if (k < c.count)
        {
            const PassPair x = PassPair::broadcast (c.io[0][k]);
            peak = max (clearWhere (signBit, x), peak);
            finite = finite & lessEqual (x - x, zero);
        }
    }
    inputPeak = std::max (peak.low(), peak.high());
    return ! allLanes (finite);
}

template <typename Isa, int n, bool checked>
SqueezeEngine::MeanSquares SqueezeEngine::meanSquares (const Chunk& c, int k) noexcept
{
    if constexpr (n == 2)
    {
        const PassPair x = PassPair::load (c.inputAt + 2 * k);
        const PassPair squares = x * x;
        const double sum = squares.low() + squares.high();
        if (! checked || sum - sum == 0.0)
            return { sum / n, sum / n };
        // A channel not finite: only the finite ones count.
        const PassPair finite = squares & lessEqual (x - x, PassPair::broadcast (0.0));
        return { sum / n, (finite.low() + finite.high()) / n };
    }
    else
    {
        const double x = c.io[0][k];
        const double square = x * x;
        if (! checked || square - square == 0.0)
            return { square, square };
        return { square, 0.0 };
    }
}

// The reduction, the loudness match and the gain in dB of each sample. The analysis takes its
// samples in runs that end where its step or a new part falls: the match's update of every sample
// but a run's last cannot see what the analysis does with the run. The match's loss changes only
// with a step, so while the squeeze holds it is looked up once per run.
template <typename Isa, bool holding>
void SqueezeEngine::reduceAndMatch (Chunk& c, Running& r) noexcept
{
    for (int k = 0; k < c.count;)
    {
        if (c.newPartAt[k])
            loudnessMatch.reset (0.0);
        int end = std::min (c.count, k + loudnessMatch.samplesToStep());
        if (c.anyNewPart)
            for (int j = k + 1; j < end; ++j)
                if (c.newPartAt[j])
                {
                    end = j;
                    break;
                }
        // The step's sum of weighted powers goes along with the reduction's chains, which leave
        // room for it, rather than in a loop of its own before the bank's work.
        double inputSum = loudnessMatch.getInputSum();
        reduceAndGain<Isa, holding> (c, r, k, end - 1, loudnessMatch.lossAt (c.squeezeAt[k]), &inputSum);
        inputSum += c.weightedAt[end - 1];
        loudnessMatch.addSummedSamples (c.weightedAt + k, c.levelAt + k, end - k, inputSum);
        reduceAndGain<Isa, holding> (c, r, end - 1, end, loudnessMatch.lossAt (c.squeezeAt[k]), nullptr);
        k = end;
    }
}

template <typename Isa, bool holding>
void SqueezeEngine::reduceAndGain (Chunk& c, Running& r, int from, int to, double loss, double* inputSum) noexcept
{
    double reduction = r.reduction, highest = r.highest;
    double sum = inputSum != nullptr ? *inputSum : 0.0;
    const double threshold = curve::thresholdRangeDb * r.smoothed;
    for (int k = from; k < to; ++k)
    {
        const double s = c.squeezeAt[k];
        double targetDb;
        if constexpr (holding)
            targetDb = curve::reductionSlope * std::max (c.levelAt[k] + threshold, 0.0);
        else
        {
            c.activeAt[k] = s > 0.0 || loudnessMatch.getMatchDb() != 0.0;
            targetDb = s > 0.0 ? curve::reductionSlope * std::max (c.levelAt[k] + curve::thresholdRangeDb * s, 0.0) : 0.0;
        }
        reduction += (targetDb - reduction) * reductionCoef;
        highest = std::max (highest, reduction);
        sum += c.weightedAt[k];
        c.gainDbAt[k] = c.makeUpAt[k] - reduction + loudnessMatch.getMatchDb();
        if constexpr (holding)
            loudnessMatch.updateSqueezing (loss, c.makeUpAt[k]);
        else
            loudnessMatch.updateWithLoss (s, c.steady ? loss : loudnessMatch.lossAt (s), c.makeUpAt[k]);
    }
    r.reduction = reduction, r.highest = highest;
    if (inputSum != nullptr)
        *inputSum = sum;
}

// The loudness weighting of each sample; in stereo also the hiss, both channels' filters in one
// value each and in one loop with the weighting, so that all their chains overlap. Mono adds its
// hiss with the gain.
template <typename Isa, int n>
void SqueezeEngine::weightAndHiss (Chunk& c, uint64_t counter) noexcept
{
    if constexpr (n == 2 && PassWide::size == 4)
    {
        if (c.anyNonFinite)
            weightAndHissStaggered<Isa, true> (c, counter);
        else
            weightAndHissStaggered<Isa, false> (c, counter);
    }
    else if constexpr (n == 2)
    {
        if (c.anyNonFinite)
            weightAndHissStereo<Isa, true> (c, counter);
        else
            weightAndHissStereo<Isa, false> (c, counter);
    }
    else
    {
        // A non-finite sample counts as 0; the detector pass found whether the chunk has any.
        const bool masked = c.anyNonFinite;
        for (int k = 0; k < c.count; ++k)
        {
            const float x = c.io[0][k];
            const double y = loudnessMatch.weight (0, ! masked || std::isfinite (x) ? static_cast<double> (x) : 0.0);
            c.weightedAt[k] = y * y;
        }
    }
}

template <typename Isa, bool masked>
void SqueezeEngine::weightAndHissStereo (Chunk& c, uint64_t counter) noexcept
{
    // Every filter value in a variable of its own, so that the loop keeps them all in registers.
    KWeighting& weighter = loudnessMatch.kWeighting();
    auto weighting = weighter.beginStereo();
    const auto wc = weighting.c;
    PassPair s0 = weighting.s0, s1 = weighting.s1, s2 = weighting.s2, s3 = weighting.s3;
    auto hissState = hiss.beginStereo();
    const auto hc = hissState.c;
    HissGenerator::Pair lastWhite = hissState.lastWhite, highPassed = hissState.highPassed;
    HissGenerator::Pair delay1 = hissState.delay1, delay2 = hissState.delay2;
    const uint64_t seed0 = hiss.channelSeed[0], seed1 = hiss.channelSeed[1];

    const PassPair zero = PassPair::broadcast (0.0);
    const int count = c.count;
    for (int k = 0; k < count; ++k, counter += HissGenerator::counterStep)
    {
        const PassPair raw = PassPair::load (c.inputAt + 2 * k);
        // A non-finite sample counts as 0 (a chunk of finite ones needs no mask).
        const PassPair x = masked ? raw & lessEqual (raw - raw, zero) : raw;
        const PassPair y = KWeighting::weightStereo (wc, x, s0, s1, s2, s3);
        const PassPair squares = y * y;
        c.weightedAt[k] = (squares.low() + squares.high()) * 0.5;
        HissGenerator::nextStereo (hc, seed0, seed1, counter, lastWhite, highPassed, delay1, delay2).store (c.hissAt + 2 * k);
    }
    weighting.s0 = s0, weighting.s1 = s1, weighting.s2 = s2, weighting.s3 = s3;
    weighter.endStereo (weighting);
    hissState.lastWhite = lastWhite, hissState.highPassed = highPassed, hissState.delay1 = delay1, hissState.delay2 = delay2;
    hiss.endStereo (hissState);
}

#if defined(__AVX2__)
// The stereo weighting and hiss of weightAndHissStereo with both weighting stages in one vector of
// four: the shelf of sample k on both channels beside the high-pass of sample k - 1, so that one
// instruction does the work of two and each lane still sees exactly its stage's operations. The
// chunk's first shelf and last high-pass run alone, so the filters' state stays per stage.
template <typename Isa, bool masked>
void SqueezeEngine::weightAndHissStaggered (Chunk& c, uint64_t counter) noexcept
{
    using Wide = PassWide;
    auto joined = [] (PassPair low, PassPair high) { return Wide { _mm256_insertf128_pd (_mm256_castpd128_pd256 (low.v), high.v, 1) }; };
    auto lowHalf = [] (Wide w) { return PassPair { _mm256_castpd256_pd128 (w.v) }; };
    auto highHalf = [] (Wide w) { return PassPair { _mm256_extractf128_pd (w.v, 1) }; };

    KWeighting& weighter = loudnessMatch.kWeighting();
    auto weighting = weighter.beginStereo();
    const auto wc = weighting.c;
    const Wide b0 = joined (wc.b10, wc.b20), b1 = joined (wc.b11, wc.b21), b2 = joined (wc.b12, wc.b22);
    const Wide a1 = joined (wc.a11, wc.a21), a2 = joined (wc.a12, wc.a22);
    auto hissState = hiss.beginStereo();
    const auto hc = hissState.c;
    HissGenerator::Pair lastWhite = hissState.lastWhite, highPassed = hissState.highPassed;
    HissGenerator::Pair delay1 = hissState.delay1, delay2 = hissState.delay2;
    const uint64_t seed0 = hiss.channelSeed[0], seed1 = hiss.channelSeed[1];

    const PassPair zero = PassPair::broadcast (0.0);
    const int count = c.count;
    auto input = [&c, zero] (int k) {
        const PassPair raw = PassPair::load (c.inputAt + 2 * k);
        return masked ? raw & lessEqual (raw - raw, zero) : raw; // a non-finite sample counts as 0
    };
    auto store = [&c] (int k, PassPair y) {
        const PassPair squares = y * y;
        c.weightedAt[k] = (squares.low() + squares.high()) * 0.5;
    };

    PassPair shelved = KWeighting::stage (wc.b10, wc.b11, wc.b12, wc.a11, wc.a12, input (0), weighting.s0, weighting.s1);
    Wide d0 = joined (weighting.s0, weighting.s2), d1 = joined (weighting.s1, weighting.s3);
    HissGenerator::nextStereo (hc, seed0, seed1, counter, lastWhite, highPassed, delay1, delay2).store (c.hissAt);
    for (int k = 1; k < count; ++k)
    {
        counter += HissGenerator::counterStep;
        const Wide y = KWeighting::stage (b0, b1, b2, a1, a2, joined (input (k), shelved), d0, d1);
        shelved = lowHalf (y);
        store (k - 1, highHalf (y));
        HissGenerator::nextStereo (hc, seed0, seed1, counter, lastWhite, highPassed, delay1, delay2).store (c.hissAt + 2 * k);
    }
    weighting.s0 = lowHalf (d0), weighting.s1 = lowHalf (d1), weighting.s2 = highHalf (d0), weighting.s3 = highHalf (d1);
    store (count - 1, KWeighting::stage (wc.b20, wc.b21, wc.b22, wc.a21, wc.a22, shelved, weighting.s2, weighting.s3));
    weighter.endStereo (weighting);
    hissState.lastWhite = lastWhite, hissState.highPassed = highPassed, hissState.delay1 = delay1, hissState.delay2 = delay2;
    hiss.endStereo (hissState);
}
#endif

// The hiss enters before the gain, so the make-up lifts it and the reduction pushes it down with
// the drums.
template <typename Isa, int n>
void SqueezeEngine::addHissAndGain (Chunk& c, Running& r, uint64_t counter) noexcept
{
    if constexpr (n == 2)
    {
        int k = 0;
#if defined(__SSE2__)
        // Four frames at a time: the hiss pairs parted into channels, the gain taken where active.
        const __m128 signBit = _mm_set1_ps (-0.0f);
        const __m128i none = _mm_setzero_si128();
        __m128 peaks4 = _mm_set1_ps (r.outputPeak);
        for (; k + 4 <= c.count; k += 4)
        {
            const __m128 hiss01 = _mm_load_ps (c.hissAt + 2 * k), hiss23 = _mm_load_ps (c.hissAt + 2 * k + 4);
            const __m128 left = _mm_add_ps (_mm_loadu_ps (c.io[0] + k), _mm_shuffle_ps (hiss01, hiss23, _MM_SHUFFLE (2, 0, 2, 0)));
            const __m128 right = _mm_add_ps (_mm_loadu_ps (c.io[1] + k), _mm_shuffle_ps (hiss01, hiss23, _MM_SHUFFLE (3, 1, 3, 1)));
            int32_t flags;
            std::memcpy (&flags, c.activeAt + k, sizeof (flags));
            const __m128i flagLanes = _mm_unpacklo_epi16 (_mm_unpacklo_epi8 (_mm_cvtsi32_si128 (flags), none), none);
            const __m128 active = _mm_castsi128_ps (_mm_cmpgt_epi32 (flagLanes, none));
            const __m128 gain = _mm_loadu_ps (c.gainAt + k);
            auto gained = [active, gain] (__m128 y) { return _mm_or_ps (_mm_and_ps (active, _mm_mul_ps (y, gain)), _mm_andnot_ps (active, y)); };
            const __m128 outLeft = gained (left), outRight = gained (right);
            _mm_storeu_ps (c.io[0] + k, outLeft);
            _mm_storeu_ps (c.io[1] + k, outRight);
            peaks4 = _mm_max_ps (_mm_andnot_ps (signBit, outLeft), peaks4); // a NaN keeps the peak
            peaks4 = _mm_max_ps (_mm_andnot_ps (signBit, outRight), peaks4);
        }
        const __m128 halves = _mm_max_ps (peaks4, _mm_movehl_ps (peaks4, peaks4));
        r.outputPeak = std::max (_mm_cvtss_f32 (halves), _mm_cvtss_f32 (_mm_shuffle_ps (halves, halves, 1)));
#endif
        using Floats = HissGenerator::Pair;
        Floats peaks = Floats::broadcast (r.outputPeak);
        for (; k < c.count; ++k)
        {
            Floats y = Floats::pair (c.io[0][k], c.io[1][k]) + Floats::load (c.hissAt + 2 * k);
            if (c.activeAt[k])
                y = y * Floats::broadcast (c.gainAt[k]);
            c.io[0][k] = y.low();
            c.io[1][k] = y.high();
            peaks = max (magnitude (y), peaks); // a NaN keeps the peak
        }
        r.outputPeak = std::max (peaks.low(), peaks.high());
    }
    else
    {
        float peak = r.outputPeak;
        for (int k = 0; k < c.count; ++k, counter += HissGenerator::counterStep)
        {
            const float out = c.io[0][k] + hiss.next (0, counter);
            c.io[0][k] = c.activeAt[k] ? out * c.gainAt[k] : out;
            peak = std::max (peak, std::abs (c.io[0][k])); // std::max keeps the peak where it is a NaN
        }
        r.outputPeak = peak;
    }
}

/** The passes of this unit's instruction set. */
#define TESSOCK_DEFINE_PASSES(name) \
    const SqueezeEngine::Passes SqueezeEngine::name { &SqueezeEngine::run<kernels::Isa, 1>, &SqueezeEngine::run<kernels::Isa, 2> }

} // namespace tessock::engine
