// The engine: make-up model, gain path, glide, block independence, hiss sync, restore, bad input.
#include "audio/engine/SqueezeCurve.h"
#include "audio/engine/OnePole.h"
#include "audio/engine/SqueezeEngine.h"
#include "DrumSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace curve = tessock::engine::curve;
using tessock::engine::onePoleCoefficient;
using tessock::engine::SqueezeEngine;

namespace
{
// Feeds drum signals, sines and silence through SqueezeEngine and checks what comes out, often bit
// for bit. Many tests run two engines that differ in one thing, such as block sizes, seed or a bad
// sample, so that any difference in the output has one cause. preparedEngine builds the engines,
// Buffer holds audio that process overwrites in place, and runBlocks cuts it into blocks with a
// running position, so the hiss sees no gap unless a test makes one. plainMakeUpDb is a separately
// written model that the engine's make-up has to match.
constexpr double rate = 48000.0;

struct Buffer
{
    std::vector<float> left, right;
    // Points into left and right, so the vectors must not be resized without calling point again.
    float* channels[2];

    explicit Buffer (size_t n) : left (n, 0.0f), right (n, 0.0f) { point(); }
    explicit Buffer (const drumsignal::Stereo& s) : left (s.left), right (s.right) { point(); }
    // Written out because a default copy would take over the other buffer's pointers, and
    // processing the copy would then overwrite the original's samples.
    Buffer (const Buffer& other) : left (other.left), right (other.right) { point(); }
    void point() { channels[0] = left.data(), channels[1] = right.data(); }
    int size() const { return static_cast<int> (left.size()); }
};

// The squeeze is set before prepare, which ends any glide, so the engine starts at this value
// instead of moving towards it. Engines made with the same seed produce the same hiss, which lets
// a test subtract or compare it.
SqueezeEngine preparedEngine (double squeeze, uint64_t seed = 11)
{
    SqueezeEngine e;
    e.setSqueeze (squeeze);
    e.prepare (rate, seed);
    return e;
}

/** Runs a buffer through the engine in blocks of the given sizes (cycled), from position start;
    mono takes the left channel only. */
void runBlocks (SqueezeEngine& e, Buffer& b, const std::vector<int>& sizes, int64_t start = 0, int numChannels = 2)
{
    int done = 0;
    for (size_t i = 0; done < b.size(); ++i)
    {
        // The last block is cut to what is left: 48000 samples in blocks of 512 make 93 full
        // blocks and one of 384. The sizes must be positive, or done would never reach the end.
        const int n = std::min (sizes[i % sizes.size()], b.size() - done);
        float* ch[2] = { b.left.data() + done, b.right.data() + done };
        // The position advances with the samples, so the engine sees one unbroken timeline
        // whatever the block sizes.
        e.process (ch, numChannels, n, start + done);
        done += n;
    }
}

// The main checks run for mono and for stereo: the two take different paths through the engine.
constexpr int channelCounts[] = { 1, 2 };

// The make-up model in its plainest form.
double plainMakeUpDb (double squeeze, double partLevelDb)
{
    static const float levels[6] = { -36, -30, -24, -18, -12, -6 };
    static const float table[6][11] = {
        { 0, 0, 0, 0, 0, 0, -0.02f, -0.12f, -0.51f, -0.28f, -0.36f },
        { 0, 0, 0, 0, -0.01f, -0.07f, -0.37f, -0.37f, -0.29f, -0.54f, -0.82f },
        { 0, 0, -0.01f, -0.04f, -0.21f, -0.48f, -0.26f, -0.45f, -0.71f, -1.0f, -1.36f },
        { 0, -0.02f, -0.12f, -0.5f, -0.28f, -0.36f, -0.62f, -0.9f, -1.23f, -1.48f, -1.48f },
        { 0, -0.3f, -0.3f, -0.22f, -0.47f, -0.75f, -1.04f, -1.38f, -1.41f, -1.41f, -1.41f },
        { 0, 0.72f, 0.53f, 0.27f, -0.02f, -0.38f, -0.5f, -0.5f, -0.5f, -0.5f, -0.5f },
    };
    // Only the table lookup uses the clamped squeeze. The knee below takes the squeeze itself,
    // floored at 0, so at 1.3 the threshold travels on while the table stays at its last column.
    const double s = std::clamp (squeeze, 0.0, 1.0);
    // The cap at 9 keeps col + 1 inside the row. Squeeze 0.77 gives column 7 and a fraction of
    // 0.7; squeeze 1.0 gives column 9 and a fraction of 1, which is the last entry.
    const int col = std::min (static_cast<int> (10.0 * s), 9);
    const double colFrac = 10.0 * s - col;
    const double l = std::clamp (partLevelDb, -36.0, -6.0);
    int row = 0;
    // A level exactly on a row belongs to the cell below it: -18 dB stops at row 2 with a fraction
    // of 1, which again gives the -18 dB row. Row 4 is the last start, so row + 1 stays in the
    // table.
    while (row < 4 && l > levels[row + 1])
        ++row;
    const double rowFrac = (l - levels[row]) / static_cast<float> (levels[row + 1] - levels[row]);
    // The cast makes the subtraction run in double. A difference rounded to float would be far too
    // coarse for the 1e-12 comparison with the engine.
    const double top = table[row][col] + (static_cast<double> (table[row][col + 1]) - table[row][col]) * colFrac;
    const double bottom = table[row + 1][col] + (static_cast<double> (table[row + 1][col + 1]) - table[row + 1][col]) * colFrac;
    // A soft knee: far below the threshold it tends to 0, far above it to a straight line with the
    // slope reductionSlope. The offset stays a float widened to double, because 4.9f is about 1e-7
    // away from 4.9 and the comparison would notice.
    auto knee = [] (double x) { return curve::reductionSlope * 2.0 * std::log1p (std::exp ((x + static_cast<double> (4.9f)) / 2.0)); };
    // The make-up is the extra reduction caused by lowering the threshold, plus the table's
    // correction. At squeeze 0 or below both knees are the same and the table's first column is 0,
    // so the result is exactly 0.
    return knee (partLevelDb + curve::thresholdRangeDb * std::max (squeeze, 0.0)) - knee (partLevelDb) + top + (bottom - top) * rowFrac;
}

bool bitEqual (const std::vector<float>& a, const std::vector<float>& b)
{
    // Comparing bytes is stricter than ==: 0 and -0 count as different, while a NaN equals a NaN
    // with the same bits. The size test comes first so that memcmp stays inside both vectors.
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}
} // namespace

