// The engine's vector paths against the one-lane operations they stand for: each kernel set
// against the plain one, and the two-lane weighting and hiss against their scalar forms.
#include "audio/engine/SqueezeEngine.h"
#include "DrumSignal.h"
#include "LaneWidths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using tessock::engine::HissGenerator;
using tessock::engine::LoudnessMatch;
using tessock::engine::SqueezeEngine;

namespace
{
constexpr double rate = 48000.0;

template <typename T, size_t N>
bool bitEqual (const T (&a)[N], const T (&b)[N])
{
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit for bit on purpose, signed zeros and NaNs included
    return std::memcmp (a, b, sizeof (a)) == 0;
}

bool bitEqual (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

LoudnessMatch preparedMatch (int laneWidth)
{
    lanewidths::Scoped width (laneWidth);
    LoudnessMatch m;
    m.prepare (rate);
    return m;
}

SqueezeEngine preparedEngine (int laneWidth, double squeeze)
{
    lanewidths::Scoped width (laneWidth);
    SqueezeEngine e;
    e.setSqueeze (squeeze);
    e.prepare (rate, 21);
    return e;
}
} // namespace

// Every kernel set's candidate loop over drums and over levels far beyond audio (where the
// library's exp takes over some lanes): every reduction, sum and loss value identical to the
// plain set's to the last bit.
TEST (VectorPaths, EveryCandidateLoopMatchesThePlainOneBitForBit)
{
    for (int laneWidth : lanewidths::available())
    {
        SCOPED_TRACE (laneWidth);
        LoudnessMatch wide = preparedMatch (laneWidth), base = preparedMatch (1);
        const auto drums = drumsignal::make (rate, 3.0, 0.0, 8);
        uint64_t state = 99;
        auto uniform = [&state] {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            return static_cast<double> (state >> 11) / 9007199254740992.0;
        };
        double level = -20.0, deepest = 0.0;
        int steps = 0;
        for (size_t k = 0; k < drums.left.size(); ++k)
        {
            const bool extreme = k > drums.left.size() / 2;
            if (k % 600 == 0)
                level = extreme ? -200.0 + 6000.0 * uniform() * uniform() : -50.0 + 50.0 * uniform();
            const double y = wide.weight (0, drums.left[k]);
            base.weight (0, drums.left[k]);
            const double p = extreme ? 0.5 * uniform() * uniform() : y * y;
            wide.addSample (p, level);
            base.addSample (p, level);
            wide.update (0.7, 2.0);
            base.update (0.7, 2.0);
            ASSERT_TRUE (bitEqual (wide.candidateReductions(), base.candidateReductions())) << k;
            deepest = std::max (deepest, wide.candidateReductions()[18]);
            if (wide.getSampleCount() == 0)
            {
                ++steps;
                ASSERT_TRUE (bitEqual (wide.candidateSlowAverages(), base.candidateSlowAverages())) << k;
                for (int i = 0; i < LoudnessMatch::numCandidates; ++i)
                    ASSERT_EQ (wide.lossDb (i), base.lossDb (i)) << k << " " << i;
                ASSERT_EQ (wide.getMatchDb(), base.getMatchDb()) << k;
            }
        }
        EXPECT_GT (steps, 4000);
        EXPECT_GT (deepest, 3100.0); // lanes whose factor 10^(-R/10) is below 1e-308 occurred
    }
}

// The bank fed in runs of many lengths, as the engine feeds it, at levels where the moment group
// holds the top candidates and one to a few below it go along with it sample by sample: every
// kernel set's reductions, slow averages and match identical to the plain set's.
TEST (VectorPaths, CandidatesBesideTheGroupMatchThePlainSetInRunsOfAnyLength)
{
    const auto drums = drumsignal::make (rate, 2.0, 0.0, 3);
    for (int laneWidth : lanewidths::available())
        for (int run : { 1, 2, 3, 5, 31, 32 })
        {
            SCOPED_TRACE (testing::Message() << "lane width " << laneWidth << ", runs of " << run);
            LoudnessMatch wide = preparedMatch (laneWidth), base = preparedMatch (1);
            std::vector<double> p (drums.left.size()), level (drums.left.size());
            for (size_t k = 0; k < p.size(); ++k)
            {
                const double y = base.weight (0, drums.left[k]);
                p[k] = y * y;
                // Slow sweeps between -38 and -8 dB with a ripple: the group's lowest member and
                // the candidates below it change often.
                level[k] = -23.0 + 15.0 * std::sin (static_cast<double> (k) * 3e-4) + 0.7 * std::sin (static_cast<double> (k) * 0.05);
            }
            for (size_t k = 0; k + static_cast<size_t> (run) <= p.size(); k += static_cast<size_t> (run))
            {
                wide.addSamples (p.data() + k, level.data() + k, run);
                base.addSamples (p.data() + k, level.data() + k, run);
                wide.update (0.9, 1.0);
                base.update (0.9, 1.0);
                ASSERT_TRUE (bitEqual (wide.candidateReductions(), base.candidateReductions())) << k;
            }
            EXPECT_TRUE (bitEqual (wide.candidateSlowAverages(), base.candidateSlowAverages()));
            EXPECT_EQ (wide.getMatchDb(), base.getMatchDb());
            EXPECT_TRUE (wide.isLossValid());
        }
}

// Mono and stereo, every kernel set against the plain one.
TEST (VectorPaths, EngineOutputIsTheSameWithEveryKernelSet)
{
    const auto drums = drumsignal::make (rate, 3.0, 0.0, 6);
    for (int channels : { 1, 2 })
        for (int laneWidth : lanewidths::available())
        {
            SCOPED_TRACE (testing::Message() << channels << " channels, lane width " << laneWidth);
            SqueezeEngine wide = preparedEngine (laneWidth, 1.0), base = preparedEngine (1, 1.0);
            auto a = drums, b = drums;
            for (int done = 0; done + 512 <= static_cast<int> (a.left.size()); done += 512)
            {
                float* ca[2] = { a.left.data() + done, a.right.data() + done };
                float* cb[2] = { b.left.data() + done, b.right.data() + done };
                wide.process (ca, channels, 512, done);
                base.process (cb, channels, 512, done);
            }
            EXPECT_TRUE (bitEqual (a.left, b.left));
            EXPECT_TRUE (bitEqual (a.right, b.right));
            EXPECT_EQ (wide.getMatchDb(), base.getMatchDb());
            EXPECT_NE (wide.getMatchDb(), 0.0);
        }
}

// Samples that are not finite, where the scan of a chunk meets them four frames at a time and
// one by one (blocks of 37 leave a tail of one), in one channel or both: every kernel set gives
// the plain one's output, peaks and match.
TEST (VectorPaths, NonFiniteSamplesGiveTheSameResultWithEveryKernelSet)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Bad
    {
        int at;
        bool left, right;
        float value;
    };
    const Bad cases[] = { { 4096, true, false, nan }, { 4133, false, true, -inf }, { 9001, true, true, inf }, { 12000, true, false, nan } };
    auto drums = drumsignal::make (rate, 1.0, 0.0, 7);
    for (const Bad& bad : cases)
        for (int i = bad.at; i < bad.at + 3; ++i)
        {
            if (bad.left)
                drums.left[static_cast<size_t> (i)] = bad.value;
            if (bad.right)
                drums.right[static_cast<size_t> (i)] = bad.value;
        }
    for (int channels : { 1, 2 })
        for (int block : { 512, 37 })
            for (int laneWidth : lanewidths::available())
            {
                SCOPED_TRACE (testing::Message() << channels << " channels, blocks of " << block << ", lane width " << laneWidth);
                SqueezeEngine wide = preparedEngine (laneWidth, 1.0), base = preparedEngine (1, 1.0);
                auto a = drums, b = drums;
                for (int done = 0; done + block <= static_cast<int> (a.left.size()); done += block)
                {
                    float* ca[2] = { a.left.data() + done, a.right.data() + done };
                    float* cb[2] = { b.left.data() + done, b.right.data() + done };
                    wide.process (ca, channels, block, done);
                    base.process (cb, channels, block, done);
                    ASSERT_EQ (wide.getBlockInputPeak(), base.getBlockInputPeak()) << done;
                    ASSERT_EQ (wide.getBlockOutputPeak(), base.getBlockOutputPeak()) << done;
                }
                EXPECT_TRUE (bitEqual (a.left, b.left));
                EXPECT_TRUE (bitEqual (a.right, b.right));
                EXPECT_EQ (wide.getMatchDb(), base.getMatchDb());
                EXPECT_GT (wide.getReductionDb(), 1.0);
            }
}

