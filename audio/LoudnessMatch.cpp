// K-weighting design, the candidate analysis and the blended correction.
#include "audio/LoudnessMatch.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "audio/CpuDispatch.h"
#include "audio/VectorMath.h"

#if defined(__SSE2__) && defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define TESSOCK_WIDE_CANDIDATES 1
#endif

namespace
{
double coefficientFor (double seconds, double rate)
{
    return -std::expm1 (-1.0 / (seconds * rate));
}
} // namespace

void LoudnessMatch::prepare (double rate)
{
    sampleRate = rate;
    wide = cpudispatch::wideVectors();

    {
        const double k = std::tan (5284.078578647628 / rate);
        const double vh = std::pow (10.0, 0.19999219269866736);
        const double vb = std::pow (vh, 0.4996667741545416);
        const double q = 0.7071752369554196;
        const double a0 = 1.0 + k / q + k * k;
        stage1.b0 = (vh + vb * k / q + k * k) / a0;
        stage1.b1 = 2.0 * (k * k - vh) / a0;
        stage1.b2 = (vh - vb * k / q + k * k) / a0;
        stage1.a1 = 2.0 * (k * k - 1.0) / a0;
        stage1.a2 = (1.0 - k / q + k * k) / a0;
    }
    {
        const double k = std::tan (119.8061151453059 / rate);
        const double q = 0.5003270373238773;
        const double d = 1.0 + k / q + k * k;
        stage2.b0 = 1.0;
        stage2.b1 = -2.0;
        stage2.b2 = 1.0;
        stage2.a1 = 2.0 * (k * k - 1.0) / d;
        stage2.a2 = (1.0 - k / q + k * k) / d;
    }

    reductionCoef = coefficientFor (0.002, rate);
    matchCoef = coefficientFor (0.05, rate);
    stepCoef = 1.0 - std::exp (-32.0 / (4.0 * rate));

    for (auto& channel : filterState)
        for (auto& value : channel)
            value = 0.0;
    sampleCount = 0;
    inputSum = 0.0;
    std::fill (std::begin (candidateSum), std::end (candidateSum), 0.0);
    zeroPrefix = paddedCandidates;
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

} // namespace

