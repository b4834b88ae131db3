// The engine's block loops, one set per lane width (1 plain, 2 SSE2, 4 AVX2), all built from the
// same templates. An engine picks its set once, at prepare.
#pragma once

namespace tessock::engine
{
/** The candidates' smoothed reductions and this step's sums, with the constants of their smoothing. */
struct CandidateRun
{
    double* reductionDb;
    double* sum;
    const double* offsetDb; // candidates::offsetDb
    double keep, share;     // r (1 - c) + curve::reductionSlope max (level + offsetDb[i], 0) c
};

inline constexpr int maxGroupOrder = 9;

/** The top candidate of the Taylor-moment group and the moments its samples add to. */
struct GroupRun
{
    double* moments;                            // maxGroupOrder + 1 values
    const double (*shareOf)[maxGroupOrder + 1]; // shareOf[j][m] = ((1 - c)^j)^m
    double topReductionDb;
    int samples; // samples of this step the group has taken
    int order;
    double keep, share, offsetTop;
    double offsetLow, limitDb; // a level keeps the group while level + offsetLow >= 0 and level <= limitDb
};

struct EngineKernels
{
    int laneWidth;
    /** 10 log10 in place of positive, normal levels; padded is a multiple of four. */
    void (*decibels) (double* values, int padded) noexcept;
    /** 10^(g/20) as floats; padded is a multiple of four. */
    void (*gains) (const double* gainDb, float* gain, int padded) noexcept;
    /** Candidates start..end-1 through count samples. */
    void (*candidates) (const CandidateRun& run, int start, int end, const double* p, const double* levelDb, int count) noexcept;
    /** The group's samples until one whose level drops its lowest member (all count when kept); returns how many. */
    int (*group) (GroupRun& run, const double* p, const double* levelDb, int count, bool kept) noexcept;
    /** The group through count samples that all keep it, and candidates start..end-1 (all below
        the group) through the same samples: the same values as group and candidates in turn. */
    void (*groupWithCandidates) (GroupRun& run, const CandidateRun& others, int start, int end, const double* p, const double* levelDb,
                                 int count) noexcept;
};

/** The set for a lane width of 1, 2 or 4 (the widest compiled in at or below it). */
const EngineKernels& engineKernels (int laneWidth) noexcept;

/** The set for the processor, within the dispatch's cap. */
const EngineKernels& chosenEngineKernels() noexcept;
} // namespace tessock::engine
