// K-weighting design, the candidate analysis and the blended correction.
#include "LoudnessMatch.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <type_traits>

#include "ExpLog.h"
#include "OnePole.h"

void LoudnessMatch::prepare (double rate)
{
    endGroup(); // with the old coefficient's powers
    sampleRate = rate;
    kernels = &engine::chosenEngineKernels();

    stage1 = kweighting::shelf (rate);
    stage2 = kweighting::highPass (rate);

    reductionCoef = onePoleCoefficient (0.002, rate);
    reductionKeep = 1.0 - reductionCoef;
    targetShare = 0.75 * reductionCoef;
    matchCoef = onePoleCoefficient (0.05, rate);
    stepCoef = 1.0 - std::exp (-static_cast<double> (stepLength) / (4.0 * rate));

    for (auto& channel : filterState)
        for (auto& value : channel)
            value = 0.0;
    sampleCount = 0;
    inputSum = 0.0;
    std::fill (std::begin (candidateSum), std::end (candidateSum), 0.0);
    zeroPrefix = paddedCandidates;

    const double factor = reductionKeep;
    double share = 1.0;
    for (auto& powers : shareOf)
    {
        double power = 1.0;
        for (auto& value : powers)
        {
            value = power;
            power *= share;
        }
        share *= factor;
    }
    for (int i = 0; i < numCandidates; ++i)
        topRatio[i] = std::exp (1.5 * (numCandidates - 1 - i) * 0.23025850929940458);
}

namespace
{
alignas (32) constexpr double twiceIndex[LoudnessMatch::paddedCandidates] = { 0, 2, 4, 6, 8, 10, 12, 14, 16, 18,
                                                                              20, 22, 24, 26, 28, 30, 32, 34, 36, 38 };
constexpr double dbToNeper = 0.23025850929940458; // ln(10) / 10

/** First candidate whose target reduction is above 0 at this level (paddedCandidates if none),
    decided by the same comparison the target uses. */
int firstReducingCandidate (double levelDb) noexcept
{
    if (! (levelDb > -38.0)) // no candidate, the spare one included, reduces (a NaN included)
        return LoudnessMatch::paddedCandidates;
    int i = static_cast<int> (std::clamp (-levelDb * 0.5, 0.0, static_cast<double> (LoudnessMatch::paddedCandidates)));
    while (i > 0 && levelDb + 2.0 * (i - 1) > 0.0)
        --i;
    while (i < LoudnessMatch::paddedCandidates && ! (levelDb + 2.0 * i > 0.0))
        ++i;
    return i;
}

constexpr int topCandidate = LoudnessMatch::numCandidates - 1;

// Levels and reductions (dB) up to which the group's factors all stay normal numbers.
constexpr double groupLimitDb = 3000.0;

// The largest spread c |delta| for which the Taylor series of exp of each order stays within
// about 1e-15 of it.
constexpr double orderReach[LoudnessMatch::maxGroupOrder + 1] = { 1e-15, 4.0e-8, 1.6e-5, 3.5e-4, 2.3e-3,
                                                                  8.5e-3, 2.2e-2, 4.5e-2, 8.0e-2, 0.13 };
constexpr double inverseFactorial[LoudnessMatch::maxGroupOrder + 1] = { 1.0, 1.0, 1.0 / 2, 1.0 / 6, 1.0 / 24, 1.0 / 120,
                                                                        1.0 / 720, 1.0 / 5040, 1.0 / 40320, 1.0 / 362880 };

/** A group member's level test: its target is above 0 (as the target computes it) and
    the level is within the group's range; a NaN fails it. */
inline bool keepsGroup (double levelDb, int i) noexcept
{
    return levelDb + twiceIndex[i] >= 0.0 && levelDb <= groupLimitDb;
}

} // namespace

void LoudnessMatch::addSample (double p, double levelDb) noexcept
{
    addSamples (&p, &levelDb, 1);
}

