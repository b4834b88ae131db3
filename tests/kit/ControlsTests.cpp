// Buttons, selectors and indicators of the kit.
#include "KitTestSupport.h"
#include "kit/Accessibility.h"
#include "kit/ButtonGroup.h"
#include "kit/DevReadout.h"
#include "kit/Lamp.h"
#include "kit/Lane.h"
#include "kit/LookAndFeel.h"
#include "kit/Palette.h"
#include "kit/Properties.h"
#include "kit/Selector.h"
#include "kit/ValueWindow.h"
#include <gtest/gtest.h>

using namespace kittest;

namespace
{
// Counts what a parameter reports to its listeners, so a test can tell one complete begin and end
// gesture from a bare value write.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { ++changes; }
    // Both branches are int lvalues, so the increment lands on the chosen member itself.
    void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }
    int changes = 0, begins = 0, ends = 0;
};

// Owns a one-strip art source with the store and set built on it, so a control can be pointed at
// set.get() for as long as this object lives.
struct StripArt
{
    StripArt (const std::string& name, int cells, const juce::String& document = "{}")
    {
        // The strip has square 4 x 4 cells, each in its own index colour, so one pixel read back
        // tells which cell was drawn.
        art.png (name + "_png", strip (4, 4, cells, indexColour)).json ("art_json", document);
        store = std::make_unique<zell::ArtStore> (art.source());
        set = std::make_unique<zell::ArtSet> (*store);
    }

    // Declaration order matters: members die in reverse, so the set goes before its store, and the
    // store before the art whose destructor unregisters the names.
    TestArt art;
    std::unique_ptr<zell::ArtStore> store;
    std::unique_ptr<zell::ArtSet> set;
};
} // namespace

// Follows the choice parameter both ways: a button click must reach the parameter, and a later
// parameter change must move the buttons.
TEST (ButtonGroup, RadioButtonsFollowAndWriteTheChoiceParameter)
{
    TestProcessor processor;
    zell::ButtonGroup group (processor.parameters, "mode", "Mode");
    auto* parameter = processor.parameters.getParameter ("mode");
    ASSERT_EQ (group.getNumButtons(), 3);
    EXPECT_EQ ((int) group.getProperties()[zell::Properties::controlParameterIndex], parameter->getParameterIndex());
    EXPECT_EQ (group.getTitle(), "Mode");
    EXPECT_TRUE (group.isFocusContainer());

    // TestProcessor gives "mode" the default index 1, so the middle button starts on.
    const bool initial[] = { false, true, false };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (group.getButton (i)->getToggleState(), initial[i]) << i;

    // Pairs the left and right joins of one button. The outer buttons are joined on their inner
    // side only, the middle one on both.
    const auto edges = [&] (int i) { return std::pair { group.getButton (i)->isConnectedOnLeft(), group.getButton (i)->isConnectedOnRight() }; };
    EXPECT_EQ (edges (0), std::pair (false, true));
    EXPECT_EQ (edges (1), std::pair (true, true));
    EXPECT_EQ (edges (2), std::pair (true, false));
    EXPECT_EQ (group.getButton (2)->getButtonText(), "C");
    EXPECT_EQ (group.getButton (2)->getDescription(), "Mode: C");
    EXPECT_EQ (group.getButton (0)->getRadioGroupId(), group.getRadioGroupId());

    // The counter listens during the click only and is removed before the host change further
    // down, so the gesture counts belong to the click alone.
    GestureCounter counter;
    parameter->addListener (&counter);
    // The synchronous notification makes the button's listeners run before this call returns, so
    // the parameter can be read at once without a message loop.
    group.getButton (2)->setToggleState (true, juce::sendNotificationSync);
    parameter->removeListener (&counter);

    // The raw value of a choice parameter is its index, not the normalised value: "C" reads 2, not
    // 1.
    EXPECT_EQ (processor.parameters.getRawParameterValue ("mode")->load(), 2.0f);
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (group.getButton (i)->getToggleState(), i == 2) << i;

    // Host changes come back through the attachment.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (0.0f));
    EXPECT_TRUE (group.getButton (0)->getToggleState());
    EXPECT_FALSE (group.getButton (2)->getToggleState());

    // Help text set on the group must also reach its buttons, since a pointer or screen reader
    // meets the button and not the group.
    group.setHelpText ("Pick one");
    EXPECT_EQ (group.getHelpText(), "Pick one");
    EXPECT_EQ (group.getButton (1)->getHelpText(), "Pick one");
}

