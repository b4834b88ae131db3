// K-weighting design, the candidate analysis and the blended correction.
#include "audio/LoudnessMatch.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <type_traits>

#include "audio/CpuDispatch.h"
#include "audio/OnePole.h"
#include "audio/VectorMath.h"

#if defined(__SSE2__) && defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define TESSOCK_WIDE_CANDIDATES 1
#endif

void LoudnessMatch::prepare (double rate)
{
    endGroup(); // with the old coefficient's powers
    sampleRate = rate;
    wide = cpudispatch::wideVectors();

    stage1 = kweighting::shelf (rate);
    stage2 = kweighting::highPass (rate);

    reductionCoef = onePoleCoefficient (0.002, rate);
    reductionKeep = 1.0 - reductionCoef;
    targetShare = 0.75 * reductionCoef;
    matchCoef = onePoleCoefficient (0.05, rate);
    stepCoef = 1.0 - std::exp (-32.0 / (4.0 * rate));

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
        const int n = std::min (count, 32 - sampleCount);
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
#if defined(__SSE2__)
        {
            __m128d high = _mm_set1_pd (loudest), low = _mm_set1_pd (quietest), nan = _mm_setzero_pd();
            for (; k0 + 1 < n; k0 += 2)
            {
                const __m128d v = _mm_loadu_pd (levelDb + k0);
                high = _mm_max_pd (v, high); // a NaN in v keeps high and low
                low = _mm_min_pd (v, low);
                nan = _mm_or_pd (nan, _mm_cmpunord_pd (v, v));
            }
            loudest = std::max (_mm_cvtsd_f64 (high), _mm_cvtsd_f64 (_mm_unpackhi_pd (high, high)));
            quietest = std::min (_mm_cvtsd_f64 (low), _mm_cvtsd_f64 (_mm_unpackhi_pd (low, low)));
            unordered = _mm_movemask_pd (nan) != 0;
        }
#endif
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
            {
#if TESSOCK_WIDE_CANDIDATES
                if (wide)
                    runCandidatesWide (start, end, p + k, levelDb + k, taken);
                else
#endif
                    runCandidates (start, end, p + k, levelDb + k, taken);
            }
            k += taken;
            if (k < n)
                shrinkGroup (levelDb[k]);
        }
        if (grouped && sampleCount + n < 32) // a step's end works them out anyway
            writeGroupReductions (groupLow, topCandidate);

        int live = start;
        while (live < numCandidates && candidateReductionDb[live] == 0.0)
            ++live;
        firstLive = live;

        sampleCount += n;
        if (sampleCount >= 32)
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
    const double kept = shareOf[32][1];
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

#if defined(__SSE2__)
// Two samples at a time in one pass: the top reduction's chain of the next two overlaps the
// exponentials and moments of these two. The moments stay in registers.
template <int pairs, bool kept>
int LoudnessMatch::runGroupPairs (const double* p, const double* levelDb, int count) noexcept
{
    const __m128d minusNeper = _mm_set1_pd (-dbToNeper);
    __m128d moment[pairs];
    for (int q = 0; q < pairs; ++q)
        moment[q] = _mm_load_pd (groupMoments + 2 * q);
    double r = candidateReductionDb[topCandidate];
    int samples = groupSamples, taken = 0;
    auto reduce = [this, &r] (double level)
    {
        r = r * reductionKeep + std::max (level + twiceIndex[topCandidate], 0.0) * targetShare;
        return r;
    };
    auto accumulate = [&] (double w)
    {
        const __m128d vw = _mm_set1_pd (w);
        const double* share = shareOf[++samples];
        for (int q = 0; q < pairs; ++q)
            moment[q] = _mm_add_pd (moment[q], _mm_mul_pd (vw, _mm_load_pd (share + 2 * q)));
    };
    auto keeps = [this, levelDb] (int k) { return kept || keepsGroup (levelDb[k], groupLow); };
    while (taken < count && keeps (taken))
    {
        const bool both = taken + 1 < count && keeps (taken + 1);
        const double r0 = reduce (levelDb[taken]);
        const double r1 = both ? reduce (levelDb[taken + 1]) : 0.0; // a spare lane when alone
        alignas (16) double e[2];
        _mm_store_pd (e, vectormath::expFine (_mm_mul_pd (_mm_set_pd (r1, r0), minusNeper)));
        accumulate (p[taken] * e[0]);
        if (! both)
        {
            ++taken;
            break;
        }
        accumulate (p[taken + 1] * e[1]);
        taken += 2;
    }
    for (int q = 0; q < pairs; ++q)
        _mm_store_pd (groupMoments + 2 * q, moment[q]);
    candidateReductionDb[topCandidate] = r;
    groupSamples = samples;
    return taken;
}
#endif

