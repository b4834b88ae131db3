// The Taylor-moment group of the loudness match's candidates: the candidates from low() to the top
// one whose targets stay above 0 through a step. Their reductions differ from the top one's by a
// constant plus a spread that shrinks by the smoothing factor each sample, so every one of their
// exponentials is the top one's times a constant times a short series in the spread: the group
// keeps the top candidate's sum weighted by powers of that factor (the moments) and works out each
// member's reduction and sum when it leaves the group or the step ends.
#pragma once

#include "Candidates.h"
#include "EngineKernels.h"

namespace tessock::engine
{
class CandidateGroup
{
public:
    /** Longest Taylor series the group uses for its spread (orders 0 to 9). */
    static constexpr int maxOrder = engine::maxGroupOrder;

    /** The smoothing factor's powers for a candidate smoothing
        r (1 - c) + curve::reductionSlope max (level + offsetDb[i], 0) c; keep is 1 - c. Call end() with the old powers first. */
    void prepare (double keep, double share) noexcept;

    /** At a step's start: the group of the candidates whose reductions allow it, if any. */
    void form (const double* reductionDb) noexcept;

    bool active() const noexcept { return grouped; }
    int low() const noexcept { return groupLow; }

    /** Whether a level keeps every member; a NaN does not. */
    bool keeps (double levelDb) const noexcept { return keepsMember (levelDb, groupLow); }

    /** The group's samples until one whose level drops its lowest member (all count when kept):
        the top reduction moves, the moments grow. Returns how many it took. */
    int run (double* reductionDb, const double* p, const double* levelDb, int count, bool kept, const engine::EngineKernels& kernels) noexcept;

    /** run() for count samples that all keep the group, with the candidates from start up to
        low() going through the same samples beside it. */
    void runKept (double* reductionDb, const engine::CandidateRun& others, int start, const double* p, const double* levelDb, int count,
                  const engine::EngineKernels& kernels) noexcept;

    /** The members a level drops leave the group with their reductions and sums. */
    void shrink (double levelDb, double* reductionDb, double* sum) noexcept;

    /** Every member's reduction below the top one, as of the samples taken. */
    void writeReductions (double* reductionDb) const noexcept { writeReductions (groupLow, candidates::top, reductionDb); }

    /** At a step's end: every member's sum. */
    void closeSums (double* sum) const noexcept { closeSums (groupLow, candidates::count, sum); }

    /** Leaves the group, writing the members' reductions. */
    void end (double* reductionDb) noexcept;

private:
    engine::GroupRun runState (const double* reductionDb) noexcept;
    void adopt (const engine::GroupRun& g, double* reductionDb) noexcept;
    static bool keepsMember (double levelDb, int i) noexcept;
    void writeReductions (int from, int to, double* reductionDb) const noexcept;
    void closeSums (int from, int to, double* sum) const noexcept;

    double keep = 1.0, share = 0.0;
    bool grouped = false;
    int groupLow = candidates::padded;
    int groupSamples = 0; // samples of this step taken by the group
    int groupOrder = 0;
    double groupDelta[candidates::count] {}; // each member's spread at the step's start
    alignas (16) double groupMoments[maxOrder + 1] {};
    // The smoothing factor's powers: shareOf[j][m] is (keep^j)^m.
    alignas (16) double shareOf[candidates::stepLength + 1][maxOrder + 1] {};
    double topRatio[candidates::count] {}; // exp(-c R_i) / exp(-c R_top) without the spread
};

} // namespace tessock::engine
