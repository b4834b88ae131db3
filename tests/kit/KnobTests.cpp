// The kit knob and its value window: attachment, art-dependent layout and sweep, hover, accessibility.
#include "KitTestSupport.h"
#include "kit/Accessibility.h"
#include "kit/Fonts.h"
#include "kit/Knob.h"
#include "kit/LookAndFeel.h"
#include "kit/Palette.h"
#include "kit/Properties.h"
#include <gtest/gtest.h>

using namespace kittest;

namespace
{
// Angles are in degrees clockwise from straight up, so this sweep runs from seven o'clock through
// the top to five o'clock.
const char* commonDocument = R"({"knob": {"startDegrees": -150, "endDegrees": 150}})";

// Owns the whole chain a knob draws from: resource table, store built on it, set built on the
// store. The members are declared in that order, so they are destroyed in reverse and the set goes
// before the store and table it was built on.
struct KnobArt
{
    explicit KnobArt (bool withPanel, const char* document = commonDocument)
    {
        // Pictures and layout have to be added before source() is called below, because the table
        // is built once from what is there at that moment.
        art.png ("knob_png", solid (10, 10, juce::Colours::red)).json ("common_json", document);
        if (withPanel)
            art.png ("panel_png", solid (4, 4, juce::Colours::green));
        store = std::make_unique<zell::ArtStore> (art.source());
        set = std::make_unique<zell::ArtSet> (*store);
    }

    TestArt art;
    std::unique_ptr<zell::ArtStore> store;
    std::unique_ptr<zell::ArtSet> set;
};
} // namespace

// Covers both directions of the attachment: a parameter change turns the slider, and a slider
// change reaches the parameter.
TEST (Knob, AttachesToTheParameterAndMarksItsIndex)
{
    TestProcessor processor;
    zell::Knob knob (processor.parameters, "squeeze", "Squeeze");
    auto& slider = knob.getSlider();

    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_DOUBLE_EQ (slider.getMaximum(), 100.0);
    EXPECT_DOUBLE_EQ (slider.getValue(), 40.0);
    EXPECT_EQ (slider.getTitle(), "Squeeze");
    EXPECT_EQ (slider.getDescription(), "Squeeze");
    EXPECT_EQ (knob.getLabel().getText(), "Squeeze");
    // getVarPointer returns null when the property is missing, so the ASSERT has to stop the test
    // before the value is dereferenced.
    const auto* index = knob.getProperties().getVarPointer (zell::Properties::controlParameterIndex);
    ASSERT_NE (index, nullptr);
    EXPECT_EQ ((int) *index, processor.parameters.getParameter ("squeeze")->getParameterIndex());

    EXPECT_TRUE (slider.isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ (slider.getDoubleClickReturnValue(), 40.0) << "double-click returns to the default";

    // The parameter takes a normalised value: 0.75 of the 0..100 range is 75. The slider is read
    // on the next line, so the update has to arrive synchronously.
    processor.parameters.getParameter ("squeeze")->setValueNotifyingHost (0.75f);
    EXPECT_NEAR (slider.getValue(), 75.0, 1e-3) << "host changes turn the slider";
    // The synchronous notification runs the attachment before setValue returns, so the raw
    // parameter value can be read at once.
    slider.setValue (20.0, juce::sendNotificationSync);
    EXPECT_NEAR (processor.parameters.getRawParameterValue ("squeeze")->load(), 20.0f, 1e-4);
}

// An id the processor does not have must leave a usable slider with no index property, so code
// looking for the property finds nothing rather than a wrong index.
TEST (Knob, UnknownParameterLeavesTheSliderFreeAndUnmarked)
{
    TestProcessor processor;
    zell::Knob knob (processor.parameters, "nothing", "Nothing");
    EXPECT_FALSE (knob.getProperties().contains (zell::Properties::controlParameterIndex));
    knob.getSlider().setValue (0.5);
    EXPECT_DOUBLE_EQ (knob.getSlider().getValue(), 0.5);
}

TEST (Knob, WithoutKnobArtShowsCaptionAndTextBoxAndNoHoverValue)
{
    TestProcessor processor;
    zell::Knob knob (processor.parameters, "squeeze", "Squeeze");
    knob.setSize (100, 120);

    // The first pass checks a knob that was never given art. The second repeats the same checks
    // after setArt with a set that holds a lamp picture but no "knob".
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_TRUE (knob.getLabel().isVisible());
        // The caption takes an 18-pixel strip at the top and the slider gets the rest: 120 - 18 =
        // 102.
        EXPECT_EQ (knob.getLabel().getBounds(), juce::Rectangle<int> (0, 0, 100, 18));
        EXPECT_EQ (knob.getSlider().getBounds(), juce::Rectangle<int> (0, 18, 100, 102));
        EXPECT_EQ (knob.getSlider().getTextBoxPosition(), juce::Slider::TextBoxBelow);
        EXPECT_EQ (knob.getSlider().getTextBoxWidth(), 72);
        EXPECT_EQ (knob.getSlider().getTextBoxHeight(), 18);
        EXPECT_TRUE (knob.getSlider().isTextBoxEditable());
        EXPECT_FALSE (knob.isHoverValueActive());
        // The callback is called directly, with no real mouse. The value is already in the text
        // box, so entering must not open the window.
        knob.mouseEnter (mouseEventFor (knob.getSlider()));
        EXPECT_FALSE (knob.getValueWindow().isVisible());

        // An art set without the knob's picture changes nothing.
        TestArt other;
        other.png ("lamp_png", solid (4, 4, juce::Colours::red));
        zell::ArtStore store (other.source());
        zell::ArtSet set (store);
        knob.setArt (&set, "knob");
    }
}