void LoudnessMatch::addSamples (const double* p, const double* levelDb, int count) noexcept
{
    while (count > 0)
    {
        const int n = std::min (count, stepLength - sampleCount);
        if (sampleCount == 0)
            formGroup();

        // Candidates below start hold no reduction now and get none in these samples: their sums
        // stay equal to inputSum. The rest go through one by one or in pairs, on either path (one
        // that holds and keeps 0 adds exactly p each sample), except the group's.
        // The first reducing candidate only moves down as the level rises: the run's loudest
        // sample decides, leaving NaNs out (a NaN level reduces nothing). The run's quietest is a
        // NaN if any level is.
        double loudest = -std::numeric_limits<double>::infinity(), quietest = std::numeric_limits<double>::infinity();
        bool unordered = false;
        int k0 = 0;
        {
            using Pair = kernels::Lanes<double, 2>;
            Pair high = Pair::broadcast (loudest), low = Pair::broadcast (quietest);
            Pair ordered = lessEqual (high, high);
            for (; k0 + 1 < n; k0 += 2)
            {
                const Pair v = Pair::load (levelDb + k0);
                high = max (v, high); // a NaN in v keeps high and low
                low = min (v, low);
                ordered = ordered & lessEqual (v, v);
            }
            loudest = std::max (high.low(), high.high());
            quietest = std::min (low.low(), low.high());
            unordered = ! allLanes (ordered);
        }
        for (int k = k0; k < n; ++k)
        {
            loudest = levelDb[k] > loudest ? levelDb[k] : loudest;
            quietest = levelDb[k] < quietest ? levelDb[k] : quietest;
            unordered = unordered || levelDb[k] != levelDb[k];
        }
        if (unordered)
            quietest = std::numeric_limits<double>::quiet_NaN();
        const int first = std::min (firstLive, firstReducingCandidate (loudest));
        const int start = std::min (first >= numCandidates ? paddedCandidates : first, zeroPrefix);
        if (start < zeroPrefix)
        {
            for (int i = start; i < zeroPrefix; ++i)
                candidateSum[i] = inputSum;
            zeroPrefix = start;
        }
        for (int k = 0; k < n; ++k)
            inputSum += p[k];

        // The group takes samples until one whose level drops its lowest members; those go on
        // one by one from that sample. Every sample sees the same operations however the
        // samples are split into runs.
        for (int k = 0; k < n;)
        {
            // When the whole run keeps the group, its samples need no test of their own.
            const bool kept = grouped && keepsGroup (quietest, groupLow) && keepsGroup (loudest, groupLow);
            const int taken = grouped ? runGroup (p + k, levelDb + k, n - k, kept) : n - k;
            const int end = grouped ? groupLow : numCandidates;
            if (start < end && taken > 0)
                runCandidates (start, end, p + k, levelDb + k, taken);
            k += taken;
            if (k < n)
                shrinkGroup (levelDb[k]);
        }
        if (grouped && sampleCount + n < stepLength) // a step's end works them out anyway
            writeGroupReductions (groupLow, topCandidate);

        int live = start;
        while (live < numCandidates && candidateReductionDb[live] == 0.0)
            ++live;
        firstLive = live;

        sampleCount += n;
        if (sampleCount >= stepLength)
        {
            if (grouped)
                closeGroupSums (groupLow, numCandidates);
            endGroup();
            step();
        }
        p += n, levelDb += n, count -= n;
    }
}

void LoudnessMatch::formGroup() noexcept
{
    grouped = false;
    // A member's reduction keeps at least this share of itself through a step (its targets
    // stay above 0). Members stay above 1e-3 dB, far from the snap to 0, and large beside the
    // rounding of the top reduction that their own is worked out from.
    const double kept = shareOf[stepLength][1];
    auto holds = [kept] (double r) { return r * kept > 1e-3 && r <= groupLimitDb; };
    const double top = candidateReductionDb[topCandidate];
    if (! holds (top))
        return;

    int low = topCandidate;
    double widest = 0.0;
    groupDelta[topCandidate] = 0.0;
    for (int i = topCandidate - 1; i >= 0; --i)
    {
        const double r = candidateReductionDb[i];
        const double delta = (r - top) + 1.5 * (topCandidate - i);
        const double spread = std::abs (delta * dbToNeper);
        if (! holds (r) || ! (spread <= orderReach[maxGroupOrder]))
            break;
        groupDelta[i] = delta;
        widest = std::max (widest, spread);
        low = i;
    }
    groupLow = low;
    groupOrder = 0;
    while (widest > orderReach[groupOrder])
        ++groupOrder;
    groupSamples = 0;
    std::fill (std::begin (groupMoments), std::end (groupMoments), 0.0);
    grouped = true;
}


