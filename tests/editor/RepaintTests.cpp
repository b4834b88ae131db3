// Repaint requests of the scene: only the layers that changed, never outside the content
// bounds, and nothing at all at rest.
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <set>

using tessock::editor::TessockEditor;

using namespace editortest;

namespace
{
RepaintRecorder& record (TessockEditor& e)
{
    auto* recorder = new RepaintRecorder();
    e.setVisible (true);
    e.setCachedComponentImage (recorder); // owned by the editor from here
    recorder->clear();                    // installing it asks for a full repaint
    return *recorder;
}

// What repaintDesign asks for, computed independently from the editor's public geometry.
juce::Rectangle<int> expectedArea (TessockEditor& e, juce::Rectangle<float> design)
{
    const auto bounds = e.getContentBounds();
    const float s = e.getContentScale();
    const juce::Rectangle<float> mapped (bounds.getX() + design.getX() * s, bounds.getY() + design.getY() * s,
                                         design.getWidth() * s, design.getHeight() * s);
    return mapped.getSmallestIntegerContainer().expanded (2).getIntersection (bounds);
}

std::set<std::tuple<int, int, int, int>> asSet (const std::vector<juce::Rectangle<int>>& areas)
{
    std::set<std::tuple<int, int, int, int>> result;
    for (const auto& r : areas)
        result.insert ({ r.getX(), r.getY(), r.getWidth(), r.getHeight() });
    return result;
}
} // namespace

TEST (EditorRepaints, ASceneAtRestRepaintsNothing)
{
    for (float squeeze : { 0.0f, 40.0f, 90.0f, 100.0f })
    {
        Rig rig (squeeze);
        auto& e = rig.e();
        auto& recorder = record (e);

        runStale (e, 2.0);
        EXPECT_TRUE (recorder.areas.empty()) << "opened at rest, squeeze " << squeeze;

        // After a fully animated run the scene comes back to rest and stays quiet.
        runFed (e, rig.processor, 12.0, 12.0f, 0.8f, 0.9f);
        EXPECT_FALSE (recorder.areas.empty());
        runStale (e, 5.0);
        recorder.clear();
        runStale (e, 2.0);
        EXPECT_TRUE (recorder.areas.empty()) << "settled, squeeze " << squeeze;
        EXPECT_FALSE (recorder.everything);
    }
}

TEST (EditorRepaints, AnActiveSceneStaysInsideTheContentAtAnySize)
{
    for (auto size : { juce::Point<int> (560, 420), juce::Point<int> (1000, 500), juce::Point<int> (700, 1200) })
    {
        Rig rig (100.0f);
        auto& e = rig.e();
        e.setSize (size.x, size.y);
        auto& recorder = record (e);

        for (int i = 0; i < 600; ++i)
        {
            setSqueeze (rig.processor, (float) ((i * 7) % 101));
            feed (rig.processor, (i / 20) % 2 == 0 ? 14.0f : 0.0f, 0.7f, (float) (i % 10) / 10.0f);
            e.tickScene (tickDt);
        }

        const auto content = e.getContentBounds();
        ASSERT_FALSE (recorder.areas.empty());
        EXPECT_FALSE (recorder.everything);
        for (const auto& area : recorder.areas)
            EXPECT_TRUE (content.contains (area)) << area.toString() << " outside " << content.toString();
    }
}

TEST (EditorRepaints, EachTickRepaintsOnlyTheLayersThatChanged)
{
    Rig rig (40.0f);
    auto& e = rig.e();
    e.setSize (1120, 630); // content (140, 0, 840, 630) at scale 1.5
    ASSERT_EQ (e.getContentBounds(), juce::Rectangle<int> (140, 0, 840, 630));
    auto& recorder = record (e);
    runStale (e, 0.5);
    ASSERT_TRUE (recorder.areas.empty());

    // The knob alone (the dial over the knob body repaints itself too, within its own bounds).
    setSqueeze (rig.processor, 41.0f);
    e.tickScene (tickDt);
    const auto knobArea = expectedArea (e, entry (e, "knob").expanded (2.0f));
    const auto dialArea = child<TessockEditor::RoundDial> (e)->getBounds();
    ASSERT_FALSE (recorder.areas.empty());
    for (const auto& area : recorder.areas)
        EXPECT_TRUE (knobArea.contains (area) || dialArea.contains (area)) << area.toString();
    EXPECT_EQ (asSet (recorder.areas).count ({ knobArea.getX(), knobArea.getY(), knobArea.getWidth(), knobArea.getHeight() }), 1u);

    // Audio starts without reduction: the needle moves and, on this tick of two, the plume
    // (an even number of ticks so far, so this one is a plume tick).
    e.tickScene (tickDt);
    recorder.clear();
    feed (rig.processor, 0.0f, 0.5f, 1.0f);
    e.tickScene (tickDt);
    EXPECT_EQ (asSet (recorder.areas),
               asSet ({ expectedArea (e, entry (e, "meterFace")),
                        expectedArea (e, e.sceneModel().plumeBounds (tickDt)) }));

    recorder.clear();
    feed (rig.processor, 0.0f, 0.5f, 1.0f);
    e.tickScene (tickDt);
    EXPECT_EQ (asSet (recorder.areas), asSet ({ expectedArea (e, entry (e, "meterFace")) }));

    // A level change repaints the box through every step of its dissolve.
    runFed (e, rig.processor, 3.0, 0.0f, 0.5f, 1.0f);
    recorder.clear();
    setSqueeze (rig.processor, 80.0f);
    runFed (e, rig.processor, tickDt, 0.0f, 0.5f, 1.0f);
    const auto box = expectedArea (e, entry (e, "box"));
    EXPECT_EQ (asSet (recorder.areas).count ({ box.getX(), box.getY(), box.getWidth(), box.getHeight() }), 1u);
}