TEST (Knob, WithKnobArtHoversTheValueAndSweepsFromTheLayout)
{
    TestProcessor processor;
    zell::Knob knob (processor.parameters, "squeeze", "Squeeze");
    // Less the 18-pixel caption this leaves a 100 x 100 slider, so percentages of the slider read
    // as pixels. The value window is 62 wide and centred, which puts its left edge at (100 - 62) /
    // 2 = 19.
    knob.setSize (100, 118);
    KnobArt art (false);
    knob.setArt (art.set.get(), "knob");

    auto& slider = knob.getSlider();
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_TRUE (knob.getLabel().isVisible()) << "no panel art: the caption stays";
    EXPECT_TRUE (knob.isHoverValueActive());
    // The look reads this property to choose which picture to draw for the slider.
    EXPECT_EQ (slider.getProperties()[zell::Properties::knobArt].toString(), "knob");
    const auto rotary = slider.getRotaryParameters();
    // The layout's angles arrive one full turn higher: -150 + 360 = 210 degrees is 3.665 radians,
    // and 150 + 360 = 510 degrees is 8.901. The direction is the same, but both values are
    // positive, as JUCE expects of rotary parameters.
    EXPECT_NEAR (rotary.startAngleRadians, 3.6651914f, 1e-5);
    EXPECT_NEAR (rotary.endAngleRadians, 8.901179f, 1e-5);
    EXPECT_TRUE (rotary.stopAtEnd);

    // Value window: 62 % wide, 24 % high, its top at 60 % of the slider.
    EXPECT_EQ (knob.getValueWindow().getBounds(), juce::Rectangle<int> (19, 18 + 60, 62, 24));
    EXPECT_FALSE (knob.getValueWindow().isVisible());

    knob.mouseEnter (mouseEventFor (slider));
    EXPECT_TRUE (knob.getValueWindow().isVisible());
    EXPECT_EQ (knob.getValueWindow().getText(), slider.getTextFromValue (40.0));
    EXPECT_EQ (knob.getValueWindow().getDescription(), "Squeeze: " + slider.getTextFromValue (40.0));

    // The window is open here, so a value change has to refresh its text without another
    // mouseEnter.
    slider.setValue (55.0, juce::sendNotificationSync);
    EXPECT_EQ (knob.getValueWindow().getText(), slider.getTextFromValue (55.0));

    knob.mouseExit (mouseEventFor (slider));
    EXPECT_FALSE (knob.getValueWindow().isVisible()) << "the mouse is nowhere over the knob";

    knob.mouseEnter (mouseEventFor (slider));
    // Switching hovering off while the window is showing has to close it at once, not at the next
    // mouseExit.
    knob.setHoverValueEnabled (false);
    EXPECT_FALSE (knob.getValueWindow().isVisible());
    EXPECT_FALSE (knob.isHoverValueActive());
    knob.setHoverValueEnabled (true);
    EXPECT_TRUE (knob.isHoverValueActive());

    KnobArt withPanel (true);
    // With the caption gone its strip is given back, so the slider fills the full 100 x 118.
    knob.setArt (withPanel.set.get(), "knob");
    EXPECT_FALSE (knob.getLabel().isVisible()) << "the panel carries the caption";
    EXPECT_EQ (slider.getBounds(), knob.getLocalBounds());

    // Back to no art: text box and caption return, hover stops.
    knob.setArt (nullptr, "knob");
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE (knob.getLabel().isVisible());
    EXPECT_FALSE (knob.isHoverValueActive());
    // Hovering needs both the switch and knob art. Turning the switch on cannot make up for the
    // missing picture.
    knob.setHoverValueEnabled (true);
    EXPECT_FALSE (knob.isHoverValueActive()) << "no knob art: hovering stays inactive";
}

