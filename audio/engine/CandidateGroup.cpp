// The Taylor-moment group: forming it, running its samples, and working its members out.
#include "CandidateGroup.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace tessock::engine
{
namespace
{
using candidates::dbToNeper;
using candidates::offsetDb;
using candidates::top;

// Levels and reductions (dB) up to which the group's factors all stay normal numbers.
constexpr double groupLimitDb = 3000.0;

// The largest spread c |delta| for which the Taylor series of exp of each order stays within
// about 1e-15 of it.
constexpr double orderReach[CandidateGroup::maxOrder + 1] = { 1e-15, 4.0e-8, 1.6e-5, 3.5e-4, 2.3e-3,
                                                              8.5e-3, 2.2e-2, 4.5e-2, 8.0e-2, 0.13 };
constexpr double inverseFactorial[CandidateGroup::maxOrder + 1] = { 1.0, 1.0, 1.0 / 2, 1.0 / 6, 1.0 / 24, 1.0 / 120,
                                                                    1.0 / 720, 1.0 / 5040, 1.0 / 40320, 1.0 / 362880 };
} // namespace

bool CandidateGroup::keepsMember (double levelDb, int i) noexcept
{
    // Its target is above 0 (as the target computes it) and the level within the group's range.
    return levelDb + offsetDb[i] >= 0.0 && levelDb <= groupLimitDb;
}

void CandidateGroup::prepare (double keepFactor, double targetShare) noexcept
{
    keep = keepFactor;
    share = targetShare;
    double power = 1.0;
    for (auto& powers : shareOf)
    {
        double value = 1.0;
        for (auto& entry : powers)
        {
            entry = value;
            value *= power;
        }
        power *= keep;
    }
    for (int i = 0; i < candidates::count; ++i)
        topRatio[i] = std::exp (curve::reductionPerStepDb * (candidates::count - 1 - i) * dbToNeper);
}

void CandidateGroup::form (const double* reductionDb) noexcept
{
    grouped = false;
    // A member's reduction keeps at least this share of itself through a step (its targets
    // stay above 0). Members stay above 1e-3 dB, far from the snap to 0, and large beside the
    // rounding of the top reduction that their own is worked out from.
    const double kept = shareOf[candidates::stepLength][1];
    auto holds = [kept] (double r) { return r * kept > 1e-3 && r <= groupLimitDb; };
    const double topReduction = reductionDb[top];
    if (! holds (topReduction))
        return;

    int lowest = top;
    double widest = 0.0;
    groupDelta[top] = 0.0;
    for (int i = top - 1; i >= 0; --i)
    {
        const double r = reductionDb[i];
        const double delta = (r - topReduction) + curve::reductionPerStepDb * (top - i);
        const double spread = std::abs (delta * dbToNeper);
        if (! holds (r) || ! (spread <= orderReach[maxOrder]))
            break;
        groupDelta[i] = delta;
        widest = std::max (widest, spread);
        lowest = i;
    }
    groupLow = lowest;
    groupOrder = 0;
    while (widest > orderReach[groupOrder])
        ++groupOrder;
    groupSamples = 0;
    std::fill (std::begin (groupMoments), std::end (groupMoments), 0.0);
    grouped = true;
}

engine::GroupRun CandidateGroup::runState (const double* reductionDb) noexcept
{
    // The top candidate's reduction goes exactly as a candidate's own smoothing computes it
    // (no snap: it stays well above it).
    return { groupMoments, shareOf, reductionDb[top], groupSamples, groupOrder, keep, share, offsetDb[top], offsetDb[groupLow], groupLimitDb };
}

void CandidateGroup::adopt (const engine::GroupRun& g, double* reductionDb) noexcept
{
    reductionDb[top] = g.topReductionDb;
    groupSamples = g.samples;
}

int CandidateGroup::run (double* reductionDb, const double* p, const double* levelDb, int count, bool kept,
                         const engine::EngineKernels& kernels) noexcept
{
    engine::GroupRun g = runState (reductionDb);
    const int taken = kernels.group (g, p, levelDb, count, kept);
    adopt (g, reductionDb);
    return taken;
}

void CandidateGroup::runKept (double* reductionDb, const engine::CandidateRun& others, int start, const double* p, const double* levelDb,
                              int count, const engine::EngineKernels& kernels) noexcept
{
    engine::GroupRun g = runState (reductionDb);
    kernels.groupWithCandidates (g, others, start, groupLow, p, levelDb, count);
    adopt (g, reductionDb);
}

void CandidateGroup::shrink (double levelDb, double* reductionDb, double* sum) noexcept
{
    int lowest = groupLow;
    while (lowest < candidates::count && ! keepsMember (levelDb, lowest))
        ++lowest;
    const int to = std::min (lowest, candidates::count);
    closeSums (groupLow, to, sum);
    writeReductions (groupLow, std::min (to, top), reductionDb);
    groupLow = lowest;
    if (lowest >= candidates::count)
        grouped = false;
}

void CandidateGroup::writeReductions (int from, int to, double* reductionDb) const noexcept
{
    const double shrunk = shareOf[groupSamples][1];
    const double topReduction = reductionDb[top];
    for (int i = from; i < to; ++i)
        reductionDb[i] = topReduction + (curve::reductionPerStepDb * (i - top) + shrunk * groupDelta[i]);
}

void CandidateGroup::closeSums (int from, int to, double* sum) const noexcept
{
    for (int i = from; i < to; ++i)
    {
        const double x = -dbToNeper * groupDelta[i];
        double series = groupMoments[groupOrder] * inverseFactorial[groupOrder];
        for (int m = groupOrder - 1; m >= 0; --m)
            series = series * x + groupMoments[m] * inverseFactorial[m];
        sum[i] += topRatio[i] * series;
    }
}

void CandidateGroup::end (double* reductionDb) noexcept
{
    if (grouped)
        writeReductions (groupLow, top, reductionDb);
    grouped = false;
}

} // namespace tessock::engine