TEST (EditorRepaints, ABlinkRepaintsTheEyesAndLidsAsTheyCloseAndOpen)
{
    // At every level that blinks: the tick that closes the eyes and the one that opens them
    // repaint the union of both eyes and both lids of the shown level (the generic lids are drawn
    // into the eyes' rectangles, so both count).
    for (float squeeze : { 20.0f, 40.0f, 60.0f, 80.0f, 100.0f })
    {
        Rig rig (squeeze);
        auto& e = rig.e();
        e.setSize (1120, 630);
        auto& recorder = record (e);
        const juce::String n (20 * state (e).shownLevel);
        const auto eyes = expectedArea (e, entry (e, "eyeL" + n).getUnion (entry (e, "eyeR" + n)).getUnion (entry (e, "lidL" + n)).getUnion (entry (e, "lidR" + n)));
        int changes = 0;
        for (int tick = 0; tick < 60 * 5 && changes < 2; ++tick)
        {
            const bool closedBefore = state (e).eyesClosed;
            recorder.clear();
            feed (rig.processor, 0.0f, 0.5f, 0.5f);
            e.tickScene (tickDt);
            if (state (e).eyesClosed == closedBefore)
                continue;
            ++changes;
            EXPECT_EQ (asSet (recorder.areas).count ({ eyes.getX(), eyes.getY(), eyes.getWidth(), eyes.getHeight() }), 1u)
                << "squeeze " << squeeze << (closedBefore ? ", eyes opening" : ", eyes closing");
        }
        EXPECT_EQ (changes, 2) << "a whole blink within 5 s, squeeze " << squeeze;
    }
}

TEST (EditorRepaints, DesignRectanglesMapThroughTheContentScale)
{
    Rig rig;
    auto& e = rig.e();
    e.setSize (1120, 630);
    auto& recorder = record (e);

    e.repaintDesign ({ 510.0f, 370.0f, 44.0f, 44.0f });
    e.repaintDesign ({ 10.0f, 10.0f, 0.0f, 5.0f });     // empty: nothing
    e.repaintDesign ({ -50.0f, -50.0f, 20.0f, 20.0f }); // outside the content: nothing
    ASSERT_EQ (recorder.areas.size(), 1u);
    EXPECT_EQ (recorder.areas[0], juce::Rectangle<int> (905 - 2, 555 - 2, 66 + 4, 66 + 4));
}

TEST (EditorRepaints, RepaintingOnlyTheRequestedAreasKeepsTheWindowRight)
{
    // A window that only ever repaints what the ticks asked for must match a fresh full paint.
    // Resampled pictures may differ by a step or two where a repaint's clip starts a span; a
    // stale layer differs by far more.
    for (float scale : { 1.0f, 2.0f })
    {
        Rig rig (85.0f);
        auto& e = rig.e();
        e.setSize (600, 420);
        auto& recorder = record (e);
        const int w = (int) (600 * scale), h = (int) (420 * scale);
        juce::Image window (juce::Image::ARGB, w, h, true);
        auto paintInto = [&] (juce::Image& image, const juce::RectangleList<int>* dirty) {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            if (dirty != nullptr)
                g.reduceClipRegion (*dirty);
            e.paintEntireComponent (g, false);
        };
        paintInto (window, nullptr);

        // Long enough at 1x for blinks, ash, screws, dissolves and the first moth move.
        const int ticks = scale == 1.0f ? 60 * 11 : 60 * 4;
        for (int tick = 0; tick < ticks; ++tick)
        {
            const int step = tick % 15;
            if (tick % 150 == 0)
                setSqueeze (rig.processor, (tick / 150) % 2 == 0 ? 95.0f : 60.0f);
            recorder.clear();
            feed (rig.processor, step < 3 ? 14.0f - 3.0f * (float) step : 0.0f, step < 6 ? 0.9f : 0.05f, 0.5f + 0.05f * (float) step);
            e.tickScene (tickDt);

            juce::RectangleList<int> dirty;
            for (const auto& area : recorder.areas)
                dirty.add (area);
            if (! dirty.isEmpty())
                paintInto (window, &dirty);

            if (tick % 105 == 104)
            {
                e.sceneCompositor().invalidate();
                juce::Image fresh (juce::Image::ARGB, w, h, true);
                paintInto (fresh, nullptr);
                int differing = 0;
                juce::Rectangle<int> where;
                const juce::Image::BitmapData a (window, juce::Image::BitmapData::readOnly);
                const juce::Image::BitmapData b (fresh, juce::Image::BitmapData::readOnly);
                for (int y = 0; y < h; ++y)
                {
                    const auto* pa = a.getLinePointer (y);
                    const auto* pb = b.getLinePointer (y);
                    for (int x = 0; x < w * 4; ++x)
                        if (std::abs ((int) pa[x] - (int) pb[x]) > 3)
                        {
                            ++differing;
                            where = where.getUnion ({ x / 4, y, 1, 1 });
                        }
                }
                ASSERT_EQ (differing, 0) << "tick " << tick << " at " << scale << "x, within " << where.toString();
            }
        }
    }
}
