// The engine's block loops over a lane type; each EngineKernels*.cpp instantiates them for its width.
#pragma once

#include <algorithm>
#include <type_traits>

#include "EngineKernels.h"
#include "ExpLog.h"

namespace tessock::engine
{
namespace TESSOCK_LANES_ISA
{
using kernels::Lanes;
constexpr double dbToNeper = 0.23025850929940458;  // ln(10) / 10
constexpr double ln10Over20 = 0.11512925464970229; // 10^(g/20) = exp(g * ln10Over20)

template <typename L>
void decibels (double* values, int padded) noexcept
{
    for (int k = 0; k < padded; k += L::size)
        kernels::decibelsOf (L::load (values + k)).store (values + k);
}

template <typename L>
void gains (const double* gainDb, float* gain, int padded) noexcept
{
    // Beyond these bounds the float gain is 0 or infinite either way; a NaN stays a NaN.
    const L lowest = L::broadcast (-708.0), highest = L::broadcast (700.0), scale = L::broadcast (ln10Over20);
    for (int k = 0; k < padded; k += L::size)
        kernels::expCoarse (min (highest, max (lowest, L::load (gainDb + k) * scale))).storeFloats (gain + k);
}

// vectors x L::size candidates with their reductions and sums held in registers: a candidate's
// smoothing is a chain from sample to sample, the candidates are not. With oddTail (pairs only)
// the last vector's second lane is a spare: it holds 0 and is not stored.
template <typename L, int vectors, bool oddTail = false>
struct CandidateLanes
{
    static_assert (! oddTail || L::size == 2);
    L r[vectors], sum[vectors], offset[vectors];
    const L keep, share, zero = L::broadcast (0.0), snap = L::broadcast (1e-9), minusNeper = L::broadcast (-dbToNeper);

    CandidateLanes (const CandidateRun& c, int i0) noexcept : keep (L::broadcast (c.keep)), share (L::broadcast (c.share))
    {
        for (int j = 0; j < vectors; ++j)
        {
            r[j] = load (c.reductionDb + i0 + L::size * j, j);
            sum[j] = load (c.sum + i0 + L::size * j, j);
            offset[j] = load (c.offsetDb + i0 + L::size * j, j);
        }
    }

    static L load (const double* at, int j) noexcept
    {
        if constexpr (oddTail)
            if (j == vectors - 1)
                return L::pair (at[0], 0.0);
        return L::load (at);
    }

    void add (double p, double levelDb) noexcept
    {
        const L vp = L::broadcast (p), level = L::broadcast (levelDb);
        for (int j = 0; j < vectors; ++j)
        {
            r[j] = r[j] * keep + max (level + offset[j], zero) * share;
            r[j] = clearWhere (lessThan (r[j], snap), r[j]);
            // A reduction of exactly 0 gives exactly 1 here, so such a candidate adds p itself.
            sum[j] = sum[j] + vp * kernels::expFineAnywhere (r[j] * minusNeper);
        }
    }

    void store (const CandidateRun& c, int i0) const noexcept
    {
        for (int j = 0; j < vectors; ++j)
        {
            double* reduction = c.reductionDb + i0 + L::size * j;
            double* total = c.sum + i0 + L::size * j;
            if constexpr (oddTail)
                if (j == vectors - 1)
                {
                    *reduction = r[j].low(), *total = sum[j].low();
                    continue;
                }
            r[j].store (reduction), sum[j].store (total);
        }
    }
};

/** A single candidate beside the group: its smoothing one sample after another as one value, its
    exponentials two samples at a time (each lane as a candidate's own lane computes it). */
struct OneCandidate
{
    using Pair = Lanes<double, 2>;
    double r, sum;
    const double offset, keep, share;
    const Pair minusNeper = Pair::broadcast (-dbToNeper);

    OneCandidate (const CandidateRun& c, int i) noexcept
        : r (c.reductionDb[i]), sum (c.sum[i]), offset (c.offsetDb[i]), keep (c.keep), share (c.share)
    {
    }

    /** The vector form's step: its max gives 0 for a NaN, its snap keeps one. */
    double reduce (double levelDb) noexcept
    {
        const double above = levelDb + offset;
        r = r * keep + (above > 0.0 ? above : 0.0) * share;
        r = r < 1e-9 ? 0.0 : r;
        return r;
    }

    void add (double p, double levelDb) noexcept
    {
        const double r0 = reduce (levelDb);
        sum = sum + p * kernels::expFineAnywhere (Pair::pair (r0, 0.0) * minusNeper).low();
    }

    /** Two samples' reductions, and their sums once their exponentials are known. */
    Pair reduceTwo (const double* levelDb) noexcept
    {
        const double r0 = reduce (levelDb[0]);
        return Pair::pair (r0, reduce (levelDb[1]));
    }
    void sumTwo (const double* p, Pair e) noexcept
    {
        sum = sum + p[0] * e.low();
        sum = sum + p[1] * e.high();
    }

    void addTwo (const double* p, const double* levelDb) noexcept
    {
        sumTwo (p, kernels::expFineAnywhere (reduceTwo (levelDb) * minusNeper));
    }