// A layout whose end (10) lies before its start (30) is ignored, and the slider keeps the sweep it
// had before setArt.
TEST (Knob, BackwardSweepLeavesTheRotaryParameters)
{
    TestProcessor processor;
    zell::Knob knob (processor.parameters, "squeeze", "Squeeze");
    const auto before = knob.getSlider().getRotaryParameters();
    KnobArt art (false, R"({"knob": {"startDegrees": 30, "endDegrees": 10}})");
    knob.setArt (art.set.get(), "knob");
    const auto after = knob.getSlider().getRotaryParameters();
    EXPECT_FLOAT_EQ (after.startAngleRadians, before.startAngleRadians);
    EXPECT_FLOAT_EQ (after.endAngleRadians, before.endAngleRadians);
}

TEST (Knob, LargerCaptionAndValueTextGetRoomToMatch)
{
    // A large knob's owner sets a larger caption and text box; the caption's strip grows with its
    // font and the value's font with its box, so both stay legible.
    TestProcessor processor;
    zell::LookAndFeel look;
    zell::Knob knob (processor.parameters, "squeeze", "Squeeze");
    // The look has to be in place before the text box style changes, because the slider then asks
    // its look to create a new value label, and that is where the font size is chosen.
    knob.setLookAndFeel (&look);
    knob.setSize (250, 250);
    knob.getLabel().setFont (zell::boldFont (22.0f));
    knob.getSlider().setTextBoxStyle (juce::Slider::TextBoxBelow, false, 110, 31);
    // Changing a font or a text box does not resize the knob, so the layout is run again by hand.
    // The 22-high font gets a 26-pixel strip, leaving 250 - 26 = 224 for the slider.
    knob.resized();

    EXPECT_EQ (knob.getLabel().getBounds(), juce::Rectangle<int> (0, 0, 250, 26));
    EXPECT_EQ (knob.getSlider().getBounds(), juce::Rectangle<int> (0, 26, 250, 224));
    const juce::Label* value = nullptr;
    // Slider gives no direct access to its value label, so it is looked up among the child
    // components.
    for (auto* child : knob.getSlider().getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            value = label;
    ASSERT_NE (value, nullptr);
    EXPECT_FLOAT_EQ (value->getFont().getHeight(), 22.0f);
    // JUCE expects no component to refer to a LookAndFeel that is being destroyed, so the knob
    // lets go of it first.
    knob.setLookAndFeel (nullptr);
}

// At 12 pixels the usual 18-pixel caption strip is cut to the knob's height, and the slider ends
// at height 0 rather than a negative one.
TEST (Knob, ShortKnobGivesAllItsHeightToTheCaption)
{
    TestProcessor processor;
    zell::Knob knob (processor.parameters, "squeeze", "Squeeze");
    knob.setSize (60, 12);
    EXPECT_EQ (knob.getLabel().getHeight(), 12);
    EXPECT_EQ (knob.getSlider().getHeight(), 0);

    // Hiding the caption has to lay the knob out again by itself, since no resize follows.
    knob.setLabelVisible (false);
    EXPECT_EQ (knob.getSlider().getBounds(), knob.getLocalBounds());
}

TEST (ValueWindow, SetTextAnnouncesOnlyChanges)
{
    zell::ValueWindow window ("Value");
    EXPECT_EQ (window.getTitle(), "Value");
    // The event count is shared by the whole program and other tests may have raised it, so the
    // checks compare against this starting value.
    const auto start = zell::valueChangedEventCount();

    // An empty second argument makes the description fall back to the shown text.
    window.setText ("40.0", {});
    EXPECT_EQ (window.getDescription(), "Value: 40.0");
    EXPECT_EQ (zell::valueChangedEventCount(), start + 1);

    window.setText ("40.0", {});
    EXPECT_EQ (zell::valueChangedEventCount(), start + 1) << "unchanged: no event";

    // The shown text is the same, but the spoken one differs, and that alone counts as a change.
    window.setText ("40.0", "forty");
    EXPECT_EQ (window.getDescription(), "Value: forty");
    EXPECT_EQ (zell::valueChangedEventCount(), start + 2);

    const auto handler = window.createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::staticText);
}

