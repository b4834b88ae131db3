// The scene's free-running animations: plumes, haze, ash, screws and the moth.
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include "audio/engine/SqueezeEngine.h"

#include <cmath>

using tessock::editor::SceneModel;
using tessock::engine::SqueezeEngine;

using namespace editortest;

TEST (EditorAnimations, PlumeStrengthRisesWithSqueezeAndFadesWhenStopped)
{
    for (const auto& [squeeze, expected] : { std::pair { 0.0f, 0.35f }, std::pair { 100.0f, 0.8f } })
    {
        Rig rig (squeeze);
        auto& e = rig.e();
        runFed (e, rig.processor, 20.0, 0.0f);
        EXPECT_NEAR (state (e).plume, expected, 0.0011f) << squeeze;
        EXPECT_NEAR (state (e).shownPlume, expected, 0.01f);

        runStale (e, 5.0);
        EXPECT_EQ (state (e).plume, 0.0f);
        EXPECT_EQ (state (e).shownPlume, 0.0f);
    }
}

TEST (EditorAnimations, HazeFillsTheGapsAndVanishesUnderHeavyReduction)
{
    EXPECT_FLOAT_EQ (SceneModel::hazeAlpha (0.0), 1.0f);
    EXPECT_NEAR (SceneModel::hazeAlpha (3.5), 0.75f, 1.0e-6f);
    EXPECT_NEAR (SceneModel::hazeOffset (13.0 / 4.0).x, 7.0f, 1.0e-4f);

    const float m = (float) SqueezeEngine::makeUpDb (0.4, -18.0);
    const float full = (float) SqueezeEngine::makeUpDb (1.0, -18.0);
    const float expected = 0.3f + 0.7f * m / full;
    EXPECT_NEAR (expected, 0.359f, 0.005f);

    Rig rig (40.0f);
    auto& e = rig.e();
    runFed (e, rig.processor, 5.0, 0.0f);
    EXPECT_NEAR (state (e).haze, expected, 0.0011f);
    EXPECT_NEAR (state (e).shownHaze, expected, 0.03f);

    runFed (e, rig.processor, 2.0, 7.5f);
    EXPECT_EQ (state (e).haze, 0.0f);
    EXPECT_EQ (state (e).shownHaze, 0.0f);
}

TEST (EditorAnimations, AshDropsOnASuddenRiseAndLandsOnTheHeap)
{
    Rig rig;
    auto& e = rig.e();
    auto& p = rig.processor;
    runFed (e, p, 0.5, 0.0f);

    // A rise to 9 dB is not enough.
    runFed (e, p, tickDt, 9.0f);
    EXPECT_EQ (state (e).ashFall, 1.0f);
    runFed (e, p, 0.5, 0.0f);

    runFed (e, p, tickDt, 12.0f);
    const double dropped = state (e).lastAshDrop;
    EXPECT_NEAR (dropped, state (e).clock, 1.0e-9);
    EXPECT_NEAR (state (e).ashFall, tickDt / 0.7f, 1.0e-6f);

    // Lands at 60 % of the 0.7 s fall; the heap fades in over 0.12 s.
    runFed (e, p, 0.5, 0.0f);
    EXPECT_NEAR (state (e).ashLanded - dropped, 0.42, tickDt);
    runFed (e, p, 0.2, 0.0f);
    EXPECT_EQ (state (e).ashFall, 1.0f);
    EXPECT_EQ (state (e).shownAshHeap, 1.0f);

    // Another rise within 2.5 s of the drop is ignored.
    runFed (e, p, tickDt, 12.0f);
    EXPECT_EQ (state (e).lastAshDrop, dropped);

    // The heap is gone 2.32 s after landing.
    runFed (e, p, 2.2, 0.0f);
    EXPECT_EQ (state (e).shownAshHeap, 0.0f);

    runFed (e, p, tickDt, 15.0f);
    EXPECT_GT (state (e).lastAshDrop, dropped + 2.5);
    EXPECT_LT (state (e).ashFall, 1.0f);
}