// Pins the model at fixed points, then against plainMakeUpDb, then for continuity. In the slope
// check, -0.5 and -0.38 are the -6 dB row's entries at squeeze 1.0 and 0.5, whose difference comes
// on top of the threshold travel.
TEST (SqueezeEngine, MakeUpModel)
{
    // At -18 dB the table adds -0.28 for squeeze 0.4 and -1.48 for squeeze 1.0; the rest of both
    // values comes from the knees.
    EXPECT_NEAR (SqueezeEngine::makeUpDb (0.4, -18.0), 1.3229, 5e-5);
    EXPECT_NEAR (SqueezeEngine::makeUpDb (1.0, -18.0), 15.6929, 5e-5);
    for (double level : { -120.0, -36.0, -20.5, -18.0, -6.0, 0.0, 12.0 })
    {
        EXPECT_EQ (SqueezeEngine::makeUpDb (0.0, level), 0.0) << level;
        EXPECT_EQ (SqueezeEngine::makeUpDb (-0.5, level), 0.0) << level;
    }
    // Well above the threshold the make-up grows by the reduction's slope for each dB of threshold travel.
    EXPECT_NEAR (SqueezeEngine::makeUpDb (1.0, -6.0) - SqueezeEngine::makeUpDb (0.5, -6.0), curve::reductionSlope * curve::thresholdRangeDb * 0.5 - 0.5 + 0.38, 0.05);
    // Against the model written out plainly with the library's log1p and exp.
    for (double squeeze : { 0.0, 0.05, 0.4, 0.77, 0.95, 1.0, 1.3 })
        for (double level = -200.0; level <= 60.0; level += 0.37)
            ASSERT_NEAR (SqueezeEngine::makeUpDb (squeeze, level), plainMakeUpDb (squeeze, level), 1e-12) << squeeze << " " << level;
    // Continuous across the table's cells.
    for (double s = 0.0; s <= 1.0; s += 0.05)
        for (double level = -40.0; level <= 0.0; level += 0.5)
            EXPECT_LT (std::abs (SqueezeEngine::makeUpDb (s + 1e-7, level + 1e-7) - SqueezeEngine::makeUpDb (s, level)), 1e-4)
                << s << " " << level;
}

