// The squeeze-driven scene state: activity, shown reduction, box levels and the dissolve, puff,
// blinks, lamp, needle, knob angle and the light's spoken text.
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using tessock::editor::SceneModel;
using tessock::editor::TessockEditor;

using namespace editortest;

TEST (EditorLevels, QuantiseKeepsHysteresisAndTakesJumpsAtOnce)
{
    struct Case
    {
        float value;
        int previous, expected;
    };
    // clang-format off
    const Case cases[] = {
        { 49.9f, 2, 2 }, { 50.5f, 2, 2 }, { 51.6f, 2, 3 },  // up needs 1.5 past the boundary
        { 49.0f, 3, 3 }, { 48.6f, 3, 3 }, { 48.5f, 3, 2 },  // down holds until 48.5
        { 90.0f, 4, 4 }, { 91.5f, 4, 5 }, { 88.6f, 5, 5 }, { 88.5f, 5, 4 },
        { 95.0f, 0, 5 }, { 5.0f, 5, 0 }, { 9.0f, 5, 1 },  // several levels at once
        { 0.0f, 2, 0 }, { 100.0f, 5, 5 }, { 10.0f, 0, 0 }, { 11.5f, 0, 1 },
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ (SceneModel::quantiseLevel (c.value, c.previous), c.expected)
            << "value " << c.value << " from level " << c.previous;
}

TEST (EditorLevels, OpeningPicksTheLevelWithoutADissolve)
{
    struct Case
    {
        float squeeze;
        int level;
    };
    for (const auto& c : { Case { 0.0f, 0 }, Case { 40.0f, 2 }, Case { 90.0f, 4 }, Case { 91.5f, 5 }, Case { 100.0f, 5 } })
    {
        Rig rig (c.squeeze);
        auto& e = rig.e();
        EXPECT_EQ (state (e).shownLevel, c.level) << c.squeeze;
        EXPECT_EQ (state (e).previousLevel, c.level);
        EXPECT_EQ (state (e).boxFade, 1.0f);
        EXPECT_EQ (state (e).shownScrewFall, c.level == 5 ? 1.0f : 0.0f);
        EXPECT_NEAR (state (e).knobAngle, (2.0f * c.squeeze / 100.0f - 1.0f) * 135.0f, 1.0e-3f);
    }
}

TEST (EditorLevels, ApproachSnapsOntoTheTarget)
{
    EXPECT_NEAR (SceneModel::approach (0.0f, 1.0f, 0.5f, 0.5f), 1.0f - std::exp (-1.0f), 1.0e-6f);
    EXPECT_EQ (SceneModel::approach (0.9995f, 1.0f, 0.001f, 10.0f), 1.0f);
    EXPECT_EQ (SceneModel::smoothstep (-1.0f), 0.0f);
    EXPECT_EQ (SceneModel::smoothstep (0.5f), 0.5f);
    EXPECT_EQ (SceneModel::smoothstep (2.0f), 1.0f);
}

TEST (EditorState, StartsStaleAndActivatesOnlyWithLoudRunningAudio)
{
    Rig rig;
    auto& e = rig.e();
    EXPECT_EQ (state (e).staleTicks, 1000);

    runStale (e, 0.5);
    EXPECT_EQ (state (e).activeClock, 0.0);
    EXPECT_EQ (state (e).shownReductionDb, 0.0f);

    // Running and loud: the face jumps up at once.
    feed (rig.processor, 12.0f);
    e.tickScene (tickDt);
    EXPECT_EQ (state (e).shownReductionDb, 12.0f);
    EXPECT_GT (state (e).activeClock, 0.0);
    EXPECT_EQ (rig.processor.peakReductionDb.load(), 0.0f) << "the peak is taken by exchanging it with 0";

    // Running but quiet (-70 dBFS): active for half a second after the last loud block, then not.
    const double loudUntil = state (e).clock;
    runFed (e, rig.processor, 1.0, 0.0f, 0.000316f);
    EXPECT_NEAR (state (e).activeClock, tickDt + 0.5, 0.02);
    EXPECT_GT (state (e).clock - loudUntil, 0.9);
    EXPECT_NEAR (state (e).meterInputDb, -70.0f, 0.1f);
}

TEST (EditorState, StaleAudioLetsTheShownReductionFallAtAFixedRate)
{
    Rig rig;
    auto& e = rig.e();
    runFed (e, rig.processor, 0.2, 20.0f);
    ASSERT_EQ (state (e).shownReductionDb, 20.0f);

    // Ten ticks without a block still count as running; the meters hold their last values.
    for (int i = 0; i < 10; ++i)
        e.tickScene (tickDt);
    EXPECT_EQ (state (e).shownReductionDb, 20.0f);
    EXPECT_EQ (state (e).meterReductionDb, 20.0f);

    // The eleventh makes the tick stale: the target drops to 0 and the face sinks.
    e.tickScene (0.01f);
    const float rate = (float) (10.0 / (0.1 * std::log (10.0)));
    EXPECT_NEAR (state (e).shownReductionDb, 20.0f - rate * 0.01f, 1.0e-4f);
    EXPECT_EQ (state (e).meterReductionDb, 0.0f);
    EXPECT_EQ (state (e).meterOutputDb, -100.0f);

    runStale (e, 0.5);
    EXPECT_EQ (state (e).shownReductionDb, 0.0f);
    EXPECT_EQ (state (e).lampLit, 0.0f);
    runStale (e, 3.0);
    EXPECT_EQ (state (e).shownNeedle, 0.0f);
}

TEST (EditorState, DissolveRunsAThirdOfASecondAndQueuesTheNextLevel)
{
    Rig rig (25.0f);
    auto& e = rig.e();
    ASSERT_EQ (state (e).shownLevel, 1);

    setSqueeze (rig.processor, 65.0f);
    e.tickScene (0.05f);
    EXPECT_EQ (state (e).previousLevel, 1);
    EXPECT_EQ (state (e).shownLevel, 3);
    EXPECT_NEAR (state (e).boxFade, 0.05f / 0.3f, 1.0e-6f);

    // A new level during the fade waits for it to end.
    setSqueeze (rig.processor, 75.0f);
    for (int i = 0; i < 4; ++i)
        e.tickScene (0.05f);
    EXPECT_EQ (state (e).levelTarget, 4);
    EXPECT_EQ (state (e).shownLevel, 3);
    EXPECT_LT (state (e).boxFade, 1.0f) << "0.25 s into a 0.3 s dissolve";

    e.tickScene (0.06f);
    EXPECT_EQ (state (e).boxFade, 1.0f);
    EXPECT_EQ (state (e).shownLevel, 3);

    e.tickScene (0.05f);
    EXPECT_EQ (state (e).previousLevel, 3);
    EXPECT_EQ (state (e).shownLevel, 4);
    EXPECT_LT (state (e).boxFade, 1.0f);
}

TEST (EditorState, DissolveMaskGrowsThroughTheEqualisedNoise)
{
    Rig rig;
    auto& e = rig.e();
    auto& noise = state (e).dissolveNoise;
    ASSERT_EQ (noise.getFormat(), juce::Image::SingleChannel);
    EXPECT_EQ (noise.getWidth(), 192);
    EXPECT_EQ (noise.getHeight(), 90);

    auto countAbove = [] (const juce::Image& image, int threshold) {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        int n = 0;
        for (int y = 0; y < data.height; ++y)
            for (int x = 0; x < data.width; ++x)
                n += *data.getPixelPointer (x, y) > threshold ? 1 : 0;
        return n;
    };
    const int cells = 192 * 90;

    // The calm zone over the cigarettes is flat mid-grey.
    const auto calm = entry (e, "cigarettes");
    const auto box = entry (e, "box");
    const int cx = (int) ((calm.getCentreX() - box.getX()) / box.getWidth() * 192.0f);
    const int cy = (int) ((calm.getCentreY() - box.getY()) / box.getHeight() * 90.0f);
    EXPECT_EQ (noise.getPixelAt (cx, cy).getAlpha(), 128);

    e.sceneModel().updateDissolveMask (0.0f);
    EXPECT_EQ (countAbove (state (e).dissolveMask, 0), 0);
    e.sceneModel().updateDissolveMask (1.0f);
    EXPECT_EQ (countAbove (state (e).dissolveMask, 254), cells);

    // Half way, about half of the box shows the new picture.
    e.sceneModel().updateDissolveMask (0.5f);
    EXPECT_NEAR ((double) countAbove (state (e).dissolveMask, 127) / cells, 0.5, 0.1);
}

TEST (EditorState, PuffSpreadsFromTheCheeksAndSinksWhenInactive)
{
    Rig rig;
    auto& e = rig.e();
    const auto& field = state (e).cheekField;
    const auto box = entry (e, "box");
    auto cellOf = [&] (juce::Point<float> p) {
        return juce::Point<int> ((int) ((p.x - box.getX()) / box.getWidth() * 192.0f),
                                 (int) ((p.y - box.getY()) / box.getHeight() * 90.0f));
    };
    const auto cheek = cellOf (entry (e, "puffCheekL").getCentre());
    const auto keep = cellOf (entry (e, "puffKeep0").getCentre());
    EXPECT_LT (field.getPixelAt (cheek.x, cheek.y).getAlpha(), 20);
    EXPECT_EQ (field.getPixelAt (keep.x, keep.y).getAlpha(), 255);
    EXPECT_EQ (field.getPixelAt (0, 0).getAlpha(), 255);

    runFed (e, rig.processor, 4.0, 12.0f);
    EXPECT_GT (state (e).shownPuff, 0.3f);
    EXPECT_LE (state (e).shownPuff, 0.4f);
    EXPECT_EQ (state (e).puffMask.getPixelAt (cheek.x, cheek.y).getAlpha(), 255);
    EXPECT_EQ (state (e).puffMask.getPixelAt (keep.x, keep.y).getAlpha(), 0);

    // Stopped: a 0.6 s time constant once the 11th tick without a block makes it inactive.
    runStale (e, 10.0 / 60.0);
    const float before = state (e).puff;
    runStale (e, 0.6);
    EXPECT_NEAR (state (e).puff, before * std::exp (-1.0f), 0.02f);
    runStale (e, 5.0);
    EXPECT_EQ (state (e).shownPuff, 0.0f);
}

TEST (EditorState, ThePuffMovesToTheCheeksOfTheShownLevelsFace)
{
    Rig rig;
    auto& e = rig.e();
    const auto box = entry (e, "box");
    auto cellOf = [&] (const juce::Image& cells, juce::Point<float> p) {
        return juce::Point<int> ((int) ((p.x - box.getX()) / box.getWidth() * (float) cells.getWidth()),
                                 (int) ((p.y - box.getY()) / box.getHeight() * (float) cells.getHeight()));
    };
    auto fieldAt = [&] (juce::Point<float> p) {
        const auto& field = state (e).cheekField;
        const auto cell = cellOf (field, p);
        return field.getPixelAt (cell.x, cell.y).getAlpha();
    };
    // Level 2's right cheek sits under its small right eye, left of the common cheek.
    ASSERT_EQ (state (e).shownLevel, 2);
    EXPECT_LT (fieldAt (entry (e, "puffCheekR40").getCentre()), 20);
    EXPECT_EQ (fieldAt (entry (e, "puffCheekR").getCentre()), 255);

    runFed (e, rig.processor, 4.0, 12.0f);
    ASSERT_GT (state (e).shownPuff, 0.3f);
    setSqueeze (rig.processor, 100.0f);
    runFed (e, rig.processor, 0.1, 12.0f);
    ASSERT_EQ (state (e).shownLevel, 5);
    EXPECT_EQ (e.sceneModel().faceLevel(), 2);
    EXPECT_LT (fieldAt (entry (e, "puffCheekR40").getCentre()), 20) << "until the dissolve is half way";
    runFed (e, rig.processor, 0.4, 12.0f);
    EXPECT_EQ (e.sceneModel().faceLevel(), 5);
    for (auto* side : { "L", "R" })
    {
        const auto centre = entry (e, juce::String ("puffCheek") + side + "100").getCentre();
        EXPECT_LT (fieldAt (centre), 20) << side;
        const auto& mask = state (e).puffMask;
        const auto cell = cellOf (mask, centre);
        EXPECT_EQ (mask.getPixelAt (cell.x, cell.y).getAlpha(), 255) << "the shown puff moved along: " << side;
    }
}

TEST (EditorState, SmallTargetsStillRiseAtSixtyTicksASecond)
{
    // The first step towards a small target is below the rest threshold; it must not be cut off.
    Rig rig (0.0f);
    auto& e = rig.e();
    runFed (e, rig.processor, 8.0, 3.0f);
    EXPECT_GT (state (e).shownPuff, 0.15f);
    EXPECT_GT (state (e).shownPlume, 0.3f);
    EXPECT_NEAR (state (e).shownHaze, 0.15f, 0.02f); // 3 dB past a make-up of 0: half of 0.3
}

TEST (EditorState, BlinksFollowTheFixedSeedAndNeverAtLevelZero)
{
    {
        Rig rig (40.0f);
        auto& e = rig.e();
        // Just before 3 s of active time the eyes are still open.
        runFed (e, rig.processor, 2.95, 0.0f);
        EXPECT_FALSE (state (e).eyesClosed);
        runFed (e, rig.processor, 0.1, 0.0f);
        EXPECT_TRUE (state (e).eyesClosed);

        juce::Random replica (0x54657373);
        // Active from the first tick, so the clock and the active clock agree.
        const double first = state (e).nextBlinkTime - (2.5 + 4.0 * (double) replica.nextFloat());
        EXPECT_NEAR (first, 3.0, tickDt + 1.0e-6) << "the blink was scheduled from the tick that crossed 3 s";
        EXPECT_NEAR (state (e).blinkUntil - first, 0.13, 1.0e-6);

        runFed (e, rig.processor, 0.15, 0.0f);
        EXPECT_FALSE (state (e).eyesClosed) << "a blink lasts 0.13 s";
    }
    {
        Rig rig (0.0f);
        auto& e = rig.e();
        runFed (e, rig.processor, 10.0, 0.0f);
        EXPECT_EQ (state (e).nextBlinkTime, 3.0);
        EXPECT_FALSE (state (e).eyesClosed);
    }
}

TEST (EditorState, LampNeedleAndKnobFollowTheirSources)
{
    Rig rig;
    auto& e = rig.e();

    runFed (e, rig.processor, 0.1, 6.0f, 0.5f, 1.0f);
    EXPECT_NEAR (state (e).lampLit, 1.0f - std::exp (-1.0f), 1.0e-4f);
    EXPECT_NEAR (state (e).shownLampLit, state (e).lampLit, 0.0031f);
    EXPECT_NEAR (child<TessockEditor::Glow> (e)->getLevel(), 1.0f - std::exp (-1.0f), 0.002f);

    // 0 dBFS out swings the needle to 95 degrees; -40 dBFS leaves it at rest.
    runFed (e, rig.processor, 1.0, 6.0f, 0.5f, 1.0f);
    EXPECT_NEAR (state (e).shownNeedle, 95.0f, 0.25f);
    runFed (e, rig.processor, 3.0, 6.0f, 0.5f, 0.01f);
    EXPECT_EQ (state (e).needle, 0.0f);
    EXPECT_EQ (state (e).shownNeedle, 0.0f);

    setSqueeze (rig.processor, 100.0f);
    e.tickScene (tickDt);
    EXPECT_NEAR (state (e).knobAngle, 135.0f, 1.0e-3f);
    setSqueeze (rig.processor, 0.0f);
    e.tickScene (tickDt);
    EXPECT_NEAR (state (e).knobAngle, -135.0f, 1.0e-3f);
}

TEST (EditorState, TheLightSpeaksTheRoundedReduction)
{
    Rig rig;
    auto& e = rig.e();
    auto& glow = *child<TessockEditor::Glow> (e);
    EXPECT_EQ (glow.getHelpText(), "Glows brighter the harder Tessock is squeezing.");

    e.tickScene (tickDt);
    EXPECT_EQ (glow.getHelpText(), "Not squeezing.") << "the first tick replaces the initial text";

    feed (rig.processor, 6.4f);
    e.tickScene (tickDt);
    EXPECT_EQ (glow.getHelpText(), "Squeezing about 6 decibels.");

    // Unchanged rounding leaves the text alone even if someone else changed it.
    glow.setHelpText ("x");
    feed (rig.processor, 6.3f);
    e.tickScene (tickDt);
    EXPECT_EQ (glow.getHelpText(), "x");

    runStale (e, 1.0);
    EXPECT_EQ (glow.getHelpText(), "Not squeezing.");
}

TEST (EditorState, TheFirstTickAndStallsUseBoundedSteps)
{
    Rig rig;
    auto& e = rig.e();
    e.onTick();
    EXPECT_NEAR (state (e).clock, 1.0 / 60.0, 1.0e-7);

    // A stall of the message thread longer than 0.1 s still advances by only 0.1 s.
    juce::Thread::sleep (250);
    e.onTick();
    EXPECT_NEAR (state (e).clock, 1.0 / 60.0 + 0.1, 1.0e-6);
}