void LoudnessMatch::addSample (double p, double levelDb) noexcept
{
    const double before = inputSum;
    inputSum += p;

    // Candidates below start hold no reduction and get none this sample: each adds p itself.
    // The rest go through in groups of four, from a multiple of four, on either path.
    const int first = std::min (firstLive, firstReducingCandidate (levelDb));
    const int start = first >= numCandidates ? paddedCandidates : (first & ~3);
    if (start < zeroPrefix)
    {
        for (int i = start; i < zeroPrefix; ++i)
            candidateSum[i] = before;
        zeroPrefix = start;
    }
    else
    {
        for (int i = zeroPrefix; i < start; ++i)
            candidateSum[i] += p;
    }

    unsigned nonZero = 0; // bit i: candidate start + i holds a reduction
#if TESSOCK_WIDE_CANDIDATES
    if (wide)
        nonZero = runCandidatesWide (start, p, levelDb);
    else
#endif
        nonZero = runCandidates (start, p, levelDb);

    const int counted = numCandidates - start; // the spare lane does not count
    nonZero = counted > 0 ? nonZero & ((1u << counted) - 1u) : 0u;
    firstLive = nonZero != 0 ? start + __builtin_ctz (nonZero) : numCandidates;

    if (++sampleCount >= 32)
        step();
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

unsigned LoudnessMatch::runCandidates (int start, double p, double levelDb) noexcept
{
    unsigned nonZero = 0;
#if defined(__SSE2__)
    const __m128d vp = _mm_set1_pd (p), level = _mm_set1_pd (levelDb), coef = _mm_set1_pd (reductionCoef);
    const __m128d zero = _mm_setzero_pd(), threeQuarters = _mm_set1_pd (0.75), snap = _mm_set1_pd (1e-9);
    const __m128d minusNeper = _mm_set1_pd (-dbToNeper);
    for (int i = start; i < paddedCandidates; i += 2)
    {
        const __m128d target = _mm_mul_pd (threeQuarters, _mm_max_pd (_mm_add_pd (level, _mm_load_pd (twiceIndex + i)), zero));
        __m128d r = _mm_load_pd (candidateReductionDb + i);
        r = _mm_add_pd (r, _mm_mul_pd (_mm_sub_pd (target, r), coef));
        r = _mm_andnot_pd (_mm_cmplt_pd (r, snap), r);
        _mm_store_pd (candidateReductionDb + i, r);
        nonZero |= static_cast<unsigned> (_mm_movemask_pd (_mm_cmpneq_pd (r, zero))) << (i - start);
        // A reduction of exactly 0 gives exactly 1 here, so such a candidate adds p itself.
        const __m128d e = expLanes (_mm_mul_pd (r, minusNeper));
        _mm_store_pd (candidateSum + i, _mm_add_pd (_mm_load_pd (candidateSum + i), _mm_mul_pd (vp, e)));
    }
#else
    for (int i = start; i < paddedCandidates; ++i)
    {
        const double target = 0.75 * std::max (levelDb + twiceIndex[i], 0.0);
        double r = candidateReductionDb[i] + (target - candidateReductionDb[i]) * reductionCoef;
        if (r < 1e-9)
            r = 0.0;
        candidateReductionDb[i] = r;
        if (r != 0.0)
            nonZero |= 1u << (i - start);
        candidateSum[i] += r == 0.0 ? p : p * std::exp (-r * dbToNeper);
    }
#endif
    return nonZero;
}

#if TESSOCK_WIDE_CANDIDATES
// The same operations as runCandidates (expFine's included), four lanes at a time: every lane
// rounds identically.
__attribute__ ((target ("avx2"))) unsigned LoudnessMatch::runCandidatesWide (int start, double p, double levelDb) noexcept
{
    const __m256d vp = _mm256_set1_pd (p), level = _mm256_set1_pd (levelDb), coef = _mm256_set1_pd (reductionCoef);
    const __m256d zero = _mm256_setzero_pd(), threeQuarters = _mm256_set1_pd (0.75), snap = _mm256_set1_pd (1e-9);
    const __m256d lowest = _mm256_set1_pd (-708.0), minusNeper = _mm256_set1_pd (-dbToNeper);
    const __m256d magic = _mm256_set1_pd (6755399441055744.0);
    const __m256d toSteps = _mm256_set1_pd (369.3299304675746);
    const __m256d step = _mm256_set1_pd (0.0027076061740622863);
    const __m256i lowBits = _mm256_set1_epi64x (255);
    const __m256d one = _mm256_set1_pd (1.0), half = _mm256_set1_pd (0.5), sixth = _mm256_set1_pd (1.0 / 6.0);
    unsigned nonZero = 0;
    for (int i = start; i < paddedCandidates; i += 4)
    {
        const __m256d target = _mm256_mul_pd (threeQuarters, _mm256_max_pd (_mm256_add_pd (level, _mm256_load_pd (twiceIndex + i)), zero));
        __m256d r = _mm256_load_pd (candidateReductionDb + i);
        r = _mm256_add_pd (r, _mm256_mul_pd (_mm256_sub_pd (target, r), coef));
        r = _mm256_andnot_pd (_mm256_cmp_pd (r, snap, _CMP_LT_OQ), r);
        _mm256_store_pd (candidateReductionDb + i, r);
        nonZero |= static_cast<unsigned> (_mm256_movemask_pd (_mm256_cmp_pd (r, zero, _CMP_NEQ_UQ))) << (i - start);

        const __m256d x = _mm256_mul_pd (r, minusNeper);
        const __m256d t = _mm256_add_pd (_mm256_mul_pd (_mm256_max_pd (x, lowest), toSteps), magic);
        const __m256d n = _mm256_sub_pd (t, magic);
        const __m256d rest = _mm256_sub_pd (_mm256_max_pd (x, lowest), _mm256_mul_pd (n, step));
        const __m256i bits = _mm256_castpd_si256 (t);
        const __m256d fromTable = _mm256_i64gather_pd (vectormath::fineExpTable.value, _mm256_and_si256 (bits, lowBits), 8);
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
        _mm256_store_pd (candidateSum + i, _mm256_add_pd (_mm256_load_pd (candidateSum + i), _mm256_mul_pd (vp, e)));
    }
    return nonZero;
}
#endif

void LoudnessMatch::step() noexcept
{
    for (int i = 0; i < zeroPrefix; ++i)
        candidateSum[i] = inputSum;

    const double n = static_cast<double> (sampleCount);
    const double mean = inputSum / n;
    if (mean > 1e-7)
    {
        inputSlow1 += (mean - inputSlow1) * stepCoef;
        inputSlow2 += (inputSlow1 - inputSlow2) * stepCoef;
        bool allPositive = true;
        for (int i = 0; i < numCandidates; ++i)
        {
            candidateSlow1[i] += (candidateSum[i] / n - candidateSlow1[i]) * stepCoef;
            candidateSlow2[i] += (candidateSlow1[i] - candidateSlow2[i]) * stepCoef;
            allPositive = allPositive && candidateSlow2[i] > 0.0;
        }
        activeSeconds += n / sampleRate;
        blendWeight = -std::expm1 (-activeSeconds);
        if (inputSlow2 > 0.0 && allPositive)
        {
            lossInDecibels();
            lossValid = true;
        }
    }
    inputSum = 0.0;
    std::fill (std::begin (candidateSum), std::end (candidateSum), 0.0);
    zeroPrefix = paddedCandidates;
    sampleCount = 0;
}

void LoudnessMatch::lossInDecibels() noexcept
{
    int i = 0;
#if defined(__SSE2__)
    // Pairs of ratios in the normal range take the vector logarithm, others the library's.
    const __m128d input = _mm_set1_pd (inputSlow2), scale = _mm_set1_pd (4.3429448190325175);
    const __m128d smallest = _mm_set1_pd (std::numeric_limits<double>::min()), largest = _mm_set1_pd (std::numeric_limits<double>::max());
    for (; i + 1 < numCandidates; i += 2)
    {
        const __m128d ratio = _mm_div_pd (input, _mm_loadu_pd (candidateSlow2 + i));
        const __m128d normal = _mm_and_pd (_mm_cmpge_pd (ratio, smallest), _mm_cmple_pd (ratio, largest));
        if (_mm_movemask_pd (normal) != 3)
            break;
        _mm_storeu_pd (lossDb + i, _mm_mul_pd (scale, vectormath::logPositive (ratio)));
    }
#endif
    for (; i < numCandidates; ++i)
        lossDb[i] = 10.0 * std::log10 (inputSlow2 / candidateSlow2[i]);
}

void LoudnessMatch::reset (double start) noexcept
{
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
