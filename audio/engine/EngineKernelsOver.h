// The engine's block loops over a lane type; each EngineKernels*.cpp instantiates them for its width.
#pragma once

#include <algorithm>

#include "EngineKernels.h"
#include "ExpLog.h"

namespace tessock::engine
{
namespace TESSOCK_LANES_ISA
{
using kernels::Lanes;
constexpr double dbToNeper = 0.23025850929940458; // ln(10) / 10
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

// vectors x L::size candidates through all samples with their reductions and sums held in
// registers: a candidate's smoothing is a chain from sample to sample, the candidates are not.
// With oddTail (pairs only) the last vector's second lane is a spare: it holds 0 and is not stored.
template <typename L, int vectors, bool oddTail = false>
void candidateBlock (const CandidateRun& c, int i0, const double* p, const double* levelDb, int count) noexcept
{
    static_assert (! oddTail || L::size == 2);
    auto load = [] (const double* at, int j)
    {
        if constexpr (oddTail)
            if (j == vectors - 1)
                return L::pair (at[0], 0.0);
        return L::load (at);
    };
    const L keep = L::broadcast (c.keep), share = L::broadcast (c.share);
    const L zero = L::broadcast (0.0), snap = L::broadcast (1e-9), minusNeper = L::broadcast (-dbToNeper);
    L r[vectors], sum[vectors], offset[vectors];
    for (int j = 0; j < vectors; ++j)
    {
        r[j] = load (c.reductionDb + i0 + L::size * j, j);
        sum[j] = load (c.sum + i0 + L::size * j, j);
        offset[j] = load (c.offsetDb + i0 + L::size * j, j);
    }
    for (int k = 0; k < count; ++k)
    {
        const L vp = L::broadcast (p[k]), level = L::broadcast (levelDb[k]);
        for (int j = 0; j < vectors; ++j)
        {
            r[j] = r[j] * keep + max (level + offset[j], zero) * share;
            r[j] = clearWhere (lessThan (r[j], snap), r[j]);
            // A reduction of exactly 0 gives exactly 1 here, so such a candidate adds p itself.
            sum[j] = sum[j] + vp * kernels::expFineAnywhere (r[j] * minusNeper);
        }
    }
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

/** Fewer than eight candidates, from i to end: in one pass where the lanes allow. */
template <typename L>
void candidateTail (const CandidateRun& c, int i, int end, const double* p, const double* levelDb, int count) noexcept
{
    const int rest = end - i;
    if constexpr (L::size == 1)
    {
        switch (rest)
        {
            case 0: break;
            case 1: candidateBlock<L, 1> (c, i, p, levelDb, count); break;
            case 2: candidateBlock<L, 2> (c, i, p, levelDb, count); break;
            case 3: candidateBlock<L, 3> (c, i, p, levelDb, count); break;
            case 4: candidateBlock<L, 4> (c, i, p, levelDb, count); break;
            case 5: candidateBlock<L, 5> (c, i, p, levelDb, count); break;
            case 6: candidateBlock<L, 6> (c, i, p, levelDb, count); break;
            default: candidateBlock<L, 7> (c, i, p, levelDb, count); break;
        }
    }
    else if constexpr (L::size == 2)
    {
        switch (rest)
        {
            case 0: break;
            case 1: candidateBlock<L, 1, true> (c, i, p, levelDb, count); break;
            case 2: candidateBlock<L, 1> (c, i, p, levelDb, count); break;
            case 3: candidateBlock<L, 2, true> (c, i, p, levelDb, count); break;
            case 4: candidateBlock<L, 2> (c, i, p, levelDb, count); break;
            case 5: candidateBlock<L, 3, true> (c, i, p, levelDb, count); break;
            case 6: candidateBlock<L, 3> (c, i, p, levelDb, count); break;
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

// Two samples at a time in one pass: the top reduction's chain of the next two overlaps the
// exponentials and moments of these two. The moments stay in registers, two orders a lane pair.
template <int pairs, bool kept>
int groupPairs (GroupRun& g, const double* p, const double* levelDb, int count) noexcept
{
    using Pair = Lanes<double, 2>;
    const Pair minusNeper = Pair::broadcast (-dbToNeper);
    Pair moment[pairs];
    for (int q = 0; q < pairs; ++q)
        moment[q] = Pair::load (g.moments + 2 * q);
    double r = g.topReductionDb;
    int samples = g.samples, taken = 0;
    auto reduce = [&g, &r] (double level)
    {
        r = r * g.keep + std::max (level + g.offsetTop, 0.0) * g.share;
        return r;
    };
    auto accumulate = [&] (double w)
    {
        const Pair vw = Pair::broadcast (w);
        const double* share = g.shareOf[++samples];
        for (int q = 0; q < pairs; ++q)
            moment[q] = moment[q] + vw * Pair::load (share + 2 * q);
    };
    auto keeps = [&g, levelDb] (int k) { return kept || (levelDb[k] + g.offsetLow >= 0.0 && levelDb[k] <= g.limitDb); };
    while (taken < count && keeps (taken))
    {
        const bool both = taken + 1 < count && keeps (taken + 1);
        const double r0 = reduce (levelDb[taken]);
        const double r1 = both ? reduce (levelDb[taken + 1]) : 0.0; // a spare lane when alone
        const Pair e = kernels::expFine (Pair::pair (r0, r1) * minusNeper);
        accumulate (p[taken] * e.low());
        if (! both)
        {
            ++taken;
            break;
        }
        accumulate (p[taken + 1] * e.high());
        taken += 2;
    }
    for (int q = 0; q < pairs; ++q)
        moment[q].store (g.moments + 2 * q);
    g.topReductionDb = r;
    g.samples = samples;
    return taken;
}

template <bool kept>
int groupOfOrder (GroupRun& g, const double* p, const double* levelDb, int count) noexcept
{
    switch ((g.order + 2) / 2)
    {
        case 1: return groupPairs<1, kept> (g, p, levelDb, count);
        case 2: return groupPairs<2, kept> (g, p, levelDb, count);
        case 3: return groupPairs<3, kept> (g, p, levelDb, count);
        case 4: return groupPairs<4, kept> (g, p, levelDb, count);
        default: return groupPairs<5, kept> (g, p, levelDb, count);
    }
}

inline int group (GroupRun& g, const double* p, const double* levelDb, int count, bool kept) noexcept
{
    return kept ? groupOfOrder<true> (g, p, levelDb, count) : groupOfOrder<false> (g, p, levelDb, count);
}

template <int width>
constexpr EngineKernels kernelsOfWidth() noexcept
{
    using L = Lanes<double, width>;
    return { width, &decibels<L>, &gains<L>, &candidates<L>, &group };
}
} // namespace TESSOCK_LANES_ISA
} // namespace tessock::engine
