// Part level learning, the silence gate, part changes and restore.
#include "audio/engine/PartTracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using tessock::engine::PartTracker;

namespace
{
constexpr int windowLength = 2400; // 48 kHz

PartTracker prepared()
{
    PartTracker t;
    t.prepare (48000.0);
    return t;
}

/** Feeds whole windows of a constant mean square; returns the 1-based window that declared
    a new part, or 0. */
int feedWindows (PartTracker& t, double meanSquare, int windows)
{
    int declared = 0;
    for (int w = 1; w <= windows; ++w)
        for (int i = 0; i < windowLength; ++i)
            if (t.addSample (meanSquare) && declared == 0)
                declared = w;
    return declared;
}
} // namespace

TEST (PartTracker, PrepareSetsWindowAndKeepsWhatWasLearned)
{
    PartTracker t = prepared();
    EXPECT_EQ (t.windowLength, windowLength);
    EXPECT_DOUBLE_EQ (t.smoothCoef, -std::expm1 (-1.0 / 24000.0));
    feedWindows (t, 0.01, 3);
    t.addSample (0.5);
    t.prepare (44100.0);
    EXPECT_EQ (t.windowLength, 2205);
    EXPECT_EQ (t.windowCount, 0);
    EXPECT_EQ (t.windowSum, 0.0);
    EXPECT_NEAR (t.partDb, -20.0, 1e-12);
    EXPECT_DOUBLE_EQ (t.partSeconds, 0.15000000000000002);

    PartTracker tiny;
    tiny.prepare (1.0);
    EXPECT_EQ (tiny.windowLength, 1);
}

TEST (PartTracker, SteadyInputIsLearnedFromTheFirstWindow)
{
    PartTracker t = prepared();
    feedWindows (t, 0.01, 1);
    EXPECT_NEAR (t.partDb, -20.0, 1e-12);
    EXPECT_DOUBLE_EQ (t.partSeconds, 0.05);
    EXPECT_GT (t.smoothedPartDb, -18.1); // only starting its 0.5 s glide

    // 0.5 s later the glide has covered about 63 % of the 2 dB step.
    feedWindows (t, 0.01, 10);
    EXPECT_NEAR (t.smoothedPartDb, -18.0 - 2.0 * (1.0 - std::exp (-1.0)), 0.01);

    feedWindows (t, 0.01, 300);
    EXPECT_DOUBLE_EQ (t.partSeconds, 10.0);
    EXPECT_NEAR (t.partDb, -20.0, 1e-9);
    EXPECT_EQ (t.smoothedPartDb, t.partDb); // snapped once within 0.001 dB
}

TEST (PartTracker, SilenceAndNonFiniteInputTeachNothing)
{
    PartTracker t = prepared();
    EXPECT_EQ (feedWindows (t, 1e-6, 50), 0); // exactly -60 dB: not counted
    EXPECT_EQ (feedWindows (t, std::numeric_limits<double>::quiet_NaN(), 5), 0);
    EXPECT_EQ (feedWindows (t, std::numeric_limits<double>::infinity(), 5), 0);
    EXPECT_EQ (t.partSeconds, 0.0);
    EXPECT_EQ (t.partDb, -18.0);
    EXPECT_EQ (t.fastPower, 0.0);
    EXPECT_EQ (t.changeEvidence, 0.0);
    EXPECT_TRUE (std::isfinite (t.windowSum));
}

TEST (PartTracker, QuietWindowsAreGatedOut)
{
    PartTracker t = prepared();
    feedWindows (t, 0.01, 20);
    const double seconds = t.partSeconds;
    feedWindows (t, 0.0001 * 0.5, 5); // -43 dB: more than 20 dB below the part
    EXPECT_EQ (t.partSeconds, seconds);
    EXPECT_NEAR (t.partDb, -20.0, 1e-9);
}

TEST (PartTracker, LevelStepDeclaresNewPartAfterEnoughEvidence)
{
    struct Case
    {
        double newLevel;
        int expectedWindow;
    };
    // Up: 20 additions of 0.15000000000000002 stay below 3.0, the 21st reaches it.
    // Down: 0.018750000000000003 per window needs 161 windows.
    for (const Case c : { Case { 1.0, 21 }, Case { 0.0001, 161 } })
    {
        SCOPED_TRACE (c.newLevel);
        PartTracker t = prepared();
        feedWindows (t, 0.01, 250); // settled at -20 dB, fast level too, evidence 0
        ASSERT_EQ (t.changeEvidence, 0.0);

        // A step whose fast level clears 6 dB at once: put fastPower there directly.
        t.fastPower = c.newLevel;
        const int declared = feedWindows (t, c.newLevel, 200);
        EXPECT_EQ (declared, c.expectedWindow);
        EXPECT_EQ (t.changeEvidence, 0.0);
    }
}

TEST (PartTracker, NewPartRestartsItsSeconds)
{
    PartTracker t = prepared();
    feedWindows (t, 0.01, 250);
    t.fastPower = 1.0;
    feedWindows (t, 1.0, 20);
    EXPECT_EQ (feedWindows (t, 1.0, 1), 1);
    EXPECT_DOUBLE_EQ (t.partSeconds, 0.1); // 0.05 from the declaration, plus its own window
    EXPECT_NEAR (t.partDb, 0.0, 1e-9);
}

TEST (PartTracker, RestoreClampsLevelAndSeconds)
{
    struct Case
    {
        float level;
        double seconds, expectedDb, expectedSeconds;
    };
    for (const Case c : { Case { -100.0f, 30.0, -80.0, 10.0 }, Case { 20.0f, 2.5, 6.0, 2.5 }, Case { -12.5f, 10.0, -12.5, 10.0 } })
    {
        PartTracker t = prepared();
        t.fastPower = 0.3;
        t.changeEvidence = 1.2;
        t.restore (c.level, c.seconds);
        EXPECT_EQ (t.partDb, c.expectedDb);
        EXPECT_EQ (t.smoothedPartDb, c.expectedDb);
        EXPECT_DOUBLE_EQ (t.partPower, std::pow (10.0, c.expectedDb / 10.0));
        EXPECT_EQ (t.partSeconds, c.expectedSeconds);
        EXPECT_EQ (t.fastPower, 0.3);
        EXPECT_EQ (t.changeEvidence, 1.2);
    }
}
