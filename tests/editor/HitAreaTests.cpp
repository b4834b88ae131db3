// Where the editor takes the mouse: the dial's round hit area against the knob body as drawn, and
// every control that should take a click being the component the window finds at its centre.
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using tessock::editor::TessockEditor;
using tessock::toolsupport::artWithout;

using namespace editortest;

namespace
{
// The dial's hit area as its hit test answers, in design pixels.
Disc dialHitArea (TessockEditor& e)
{
    auto& dial = *child<TessockEditor::RoundDial> (e);
    const auto toDesign = e.designTransform().inverted();
    const auto centre = dial.getBounds().toFloat().getCentre();
    const auto inEditor = discAround (centre, 0.25f, [&] (juce::Point<float> p) {
        const auto local = (p - dial.getPosition().toFloat()).toInt();
        return dial.getLocalBounds().contains (local) && dial.hitTest (local.x, local.y);
    });
    return { inEditor.centre.transformedBy (toDesign), inEditor.radius / e.getContentScale() };
}
} // namespace

TEST (EditorHitAreas, TheDialTakesTheMouseOverTheKnobBodyAsDrawn)
{
    for (const auto size : { juce::Point<int> (560, 420), juce::Point<int> (840, 630), juce::Point<int> (1000, 480) })
    {
        Rig rig;
        auto& e = rig.e();
        e.setSize (size.x, size.y);
        const auto drawn = knobBodyAsDrawn (e);
        const auto hit = dialHitArea (e);
        SCOPED_TRACE (juce::String (size.x) + " x " + juce::String (size.y));

        EXPECT_NEAR (drawn.radius, 25.0f, 1.5f) << "the picture's disc, without its ticks and shadow";
        EXPECT_LT (drawn.centre.getDistanceFrom (point (e, "knobPivot")), 1.0f) << "the knob turns about its body's centre";
        EXPECT_LT (hit.centre.getDistanceFrom (drawn.centre), 1.0f);
        EXPECT_NEAR (hit.radius, drawn.radius, 1.0f);
    }
}

TEST (EditorHitAreas, EveryControlIsWhatTheWindowFindsAtItsCentre)
{
    auto foundAt = [] (juce::Component& top, juce::Component& c) {
        return top.getComponentAt (top.getLocalPoint (&c, c.getLocalBounds().getCentre()));
    };

    for (const auto size : { juce::Point<int> (560, 420), juce::Point<int> (840, 630) })
    {
        SCOPED_TRACE (juce::String (size.x) + " x " + juce::String (size.y));
        Rig rig;
        auto& e = rig.e();
        e.setSize (size.x, size.y);
        e.setVisible (true);
        auto& dial = *child<TessockEditor::RoundDial> (e);
        auto& logo = e.getLogoBadge();
        // A tick or two, so whatever the scene shows at rest is there.
        e.tickScene (tickDt);
        e.tickScene (tickDt);
        EXPECT_EQ (foundAt (e, dial), &dial);
        EXPECT_EQ (foundAt (e, logo), &logo);

        // With the typed entry open over the tag, it takes the pointer there and the dial still does.
        e.openValueEntry();
        ASSERT_NE (e.valueEntry(), nullptr);
        EXPECT_EQ (foundAt (e, *e.valueEntry()), e.valueEntry());
        EXPECT_EQ (foundAt (e, dial), &dial);
        e.closeValueEntry (false);

        e.showAbout();
        auto* about = e.getAboutPanel();
        ASSERT_NE (about, nullptr);
        juce::Button* close = nullptr;
        int buttons = 0;
        for (auto* c : about->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (c))
            {
                ++buttons;
                EXPECT_EQ (foundAt (e, *button), button) << button->getButtonText();
                if (button->getButtonText() == "Close")
                    close = button;
            }
        EXPECT_EQ (buttons, 2) << "the link and Close";
        ASSERT_NE (close, nullptr);
        close->triggerClick();
        runMessages (20);
        EXPECT_EQ (foundAt (e, dial), &dial) << "the closed panel lets the scene have the mouse";

        Rig plain (40.0f, artWithout ({ "haze" }));
        plain.e().setSize (size.x, size.y);
        plain.e().setVisible (true);
        auto& knob = *child<zell::Knob> (plain.e());
        EXPECT_EQ (foundAt (plain.e(), knob.slider), &knob.slider);
        EXPECT_EQ (foundAt (plain.e(), plain.e().getLogoBadge()), &plain.e().getLogoBadge());
    }
}