    void store (const CandidateRun& c, int i) const noexcept
    {
        c.reductionDb[i] = r;
        c.sum[i] = sum;
    }
};

template <typename L, int vectors, bool oddTail = false>
void candidateBlock (const CandidateRun& c, int i0, const double* p, const double* levelDb, int count) noexcept
{
    CandidateLanes<L, vectors, oddTail> lanes (c, i0);
    for (int k = 0; k < count; ++k)
        lanes.add (p[k], levelDb[k]);
    lanes.store (c, i0);
}

/** Fewer than eight candidates, from i to end: in one pass where the lanes allow. */
template <typename L>
void candidateTail (const CandidateRun& c, int i, int end, const double* p, const double* levelDb, int count) noexcept
{
    const int rest = end - i;
    if constexpr (L::size == 1)
    {
        switch (rest)
        {
            case 0:  break;
            case 1:  candidateBlock<L, 1> (c, i, p, levelDb, count); break;
            case 2:  candidateBlock<L, 2> (c, i, p, levelDb, count); break;
            case 3:  candidateBlock<L, 3> (c, i, p, levelDb, count); break;
            case 4:  candidateBlock<L, 4> (c, i, p, levelDb, count); break;
            case 5:  candidateBlock<L, 5> (c, i, p, levelDb, count); break;
            case 6:  candidateBlock<L, 6> (c, i, p, levelDb, count); break;
            default: candidateBlock<L, 7> (c, i, p, levelDb, count); break;
        }
    }
    else if constexpr (L::size == 2)
    {
        switch (rest)
        {
            case 0:  break;
            case 1:  candidateBlock<L, 1, true> (c, i, p, levelDb, count); break;
            case 2:  candidateBlock<L, 1> (c, i, p, levelDb, count); break;
            case 3:  candidateBlock<L, 2, true> (c, i, p, levelDb, count); break;
            case 4:  candidateBlock<L, 2> (c, i, p, levelDb, count); break;
            case 5:  candidateBlock<L, 3, true> (c, i, p, levelDb, count); break;
            case 6:  candidateBlock<L, 3> (c, i, p, levelDb, count); break;
            default: candidateBlock<L, 4, true> (c, i, p, levelDb, count); break;
        }
    }
    else
    {
        if (rest >= L::size)
            candidateBlock<L, 1> (c, i, p, levelDb, count);
        candidateTail<Lanes<double, 2>> (c, rest >= L::size ? i + L::size : i, end, p, levelDb, count);
    }
}

template <typename L>
void candidates (const CandidateRun& c, int start, int end, const double* p, const double* levelDb, int count) noexcept
{
    int i = start;
    for (; end - i >= 8; i += 8)
        candidateBlock<L, 8 / L::size> (c, i, p, levelDb, count);
    candidateTail<L> (c, i, end, p, levelDb, count);
}

/** The group's top reduction and moments, in registers, two orders a lane pair. */
template <int pairs>
struct GroupLanes
{
    using Pair = Lanes<double, 2>;
    const GroupRun& g;
    const Pair minusNeper = Pair::broadcast (-dbToNeper);
    Pair moment[pairs];
    double r;
    int samples;

    explicit GroupLanes (const GroupRun& run) noexcept : g (run), r (run.topReductionDb), samples (run.samples)
    {
        for (int q = 0; q < pairs; ++q)
            moment[q] = Pair::load (g.moments + 2 * q);
    }

    double reduce (double level) noexcept
    {
        r = r * g.keep + std::max (level + g.offsetTop, 0.0) * g.share;
        return r;
    }

    void accumulate (double w) noexcept
    {
        const Pair vw = Pair::broadcast (w);
        const double* share = g.shareOf[++samples];
        for (int q = 0; q < pairs; ++q)
            moment[q] = moment[q] + vw * Pair::load (share + 2 * q);
    }

    /** Two samples, their exponentials side by side. */
    Pair reduceTwo (const double* levelDb) noexcept
    {
        const double r0 = reduce (levelDb[0]);
        const double r1 = reduce (levelDb[1]);
        return Pair::pair (r0, r1);
    }
    void accumulateTwo (const double* p, Pair e) noexcept
    {
        accumulate (p[0] * e.low());
        accumulate (p[1] * e.high());
    }
    void addTwo (const double* p, const double* levelDb) noexcept
    {
        accumulateTwo (p, kernels::expFine (reduceTwo (levelDb) * minusNeper));
    }

    /** One sample, with a spare lane. */
    void addOne (double p, double levelDb) noexcept
    {
        const Pair e = kernels::expFine (Pair::pair (reduce (levelDb), 0.0) * minusNeper);
        accumulate (p * e.low());
    }

