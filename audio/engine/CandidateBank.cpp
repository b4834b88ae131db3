// The candidate bank's samples: which candidates need running, the group, and one by one.
#include "CandidateBank.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "Lanes.h"

namespace tessock::engine
{
namespace
{
/** First candidate whose target reduction is above 0 at this level (candidates::padded if none),
    decided by the same comparison the target uses. */
int firstReducingCandidate (double levelDb) noexcept
{
    // No candidate, the spare one included, reduces (a NaN included).
    if (! (levelDb > -candidates::offsetDb[candidates::padded - 1]))
        return candidates::padded;
    int i = static_cast<int> (std::clamp (-levelDb * (1.0 / curve::gridDb), 0.0, static_cast<double> (candidates::padded)));
    while (i > 0 && levelDb + curve::gridDb * (i - 1) > 0.0)
        --i;
    while (i < candidates::padded && ! (levelDb + curve::gridDb * i > 0.0))
        ++i;
    return i;
}

struct Extremes
{
    double loudest, quietest; // quietest is a NaN if any level is; loudest leaves NaNs out
};

Extremes extremesOf (const double* levelDb, int n) noexcept
{
    using Pair = kernels::Lanes<double, 2>;
    Pair high = Pair::broadcast (-std::numeric_limits<double>::infinity());
    Pair low = Pair::broadcast (std::numeric_limits<double>::infinity());
    Pair ordered = lessEqual (high, high);
    int k = 0;
    for (; k + 1 < n; k += 2)
    {
        const Pair v = Pair::load (levelDb + k);
        high = max (v, high); // a NaN in v keeps high and low
        low = min (v, low);
        ordered = ordered & lessEqual (v, v);
    }
    double loudest = std::max (high.low(), high.high()), quietest = std::min (low.low(), low.high());
    bool unordered = ! allLanes (ordered);
    for (; k < n; ++k)
    {
        loudest = levelDb[k] > loudest ? levelDb[k] : loudest;
        quietest = levelDb[k] < quietest ? levelDb[k] : quietest;
        unordered = unordered || levelDb[k] != levelDb[k];
    }
    return { loudest, unordered ? std::numeric_limits<double>::quiet_NaN() : quietest };
}
} // namespace

void CandidateBank::prepare (double reductionCoef, const engine::EngineKernels& kernelSet) noexcept
{
    group.end (reductionDb); // with the old coefficient's powers
    kernels = &kernelSet;
    keep = 1.0 - reductionCoef;
    share = curve::reductionSlope * reductionCoef;
    group.prepare (keep, share);
}

void CandidateBank::add (const double* p, const double* levelDb, int n, double inputSum, bool stepEnds) noexcept
{
    if (n <= 0)
        return;
    // Candidates below start hold no reduction now and get none in these samples: their sums
    // stay equal to inputSum. The first reducing candidate only moves down as the level rises:
    // the run's loudest sample decides, leaving NaNs out (a NaN level reduces nothing).
    const Extremes extremes = extremesOf (levelDb, n);
    const int first = std::min (firstLive, firstReducingCandidate (extremes.loudest));
    const int start = std::min (first >= candidates::count ? candidates::padded : first, zeroPrefix);
    if (start < zeroPrefix)
    {
        for (int i = start; i < zeroPrefix; ++i)
            sum[i] = inputSum;
        zeroPrefix = start;
    }

    runWithGroup (start, p, levelDb, n, extremes.quietest, extremes.loudest);
    if (group.active() && ! stepEnds) // a step's end works them out anyway
        group.writeReductions (reductionDb);

    int live = start;
    while (live < candidates::count && reductionDb[live] == 0.0)
        ++live;
    firstLive = live;

    if (stepEnds)
    {
        if (group.active())
            group.closeSums (sum);
        group.end (reductionDb);
    }
}

void CandidateBank::runWithGroup (int start, const double* p, const double* levelDb, int n, double quietest, double loudest) noexcept
{
    // The group takes samples until one whose level drops its lowest members; those go on one by
    // one from that sample. Every sample sees the same operations however the samples are split.
    for (int k = 0; k < n;)
    {
        const bool grouped = group.active();
        // When the whole run keeps the group, its samples need no test of their own.
        const bool kept = grouped && group.keeps (quietest) && group.keeps (loudest);
        if (kept)
        {
            const engine::CandidateRun run { reductionDb, sum, candidates::offsetDb, keep, share };
            group.runKept (reductionDb, run, start, p + k, levelDb + k, n - k, *kernels);
            return;
        }
        const int taken = grouped ? group.run (reductionDb, p + k, levelDb + k, n - k, kept, *kernels) : n - k;
        const int end = grouped ? group.low() : candidates::count;
        if (start < end && taken > 0)
            runCandidates (start, end, p + k, levelDb + k, taken);
        k += taken;
        if (k < n)
            group.shrink (levelDb[k], reductionDb, sum);
    }
}

void CandidateBank::runCandidates (int start, int end, const double* p, const double* levelDb, int count) noexcept
{
    const engine::CandidateRun run { reductionDb, sum, candidates::offsetDb, keep, share };
    kernels->candidates (run, start, end, p, levelDb, count);
}

void CandidateBank::completeSums (double inputSum) noexcept
{
    for (int i = 0; i < zeroPrefix; ++i)
        sum[i] = inputSum;
}

void CandidateBank::clearSums() noexcept
{
    std::fill (std::begin (sum), std::end (sum), 0.0);
    zeroPrefix = candidates::padded;
}

} // namespace tessock::engine
