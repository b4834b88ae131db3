// The scene model alone, without an editor or any component: meters and a setting in, shown
// values and changed design rectangles out, over a small layout made here.
#include "audio/TessockProcessor.h"
#include "editor/model/SceneModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

using tessock::TessockProcessor;
using tessock::editor::SceneModel;

namespace
{
// A few entries, enough for the knob, needle, box, lamp and eyes.
constexpr char layoutJson[] = R"({ "layout": {
    "box": [35, 104, 384, 181], "knob": [83, 177, 50, 49], "meterFace": [263, 54, 45, 45],
    "lampRays": [88, 129, 37, 28], "lampLit": [98, 136, 19, 18], "lampCentre": [107, 144, 0, 0],
    "eyeL40": [224, 149, 41, 24], "eyeR40": [295, 150, 36, 25], "haze": [0, 0, 560, 420],
    "puffCheekL": [183.7, 168.2, 89, 73.5], "puffCheekR": [328.7, 156.6, 77.3, 81.2] } })";

// The setting as the editor hands it over: the make-ups are the processor's.
SceneModel::Setting settingAt (float raw)
{
    return { raw, raw / 100.0f, TessockProcessor::typicalMakeUpDb (raw), TessockProcessor::typicalMakeUpDb (100.0f) };
}

struct ModelRig
{
    // `more`: a further layout document over the small one.
    explicit ModelRig (const char* more = nullptr)
    {
        layout.addDocument (layoutJson, (int) sizeof (layoutJson) - 1);
        if (more != nullptr)
            layout.addDocument (more, (int) std::strlen (more));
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
    SceneModel::Setting setting = settingAt (40.0f);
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
    rig.setting = settingAt (41.0f);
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

TEST (SceneModel, TheCheekFieldFollowsTheFaceLevelsOwnCheeksFromHalfWayThroughADissolve)
{
    // Level 5's face has its cheeks lower and further out; level 2 has none of its own.
    ModelRig rig (R"({ "layout": { "puffCheekL100": [120, 200, 60, 50], "puffCheekR100": [350, 210, 60, 50] } })");
    const auto& m = rig.model;
    const auto box = m.layout().entry ("box");
    auto fieldAt = [&] (juce::Rectangle<float> cheek) {
        const auto& field = m.state().cheekField;
        const auto p = cheek.getCentre();
        return field.getPixelAt ((int) ((p.x - box.getX()) / box.getWidth() * (float) field.getWidth()),
                                 (int) ((p.y - box.getY()) / box.getHeight() * (float) field.getHeight()))
            .getAlpha();
    };
    const auto common = m.layout().entry ("puffCheekL"), own = m.layout().entry ("puffCheekL100");
    EXPECT_EQ (m.cheekEntry ("L", 2), common);
    EXPECT_EQ (m.cheekEntry ("L", 5), own);
    EXPECT_LT (fieldAt (common), 20);
    EXPECT_EQ (fieldAt (own), 255);

    for (int i = 0; i < 60 * 3; ++i)
        rig.fedTick (12.0f, 0.8f, 0.9f);
    ASSERT_GT (m.state().shownPuff, 0.2f);

    // The dissolve takes 0.3 s, 18 ticks: the old face's cheeks hold for its first half.
    rig.setting = settingAt (100.0f);
    for (int i = 0; i < 8; ++i)
        rig.fedTick (12.0f, 0.8f, 0.9f);
    ASSERT_EQ (m.state().shownLevel, 5);
    EXPECT_EQ (m.faceLevel(), 2);
    EXPECT_LT (fieldAt (common), 20);
    const int versionBefore = m.state().puffMaskVersion;
    for (int i = 0; i < 2; ++i)
        rig.fedTick (12.0f, 0.8f, 0.9f);
    EXPECT_EQ (m.faceLevel(), 5);
    EXPECT_LT (fieldAt (own), 20);
    EXPECT_EQ (fieldAt (common), 255);
    EXPECT_GT (m.state().puffMaskVersion, versionBefore) << "the shown puff moves with the cheeks";
    const auto& mask = m.state().puffMask;
    const auto p = own.getCentre();
    EXPECT_EQ (mask.getPixelAt ((int) ((p.x - box.getX()) / box.getWidth() * (float) mask.getWidth()),
                                (int) ((p.y - box.getY()) / box.getHeight() * (float) mask.getHeight()))
                   .getAlpha(),
               255);
}
