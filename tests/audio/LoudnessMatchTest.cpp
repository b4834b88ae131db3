// K-weighting, the candidate analysis against a literal reference, and the correction's blend.
#include "audio/engine/LoudnessMatch.h"
#include "DrumSignal.h"
#include "LoudnessReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using tessock::engine::LoudnessMatch;

namespace
{
LoudnessMatch prepared (double rate = 48000.0)
{
    LoudnessMatch m;
    m.prepare (rate);
    return m;
}

bool closeRelative (double a, double b, double tolerance)
{
    return std::abs (a - b) <= tolerance * std::max ({ std::abs (a), std::abs (b), 1e-300 });
}
} // namespace

TEST (LoudnessMatch, WeightingMatchesTheStandardAt48k)
{
    LoudnessMatch unprepared;
    EXPECT_EQ (unprepared.weight (0, 0.25), 0.25);
    EXPECT_EQ (unprepared.weight (1, -0.5), -0.5);

    const LoudnessMatch m = prepared();
    // The published 48 kHz coefficients of the two K-weighting stages.
    EXPECT_NEAR (m.kWeighting().shelfStage().b0, 1.53512485958697, 1e-9);
    EXPECT_NEAR (m.kWeighting().shelfStage().b1, -2.69169618940638, 1e-9);
    EXPECT_NEAR (m.kWeighting().shelfStage().b2, 1.19839281085285, 1e-9);
    EXPECT_NEAR (m.kWeighting().shelfStage().a1, -1.69065929318241, 1e-9);
    EXPECT_NEAR (m.kWeighting().shelfStage().a2, 0.73248077421585, 1e-9);
    EXPECT_EQ (m.kWeighting().highPassStage().b0, 1.0);
    EXPECT_EQ (m.kWeighting().highPassStage().b1, -2.0);
    EXPECT_EQ (m.kWeighting().highPassStage().b2, 1.0);
    EXPECT_NEAR (m.kWeighting().highPassStage().a1, -1.99004745483398, 1e-9);
    EXPECT_NEAR (m.kWeighting().highPassStage().a2, 0.99007225036621, 1e-9);
}

TEST (LoudnessMatch, WeightingLiftsHighsAndBlocksDc)
{
    LoudnessMatch m = prepared();
    auto gainAt = [&m] (double hz) {
        m.prepare (48000.0);
        double sum = 0.0;
        for (int i = 0; i < 96000; ++i)
        {
            const double y = m.weight (1, std::sin (2.0 * 3.141592653589793 * hz * i / 48000.0));
            if (i >= 48000)
                sum += y * y;
        }
        return 10.0 * std::log10 (sum / 48000.0 / 0.5);
    };
    EXPECT_NEAR (gainAt (1000.0), 0.7, 0.1);
    EXPECT_NEAR (gainAt (10000.0), 4.0, 0.2);
    EXPECT_LT (gainAt (10.0), -10.0);
}

// The analysis must agree with the literal reference over a long run of drums with gaps,
// a new part in the middle and a sweeping squeeze, at rates whose smoothing factors differ.
struct AnalysisRun
{
    double rate, seconds;
};

class LiteralAnalysis : public ::testing::TestWithParam<AnalysisRun>
{
};