TEST (EditorAnimations, ScrewsFlyToTheFloorAndReturnIn018Seconds)
{
    Rig rig (95.0f);
    auto& e = rig.e();
    ASSERT_EQ (state (e).screwFall, 1.0f);

    // The flight ends on the landing point at its final angle.
    for (int i = 0; i < 2; ++i)
    {
        const auto place = entry (e, "screw" + juce::String (i));
        const auto floor = entry (e, "screwFloor" + juce::String (i));
        const auto end = e.sceneModel().screwTransform (i, 1.0f);
        const auto centre = place.getCentre().transformedBy (end);
        EXPECT_NEAR (centre.x, floor.getX(), 1.0e-3f);
        EXPECT_NEAR (centre.y, floor.getY(), 1.0e-3f);
        EXPECT_NEAR (std::atan2 (end.mat10, end.mat00) * 180.0f / juce::MathConstants<float>::pi, floor.getWidth(), 1.0e-3f);
        EXPECT_TRUE (e.sceneModel().screwTransform (i, 0.0f).isIdentity());
    }
    EXPECT_TRUE (e.sceneModel().screwBounds (0.0f).isEmpty());

    // Down: the screws fly back into their holes first, and only then does the box dissolve to
    // level 4, with them drawn in place until it has.
    setSqueeze (rig.processor, 80.0f);
    e.tickScene (0.09f);
    EXPECT_EQ (state (e).shownLevel, 5) << "the box waits for its screws";
    EXPECT_NEAR (state (e).shownScrewFall, 0.5f, 1.0e-5f);
    e.tickScene (0.1f);
    EXPECT_EQ (state (e).shownScrewFall, 0.0f);
    EXPECT_TRUE (state (e).screwsDrawn);
    EXPECT_EQ (state (e).shownLevel, 5);
    e.tickScene (0.1f);
    EXPECT_EQ (state (e).shownLevel, 4);
    EXPECT_TRUE (state (e).screwsDrawn) << "in their holes while the level 5 box still shows";
    e.tickScene (0.1f);
    e.tickScene (0.1f);
    EXPECT_TRUE (state (e).screwsDrawn);
    e.tickScene (0.05f);
    EXPECT_EQ (state (e).boxFade, 1.0f);
    EXPECT_FALSE (state (e).screwsDrawn) << "part of the level 4 box again";
    EXPECT_TRUE (e.sceneModel().drawnScrewBounds().isEmpty());

    // Up: the box dissolves to level 5 with the screws in place, then they leave.
    setSqueeze (rig.processor, 100.0f);
    e.tickScene (0.1f);
    EXPECT_EQ (state (e).shownLevel, 5);
    EXPECT_EQ (state (e).screwFall, 0.0f);
    EXPECT_TRUE (state (e).screwsDrawn);
    e.tickScene (0.1f);
    e.tickScene (0.1f);
    EXPECT_EQ (state (e).screwFall, 0.0f);
    e.tickScene (0.05f);
    EXPECT_EQ (state (e).boxFade, 1.0f);
    EXPECT_NEAR (state (e).screwFall, 0.05f / 0.18f, 1.0e-5f) << "they leave as the dissolve ends";
}