    void store (GroupRun& run) const noexcept
    {
        for (int q = 0; q < pairs; ++q)
            moment[q].store (run.moments + 2 * q);
        run.topReductionDb = r;
        run.samples = samples;
    }
};

// Two samples at a time in one pass: the top reduction's chain of the next two overlaps the
// exponentials and moments of these two.
template <int pairs, bool kept>
int groupPairs (GroupRun& g, const double* p, const double* levelDb, int count) noexcept
{
    GroupLanes<pairs> group (g);
    int taken = 0;
    auto keeps = [&g, levelDb] (int k) { return kept || (levelDb[k] + g.offsetLow >= 0.0 && levelDb[k] <= g.limitDb); };
    while (taken < count && keeps (taken))
    {
        if (! (taken + 1 < count && keeps (taken + 1)))
        {
            group.addOne (p[taken], levelDb[taken]);
            ++taken;
            break;
        }
        group.addTwo (p + taken, levelDb + taken);
        taken += 2;
    }
    group.store (g);
    return taken;
}

template <bool kept>
int groupOfOrder (GroupRun& g, const double* p, const double* levelDb, int count) noexcept
{
    switch ((g.order + 2) / 2)
    {
        case 1:  return groupPairs<1, kept> (g, p, levelDb, count);
        case 2:  return groupPairs<2, kept> (g, p, levelDb, count);
        case 3:  return groupPairs<3, kept> (g, p, levelDb, count);
        case 4:  return groupPairs<4, kept> (g, p, levelDb, count);
        default: return groupPairs<5, kept> (g, p, levelDb, count);
    }
}

inline int group (GroupRun& g, const double* p, const double* levelDb, int count, bool kept) noexcept
{
    return kept ? groupOfOrder<true> (g, p, levelDb, count) : groupOfOrder<false> (g, p, levelDb, count);
}

// The group and a few candidates below it in one pass over samples that all keep the group: the
// group's chain and the candidates' chains are independent, so they overlap.
template <int pairs, typename Candidates>
void groupBeside (GroupRun& g, const CandidateRun& c, int start, const double* p, const double* levelDb, int count) noexcept
{
    GroupLanes<pairs> group (g);
    Candidates others (c, start);
    int k = 0;
    for (; k + 1 < count; k += 2)
    {
#if defined(__AVX2__)
        if constexpr (std::is_same_v<Candidates, OneCandidate>)
        {
            // Both pairs of exponentials in one vector of four. The group's top reduction stays
            // within its limit (3000 dB), so its exponents lie above -708, where expFineAnywhere
            // is expFine.
            using Quad = Lanes<double, 4>;
            const Lanes<double, 2> top = group.reduceTwo (levelDb + k), one = others.reduceTwo (levelDb + k);
            const Quad e = kernels::expFineAnywhere (Quad::fromPairs (top, one) * Quad::broadcast (-dbToNeper));
            group.accumulateTwo (p + k, e.lowPair());
            others.sumTwo (p + k, e.highPair());
            continue;
        }
#endif
        group.addTwo (p + k, levelDb + k);
        if constexpr (requires { others.addTwo (p, levelDb); })
            others.addTwo (p + k, levelDb + k);
        else
        {
            others.add (p[k], levelDb[k]);
            others.add (p[k + 1], levelDb[k + 1]);
        }
    }
    if (k < count)
    {
        group.addOne (p[k], levelDb[k]);
        others.add (p[k], levelDb[k]);
    }
    others.store (c, start);
    group.store (g);
}

template <typename Candidates>
void groupOfOrderBeside (GroupRun& g, const CandidateRun& c, int start, const double* p, const double* levelDb, int count) noexcept
{
    switch ((g.order + 2) / 2)
    {
        case 1:  groupBeside<1, Candidates> (g, c, start, p, levelDb, count); break;
        case 2:  groupBeside<2, Candidates> (g, c, start, p, levelDb, count); break;
        case 3:  groupBeside<3, Candidates> (g, c, start, p, levelDb, count); break;
        case 4:  groupBeside<4, Candidates> (g, c, start, p, levelDb, count); break;
        default: groupBeside<5, Candidates> (g, c, start, p, levelDb, count); break;
    }
}

/** The plain set (the reference) runs the two one after the other, as do more than four candidates. */
template <typename L>
void groupWithCandidates (GroupRun& g, const CandidateRun& c, int start, int end, const double* p, const double* levelDb, int count) noexcept
{
    using Pair = Lanes<double, 2>;
    const int rest = L::size == 1 ? -1 : end - start;
    switch (rest)
    {
        case 0: groupOfOrder<true> (g, p, levelDb, count); break;
        case 1: groupOfOrderBeside<OneCandidate> (g, c, start, p, levelDb, count); break;
        case 2: groupOfOrderBeside<CandidateLanes<Pair, 1>> (g, c, start, p, levelDb, count); break;
        case 3: groupOfOrderBeside<CandidateLanes<Pair, 2, true>> (g, c, start, p, levelDb, count); break;
        case 4: groupOfOrderBeside<CandidateLanes<Pair, 2>> (g, c, start, p, levelDb, count); break;
        default:
            groupOfOrder<true> (g, p, levelDb, count);
            if (start < end)
                candidates<L> (c, start, end, p, levelDb, count);
            break;
    }
}

template <int width>
constexpr EngineKernels kernelsOfWidth() noexcept
{
    using L = Lanes<double, width>;
    return { width, &decibels<L>, &gains<L>, &candidates<L>, &group, &groupWithCandidates<L> };
}
} // namespace TESSOCK_LANES_ISA
} // namespace tessock::engine
