// The loudness match's bank of 19 candidates: each one's smoothed reduction at its threshold and
// its sum, this step, of the weighted power after that reduction. Candidates that hold no
// reduction add the power itself; the Taylor-moment group takes the deeply reducing ones.
#pragma once

#include "CandidateGroup.h"
#include "Candidates.h"
#include "EngineKernels.h"

namespace tessock::engine
{
class CandidateBank
{
public:
    /** The smoothing for a coefficient c (2 ms) and the kernel set to run on. Keeps the reductions. */
    void prepare (double reductionCoef, const engine::EngineKernels& kernels) noexcept;

    /** At a step's start, before its first add(): forms the group. */
    void beginStep() noexcept { group.form (reductionDb); }

    /** count samples of the weighted power p and the detector level of one step, where inputSum is
        the step's sum of p before them; stepEnds when they complete the step. */
    void add (const double* p, const double* levelDb, int count, double inputSum, bool stepEnds) noexcept;

    /** At a step's end, after add(): every candidate's sum complete, given the step's inputSum. */
    void completeSums (double inputSum) noexcept;

    /** Starts the next step's sums from 0. */
    void clearSums() noexcept;

    /** Leaves the group (its members' reductions written out). */
    void endGroup() noexcept { group.end (reductionDb); }

    /** The lowest member of the Taylor-moment group (candidates::count when there is none). */
    int groupedFrom() const noexcept { return group.active() ? group.low() : candidates::count; }

    using Values = double[candidates::padded];
    const Values& reductions() const noexcept { return reductionDb; }
    /** Complete only at a step's end. */
    const Values& sums() const noexcept { return sum; }

private:
    void runCandidates (int start, int end, const double* p, const double* levelDb, int count) noexcept;
    /** The members the group keeps through its samples; the rest from start go on one by one. */
    void runWithGroup (int start, const double* p, const double* levelDb, int count, double quietest, double loudest) noexcept;

    alignas (32) double reductionDb[candidates::padded] {};
    alignas (32) double sum[candidates::padded] {};
    double keep = 1.0, share = 0.0; // r (1 - c) + curve::reductionSlope max (level + offsetDb[i], 0) c
    // Candidates below zeroPrefix have added exactly p every sample of this step, so their sum is
    // the step's inputSum and is only written out when needed. Candidates below firstLive hold a
    // reduction of exactly 0.
    int zeroPrefix = candidates::padded;
    int firstLive = candidates::count;
    const engine::EngineKernels* kernels = &engine::engineKernels (1);
    CandidateGroup group;
};

} // namespace tessock::engine