// Buttons under one parent switch each other off by radio id, so two groups must never share one,
// even when both follow the same parameter.
TEST (ButtonGroup, RadioIdsCountFromTheFirstGroup)
{
    TestProcessor processor;
    zell::ButtonGroup first (processor.parameters, "mode", "Mode");
    zell::ButtonGroup second (processor.parameters, "mode", "Mode");
    // Each test runs in its own process under CTest; in one run of the whole binary the count goes on.
    if (::testing::UnitTest::GetInstance()->total_test_count() == 1)
    {
        EXPECT_EQ (first.getRadioGroupId(), zell::ButtonGroup::firstRadioGroupId);
    }
    EXPECT_GE (first.getRadioGroupId(), zell::ButtonGroup::firstRadioGroupId);
    // The second group is made straight after the first, so its id is exactly one higher, whatever
    // the count was before.
    EXPECT_EQ (second.getRadioGroupId(), first.getRadioGroupId() + 1);
    EXPECT_NE (first.getButton (0)->getRadioGroupId(), second.getButton (0)->getRadioGroupId());
}

// Cutting at i * size / 3 gives whole-pixel edges without gaps: 100 pixels are cut at 0, 33, 66
// and 100, so the widths are 33, 33 and 34.
TEST (ButtonGroup, LayoutSpreadsTheRemainderOverLaterButtons)
{
    TestProcessor processor;
    zell::ButtonGroup group (processor.parameters, "mode", "Mode");

    group.setSize (100, 30);
    EXPECT_EQ (group.getButton (0)->getBounds(), juce::Rectangle<int> (0, 0, 33, 30));
    EXPECT_EQ (group.getButton (1)->getBounds(), juce::Rectangle<int> (33, 0, 33, 30));
    EXPECT_EQ (group.getButton (2)->getBounds(), juce::Rectangle<int> (66, 0, 34, 30));

    // A group taller than wide stacks its buttons without being asked, with the same cuts along y.
    group.setSize (30, 100);
    EXPECT_EQ (group.getButton (2)->getBounds(), juce::Rectangle<int> (0, 66, 30, 34));

    // Back to a wide shape, where only setVertical can cause the stacking. No resize follows it,
    // so the call has to lay out the buttons by itself: 30 / 3 gives 10 each.
    group.setSize (100, 30);
    group.setVertical (true);
    EXPECT_EQ (group.getButton (0)->getBounds(), juce::Rectangle<int> (0, 0, 100, 10));
    EXPECT_EQ (group.getButton (2)->getBounds(), juce::Rectangle<int> (0, 20, 100, 10));
}

// With an id the processor does not know there are no buttons and no parameter index. The closing
// calls have no expectations of their own; they must simply return with no buttons to arrange.
TEST (ButtonGroup, UnknownParameterGivesAnEmptyGroup)
{
    TestProcessor processor;
    zell::ButtonGroup group (processor.parameters, "nothing", "Nothing");
    EXPECT_EQ (group.getNumChildComponents(), 0);
    EXPECT_FALSE (group.getProperties().contains (zell::Properties::controlParameterIndex));
    group.setVertical (true);
    group.setArt (nullptr);
    group.setSize (50, 50);
}