TEST_P (LiteralAnalysis, AgreesOverDrums)
{
    const double rate = GetParam().rate;
    const auto drums = drumsignal::make (rate, GetParam().seconds, -3.0, 3);
    LoudnessMatch m = prepared (rate);
    LoudnessReference ref;
    ref.prepare (rate);

    double power = 0.0, envelope = 0.0, worst = 0.0, worstMatch = 0.0;
    const double attack = 1.0 - std::exp (-1.0 / (0.01 * rate));
    const double release = 1.0 - std::exp (-1.0 / (0.1 * rate));
    int steps = 0;
    for (size_t k = 0; k < drums.left.size(); ++k)
    {
        const double l = drums.left[k], r = drums.right[k];
        power += ((l * l + r * r) / 2.0 - power) * attack;
        envelope = power > envelope ? power : envelope + (power - envelope) * release;
        const double levelDb = 10.0 * std::log10 (std::max (1e-15, envelope));
        const double yl = m.weight (0, l), yr = m.weight (1, r);
        const double p = (yl * yl + yr * yr) / 2.0;

        if (k == drums.left.size() / 2)
        {
            m.reset (0.0);
            ref.reset (0.0);
        }
        m.addSample (p, levelDb);
        ref.addSample (p, levelDb);
        const double squeeze = 0.5 + 0.5 * std::sin (static_cast<double> (k) / rate);
        m.update (squeeze, 3.0 * squeeze);
        ref.update (squeeze, 3.0 * squeeze);

        if (m.getSampleCount() == 0)
        {
            ++steps;
            ASSERT_EQ (m.isLossValid(), ref.lossValid) << k;
            for (int i = 0; i < LoudnessMatch::numCandidates; ++i)
            {
                ASSERT_TRUE (closeRelative (m.candidateSlowAverages()[i], ref.candidateSlow2[i], 1e-9)) << k << " " << i;
                ASSERT_TRUE (closeRelative (m.candidateReductions()[i], ref.candidateReductionDb[i], 1e-9)) << k << " " << i;
                worst = std::max (worst, std::abs (m.lossDb (i) - ref.lossDb[i]));
            }
        }
        worstMatch = std::max (worstMatch, std::abs (m.getMatchDb() - ref.matchDb));
    }
    EXPECT_GT (steps, static_cast<int> (0.9 * GetParam().seconds * rate / 32.0));
    EXPECT_TRUE (m.isLossValid());
    EXPECT_LT (worst, 1e-9);
    EXPECT_LT (worstMatch, 1e-9);
    // The run did compress: the deepest candidate took loudness away.
    EXPECT_GT (m.lossDb (18), 3.0);
}

INSTANTIATE_TEST_SUITE_P (Rates, LiteralAnalysis,
                          ::testing::Values (AnalysisRun { 48000.0, 12.0 }, AnalysisRun { 22050.0, 8.0 },
                                             AnalysisRun { 96000.0, 4.0 }, AnalysisRun { 192000.0, 2.0 }));

// Levels far beyond what audio gives (reductions of thousands of dB) and sudden jumps.
TEST (LoudnessMatch, AgreesWithTheLiteralAnalysisAtExtremeLevels)
{
    LoudnessMatch m = prepared();
    LoudnessReference ref;
    ref.prepare (48000.0);
    uint64_t state = 12345;
    auto uniform = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double> (state >> 11) / 9007199254740992.0;
    };
    double level = -20.0, deepest = 0.0;
    for (int k = 0; k < 200000; ++k)
    {
        if (k % 700 == 0)
            level = -200.0 + 6000.0 * uniform() * uniform();
        const double p = 0.5 * uniform() * uniform();
        m.addSample (p, level);
        ref.addSample (p, level);
        deepest = std::max (deepest, m.candidateReductions()[18]);
        if (m.getSampleCount() == 0)
            for (int i = 0; i < LoudnessMatch::numCandidates; ++i)
            {
                ASSERT_TRUE (closeRelative (m.candidateSlowAverages()[i], ref.candidateSlow2[i], 1e-9)) << k << " " << i;
                ASSERT_NEAR (m.lossDb (i), ref.lossDb[i], 1e-9) << k << " " << i;
            }
    }
    EXPECT_GT (deepest, 3100.0); // reductions whose factor 10^(-R/10) is below 1e-308 occurred
}

TEST (LoudnessMatch, DecaysToExactlyZeroWithoutSqueeze)
{
    LoudnessMatch m = prepared();
    m.restore (6.0f);
    int samples = 0;
    while (m.getMatchDb() != 0.0 && samples < 48000)
    {
        const double before = m.getMatchDb();
        m.update (0.0, 0.0);
        EXPECT_LT (std::abs (m.getMatchDb()), std::abs (before));
        ++samples;
    }
    EXPECT_EQ (m.getMatchDb(), 0.0);
    // About ln(6 / 1e-4) time constants of 50 ms.
    EXPECT_NEAR (samples / 48000.0, 0.05 * std::log (6.0 / 1e-4), 0.01);
    for (int i = 0; i < 1000; ++i)
        m.update (0.0, 5.0);
    EXPECT_EQ (m.getMatchDb(), 0.0);
}

TEST (LoudnessMatch, WithoutAMeasurementItHeadsForTheStartClamped)
{
    struct Case
    {
        double start, expected;
    };
    for (const Case c : { Case { 20.0, 12.0 }, Case { -3.0, -3.0 }, Case { -40.0, -12.0 } })
    {
        LoudnessMatch m = prepared();
        m.reset (c.start);
        for (int i = 0; i < 48000; ++i)
            m.update (0.7, 9.0);
        EXPECT_FALSE (m.isLossValid());
        EXPECT_NEAR (m.getMatchDb(), c.expected, 1e-6);
    }
}

