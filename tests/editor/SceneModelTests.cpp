// The scene model alone, without an editor or any component: meters and a setting in, shown
// values and changed design rectangles out, over a small layout made here.
#include "editor/model/SceneModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
// A few entries, enough for the knob, needle, box, lamp and eyes.
constexpr char layoutJson[] = R"({ "layout": {
    "box": [35, 104, 384, 181], "knob": [83, 177, 50, 49], "meterFace": [263, 54, 45, 45],
    "lampRays": [88, 129, 37, 28], "lampLit": [98, 136, 19, 18], "lampCentre": [107, 144, 0, 0],
    "eyeL40": [224, 149, 41, 24], "eyeR40": [295, 150, 36, 25], "haze": [0, 0, 560, 420],
    "puffCheekL": [183.7, 168.2, 89, 73.5], "puffCheekR": [328.7, 156.6, 77.3, 81.2] } })";

struct ModelRig
{
    ModelRig()
    {
        layout.addDocument (layoutJson, (int) sizeof (layoutJson) - 1);
        model.setUp (setting);
    }

    // One audio block's meters, then a tick.
    const std::vector<SceneModel::Change>& fedTick (float reductionDb, float inputPeak, float outputPeak)
    {
        reduction = reductionDb;
        input = inputPeak;
        output = outputPeak;
        ++blocks;
        return model.tick (1.0f / 60.0f, meters, setting);
    }
    const std::vector<SceneModel::Change>& staleTick() { return model.tick (1.0f / 60.0f, meters, setting); }

    bool changed (const std::vector<SceneModel::Change>& changes, const juce::String& entry)
    {
        for (const auto& c : changes)
            if (c.area.contains (model.layout().entry (entry)))
                return true;
        return false;
    }

    zell::ArtLayout layout;
    SceneModel model { layout };
    std::atomic<int> blocks { 0 };
    std::atomic<float> reduction { 0.0f }, input { 0.0f }, output { 0.0f };
    SceneModel::Meters meters { blocks, reduction, input, output };
    SceneModel::Setting setting { 40.0f, 0.4f };
};
} // namespace

TEST (SceneModel, ATickTakesTheMetersAndSaysWhatChanged)
{
    ModelRig rig;
    EXPECT_EQ (rig.model.state().shownLevel, 2);
    EXPECT_TRUE (rig.staleTick().empty()) << "opened stale: nothing moves";

    // A loud block with 6 dB of reduction: the face jumps, the lamp lights, the needle swings.
    const auto& changes = rig.fedTick (6.0f, 0.5f, 1.0f);
    EXPECT_EQ (rig.model.state().shownReductionDb, 6.0f);
    EXPECT_EQ (rig.reduction.load(), 0.0f) << "peaks are taken by exchanging them with 0";
    EXPECT_TRUE (rig.changed (changes, "lampLit"));
    EXPECT_TRUE (rig.changed (changes, "meterFace"));
    EXPECT_FALSE (rig.changed (changes, "knob"));
    EXPECT_NEAR (rig.model.lightLevel(), 1.0f - std::exp (-1.0f), 1.0e-6f);

    // The setting alone turns the knob, and the changes of a tick replace the last tick's.
    rig.setting = { 41.0f, 0.41f };
    const auto& turned = rig.staleTick();
    EXPECT_TRUE (rig.changed (turned, "knob"));
}

TEST (SceneModel, APuffRepaintsTheBoxButStalesOnlyWhereThePuffIs)
{
    ModelRig rig;
    bool puffed = false;
    std::vector<juce::Rectangle<float>> staleOnly;
    for (int i = 0; i < 60 && ! puffed; ++i)
        for (const auto& c : rig.fedTick (12.0f, 0.8f, 0.9f))
        {
            if (c.area == rig.model.layout().entry ("box") && c.window && ! c.scene)
                puffed = true;
            if (! c.window && c.scene)
                staleOnly.push_back (c.area);
        }
    ASSERT_TRUE (puffed) << "the box is repainted for the puff without being stale in the cached scene";
    ASSERT_GT (rig.model.state().shownPuff, 0.0f);
    // The cheeks' puffed areas are stale in the cached scene, without a repaint of their own, and
    // lie inside the box.
    const auto& areas = rig.model.state().puffAreas;
    ASSERT_FALSE (areas[0].isEmpty() || areas[1].isEmpty());
    for (const auto& area : areas)
    {
        EXPECT_NE (std::find (staleOnly.begin(), staleOnly.end(), area), staleOnly.end());
        EXPECT_TRUE (rig.model.layout().entry ("box").contains (area));
    }
}

TEST (SceneModel, StoppedAudioSettlesToRestAndThenChangesNothing)
{
    ModelRig rig;
    for (int i = 0; i < 120; ++i)
        rig.fedTick (12.0f, 0.8f, 0.9f);
    for (int i = 0; i < 60 * 8; ++i)
        rig.staleTick();
    EXPECT_EQ (rig.model.state().shownReductionDb, 0.0f);
    EXPECT_EQ (rig.model.state().shownNeedle, 0.0f);
    EXPECT_EQ (rig.model.state().shownPuff, 0.0f);
    EXPECT_EQ (rig.model.state().shownHaze, 0.0f);
    for (int i = 0; i < 60; ++i)
        EXPECT_TRUE (rig.staleTick().empty());
}