TEST (ArtButton, FaceFramesWordsAndGlyphText)
{
    // The cells stand for normal, down or on, and hover, in that order.
    StripArt art ("button", 3, R"({"frames": {"button": 3}})");
    zell::ArtButton button ("Go");
    button.setSize (40, 20);
    button.art = art.set.get();
    EXPECT_EQ (button.getTitle(), "Go");

    // Calls paintButton directly with the wanted state, so no mouse or window is needed. Each call
    // starts from a transparent image, so nothing carries over from an earlier state.
    const auto facePixel = [&] (bool highlighted, bool down) {
        juce::Image image (juce::Image::ARGB, 40, 20, true);
        juce::Graphics g (image);
        button.paintButton (g, highlighted, down);
        return image.getPixelAt (1, 1);
    };

    EXPECT_TRUE (near (facePixel (false, false), indexColour (0)));
    EXPECT_TRUE (near (facePixel (true, false), indexColour (2))) << "hover frame";
    // Down wins over hover. A button that is toggled on shows the same frame, and keeps it under
    // the mouse.
    EXPECT_TRUE (near (facePixel (true, true), indexColour (1)));
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (near (facePixel (true, false), indexColour (1)));
    button.setToggleState (false, juce::dontSendNotification);

    // Words: frame 2 of 5 replaces the glyph text.
    TestArt words;
    // The face is black, so a green-toned pixel can only come from the words strip, whose cell 2
    // has a red of 2 * 3 + 10 = 16.
    words.png ("button_png", solid (8, 4, juce::Colours::black))
        .png ("words_png", strip (4, 4, 5, indexColour));
    zell::ArtStore store (words.source());
    zell::ArtSet set (store);
    button.art = &set;
    button.setWords (2, 5);
    EXPECT_TRUE (near (facePixel (false, false), indexColour (2)));
    // A negative index switches the words off again, and the black face shows through.
    button.setWords (-1, 0);
    EXPECT_TRUE (near (facePixel (false, false), juce::Colours::black));

    // Without art it paints as a plain TextButton through the look.
    button.art = nullptr;
    // This look is declared after the button and so dies before it, which is why the button has to
    // let go of it at the end of the test.
    zell::LookAndFeel look;
    button.setLookAndFeel (&look);
    EXPECT_EQ (facePixel (false, false), juce::Colours::transparentBlack) << "inset by one";
    juce::Image image (juce::Image::ARGB, 40, 20, true);
    juce::Graphics g (image);
    button.paintButton (g, false, false);
    // Four pixels in from the left at half height lies inside the plain button's body.
    EXPECT_EQ (image.getPixelAt (4, 10), zell::Palette::raised);
    button.setLookAndFeel (nullptr);
}

// In step mode each click moves on by one item. With art the picture takes the place of the text.
TEST (Selector, StepModeAndStripFrames)
{
    zell::Selector selector ("Shape", zell::Selector::stepMode);
    EXPECT_EQ (selector.getName(), "");
    EXPECT_EQ (selector.getTitle(), "Shape");
    selector.setSize (40, 20);
    // Item ids start at 1 because a ComboBox keeps id 0 for "nothing selected".
    for (int i = 1; i <= 5; ++i)
        selector.addItem ("Item " + juce::String (i), i);

    int changes = 0;
    selector.onChange = [&] { ++changes; };

    // Nothing is selected at first, index -1, so the first click lands on item 0. The sixth goes
    // from the last item, 4, round to 0.
    const int expected[] = { 0, 1, 2, 3, 4, 0 };
    for (int step = 0; step < 6; ++step)
    {
        selector.mouseDown (mouseEventFor (selector));
        EXPECT_EQ (selector.getSelectedItemIndex(), expected[step]);
        EXPECT_EQ (changes, step + 1) << "synchronous change per click";
    }

    StripArt art ("selector", 3);
    selector.setArt (art.set.get(), "selector");
    EXPECT_TRUE (selector.hasArt());
    // The box's own text turns transparent so that it does not draw over the picture.
    EXPECT_EQ (selector.findColour (juce::ComboBox::textColourId), juce::Colours::transparentBlack);

    // Items past the last frame stay on it: with three frames, item 4 shows frame 2.
    for (const auto& [index, frame] : { std::pair { 0, 0 }, std::pair { 2, 2 }, std::pair { 4, 2 } })
    {
        selector.setSelectedItemIndex (index, juce::dontSendNotification);
        juce::Image image (juce::Image::ARGB, 40, 20, true);
        juce::Graphics g (image);
        selector.paint (g);
        EXPECT_TRUE (near (image.getPixelAt (20, 10), indexColour (frame))) << "item " << index;
    }

    // A picture name the set does not have brings back the plain box, so the text colour must
    // return as well.
    selector.setArt (art.set.get(), "missing");
    EXPECT_FALSE (selector.hasArt());
    EXPECT_EQ (selector.findColour (juce::ComboBox::textColourId), zell::Palette::text);
}