int LoudnessMatch::runGroup (const double* p, const double* levelDb, int count, bool kept) noexcept
{
    // The top candidate's reduction goes exactly as a candidate's own smoothing computes it
    // (no snap: it stays well above it).
    engine::GroupRun run { groupMoments, shareOf, candidateReductionDb[topCandidate], groupSamples, groupOrder,
                           reductionKeep, targetShare, twiceIndex[topCandidate], twiceIndex[groupLow], groupLimitDb };
    const int taken = kernels->group (run, p, levelDb, count, kept);
    candidateReductionDb[topCandidate] = run.topReductionDb;
    groupSamples = run.samples;
    return taken;
}

void LoudnessMatch::shrinkGroup (double levelDb) noexcept
{
    int low = groupLow;
    while (low < numCandidates && ! keepsGroup (levelDb, low))
        ++low;
    const int to = std::min (low, numCandidates);
    closeGroupSums (groupLow, to);
    writeGroupReductions (groupLow, std::min (to, topCandidate));
    groupLow = low;
    if (low >= numCandidates)
        grouped = false;
}

void LoudnessMatch::writeGroupReductions (int from, int to) noexcept
{
    const double share = shareOf[groupSamples][1];
    const double top = candidateReductionDb[topCandidate];
    for (int i = from; i < to; ++i)
        candidateReductionDb[i] = top + (1.5 * (i - topCandidate) + share * groupDelta[i]);
}

void LoudnessMatch::closeGroupSums (int from, int to) noexcept
{
    for (int i = from; i < to; ++i)
    {
        const double x = -dbToNeper * groupDelta[i];
        double series = groupMoments[groupOrder] * inverseFactorial[groupOrder];
        for (int m = groupOrder - 1; m >= 0; --m)
            series = series * x + groupMoments[m] * inverseFactorial[m];
        candidateSum[i] += topRatio[i] * series;
    }
}

void LoudnessMatch::endGroup() noexcept
{
    if (grouped)
        writeGroupReductions (groupLow, topCandidate);
    grouped = false;
}

void LoudnessMatch::runCandidates (int start, int end, const double* p, const double* levelDb, int count) noexcept
{
    const engine::CandidateRun run { candidateReductionDb, candidateSum, twiceIndex, reductionKeep, targetShare };
    kernels->candidates (run, start, end, p, levelDb, count);
}

void LoudnessMatch::step() noexcept
{
    for (int i = 0; i < zeroPrefix; ++i)
        candidateSum[i] = inputSum;

    // A step always holds stepLength samples, and dividing by a power of two rounds exactly as
    // multiplying by its inverse does.
    const double n = static_cast<double> (sampleCount);
    const double perSample = 1.0 / stepLength;
    const double mean = inputSum * perSample;
    if (mean > 1e-7)
    {
        inputSlow1 += (mean - inputSlow1) * stepCoef;
        inputSlow2 += (inputSlow1 - inputSlow2) * stepCoef;
        bool allPositive = true;
        for (int i = 0; i < numCandidates; ++i)
        {
            candidateSlow1[i] += (candidateSum[i] * perSample - candidateSlow1[i]) * stepCoef;
            candidateSlow2[i] += (candidateSlow1[i] - candidateSlow2[i]) * stepCoef;
            allPositive = allPositive && candidateSlow2[i] > 0.0;
        }
        activeSeconds += n / sampleRate;
        // From 40 s on, 1 - exp(-t) rounds to exactly 1.
        blendWeight = activeSeconds < 40.0 ? -std::expm1 (-activeSeconds) : 1.0;
        if (inputSlow2 > 0.0 && allPositive)
        {
            std::copy (candidateSlow2, candidateSlow2 + numCandidates, lossBasis);
            lossBasis[numCandidates] = inputSlow2;
            lossPairIndex = -1;
            lossValid = true;
        }
    }
    inputSum = 0.0;
    std::fill (std::begin (candidateSum), std::end (candidateSum), 0.0);
    zeroPrefix = paddedCandidates;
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
    endGroup();
    inputSlow1 = inputSlow2 = 0.0;
    std::fill (std::begin (candidateSlow1), std::end (candidateSlow1), 0.0);
    std::fill (std::begin (candidateSlow2), std::end (candidateSlow2), 0.0);
    inputSum = 0.0;
    std::fill (std::begin (candidateSum), std::end (candidateSum), 0.0);
    zeroPrefix = paddedCandidates;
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