TEST (ValueWindow, BackgroundRules)
{
    zell::ValueWindow window ("Value");
    window.setSize (60, 20);
    // A strong blue that the window does not paint itself, so finding it at the centre proves that
    // nothing was drawn there.
    const auto ground = juce::Colour (0xff0000ff);

    EXPECT_EQ (paintComponent (window, 1.0f, ground).getPixelAt (30, 10), zell::Palette::background.darker (0.4f))
        << "no art: a plain box";

    TestArt panelOnly;
    panelOnly.png ("panel_png", solid (4, 4, juce::Colours::green));
    zell::ArtStore panelStore (panelOnly.source());
    zell::ArtSet panelSet (panelStore);
    window.art = &panelSet;
    EXPECT_EQ (paintComponent (window, 1.0f, ground).getPixelAt (30, 10), ground) << "panel, no bezel: nothing behind";

    TestArt bezel;
    bezel.png ("bezel_png", solid (6, 2, juce::Colours::orange)).png ("panel_png", solid (4, 4, juce::Colours::green));
    zell::ArtStore bezelStore (bezel.source());
    zell::ArtSet bezelSet (bezelStore);
    // The set also has a panel, so this shows that a bezel takes precedence over the panel's rule
    // of drawing nothing.
    window.art = &bezelSet;
    EXPECT_EQ (paintComponent (window, 1.0f, ground).getPixelAt (30, 10), juce::Colours::orange);

    // Text in the kit font when there are no glyphs; dimmed uses textDim.
    window.art = nullptr;
    window.setText ("88", {});
    // Counts the bright pixels of the whole 60 x 20 window. Ground and box are dark, so what is
    // counted comes from the text.
    const auto lit = [&] {
        const auto image = paintComponent (window, 1.0f, juce::Colours::black);
        int count = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 60; ++x)
                count += image.getPixelAt (x, y).getBrightness() > 0.8f ? 1 : 0;
        return count;
    };
    EXPECT_GT (lit(), 5);
    window.setDimmed (true);
    EXPECT_EQ (lit(), 0) << "textDim is never that bright";
}