TEST (Lamp, StatesDescriptionsAndEvents)
{
    zell::Lamp lamp ("Light");
    EXPECT_EQ (lamp.getDescription(), "Light: off");
    EXPECT_EQ (lamp.createAccessibilityHandler()->getRole(), juce::AccessibilityRole::staticText);
    // The event count is shared by the whole process, so the checks compare with its value at the
    // start and not with zero.
    const auto start = zell::valueChangedEventCount();

    // The description follows the text and not the state: state 1 with empty text still reads
    // "off", though the change of state sends an event.
    lamp.setState (1, {});
    EXPECT_EQ (lamp.getState(), 1);
    EXPECT_EQ (lamp.getDescription(), "Light: off");
    EXPECT_EQ (zell::valueChangedEventCount(), start + 1);
    lamp.setState (1, {});
    EXPECT_EQ (zell::valueChangedEventCount(), start + 1) << "the same call again sends nothing";
    // A new text alone counts as a change, even when the state stays the same.
    lamp.setState (1, "warm");
    EXPECT_EQ (lamp.getDescription(), "Light: warm");
    EXPECT_EQ (zell::valueChangedEventCount(), start + 2);

    EXPECT_EQ (zell::Lamp::colourForState (0), zell::Palette::line);
    EXPECT_EQ (zell::Lamp::colourForState (1), zell::Palette::amber);
    EXPECT_EQ (zell::Lamp::colourForState (2), zell::Palette::green);
    // States outside 0 to 2, negative ones too, share the accent colour.
    EXPECT_EQ (zell::Lamp::colourForState (7), zell::Palette::accent);
    EXPECT_EQ (zell::Lamp::colourForState (-1), zell::Palette::accent);
}

TEST (Lamp, VectorLensGlowAndStripFrames)
{
    zell::Lamp lamp ("Light");
    lamp.setSize (40, 20);
    const auto black = juce::Colours::black;

    // Lens diameter 15.2 centred: x 12.4 .. 27.6; glow 2.8 wider.
    auto image = paintComponent (lamp, 1.0f, black);
    EXPECT_EQ (image.getPixelAt (20, 10), zell::Palette::line);
    EXPECT_EQ (image.getPixelAt (10, 10), black) << "no glow when off";

    // The glow spans 12.4 - 2.8 = 9.6 to 27.6 + 2.8 = 30.4, so pixel 10 lies in it and pixel 8
    // outside. A quarter of accent laid over the accent lens leaves that colour as it was, within
    // rounding.
    lamp.setState (7, "hot");
    image = paintComponent (lamp, 1.0f, black);
    EXPECT_TRUE (near (image.getPixelAt (20, 10), zell::Palette::accent)) << "the glow lies over the lens too";
    EXPECT_TRUE (near (image.getPixelAt (10, 10), black.interpolatedWith (zell::Palette::accent, 0.25f), 3))
        << describe (image.getPixelAt (10, 10));
    EXPECT_EQ (image.getPixelAt (8, 10), black);

    // The lamp is still in state 7, past the end of both strips, so each must show its last cell.
    for (const auto& [cells, frame] : { std::pair { 3, 2 }, std::pair { 4, 3 } })
    {
        StripArt art ("lamp", cells, "{\"frames\": {\"lamp\": " + juce::String (cells) + "}}");
        lamp.art = art.set.get();
        image = paintComponent (lamp, 1.0f, black);
        EXPECT_TRUE (near (image.getPixelAt (20, 10), indexColour (frame))) << cells << " cells";
        // The lamp outlives this pass's art, so the pointer is cleared before the art goes.
        lamp.art = nullptr;
    }
}

