// Hiss level, band edge, determinism and re-synchronisation after a jump.
#include "audio/engine/HissGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using tessock::engine::HissGenerator;

namespace
{
std::vector<float> render (HissGenerator& hiss, int channel, int64_t start, int count)
{
    std::vector<float> out (static_cast<size_t> (count));
    uint64_t counter = static_cast<uint64_t> (start) * HissGenerator::counterStep;
    for (auto& v : out)
    {
        v = hiss.next (channel, counter);
        counter += HissGenerator::counterStep;
    }
    return out;
}

double rms (const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += static_cast<double> (v) * v;
    return std::sqrt (sum / static_cast<double> (x.size()));
}
} // namespace

TEST (HissGenerator, SilentUntilDesigned)
{
    HissGenerator hiss;
    hiss.reseed (7);
    EXPECT_EQ (hiss.next (0, 12345), 0.0f);
    EXPECT_EQ (hiss.expectedPosition, INT64_MIN);
}

TEST (HissGenerator, LevelAndBandEdgeAtCommonRates)
{
    struct Case
    {
        double rate, lowPassHz;
    };
    for (const Case c : { Case { 44100.0, 19845.0 }, Case { 48000.0, 21600.0 }, Case { 96000.0, 30000.0 }, Case { 192000.0, 30000.0 } })
    {
        SCOPED_TRACE (c.rate);
        HissGenerator hiss;
        hiss.design (c.rate);
        hiss.reseed (42);
        EXPECT_DOUBLE_EQ (hiss.lowPassHz, c.lowPassHz);
        EXPECT_EQ (hiss.preRollSamples, std::lround (0.25 * c.rate));
        hiss.sync (0, 2);
        const int count = static_cast<int> (c.rate * 4.0);
        const double expected = std::pow (10.0, -4.2);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_NEAR (rms (render (hiss, ch, 0, count)) / expected, 1.0, 0.02) << "channel " << ch;
    }
}

TEST (HissGenerator, ChannelsDifferAndSeedsDiffer)
{
    HissGenerator a, b;
    a.design (48000.0);
    b.design (48000.0);
    a.reseed (1);
    b.reseed (2);
    a.sync (0, 2);
    b.sync (0, 2);
    const auto left = render (a, 0, 0, 4800);
    const auto right = render (a, 1, 0, 4800);
    const auto other = render (b, 0, 0, 4800);
    int sameLr = 0, sameSeed = 0;
    for (size_t i = 0; i < left.size(); ++i)
    {
        sameLr += left[i] == right[i];
        sameSeed += left[i] == other[i];
    }
    EXPECT_LT (sameLr, 10);
    EXPECT_LT (sameSeed, 10);
}

TEST (HissGenerator, ReseedDerivesChannelSeedsAndForcesSync)
{
    HissGenerator hiss;
    hiss.expectedPosition = 100;
    hiss.reseed (0);
    EXPECT_EQ (hiss.channelSeed[0], HissGenerator::mix (0x02ca302f01502f21ull));
    EXPECT_EQ (hiss.channelSeed[1], HissGenerator::mix (0xd47f7a61d2e31c24ull));
    EXPECT_EQ (hiss.expectedPosition, INT64_MIN);
    // Wrap-around in the seed addition.
    hiss.reseed (~0ull);
    EXPECT_EQ (hiss.channelSeed[0], HissGenerator::mix (0x02ca302f01502f20ull));
}

TEST (HissGenerator, MixIsTheSplitMixFinaliser)
{
    // Reference values of the finaliser.
    EXPECT_EQ (HissGenerator::mix (0), 0ull);
    EXPECT_EQ (HissGenerator::mix (0x9e3779b97f4a7c15ull), 0xe220a8397b1dcdafull);
}

// The white noise takes the top 24 bits by a shorter way; they must be the finaliser's, over
// every bit pattern's reach (a walk of the counter, single bits, the extremes).
TEST (HissGenerator, Top24AreTheFinalisersTopBits)
{
    std::vector<uint64_t> values { 0, ~0ull, 0x8000000000000000ull };
    for (int bit = 0; bit < 64; ++bit)
        values.push_back (1ull << bit);
    uint64_t counter = 0x02ca302f01502f21ull;
    for (int i = 0; i < 100000; ++i, counter += HissGenerator::counterStep)
        values.push_back (counter);
    for (const uint64_t z : values)
        ASSERT_EQ (HissGenerator::mixTop24 (z), HissGenerator::mix (z) >> 40) << z;
}

TEST (HissGenerator, JumpContinuesAsIfRunningAllAlong)
{
    for (const int64_t start : { int64_t { 48000 }, int64_t { 1 } << 40, int64_t { -20000 } })
    {
        SCOPED_TRACE (start);
        HissGenerator running, jumped;
        for (auto* h : { &running, &jumped })
        {
            h->design (48000.0);
            h->reseed (99);
        }
        running.sync (start - 48000, 2);
        jumped.sync (start, 2);
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto a = render (running, ch, start - 48000, 48000 + 4800);
            const auto b = render (jumped, ch, start, 4800);
            double worst = 0.0;
            for (size_t i = 0; i < b.size(); ++i)
                worst = std::max (worst, std::abs (static_cast<double> (a[48000 + i]) - b[i]));
            EXPECT_LT (worst, 1e-9);
        }
    }
}