int LoudnessMatch::runGroup (const double* p, const double* levelDb, int count, bool kept) noexcept
{
    // The top candidate's reduction goes exactly as a candidate's own smoothing computes it
    // (no snap: it stays well above it).
#if defined(__SSE2__)
    auto run = [&] (auto keptFlag)
    {
        constexpr bool k = decltype (keptFlag)::value;
        switch ((groupOrder + 2) / 2)
        {
            case 1: return runGroupPairs<1, k> (p, levelDb, count);
            case 2: return runGroupPairs<2, k> (p, levelDb, count);
            case 3: return runGroupPairs<3, k> (p, levelDb, count);
            case 4: return runGroupPairs<4, k> (p, levelDb, count);
            default: return runGroupPairs<5, k> (p, levelDb, count);
        }
    };
    return kept ? run (std::true_type {}) : run (std::false_type {});
#else
    (void) kept;
    double r = candidateReductionDb[topCandidate];
    int taken = 0;
    for (; taken < count && keepsGroup (levelDb[taken], groupLow); ++taken)
    {
        r = r * reductionKeep + std::max (levelDb[taken] + twiceIndex[topCandidate], 0.0) * targetShare;
        const double w = p[taken] * std::exp (-r * dbToNeper);
        const double* share = shareOf[++groupSamples];
        for (int m = 0; m <= groupOrder; ++m)
            groupMoments[m] += w * share[m];
    }
    candidateReductionDb[topCandidate] = r;
    return taken;
#endif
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

namespace
{
#if defined(__SSE2__)
/** exp(x) for two lanes, as expFine, with lanes below -708 (whose result is below the smallest
    normal number) taken from the library. */
inline __m128d expLanes (__m128d x) noexcept
{
    const __m128d lowest = _mm_set1_pd (-708.0);
    __m128d e = vectormath::expFine (_mm_max_pd (x, lowest));
    if (_mm_movemask_pd (_mm_cmplt_pd (x, lowest)) != 0)
    {
        alignas (16) double in[2], out[2];
        _mm_store_pd (in, x);
        _mm_store_pd (out, e);
        for (int lane = 0; lane < 2; ++lane)
            if (in[lane] < -708.0)
                out[lane] = std::exp (in[lane]);
        e = _mm_load_pd (out);
    }
    return e;
}
#endif
} // namespace

// Up to eight candidates at a time run through all samples with their reductions and sums held
// in registers: a candidate's smoothing is a chain from sample to sample, the groups are not.
// An odd count leaves the last vector's second lane unused (it holds 0 and adds nothing back).
#if defined(__SSE2__)
template <int lanes>
void LoudnessMatch::candidatePairs (int i0, const double* p, const double* levelDb, int count) noexcept
{
    constexpr int vectors = (lanes + 1) / 2;
    constexpr bool oddTail = (lanes & 1) != 0;
    auto load = [] (const double* at, int j) { return oddTail && j == vectors - 1 ? _mm_load_sd (at) : _mm_loadu_pd (at); };
    auto store = [] (double* at, int j, __m128d v)
    {
        if (oddTail && j == vectors - 1)
            _mm_store_sd (at, v);
        else
            _mm_storeu_pd (at, v);
    };
    const __m128d keep = _mm_set1_pd (reductionKeep), share = _mm_set1_pd (targetShare);
    const __m128d zero = _mm_setzero_pd(), snap = _mm_set1_pd (1e-9);
    const __m128d minusNeper = _mm_set1_pd (-dbToNeper);
    __m128d r[vectors], sum[vectors], twice[vectors];
    for (int j = 0; j < vectors; ++j)
    {
        r[j] = load (candidateReductionDb + i0 + 2 * j, j);
        sum[j] = load (candidateSum + i0 + 2 * j, j);
        twice[j] = load (twiceIndex + i0 + 2 * j, j);
    }
    for (int k = 0; k < count; ++k)
    {
        const __m128d vp = _mm_set1_pd (p[k]), level = _mm_set1_pd (levelDb[k]);
        for (int j = 0; j < vectors; ++j)
        {
            const __m128d towards = _mm_mul_pd (_mm_max_pd (_mm_add_pd (level, twice[j]), zero), share);
            r[j] = _mm_add_pd (_mm_mul_pd (r[j], keep), towards);
            r[j] = _mm_andnot_pd (_mm_cmplt_pd (r[j], snap), r[j]);
            // A reduction of exactly 0 gives exactly 1 here, so such a candidate adds p itself.
            sum[j] = _mm_add_pd (sum[j], _mm_mul_pd (vp, expLanes (_mm_mul_pd (r[j], minusNeper))));
        }
    }
    for (int j = 0; j < vectors; ++j)
    {
        store (candidateReductionDb + i0 + 2 * j, j, r[j]);
        store (candidateSum + i0 + 2 * j, j, sum[j]);
    }
}
#endif

void LoudnessMatch::runCandidates (int start, int end, const double* p, const double* levelDb, int count) noexcept
{
#if defined(__SSE2__)
    for (int i = start; i < end; i += 8)
    {
        switch (std::min (end - i, 8))
        {
            case 8: candidatePairs<8> (i, p, levelDb, count); break;
            case 7: candidatePairs<7> (i, p, levelDb, count); break;
            case 6: candidatePairs<6> (i, p, levelDb, count); break;
            case 5: candidatePairs<5> (i, p, levelDb, count); break;
            case 4: candidatePairs<4> (i, p, levelDb, count); break;
            case 3: candidatePairs<3> (i, p, levelDb, count); break;
            case 2: candidatePairs<2> (i, p, levelDb, count); break;
            default: candidatePairs<1> (i, p, levelDb, count); break;
        }
    }
#else
    for (int k = 0; k < count; ++k)
        for (int i = start; i < end; ++i)
        {
            double r = candidateReductionDb[i] * reductionKeep + std::max (levelDb[k] + twiceIndex[i], 0.0) * targetShare;
            if (r < 1e-9)
                r = 0.0;
            candidateReductionDb[i] = r;
            candidateSum[i] += r == 0.0 ? p[k] : p[k] * std::exp (-r * dbToNeper);
        }
#endif
}

#if TESSOCK_WIDE_CANDIDATES
// The same operations as candidatePairs (expFine's included), four lanes at a time: every lane
// rounds identically.
template <int quads>
__attribute__ ((target ("avx2"))) void LoudnessMatch::candidateQuads (int i0, const double* p, const double* levelDb, int count) noexcept
{
    const __m256d keep = _mm256_set1_pd (reductionKeep), share = _mm256_set1_pd (targetShare);
    const __m256d zero = _mm256_setzero_pd(), snap = _mm256_set1_pd (1e-9);
    const __m256d lowest = _mm256_set1_pd (-708.0), minusNeper = _mm256_set1_pd (-dbToNeper);
    const __m256d magic = _mm256_set1_pd (6755399441055744.0);
    const __m256d toSteps = _mm256_set1_pd (369.3299304675746);
    const __m256d step = _mm256_set1_pd (0.0027076061740622863);
    const __m256i lowBits = _mm256_set1_epi64x (255);
    const __m256d one = _mm256_set1_pd (1.0), half = _mm256_set1_pd (0.5), sixth = _mm256_set1_pd (1.0 / 6.0);
    __m256d r[quads], sum[quads];
    for (int j = 0; j < quads; ++j)
    {
        r[j] = _mm256_loadu_pd (candidateReductionDb + i0 + 4 * j);
        sum[j] = _mm256_loadu_pd (candidateSum + i0 + 4 * j);
    }
    for (int k = 0; k < count; ++k)
    {
        const __m256d vp = _mm256_set1_pd (p[k]), level = _mm256_set1_pd (levelDb[k]);
        for (int j = 0; j < quads; ++j)
        {
            const __m256d towards = _mm256_mul_pd (_mm256_max_pd (_mm256_add_pd (level, _mm256_loadu_pd (twiceIndex + i0 + 4 * j)), zero), share);
            r[j] = _mm256_add_pd (_mm256_mul_pd (r[j], keep), towards);
            r[j] = _mm256_andnot_pd (_mm256_cmp_pd (r[j], snap, _CMP_LT_OQ), r[j]);

            const __m256d x = _mm256_mul_pd (r[j], minusNeper);
            const __m256d t = _mm256_add_pd (_mm256_mul_pd (_mm256_max_pd (x, lowest), toSteps), magic);
            const __m256d n = _mm256_sub_pd (t, magic);
            const __m256d rest = _mm256_sub_pd (_mm256_max_pd (x, lowest), _mm256_mul_pd (n, step));
            const __m256i bits = _mm256_castpd_si256 (t);
            const __m256d fromTable = vectormath::lookUp4 (vectormath::fineExpTable.value, _mm256_and_si256 (bits, lowBits));
            const __m256i m = _mm256_slli_epi64 (_mm256_andnot_si256 (lowBits, bits), 44);
            const __m256d scale = _mm256_castsi256_pd (_mm256_add_epi64 (_mm256_castpd_si256 (fromTable), m));
            const __m256d poly = _mm256_add_pd (_mm256_add_pd (one, rest),
                                                _mm256_mul_pd (_mm256_mul_pd (rest, rest), _mm256_add_pd (half, _mm256_mul_pd (rest, sixth))));
            __m256d e = _mm256_mul_pd (scale, poly);
            if (_mm256_movemask_pd (_mm256_cmp_pd (x, lowest, _CMP_LT_OQ)) != 0)
            {
                alignas (32) double in[4], out[4];
                _mm256_store_pd (in, x);
                _mm256_store_pd (out, e);
                for (int lane = 0; lane < 4; ++lane)
                    if (in[lane] < -708.0)
                        out[lane] = std::exp (in[lane]);
                e = _mm256_load_pd (out);
            }
            sum[j] = _mm256_add_pd (sum[j], _mm256_mul_pd (vp, e));
        }
    }
    for (int j = 0; j < quads; ++j)
    {
        _mm256_storeu_pd (candidateReductionDb + i0 + 4 * j, r[j]);
        _mm256_storeu_pd (candidateSum + i0 + 4 * j, sum[j]);
    }
}

__attribute__ ((target ("avx2"))) void LoudnessMatch::runCandidatesWide (int start, int end, const double* p, const double* levelDb, int count) noexcept
{
    int i = start;
    for (; end - i >= 8; i += 8)
        candidateQuads<2> (i, p, levelDb, count);
    if (end - i >= 4)
    {
        candidateQuads<1> (i, p, levelDb, count);
        i += 4;
    }
    if (end - i == 3)
        candidatePairs<3> (i, p, levelDb, count);
    else if (end - i == 2)
        candidatePairs<2> (i, p, levelDb, count);
    else if (end - i == 1)
        candidatePairs<1> (i, p, levelDb, count);
}
#endif

void LoudnessMatch::step() noexcept
{
    for (int i = 0; i < zeroPrefix; ++i)
        candidateSum[i] = inputSum;

    // A step always holds 32 samples, and dividing by a power of two rounds exactly as
    // multiplying by its inverse does.
    const double n = static_cast<double> (sampleCount);
    const double perSample = 1.0 / 32.0;
    const double mean = inputSum * perSample;
    if (mean > 1e-7)
    {
        inputSlow1 += (mean - inputSlow1) * stepCoef;
        inputSlow2 += (inputSlow1 - inputSlow2) * stepCoef;
        bool allPositive = true;
        int i = 0;
#if defined(__SSE2__)
        // In pairs, the same operations per candidate.
        const __m128d vn = _mm_set1_pd (perSample), coef = _mm_set1_pd (stepCoef);
        __m128d positive = _mm_castsi128_pd (_mm_set1_epi32 (-1));
        for (; i + 1 < numCandidates; i += 2)
        {
            __m128d slow1 = _mm_loadu_pd (candidateSlow1 + i), slow2 = _mm_loadu_pd (candidateSlow2 + i);
            slow1 = _mm_add_pd (slow1, _mm_mul_pd (_mm_sub_pd (_mm_mul_pd (_mm_load_pd (candidateSum + i), vn), slow1), coef));
            slow2 = _mm_add_pd (slow2, _mm_mul_pd (_mm_sub_pd (slow1, slow2), coef));
            _mm_storeu_pd (candidateSlow1 + i, slow1);
            _mm_storeu_pd (candidateSlow2 + i, slow2);
            positive = _mm_and_pd (positive, _mm_cmpgt_pd (slow2, _mm_setzero_pd()));
        }
        allPositive = _mm_movemask_pd (positive) == 3;
#endif
        for (; i < numCandidates; ++i)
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
#if defined(__SSE2__)
    alignas (16) double level[2] = { ratio[0], ratio[1] };
    vectormath::decibelsPairs (level, 2);
    for (int lane = 0; lane < 2; ++lane)
    {
        const double r = ratio[lane];
        ratio[lane] = r >= std::numeric_limits<double>::min() && r <= std::numeric_limits<double>::max() ? level[lane] : 10.0 * std::log10 (r);
    }
#else
    for (int lane = 0; lane < 2; ++lane)
        ratio[lane] = 10.0 * std::log10 (ratio[lane]);
#endif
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