TEST (Lane, ValuesMarkersAndBars)
{
    zell::Lane lane ("Level");
    lane.setSize (100, 20);
    const auto ground = juce::Colours::black;
    const auto box = zell::Palette::background.darker (0.4f);

    // Values above 1 are held at 1.
    lane.setValue (1.5f, {});
    EXPECT_FLOAT_EQ (lane.getValue(), 1.0f);
    lane.setValue (0.5f, {});
    lane.setValue (0.501f, {});
    EXPECT_FLOAT_EQ (lane.getValue(), 0.5f) << "below 0.002 without text: unchanged";
    // The same small step is taken when it brings a text, so the description never lags behind.
    lane.setValue (0.501f, "half");
    EXPECT_FLOAT_EQ (lane.getValue(), 0.501f);
    EXPECT_EQ (lane.getDescription(), "Level: half");

    // Track inset 4.4: x 4.4 .. 95.6.
    lane.setValue (0.5f, {});
    // Half of the 91.2 wide track ends at x = 50, so pixel 30 is filled and pixel 70 is not.
    auto image = paintComponent (lane, 1.0f, ground);
    EXPECT_EQ (image.getPixelAt (30, 10), zell::Palette::accent);
    EXPECT_EQ (image.getPixelAt (70, 10), box);

    // A bipolar bar grows from the centre: 0.25 lies at 4.4 + 0.25 * 91.2 = 27.2, so the fill runs
    // from 27.2 to 50.
    lane.bipolar = true;
    lane.setValue (0.25f, {});
    image = paintComponent (lane, 1.0f, ground);
    EXPECT_EQ (image.getPixelAt (40, 10), zell::Palette::accent) << "from a quarter left of the centre";
    EXPECT_EQ (image.getPixelAt (20, 10), box);
    EXPECT_EQ (image.getPixelAt (60, 10), box);

    // The marker falls at 4.4 + 0.75 * 91.2 = 72.8, in pixel column 72. Row 1 lies above the inset
    // track, which shows that the tick is taller than the bar.
    lane.setMarker (0, 0.75f, juce::Colours::white, "target");
    lane.setMarker (4, 0.1f, juce::Colours::white, "ignored");
    EXPECT_TRUE (lane.getMarker (0).visible);
    EXPECT_EQ (lane.getMarker (0).label, "target");
    image = paintComponent (lane, 1.0f, ground);
    EXPECT_EQ (image.getPixelAt (72, 1), juce::Colours::white) << "a tick over the whole height";
    lane.clearMarkers();
    EXPECT_FALSE (lane.getMarker (0).visible);
    EXPECT_NE (paintComponent (lane, 1.0f, ground).getPixelAt (72, 10), juce::Colours::white);

    // 10 x 30: an empty track, so only the box.
    lane.setSize (10, 30);
    lane.bipolar = false;
    // A full value would cover the centre pixel if there were any track to fill.
    lane.setValue (1.0f, {});
    image = paintComponent (lane, 1.0f, ground);
    EXPECT_EQ (image.getPixelAt (5, 15), box);
}

// The meter takes its bezel picture only when it decodes, else the plain box; the read-out takes
// the picture it has, and then shows nothing behind its text when it does not decode.
TEST (Lane, BezelPictureOrPlainBox)
{
    // Blue is neither the box nor the bezel colour, so a blue pixel means that nothing was painted
    // there.
    const auto ground = juce::Colour (0xff0000ff);
    const auto box = zell::Palette::background.darker (0.4f);
    zell::Lane lane ("Level");
    lane.setSize (100, 20);
    zell::ValueWindow window ("Value");
    window.setSize (60, 20);

    TestArt good;
    good.png ("bezel_png", solid (6, 2, juce::Colours::orange));
    zell::ArtStore goodStore (good.source());
    zell::ArtSet goodSet (goodStore);
    lane.art = &goodSet;
    EXPECT_EQ (paintComponent (lane, 1.0f, ground).getPixelAt (50, 10), juce::Colours::orange);

    const char junk[] = "not a png at all";
    TestArt broken;
    // Goes through add and not png, so the name is found but its bytes are no picture.
    broken.add ("bezel_png", juce::MemoryBlock (junk, sizeof (junk)));
    zell::ArtStore brokenStore (broken.source());
    zell::ArtSet brokenSet (brokenStore);
    lane.art = &brokenSet;
    window.art = &brokenSet;
    EXPECT_EQ (paintComponent (lane, 1.0f, ground).getPixelAt (50, 10), box) << "a bezel that does not decode";
    EXPECT_EQ (paintComponent (window, 1.0f, ground).getPixelAt (30, 10), ground) << "the read-out keeps to its picture";
}

TEST (DevReadout, HiddenInertAndNotAccessible)
{
    zell::DevReadout readout;
    EXPECT_FALSE (readout.isVisible());
    EXPECT_FALSE (readout.isAccessible());
    // Both flags start as true, so the checks pass only if the call really writes false.
    bool self = true, children = true;
    readout.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}