// Stereo runs both channels' filters as lanes of one vector: the hiss must be exactly what
// HissGenerator::next gives per channel, and the weighting state exactly what weight() leaves.
TEST (VectorPaths, StereoHissAndWeightingMatchTheirScalarForms)
{
    SqueezeEngine e = preparedEngine (4, 0.0);
    const auto drums = drumsignal::make (rate, 0.5, 0.0, 12);
    auto io = drums;
    const int length = static_cast<int> (io.left.size()) / 100 * 100;

    HissGenerator hiss = e.getHiss(); // designed and seeded alike
    LoudnessMatch weighting = e.getLoudnessMatch();
    hiss.sync (1000, 2);
    for (int done = 0; done < length; done += 100)
    {
        float* ch[2] = { io.left.data() + done, io.right.data() + done };
        e.process (ch, 2, 100, 1000 + done);
    }
    ASSERT_EQ (e.getMatchDb(), 0.0); // squeeze 0 and no match: input plus hiss, no gain

    uint64_t counter = static_cast<uint64_t> (1000) * HissGenerator::counterStep;
    for (int k = 0; k < length; ++k, counter += HissGenerator::counterStep)
    {
        ASSERT_EQ (io.left[k], drums.left[k] + hiss.next (0, counter)) << k;
        ASSERT_EQ (io.right[k], drums.right[k] + hiss.next (1, counter)) << k;
        weighting.weight (0, drums.left[k]);
        weighting.weight (1, drums.right[k]);
    }
    EXPECT_TRUE (bitEqual (hiss.state, e.getHiss().state));
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit for bit on purpose, signed zeros and NaNs included
    EXPECT_TRUE (std::memcmp (weighting.kWeighting().state(), e.getLoudnessMatch().kWeighting().state(), sizeof (weighting.kWeighting().state())) == 0);
}