TEST (SqueezeEngine, PrepareSetsCoefficientsAndKeepsTheLearnedPart)
{
    SqueezeEngine e;
    e.setSqueeze (0.8);
    // An unusable rate has to fall back to 44100 instead of reaching the coefficients, where 0 or
    // NaN would spread into everything derived from it.
    for (const double bad : { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        e.prepare (bad, 3);
        EXPECT_EQ (e.getSampleRate(), 44100.0) << bad;
        // A quarter of a second at the fallback rate: 0.25 * 44100 = 11025.
        EXPECT_EQ (e.getHiss().preRollSamples, 11025);
        EXPECT_TRUE (std::isfinite (e.getHiss().gain));
    }
    EXPECT_EQ (e.getSqueeze(), 0.8); // no glide after a prepare
    // Coefficients as the negated expm1, here the detector's 10 ms at 44100.
    EXPECT_DOUBLE_EQ (onePoleCoefficient (0.01, 44100.0), -std::expm1 (-1.0 / 441.0));
    {
        // Prepared at an unusable rate, it sounds as it does prepared at 44100.
        SqueezeEngine at44100;
        at44100.setSqueeze (0.8);
        at44100.prepare (44100.0, 3);
        Buffer a (drumsignal::make (44100.0, 0.5, 0.0, 2)), b (a);
        // Works on a copy, which keeps e unprocessed for the restore checks below. The copy was
        // last prepared with an infinite rate.
        SqueezeEngine bad = e;
        runBlocks (bad, a, { 512 });
        runBlocks (at44100, b, { 512 });
        EXPECT_TRUE (bitEqual (a.left, b.left) && bitEqual (a.right, b.right));
    }

    // What was learned is kept in dB and seconds, so a prepare at another rate has to hand back
    // exactly the restored values.
    e.restorePart (-10.0f, 4.0, 2.5f);
    e.prepare (96000.0, 3);
    EXPECT_EQ (e.getPartLevelDb(), -10.0);
    EXPECT_EQ (e.getPartSeconds(), 4.0);
    EXPECT_EQ (e.getMatchDb(), 2.5);
    EXPECT_EQ (e.getHiss().lowPassHz, 30000.0);
}

TEST (SqueezeEngine, AtZeroSqueezeTheOutputIsInputPlusHiss)
{
    const drumsignal::Stereo drums = drumsignal::make (rate, 1.0, 0.0, 2);
    Buffer in (drums), silent (static_cast<size_t> (in.size()));
    // With equal seeds both engines add the same hiss, and the one fed silence outputs the hiss
    // alone.
    SqueezeEngine a = preparedEngine (0.0), b = preparedEngine (0.0);
    runBlocks (a, in, { 512 });
    runBlocks (b, silent, { 512 });
    double hissSum = 0.0;
    for (int i = 0; i < in.size(); ++i)
    {
        // Exact equality holds only if the gain is skipped or exactly 1 and the hiss is added
        // once, in float, as it is here.
        ASSERT_EQ (in.left[i], drums.left[i] + silent.left[i]) << i;
        ASSERT_EQ (in.right[i], drums.right[i] + silent.right[i]) << i;
        hissSum += static_cast<double> (silent.left[i]) * silent.left[i];
    }
    // The hiss is expected at an RMS of 10^-4.2, which is -84 dB, give or take 5 %.
    EXPECT_NEAR (std::sqrt (hissSum / in.size()) / std::pow (10.0, -4.2), 1.0, 0.05);
    EXPECT_EQ (a.getBlockPeakReductionDb(), 0.0f);
}

TEST (SqueezeEngine, BlockSizesDoNotChangeTheResult)
{
    for (const int channels : channelCounts)
    {
        SCOPED_TRACE (testing::Message() << channels << " channels");
        const drumsignal::Stereo drums = drumsignal::make (rate, 3.0, 0.0, 4);
        Buffer whole (drums), halves (drums), odd (drums);
        SqueezeEngine a = preparedEngine (0.7), b = preparedEngine (0.7), c = preparedEngine (0.7);
        runBlocks (a, whole, { 1024 }, 0, channels);
        runBlocks (b, halves, { 512 }, 0, channels);
        // The mix covers a single sample, odd lengths and a block longer than the others.
        // Smoothing that advanced per block instead of per sample would show up here.
        runBlocks (c, odd, { 1, 77, 4096, 13, 600 }, 0, channels);
        EXPECT_TRUE (bitEqual (whole.left, halves.left));
        EXPECT_TRUE (bitEqual (whole.right, halves.right));
        EXPECT_TRUE (bitEqual (whole.left, odd.left));
        EXPECT_TRUE (bitEqual (whole.right, odd.right));
        // These guard against an empty success: an engine that passed the input through, or never
        // moved its match, would also give the same result for all block sizes.
        EXPECT_FALSE (bitEqual (whole.left, drums.left));
        EXPECT_EQ (a.getMatchDb(), c.getMatchDb());
        EXPECT_NE (a.getMatchDb(), 0.0);
        EXPECT_EQ (a.getPartLevelDb(), c.getPartLevelDb());
    }
}

TEST (SqueezeEngine, SameSeedGivesBitIdenticalHissWhateverTheBlocks)
{
    Buffer x (48000), y (48000), other (48000);
    // Two engines share seed 77 and differ only in their blocks; the third has the same blocks as
    // the first and differs only in its seed.
    SqueezeEngine a = preparedEngine (0.0, 77), b = preparedEngine (0.0, 77), c = preparedEngine (0.0, 78);
    runBlocks (a, x, { 64 }, 1000);
    runBlocks (b, y, { 1000, 3, 333 }, 1000);
    runBlocks (c, other, { 64 }, 1000);
    EXPECT_TRUE (bitEqual (x.left, y.left));
    EXPECT_TRUE (bitEqual (x.right, y.right));
    EXPECT_FALSE (bitEqual (x.left, other.left));
    // Left and right have to carry different hiss, not one signal copied to both.
    EXPECT_FALSE (bitEqual (x.left, x.right));
}

TEST (SqueezeEngine, AGapInTheTimelineResynchronisesTheHiss)
{
    SqueezeEngine continuous = preparedEngine (0.0), jumping = preparedEngine (0.0);
    Buffer all (1024), first (256), second (512);
    continuous.process (all.channels, 2, 1024, 0);
    jumping.process (first.channels, 2, 256, 0);
    EXPECT_EQ (jumping.getHiss().expectedPosition, 256);
    // The first block ended at 256, so starting at 512 leaves a gap of 256 samples. The hiss has
    // to move to where the continuous engine is at 512, not carry on from 256.
    jumping.process (second.channels, 2, 512, 512);
    EXPECT_EQ (jumping.getHiss().expectedPosition, 1024);
    for (int i = 0; i < 512; ++i)
    {
        // A resynchronised hiss is held to 1e-9, not to the exact bits that an unbroken run has to
        // give.
        ASSERT_NEAR (second.left[i], all.left[512 + i], 1e-9) << i;
        ASSERT_NEAR (second.right[i], all.right[512 + i], 1e-9) << i;
    }
    // Without the jump it carries straight on: the first 256 samples match exactly.
    EXPECT_TRUE (bitEqual (first.left, std::vector<float> (all.left.begin(), all.left.begin() + 256)));
}

TEST (SqueezeEngine, ReseedAndChannelCountChangesSyncAtTheNextBlock)
{
    SqueezeEngine e = preparedEngine (0.0, 5);
    Buffer a (256), b (256);
    e.process (a.channels, 2, 256, 0);
    e.reseed (6);
    // INT64_MIN is a position no block here starts at, so the next block cannot look like a
    // continuation and has to synchronise.
    EXPECT_EQ (e.getHiss().expectedPosition, INT64_MIN);
    // This block follows the first without a gap, so only the reseed can cause the
    // synchronisation. Its samples are then compared with the second half of a new engine's run
    // with seed 6.
    e.process (b.channels, 2, 256, 256);
    EXPECT_EQ (e.getHiss().expectedPosition, 512);

    SqueezeEngine fresh = preparedEngine (0.0, 6);
    Buffer c (512);
    fresh.process (c.channels, 2, 512, 0);
    for (int i = 0; i < 256; ++i)
        ASSERT_NEAR (b.left[i], c.left[256 + i], 1e-9);

    e.process (b.channels, 1, 256, 512);
    EXPECT_EQ (e.getHiss().syncedChannels, 1);
    // The array holds two pointers although five channels are claimed, so the engine must limit
    // the count before it reads them.
    e.process (b.channels, 5, 256, 768); // only two channels are processed
    EXPECT_EQ (e.getHiss().syncedChannels, 2);
}

TEST (SqueezeEngine, SqueezeGlidesAndLandsExactly)
{
    SqueezeEngine e = preparedEngine (0.0);
    // Set after prepare, so this starts a glide from 0 instead of taking effect at once.
    e.setSqueeze (1.0);
    Buffer b (1);
    const double coef = onePoleCoefficient (0.02, rate); // a 20 ms glide
    double expected = 0.0, previous = 0.0;
    int k = 0;
    // One sample per block shows the squeeze after each step. The snap is due after about 0.276 s,
    // or 13,260 samples; the bound of 48000 only stops the loop if it never comes.
    for (; k < 48000 && e.getSqueeze() != 1.0; ++k)
    {
        e.process (b.channels, 2, 1, k);
        expected += (1.0 - expected) * coef;
        // The landing sample is left out, because there the engine jumps to exactly 1.0 while the
        // plain recurrence is still up to 1e-6 short.
        if (e.getSqueeze() != 1.0)
            ASSERT_DOUBLE_EQ (e.getSqueeze(), expected) << k;
        ASSERT_GE (e.getSqueeze(), previous);
        // The distance to the target is at most 1, so no step can exceed coef; the small factor
        // allows for rounding.
        ASSERT_LE (e.getSqueeze() - previous, coef * 1.0000001);
        previous = e.getSqueeze();
    }
    EXPECT_EQ (e.getSqueeze(), 1.0);
    // 20 ms per time constant, snapping within 1e-6: ln(1e6) time constants.
    EXPECT_NEAR (k / rate, 0.02 * std::log (1e6), 0.001);
    e.process (b.channels, 2, 1, k);
    EXPECT_EQ (e.getSqueeze(), 1.0);
}

TEST (SqueezeEngine, SteadySineIsReducedByTheStaticCurve)
{
    for (const int channels : channelCounts)
        for (const double amplitude : { 0.5, 0.1 })
        {
            SCOPED_TRACE (testing::Message() << channels << " channels, amplitude " << amplitude);
            SqueezeEngine e = preparedEngine (1.0);
            Buffer b (static_cast<size_t> (rate));
            for (int i = 0; i < b.size(); ++i)
                b.left[i] = b.right[i] = static_cast<float> (amplitude * std::sin (2.0 * 3.141592653589793 * 1000.0 * i / rate));
            runBlocks (e, b, { 512 }, 0, channels);
            // A sine's mean square is half its squared amplitude: 0.5 gives 0.125 or about -9 dB,
            // 0.1 gives 0.005 or about -23 dB.
            const double level = 10.0 * std::log10 (amplitude * amplitude / 2.0);
            EXPECT_NEAR (e.getReductionDb(), curve::reductionSlope * (level + curve::thresholdRangeDb), 0.1);
            // The block's peak includes its last sample, so it cannot lie below the final
            // reduction, apart from the rounding to float.
            EXPECT_GE (e.getBlockPeakReductionDb(), static_cast<float> (e.getReductionDb()) - 1e-4f);
            EXPECT_NEAR (e.getBlockPeakReductionDb(), curve::reductionSlope * (level + curve::thresholdRangeDb), 0.1);
        }
}

TEST (SqueezeEngine, RestorePartClampsAndIgnoresBadValues)
{
    struct Case
    {
        float level;
        double seconds;
        float match;
        double expectedLevel, expectedSeconds, expectedMatch;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // The first two rows go past the limits: level -80 to 6 dB, 10 seconds, match -12 to 12 dB. A
    // NaN match costs only the match. A non-finite level, or seconds that are zero or NaN, drops
    // the whole restore, so even the good match of 3 dB is not taken and the defaults -18, 0 and 0
    // remain.
    const Case cases[] = {
        { -100.0f, 30.0, 20.0f, -80.0, 10.0, 12.0 },
        { 9.0f, 1.0, -20.0f, 6.0, 1.0, -12.0 },
        { -14.0f, 2.0, nan, -14.0, 2.0, 0.0 },
        { nan, 2.0, 3.0f, -18.0, 0.0, 0.0 },
        { inf, 2.0, 3.0f, -18.0, 0.0, 0.0 },
        { -14.0f, 0.0, 3.0f, -18.0, 0.0, 0.0 },
        { -14.0f, std::numeric_limits<double>::quiet_NaN(), 3.0f, -18.0, 0.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.level);
        SqueezeEngine e = preparedEngine (0.5);
        e.restorePart (c.level, c.seconds, c.match);
        EXPECT_EQ (e.getPartLevelDb(), c.expectedLevel);
        EXPECT_EQ (e.getPartTracker().smoothedPartDb, c.expectedLevel);
        EXPECT_EQ (e.getPartSeconds(), c.expectedSeconds);
        EXPECT_EQ (e.getMatchDb(), c.expectedMatch);
    }
}

TEST (SqueezeEngine, MatchDecaysToZeroAtZeroSqueezeThenGainStops)
{
    SqueezeEngine e = preparedEngine (0.0);
    // Gives the engine a match to get rid of although the squeeze is 0. With the 50 ms glide and
    // the 1e-4 dB snap of LoudnessReference, 6 dB takes about 11 time constants, or 0.55 s, so one
    // second is enough.
    e.restorePart (-18.0f, 5.0, 6.0f);
    const drumsignal::Stereo drums = drumsignal::make (rate, 1.0, -6.0, 8);
    Buffer b (drums), hissOnly (static_cast<size_t> (b.size()));
    // Same seed and block sizes on silence, so hissOnly holds the very hiss that was added to the
    // drums.
    SqueezeEngine reference = preparedEngine (0.0);
    runBlocks (e, b, { 480 });
    runBlocks (reference, hissOnly, { 480 });
    EXPECT_EQ (e.getMatchDb(), 0.0);

    // The first sample carries the restored +6 dB.
    EXPECT_NEAR (b.left[0] / (drums.left[0] + hissOnly.left[0]), std::pow (10.0, 6.0 / 20.0), 1e-3);
    // Once the match has snapped to zero the output is input plus hiss, exactly.
    for (int i = b.size() - 4800; i < b.size(); ++i)
        ASSERT_EQ (b.left[i], drums.left[i] + hissOnly.left[i]) << i;
}

TEST (SqueezeEngine, EmptyBlockOnlySynchronises)
{
    SqueezeEngine e = preparedEngine (1.0);
    const drumsignal::Stereo drums = drumsignal::make (rate, 0.2, 0.0, 1);
    Buffer b (drums);
    runBlocks (e, b, { 512 });
    ASSERT_GT (e.getBlockPeakReductionDb(), 0.0f);
    // Taken before the empty block so that each value can be compared exactly afterwards.
    const double power = e.getDetectorPower(), envelope = e.getEnvelope(), reduction = e.getReductionDb(), squeeze = e.getSqueeze();
    const float hissState = e.getHiss().state[0][2];
    // Gives the squeeze somewhere to go. With no samples to process it must not take a step, which
    // the last comparison checks.
    e.setSqueeze (0.2);
    // The drums ended at 9600, so 777 is a jump and the hiss has to synchronise even though there
    // is nothing to fill.
    e.process (b.channels, 2, 0, 777);
    // The peak belongs to the latest block only; an empty one has none, so the earlier value must
    // not linger.
    EXPECT_EQ (e.getBlockPeakReductionDb(), 0.0f);
    EXPECT_EQ (e.getHiss().expectedPosition, 777);
    EXPECT_NE (e.getHiss().state[0][2], hissState); // synchronised to 777
    EXPECT_EQ (e.getDetectorPower(), power);
    EXPECT_EQ (e.getEnvelope(), envelope);
    EXPECT_EQ (e.getReductionDb(), reduction);
    EXPECT_EQ (e.getSqueeze(), squeeze);

    // No channels at all: nothing is touched.
    e.process (nullptr, 0, 64, 777);
    // The timeline still advances by the block's length, 777 + 64 = 841, though there is no
    // channel pointer to follow.
    EXPECT_EQ (e.getHiss().expectedPosition, 777 + 64);
    EXPECT_EQ (e.getDetectorPower(), power);
}

TEST (SqueezeEngine, NonFiniteSamplesDoNotPoisonTheDetector)
{
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    for (const int channels : channelCounts)
        for (const float value : bad)
        {
            SCOPED_TRACE (testing::Message() << channels << " channels, " << value);
            const drumsignal::Stereo drums = drumsignal::make (rate, 2.0, 0.0, 9);
            Buffer poisoned (drums), zeroed (drums);
            // Falls in the middle of a block: 46 blocks of 512 end at 23552, so this is offset
            // 448, with both earlier and later samples in the same block.
            const int at = 24000;
            poisoned.left[at] = poisoned.right[at] = value;
            // The twin gets silence at the same place. If the detector counts a bad sample as 0,
            // both engines go through the same states.
            zeroed.left[at] = zeroed.right[at] = 0.0f;
            SqueezeEngine a = preparedEngine (1.0), b = preparedEngine (1.0);
            runBlocks (a, poisoned, { 512 }, 0, channels);
            runBlocks (b, zeroed, { 512 }, 0, channels);

            // The bad sample passes (with hiss and gain), everything else is as if it had been silence.
            EXPECT_FALSE (std::isfinite (poisoned.left[at]));
            // The one sample that may differ is overlaid, so that the whole buffers can be
            // compared bit for bit.
            poisoned.left[at] = zeroed.left[at];
            poisoned.right[at] = zeroed.right[at];
            EXPECT_TRUE (bitEqual (poisoned.left, zeroed.left));
            EXPECT_TRUE (bitEqual (poisoned.right, zeroed.right));
            EXPECT_TRUE (std::isfinite (a.getDetectorPower()) && std::isfinite (a.getEnvelope()) && std::isfinite (a.getReductionDb()));
            EXPECT_GT (a.getReductionDb(), 1.0); // still compressing
            EXPECT_TRUE (std::isfinite (a.getMatchDb()));
        }
}

TEST (SqueezeEngine, OneBadChannelKeepsTheOutputFiniteAndTheReductionAlive)
{
    const drumsignal::Stereo drums = drumsignal::make (rate, 2.0, 0.0, 10);
    Buffer b (drums);
    // Only the right channel goes bad, for 100 samples. The NaN must not reach the left through
    // anything the two channels share, such as the gain, nor outlast the bad stretch on the right.
    for (int i = 1000; i < 1100; ++i)
        b.right[i] = std::numeric_limits<float>::quiet_NaN();
    SqueezeEngine e = preparedEngine (1.0);
    runBlocks (e, b, { 512 });
    for (int i = 0; i < b.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (b.left[i])) << i;
        if (i < 1000 || i >= 1100)
            ASSERT_TRUE (std::isfinite (b.right[i])) << i;
    }
    EXPECT_GT (e.getReductionDb(), 1.0);
    EXPECT_TRUE (std::isfinite (e.getPartLevelDb()));
}

TEST (SqueezeEngine, ANewPartRestartsTheMatch)
{
    SqueezeEngine e = preparedEngine (0.6);
    // At 100 Hz a 50 ms window holds five whole cycles, so each window of a steady sine has the
    // same mean square and the learned level does not wobble.
    auto sine = [] (double amplitude, double seconds) {
        Buffer b (static_cast<size_t> (seconds * rate));
        for (int i = 0; i < b.size(); ++i)
            b.left[i] = b.right[i] = static_cast<float> (amplitude * std::sin (2.0 * 3.141592653589793 * 100.0 * i / rate));
        return b;
    };
    // 10.5 s is long enough to reach the 10 s limit on the part's seconds, and it ends exactly on
    // a window, the 210th, so the loud sine starts a new one.
    Buffer quiet = sine (0.01, 10.5);
    runBlocks (e, quiet, { 512 });
    EXPECT_EQ (e.getPartSeconds(), 10.0);
    EXPECT_NEAR (e.getPartLevelDb(), 10.0 * std::log10 (0.00005), 0.01);
    EXPECT_GT (e.getLoudnessMatch().getActiveSeconds(), 10.0);

    // 20 dB up: declared on the 21st window, after 1.05 s.
    Buffer loud = sine (0.1, 1.5);
    runBlocks (e, loud, { 512 }, quiet.size());
    EXPECT_NEAR (e.getPartLevelDb(), 10.0 * std::log10 (0.005), 2.0);
    // Of the 30 loud windows, 9 follow the declaration on the 21st. With the 0.05 s a new part
    // starts from, that makes 0.5 s.
    EXPECT_NEAR (e.getPartSeconds(), 0.05 * 10, 0.051);
    // The match starts counting again at the declaration, which leaves 1.5 - 1.05 = 0.45 s.
    EXPECT_NEAR (e.getLoudnessMatch().getActiveSeconds(), 0.45, 0.06);
}

// The engine takes its make-up from a local expansion while the part level glides; it must stay
// on the model through the glide, across the table's rows, and while the squeeze glides too.
TEST (SqueezeEngine, MakeUpFollowsTheModelThroughAGlide)
{
    // The points as the block loop hands them over, one run per chunk: the squeeze glides from 0.2
    // to 0.9 and lands there, the part level glides from below the table across several of its rows.
    const double squeezeCoef = onePoleCoefficient (0.02, rate), partCoef = onePoleCoefficient (1.0, rate);
    std::vector<double> squeezeAt, partAt;
    for (double squeeze = 0.2, part = -42.0; squeezeAt.size() < 4 * 48000;)
    {
        squeeze += (0.9 - squeeze) * squeezeCoef;
        // The snap copies the engine's own landing, so the later points have a squeeze of exactly
        // 0.9.
        squeeze = std::abs (squeeze - 0.9) < 1e-6 ? 0.9 : squeeze;
        part += (-18.0 - part) * partCoef;
        squeezeAt.push_back (squeeze);
        partAt.push_back (part);
    }
    // Checks that the glide really covers the range: it starts below the table's first row and
    // after four time constants is at about -18.4 dB.
    ASSERT_LT (partAt.front(), -36.0);
    ASSERT_GT (partAt.back(), -20.0);

    SqueezeEngine e = preparedEngine (0.2);
    std::vector<double> makeUpAt (squeezeAt.size());
    // Short, long and single-point runs alternate, so run boundaries fall at many different places
    // in both glides.
    const int runs[] = { 3, 64, 5, 2, 1 };
    const int total = static_cast<int> (squeezeAt.size());
    for (int done = 0, i = 0; done < total; ++i)
    {
        const int n = std::min (runs[i % 5], total - done);
        e.makeUps (squeezeAt.data() + done, partAt.data() + done, makeUpAt.data() + done, n);
        done += n;
    }
    double worst = 0.0;
    // Keeps only the largest error, so a failure reports one number instead of up to 192000 lines.
    for (size_t k = 0; k < squeezeAt.size(); ++k)
        worst = std::max (worst, std::abs (makeUpAt[k] - SqueezeEngine::makeUpDb (squeezeAt[k], partAt[k])));
    EXPECT_LT (worst, 1e-12);
}

// The peaks the processor publishes come from the engine's own passes: each block's largest
// magnitude before and after, as a scan of the buffer gives it (a NaN left out, an infinity counted).
TEST (SqueezeEngine, BlockPeaksAreTheLargestMagnitudesBeforeAndAfter)
{
    auto scan = [] (const Buffer& b, int from, int count, int numChannels) {
        float peak = 0.0f;
        for (int ch = 0; ch < numChannels; ++ch)
            for (int k = from; k < from + count; ++k)
            {
                const float x = std::abs ((ch == 0 ? b.left : b.right)[static_cast<size_t> (k)]);
                // A comparison with NaN is false, so a NaN leaves the peak as it was, while an
                // infinity becomes the peak.
                peak = x > peak ? x : peak;
            }
        return peak;
    };
    for (const int numChannels : { 1, 2 })
        for (const double squeeze : { 0.0, 1.0 })
        {
            SqueezeEngine e = preparedEngine (squeeze);
            Buffer b (drumsignal::make (rate, 2.0, -6.0));
            // Negative, so the peak must come from the magnitude. With one channel it must not
            // count at all.
            b.right[7000] = -1.5f; // the right channel's own peak, above the left's
            b.left[30000] = std::numeric_limits<float>::quiet_NaN();
            b.left[50001] = -std::numeric_limits<float>::infinity();
            int64_t position = 0;
            for (const int block : { 512, 37, 1024, 64, 3000 })
                for (int from = static_cast<int> (position); from + block <= b.size() && from < static_cast<int> (position) + 20000; from += block)
                {
                    // Has to be scanned before process, which overwrites these samples with its
                    // output.
                    const float before = scan (b, from, block, numChannels);
                    float* at[2] = { b.left.data() + from, b.right.data() + from };
                    e.process (at, numChannels, block, from);
                    EXPECT_EQ (e.getBlockInputPeak(), before) << numChannels << " channels at " << from;
                    EXPECT_EQ (e.getBlockOutputPeak(), scan (b, from, block, numChannels)) << numChannels << " channels at " << from;
                    position = from + block;
                }
            float* none[2] = { b.left.data(), b.right.data() };
            // An empty block has no samples, so both peaks must fall back to 0 instead of
            // repeating the last block's.
            e.process (none, numChannels, 0, position);
            EXPECT_EQ (e.getBlockInputPeak(), 0.0f);
            EXPECT_EQ (e.getBlockOutputPeak(), 0.0f);
        }
}