TEST (LoudnessMatch, RestoreClampsAndRestartsTheBlend)
{
    LoudnessMatch m = prepared();
    for (int i = 0; i < 4800; ++i)
        m.addSample (0.1, -5.0);
    ASSERT_TRUE (m.isLossValid());
    const double lossBefore = m.lossDb (10);
    const double reductionBefore = m.candidateReductions()[10];

    m.restore (20.0f);
    EXPECT_EQ (m.getMatchDb(), 12.0);
    EXPECT_EQ (m.getStartDb(), 12.0);
    EXPECT_FALSE (m.isLossValid());
    EXPECT_EQ (m.getActiveSeconds(), 0.0);
    EXPECT_EQ (m.getBlendWeight(), 0.0);
    EXPECT_EQ (m.getInputSlow2(), 0.0);
    EXPECT_EQ (m.lossDb (10), lossBefore); // stale values stay
    EXPECT_EQ (m.candidateReductions()[10], reductionBefore);

    m.restore (-20.0f);
    EXPECT_EQ (m.getMatchDb(), -12.0);
}

TEST (LoudnessMatch, SilentStepsLeaveTheAnalysisAlone)
{
    LoudnessMatch m = prepared();
    for (int i = 0; i < 4800; ++i)
        m.addSample (0.1, -5.0);
    const double slow = m.getInputSlow2(), seconds = m.getActiveSeconds(), slowCandidate = m.candidateSlowAverages()[18];
    for (int i = 0; i < 4800; ++i)
        m.addSample (1e-8, -80.0);
    EXPECT_EQ (m.getInputSlow2(), slow);
    EXPECT_EQ (m.getActiveSeconds(), seconds);
    EXPECT_EQ (m.candidateSlowAverages()[18], slowCandidate);
    EXPECT_NEAR (seconds, 4800.0 / 48000.0, 1e-12);
    EXPECT_NEAR (m.getBlendWeight(), -std::expm1 (-seconds), LoudnessMatch::blendErrorPerStep * 4800 / 32);
}

// The blend weight is carried from step to step; it stays within its stated error of
// 1 - exp(-t) however long it runs, and is exactly 1 from 40 s of audio on.
TEST (LoudnessMatch, BlendWeightFollowsOneMinusExpWithinItsBound)
{
    for (const double rate : { 44100.0, 96000.0, 192000.0 })
    {
        LoudnessMatch m = prepared (rate);
        const int steps = static_cast<int> (41.0 * rate) / 32;
        double worst = 0.0, allowed = 0.0;
        for (int step = 1; step <= steps; ++step)
        {
            for (int k = 0; k < 32; ++k)
                m.addSample (0.1, -5.0);
            const double t = m.getActiveSeconds();
            if (t >= 40.0)
            {
                EXPECT_EQ (m.getBlendWeight(), 1.0) << rate << " Hz at " << t << " s";
                continue;
            }
            worst = std::max (worst, std::abs (m.getBlendWeight() + std::expm1 (-t)));
            allowed = LoudnessMatch::blendErrorPerStep * step;
            ASSERT_LE (std::abs (m.getBlendWeight() + std::expm1 (-t)), allowed) << rate << " Hz, step " << step;
        }
        EXPECT_GT (worst, 0.0); // the carried value is not the library's exactly: the bound is what holds
        EXPECT_EQ (m.getBlendWeight(), 1.0);
    }
}

TEST (LoudnessMatch, PrepareKeepsWhatWasLearned)
{
    LoudnessMatch m = prepared();
    for (int i = 0; i < 4810; ++i)
        m.addSample (0.1, -5.0);
    m.restore (4.0f);
    for (int i = 0; i < 4810; ++i)
        m.addSample (0.1, -5.0);
    const double loss = m.lossDb (5), seconds = m.getActiveSeconds(), match = m.getMatchDb();
    m.prepare (96000.0);
    EXPECT_EQ (m.getSampleCount(), 0);
    EXPECT_EQ (m.getInputSum(), 0.0);
    EXPECT_EQ (m.lossDb (5), loss);
    EXPECT_EQ (m.getActiveSeconds(), seconds);
    EXPECT_EQ (m.getMatchDb(), match);
    EXPECT_TRUE (m.isLossValid());
    EXPECT_EQ (m.getSampleRate(), 96000.0);
}