TEST (EditorAnimations, AroundLevelFiveNoScrewShowsTwiceAndNoHoleShowsEmpty)
{
    // Tick by tick through moves across level 5 (up, down, back mid-dissolve and mid-flight, and
    // jumps to and from low levels): wherever the level 5 box (with holes) shows, its screws are
    // drawn; wherever a box with screws in place shows, the loose screws are in their places.
    Rig rig (80.0f);
    auto& e = rig.e();
    // clang-format off
    const struct { float squeeze; int ticks; } moves[] = {
        { 100.0f, 40 }, { 80.0f, 40 }, { 100.0f, 10 }, { 80.0f, 10 }, { 100.0f, 24 }, { 80.0f, 5 },
        { 100.0f, 30 }, { 20.0f, 8 },  { 100.0f, 3 },  { 40.0f, 60 }, { 100.0f, 60 }, { 0.0f, 60 },
    };
    // clang-format on
    int flying = 0, held = 0;
    for (const auto& move : moves)
    {
        setSqueeze (rig.processor, move.squeeze);
        for (int tick = 0; tick < move.ticks; ++tick)
        {
            e.tickScene (tickDt);
            const auto& s = state (e);
            const bool dissolving = s.boxFade < 1.0f && s.previousLevel != s.shownLevel;
            const bool holes = s.shownLevel == 5 || (dissolving && s.previousLevel == 5);
            const bool screwedBox = s.shownLevel != 5 || (dissolving && s.previousLevel != 5);
            const bool loose = s.screwsDrawn && s.shownScrewFall > 0.0f;
            EXPECT_TRUE (! holes || s.screwsDrawn) << "a hole without its screw at squeeze " << move.squeeze << ", tick " << tick;
            EXPECT_FALSE (screwedBox && loose) << "a screw shown twice at squeeze " << move.squeeze << ", tick " << tick;
            EXPECT_TRUE (holes || ! s.screwsDrawn) << "screws without holes at squeeze " << move.squeeze << ", tick " << tick;
            flying += loose ? 1 : 0;
            held += s.screwsDrawn && s.shownScrewFall == 0.0f ? 1 : 0;
        }
    }
    EXPECT_GT (flying, 20);
    EXPECT_GT (held, 20);
    EXPECT_EQ (state (e).shownLevel, 0);
}

TEST (EditorAnimations, MothMovesEveryFewSecondsOfActiveTime)
{
    Rig rig (0.0f); // no blinks at level 0, so the moth has the random sequence to itself
    auto& e = rig.e();
    auto& p = rig.processor;
    juce::Random replica (0x54657373);

    runFed (e, p, 9.9, 0.0f);
    EXPECT_EQ (state (e).mothMove, 0);

    runFed (e, p, 0.2, 0.0f);
    const int k = replica.nextInt (4);
    const float lengths[] = { 1.2f, 0.6f, 0.9f, 1.0f };
    ASSERT_EQ (state (e).mothMove, k + 1);
    EXPECT_EQ (state (e).mothMoveLength, lengths[k]);

    bool posed = false;
    while (state (e).mothMove != 0)
    {
        runFed (e, p, tickDt, 0.0f);
        posed = posed || state (e).mothWingAngle != 0.0f || state (e).mothLegAngle != 0.0f || state (e).mothShift != 0.0f;
    }
    EXPECT_TRUE (posed);
    EXPECT_EQ (state (e).mothWingAngle, 0.0f);
    EXPECT_EQ (state (e).mothLegAngle, 0.0f);
    EXPECT_EQ (state (e).mothShift, 0.0f);
    const double gap = state (e).nextMothTime - state (e).activeClock;
    EXPECT_NEAR (gap, 10.0 + 3.0 * (2.0 * replica.nextFloat() - 1.0), 1.0e-6);

    // A move cut short by silence is dropped and the schedule kept.
    runFed (e, p, gap + 0.1, 0.0f);
    ASSERT_NE (state (e).mothMove, 0);
    const double next = state (e).nextMothTime;
    runStale (e, 0.25);
    EXPECT_EQ (state (e).mothMove, 0);
    EXPECT_EQ (state (e).mothWingAngle + state (e).mothLegAngle + state (e).mothShift, 0.0f);
    EXPECT_EQ (state (e).nextMothTime, next);
    runFed (e, p, tickDt, 0.0f);
    EXPECT_NE (state (e).mothMove, 0) << "a new move starts as soon as the scene is active again";
}
