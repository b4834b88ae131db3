// Where the editor takes the mouse: the dial's round hit area against the knob body as drawn, and
// every control that should take a click being the component the window finds at its centre.
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace editortest;

namespace
{
constexpr int directions = 32;

struct Disc
{
    juce::Point<float> centre;
    float radius = 0.0f;
};

// A round area found by walking out from a point in many directions until `inside` says no: the
// mean of the edge points and their mean distance from it.
template <typename Inside>
Disc discAround (juce::Point<float> from, float step, Inside&& inside)
{
    std::vector<juce::Point<float>> edge;
    for (int i = 0; i < directions; ++i)
    {
        const float a = juce::MathConstants<float>::twoPi * (float) i / (float) directions;
        const juce::Point<float> d (std::cos (a), std::sin (a));
        float r = 0.0f;
        while (r < 200.0f && inside (from + d * (r + step)))
            r += step;
        edge.push_back (from + d * (r + step * 0.5f));
    }
    Disc disc;
    for (auto p : edge)
        disc.centre += p / (float) edge.size();
    for (auto p : edge)
        disc.radius += p.getDistanceFrom (disc.centre) / (float) edge.size();
    return disc;
}

// The knob body picture's opaque disc in design pixels, walked out from the knob's pivot over the
// finest picture, placed by the knob body's layout entry.
Disc knobBodyAsDrawn (TessockEditor& e)
{
    const auto body = entry (e, "knobBody");
    const auto* picture = e.artSet.find ("knobBody");
    const auto& image = picture->getImage (3.0f);
    const float sx = (float) image.getWidth() / body.getWidth(), sy = (float) image.getHeight() / body.getHeight();
    return discAround (point (e, "knobPivot"), 0.05f, [&] (juce::Point<float> p)
    {
        const int x = (int) std::floor ((p.x - body.getX()) * sx), y = (int) std::floor ((p.y - body.getY()) * sy);
        return x >= 0 && y >= 0 && x < image.getWidth() && y < image.getHeight() && image.getPixelAt (x, y).getAlpha() >= 128;
    });
}

// The dial's hit area as its hit test answers, in design pixels.
Disc dialHitArea (TessockEditor& e)
{
    auto& dial = *child<TessockEditor::RoundDial> (e);
    const auto toDesign = e.designTransform().inverted();
    const auto centre = dial.getBounds().toFloat().getCentre();
    const auto inEditor = discAround (centre, 0.25f, [&] (juce::Point<float> p)
    {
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
    auto foundAt = [] (juce::Component& top, juce::Component& c)
    {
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

        // Once the value tag and tooltip would show, the dial still takes the pointer.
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