// Runs of samples, of any length and across steps and resets, leave exactly the state that the
// same samples one at a time leave.
TEST (LoudnessMatch, RunsOfSamplesMatchSingleSamplesBitForBit)
{
    const auto drums = drumsignal::make (48000.0, 2.0, 0.0, 13);
    LoudnessMatch single = prepared(), runs = prepared();
    std::vector<double> p, level;
    double envelope = 0.0;
    for (size_t k = 0; k < drums.left.size(); ++k)
    {
        const double y = single.weight (0, drums.left[k]);
        const double m = static_cast<double> (drums.left[k]) * drums.left[k];
        envelope = m > envelope ? m : envelope + (m - envelope) * 2e-4;
        p.push_back (y * y);
        level.push_back (10.0 * std::log10 (std::max (1e-15, envelope)));
    }
    const int lengths[] = { 1, 7, 32, 45, 3, 64, 31, 2, 100 };
    size_t done = 0;
    for (int i = 0; done < p.size(); ++i)
    {
        const int n = static_cast<int> (std::min<size_t> (static_cast<size_t> (lengths[i % 9]), p.size() - done));
        if (i == 40)
        {
            single.reset (1.5);
            runs.reset (1.5);
        }
        for (int k = 0; k < n; ++k)
            single.addSample (p[done + k], level[done + k]);
        runs.addSamples (p.data() + done, level.data() + done, n);
        done += static_cast<size_t> (n);
        ASSERT_EQ (single.getSampleCount(), runs.getSampleCount());
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit for bit on purpose, signed zeros and NaNs included
        ASSERT_EQ (0, std::memcmp (single.candidateReductions(), runs.candidateReductions(), sizeof (single.candidateReductions()))) << done;
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit for bit on purpose, signed zeros and NaNs included
        ASSERT_EQ (0, std::memcmp (single.candidateSlowAverages(), runs.candidateSlowAverages(), sizeof (single.candidateSlowAverages()))) << done;
        for (int i = 0; i < LoudnessMatch::numCandidates; ++i)
        {
            const double a = single.lossDb (i), b = runs.lossDb (i);
            // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit for bit on purpose, signed zeros and NaNs included
            ASSERT_EQ (0, std::memcmp (&a, &b, sizeof (double))) << done << " " << i;
        }
        ASSERT_EQ (single.getInputSlow2(), runs.getInputSlow2());
    }
    EXPECT_TRUE (runs.isLossValid());
    EXPECT_GT (runs.lossDb (18), 1.0);
}

// A NaN level (the public entry can be handed one) means no reduction target: the analysis
// neither hangs nor takes the NaN into its state.
TEST (LoudnessMatch, NaNLevelCountsAsNoReduction)
{
    LoudnessMatch m = prepared();
    for (int k = 0; k < 320; ++k)
        m.addSample (0.01, 0.0);
    const double before = m.candidateReductions()[18];
    ASSERT_GT (before, 10.0);
    for (int k = 0; k < 64; ++k)
        m.addSample (0.01, std::numeric_limits<double>::quiet_NaN());
    for (int i = 0; i < LoudnessMatch::numCandidates; ++i)
    {
        ASSERT_TRUE (std::isfinite (m.candidateReductions()[i])) << i;
        ASSERT_TRUE (std::isfinite (m.candidateSlowAverages()[i])) << i;
    }
    EXPECT_LT (m.candidateReductions()[18], before); // heading for 0

    // NaNs amid loud levels within runs of samples, wherever they fall in the run.
    std::vector<double> p (96, 0.01), level (96, 0.0);
    for (size_t k = 0; k < level.size(); k += 7)
        level[k] = std::numeric_limits<double>::quiet_NaN();
    for (int round = 0; round < 4; ++round)
        m.addSamples (p.data(), level.data(), static_cast<int> (p.size()));
    for (int i = 0; i < LoudnessMatch::numCandidates; ++i)
    {
        ASSERT_TRUE (std::isfinite (m.candidateReductions()[i])) << i;
        ASSERT_TRUE (std::isfinite (m.candidateSlowAverages()[i])) << i;
        ASSERT_TRUE (std::isfinite (m.lossDb (i))) << i;
    }
    EXPECT_GT (m.candidateReductions()[18], 10.0);
}
