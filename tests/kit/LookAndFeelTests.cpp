// The kit look: colours, art and vector knobs, button backgrounds, toggles, menus and combo lists.
#include "KitTestSupport.h"
#include "common/TessockArtSource.h"
#include "kit/LookAndFeel.h"
#include "kit/Palette.h"
#include "kit/Properties.h"
#include <gtest/gtest.h>

using tessock::tessockArtSource;

using namespace kittest;

namespace
{
// Calls the look directly, so position and angles are exactly those given and do not depend on the
// slider's value or its own rotary parameters. Position runs from 0 to 1, angles are radians
// clockwise from up. The image is made opaque black first, so undrawn pixels compare equal to
// black.
juce::Image paintKnob (zell::LookAndFeel& look, juce::Slider& slider, float pos, float start, float end,
                       int size = 100)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    image.clear (image.getBounds(), juce::Colours::black);
    juce::Graphics g (image);
    look.drawRotarySlider (g, 0, 0, size, size, pos, start, end, slider);
    return image;
}

// The constructor of AudioProcessorEditor is protected, so a subclass is needed to have a bare
// editor for the combo and menu tests to sit in.
class PlainEditor : public juce::AudioProcessorEditor
{
public:
    explicit PlainEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) {}
};
} // namespace

TEST (KitLook, ColourScheme)
{
    zell::LookAndFeel look;
    EXPECT_EQ (look.art, nullptr);
    EXPECT_EQ (look.findColour (juce::ResizableWindow::backgroundColourId), zell::Palette::background);
    EXPECT_EQ (look.findColour (juce::Slider::rotarySliderFillColourId), zell::Palette::accent);
    EXPECT_EQ (look.findColour (juce::Slider::textBoxOutlineColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (look.findColour (juce::TextButton::textColourOnId), zell::Palette::background);
    EXPECT_EQ (look.findColour (juce::ComboBox::outlineColourId), zell::Palette::line);
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedBackgroundColourId), zell::Palette::accent);

    juce::Slider slider;
    // The look hands over a raw pointer that the caller owns, hence the unique_ptr.
    std::unique_ptr<juce::Label> box (look.createSliderTextBox (slider));
    EXPECT_FLOAT_EQ (box->getFont().getHeight(), 14.0f);
    EXPECT_EQ (box->getJustificationType(), juce::Justification::centred);

    // A label's own font must come through unchanged; 31 is far from the 14 of the slider text
    // box, so a fixed size would show up.
    juce::Label label;
    label.setFont (juce::Font (31.0f));
    EXPECT_FLOAT_EQ (look.getLabelFont (label).getHeight(), 31.0f);
}

// Samples single pixels of the vector knob. The sweep is symmetric about the top, so the value arc
// has not reached the top pixel at position 0 and has passed it at position 1.
TEST (KitLook, VectorKnobTrackValueArcAndPointer)
{
    zell::LookAndFeel look;
    juce::Slider slider;
    const auto start = -2.5f, end = 2.5f;
    // Area 88 x 88 at (6, 6): radius 44, thickness 6.16, arc radius ~40.9; the top of the arc is near (50, 9).
    const auto top = juce::Point<int> (50, 9);

    auto image = paintKnob (look, slider, 0.0f, start, end);
    EXPECT_EQ (image.getPixelAt (top.x, top.y), zell::Palette::accentDark) << "track, no value arc at 0";

    image = paintKnob (look, slider, 1.0f, start, end);
    EXPECT_EQ (image.getPixelAt (top.x, top.y), zell::Palette::accent);
    EXPECT_EQ (image.getPixelAt (50, 50), zell::Palette::raised) << "body";

    // Halfway between -2.5 and 2.5 is angle 0, so the pointer lies on the vertical line x = 50.
    // The three samples check that it is there, that it stops short of the rim, and that it does
    // not reach below the centre.
    image = paintKnob (look, slider, 0.5f, start, end);
    EXPECT_EQ (image.getPixelAt (50, 28), zell::Palette::text) << "pointer straight up at mid-travel";
    EXPECT_EQ (image.getPixelAt (50, 19), zell::Palette::raised) << "4 pixels inside the rim";
    EXPECT_EQ (image.getPixelAt (50, 80), zell::Palette::raised);

    // Art without the slider's picture also draws the vector form.
    TestArt other;
    other.png ("lamp_png", solid (4, 4, juce::Colours::red));
    zell::ArtStore store (other.source());
    zell::ArtSet set (store);
    look.art = &set;
    EXPECT_EQ (paintKnob (look, slider, 1.0f, start, end).getPixelAt (top.x, top.y), zell::Palette::accent);
    look.art = nullptr;

    // Disabling swaps both arc colours, so the value arc and the track are each checked, at
    // position 1 and position 0.
    slider.setEnabled (false);
    image = paintKnob (look, slider, 1.0f, start, end);
    EXPECT_EQ (image.getPixelAt (top.x, top.y), zell::Palette::textDim) << "dimmed value arc";
    image = paintKnob (look, slider, 0.0f, start, end);
    EXPECT_EQ (image.getPixelAt (top.x, top.y), zell::Palette::line) << "dimmed track";
}

// The frame is position times (frames - 1), rounded with halves going to the even number. Six
// frames at 0.5 give 2.5 and so frame 2, three at 0.25 give 0.5 and so frame 0; rounding halves up
// would pick 3 and 1. Four frames at 0.5 give 1.5, which is 2 either way.
TEST (KitLook, ArtKnobFilmStripFrameRoundsHalvesToEven)
{
    struct Case
    {
        int frames;
        float pos;
        int expectedFrame;
    };
    for (const auto& c : { Case { 64, 0.5f, 32 }, Case { 4, 0.5f, 2 }, Case { 6, 0.5f, 2 }, Case { 3, 0.25f, 0 },
                           Case { 5, 1.0f, 4 }, Case { 5, 0.0f, 0 } })
    {
        TestArt art;
        // The strip is one wide picture; the frame count in the layout is what tells the look to
        // cut it into cells. Each cell's colour encodes its index, so one pixel shows which frame
        // was drawn.
        art.png ("dial_png", strip (2, 2, c.frames, indexColour))
            .json ("art_json", "{\"frames\": {\"dial\": " + juce::String (c.frames) + "}}");
        zell::ArtStore store (art.source());
        zell::ArtSet set (store);
        zell::LookAndFeel look;
        look.art = &set;
        juce::Slider slider;
        // Names the picture for this slider, so "dial" is drawn instead of the default "knob".
        slider.getProperties().set (zell::Properties::knobArt, "dial");

        const auto image = paintKnob (look, slider, c.pos, 0.0f, 1.0f);
        EXPECT_TRUE (near (image.getPixelAt (50, 50), indexColour (c.expectedFrame)))
            << c.frames << " frames at " << c.pos << ": " << describe (image.getPixelAt (50, 50));
        // Art is drawn inside a 6-pixel margin by default, so a 100-pixel area leaves 88 for the
        // picture and this corner stays ground.
        EXPECT_EQ (image.getPixelAt (3, 3), juce::Colours::black) << "inside the 6-pixel margin";
    }
}

TEST (KitLook, ArtKnobRotatesWithoutAStripAndWashesWhenDisabled)
{
    // Red above and blue below make the rotation visible: the colour found near the top tells
    // which side of the picture points up.
    juce::Image picture (juce::Image::ARGB, 20, 20, true);
    picture.clear ({ 0, 0, 20, 10 }, juce::Colours::red);
    picture.clear ({ 0, 10, 20, 10 }, juce::Colours::blue);

    // A missing frame count and a count of 1 both mean a single picture, which is turned rather
    // than cut into frames.
    for (const auto* layout : { "{}", R"({"frames": {"knob": 1}})" })
    {
        TestArt art;
        art.png ("knob_png", picture).json ("art_json", layout);
        zell::ArtStore store (art.source());
        zell::ArtSet set (store);
        zell::LookAndFeel look;
        look.art = &set;
        juce::Slider slider;
        // Overrides the default margin, so the picture fills the image and the sample at y = 10
        // lies well inside its upper half.
        slider.getProperties().set (zell::Properties::knobMargin, 0);

        auto image = paintKnob (look, slider, 0.0f, 0.0f, 1.0f);
        EXPECT_TRUE (near (image.getPixelAt (50, 10), juce::Colours::red, 8)) << layout;
        // Position 1 selects the end angle, pi, so the picture is upside down and its blue half is
        // on top.
        image = paintKnob (look, slider, 1.0f, 0.0f, juce::MathConstants<float>::pi);
        EXPECT_TRUE (near (image.getPixelAt (50, 10), juce::Colours::blue, 8)) << "half a turn: " << layout;

        slider.setEnabled (false);
        image = paintKnob (look, slider, 0.0f, 0.0f, 1.0f);
        // Disabled art is mixed 55 % of the way towards the background colour.
        const auto washed = juce::Colours::red.interpolatedWith (zell::Palette::background, 0.55f);
        EXPECT_TRUE (near (image.getPixelAt (50, 10), washed, 2)) << describe (image.getPixelAt (50, 10));
    }
}

namespace
{
// Where a knob drawn from art points: the mean direction of its pointer's pixels from the centre,
// in degrees clockwise from up.
float pointerDegrees (const juce::Image& image, const std::function<bool (juce::Colour)>& isPointer)
{
    // Adds up the vectors from the centre to each pointer pixel, so the longer, outer part weighs
    // most and uneven edges average out. Image y grows downwards, so it is negated: a sum of (1,
    // -1), up and to the right, gives atan2 (1, 1) = 45 degrees. The half pixel moves each sample
    // to its pixel's centre; without it the result would lean up and to the left.
    const auto c = juce::Point<float> ((float) image.getWidth(), (float) image.getHeight()) / 2.0f;
    juce::Point<float> sum;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (isPointer (image.getPixelAt (x, y)))
                sum += juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f) - c;
    return juce::radiansToDegrees (std::atan2 (sum.x, -sum.y));
}

// A round knob picture whose white pointer is drawn at the given angle.
juce::Image knobPicture (float degrees)
{
    // The pointer is built around the origin, pointing up from 6 to 26 units out, then rotated and
    // last moved to the centre (30, 30). The order matters: moving first would swing it around the
    // picture's corner.
    juce::Image picture (juce::Image::ARGB, 60, 60, true);
    juce::Graphics g (picture);
    g.setColour (juce::Colours::brown);
    g.fillEllipse (2.0f, 2.0f, 56.0f, 56.0f);
    juce::Path pointer;
    pointer.addRectangle (-3.0f, -26.0f, 6.0f, 20.0f);
    g.setColour (juce::Colours::white);
    g.fillPath (pointer, juce::AffineTransform::rotation (juce::degreesToRadians (degrees)).translated (30.0f, 30.0f));
    return picture;
}

// The kit knob's sweep with the kit's common layout: -150 to 150 degrees about straight up.
constexpr float kitStart = 3.6651914f, kitEnd = 8.901179f;
} // namespace

// The first knobAngle number is the angle the pointer has in the picture, and the look takes it
// off the turn. Drawn at 15 with a sweep starting at 210 degrees, the picture turns by 195, and
// 195 + 15 = 210, which is the same direction as -150.
TEST (KitLook, ArtKnobPointsAtItsValueWhateverAngleItsPictureIsDrawnAt)
{
    // The thresholds keep the white pointer and leave out the brown body, whose green and blue are
    // low.
    const auto white = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200; };
    struct Case
    {
        const char* layout;
        float drawnAt;
    };
    for (const auto& c : { Case { "{}", 0.0f }, Case { R"({"layout": {"knobAngle": [15, 0, 0, 0]}})", 15.0f },
                           Case { R"({"layout": {"knobAngle": [-40, 0, 0, 0]}})", -40.0f } })
    {
        TestArt art;
        art.png ("knob_png", knobPicture (c.drawnAt)).json ("art_json", c.layout);
        zell::ArtStore store (art.source());
        zell::ArtSet set (store);
        zell::LookAndFeel look;
        look.art = &set;
        // No knobArt property is set, so the look uses the picture named "knob".
        juce::Slider slider;

        for (const auto& [pos, degrees] : { std::pair { 0.0f, -150.0f }, std::pair { 0.5f, 0.0f }, std::pair { 1.0f, 150.0f } })
            EXPECT_NEAR (pointerDegrees (paintKnob (look, slider, pos, kitStart, kitEnd), white), degrees, 2.0f)
                << c.layout << " at " << pos;
    }
}

TEST (KitLook, ProductKnobPictureOnThePlainFacePointsAtItsValue)
{
    // The product's own knob picture and layout, as the plain face draws them: 0, 50 and 100
    // point to seven o'clock, straight up and five o'clock.
    zell::ArtStore store (tessockArtSource());
    zell::ArtSet set (store);
    // Without the picture the look would fall back to the vector knob and the angles below would
    // be measured on the wrong drawing, so the test stops here.
    ASSERT_NE (set.find ("knob"), nullptr);
    zell::LookAndFeel look;
    look.art = &set;
    juce::Slider slider;
    // Picks out the pointer by its light, warm colour; blue has the lowest limit. If the picture's
    // colours change, these limits have to be looked at again.
    const auto cream = [] (juce::Colour c) { return c.getRed() > 215 && c.getGreen() > 190 && c.getBlue() > 150; };

    for (const auto& [pos, degrees] : { std::pair { 0.0f, -150.0f }, std::pair { 0.5f, 0.0f }, std::pair { 1.0f, 150.0f } })
        EXPECT_NEAR (pointerDegrees (paintKnob (look, slider, pos, kitStart, kitEnd, 250), cream), degrees, 3.0f)
            << "at " << pos;
}

// At 12 pixels the 6-pixel margin on each side leaves nothing: 12 - 2 * 6 = 0. The wide tolerance
// of 40 also catches art that was drawn faintly or blended.
TEST (KitLook, ArtKnobTooSmallForItsMarginDrawsNoArt)
{
    TestArt art;
    art.png ("knob_png", solid (10, 10, juce::Colours::red));
    zell::ArtStore store (art.source());
    zell::ArtSet set (store);
    zell::LookAndFeel look;
    look.art = &set;
    juce::Slider slider;

    const auto image = paintKnob (look, slider, 0.5f, -2.0f, 2.0f, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_FALSE (near (image.getPixelAt (x, y), juce::Colours::red, 40)) << x << "," << y;
}

TEST (KitLook, ButtonBackgroundVectorAndStripFrames)
{
    zell::LookAndFeel look;
    juce::TextButton button ("b");
    button.setSize (40, 20);
    // Holds look and button by reference, so later changes to the toggle state or the art take
    // effect in the next call. Hot pink is passed as the background colour because it would be
    // obvious if the look used it.
    const auto paintBackground = [&] (bool highlighted, bool down) {
        juce::Image image (juce::Image::ARGB, 40, 20, true);
        image.clear (image.getBounds(), juce::Colours::black);
        juce::Graphics g (image);
        look.drawButtonBackground (g, button, juce::Colours::hotpink, highlighted, down);
        return image;
    };

    EXPECT_EQ (paintBackground (false, false).getPixelAt (20, 10), zell::Palette::raised) << "the colour argument is unused";
    EXPECT_EQ (paintBackground (true, false).getPixelAt (20, 10), zell::Palette::raised.brighter (0.08f));
    EXPECT_EQ (paintBackground (true, true).getPixelAt (20, 10), zell::Palette::raised.darker (0.2f));
    EXPECT_EQ (paintBackground (false, false).getPixelAt (20, 0), juce::Colours::black.interpolatedWith (zell::Palette::line, 0.5f))
        << "inset by one: the outline covers half of the edge pixels";
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (paintBackground (false, false).getPixelAt (20, 10), zell::Palette::accent);
    button.setToggleState (false, juce::dontSendNotification);

    // Frame 0 is the normal state and frame 1 is pressed or on. A third frame is for hovering;
    // with two frames a hovered button stays on frame 0.
    for (int frames : { 2, 3 })
    {
        TestArt art;
        art.png ("button_png", strip (4, 4, frames, indexColour))
            .json ("art_json", "{\"frames\": {\"button\": " + juce::String (frames) + "}}");
        zell::ArtStore store (art.source());
        zell::ArtSet set (store);
        look.art = &set;

        EXPECT_TRUE (near (paintBackground (false, false).getPixelAt (20, 10), indexColour (0)));
        EXPECT_TRUE (near (paintBackground (true, false).getPixelAt (20, 10), indexColour (frames == 3 ? 2 : 0)))
            << frames << " frames, hovered";
        // Highlighted and down are both set here, and down wins.
        EXPECT_TRUE (near (paintBackground (true, true).getPixelAt (20, 10), indexColour (1)));
        button.setToggleState (true, juce::dontSendNotification);
        EXPECT_TRUE (near (paintBackground (true, false).getPixelAt (20, 10), indexColour (1))) << "on: no hover frame";
        button.setToggleState (false, juce::dontSendNotification);
        // The look outlives this pass's art set, so the pointer is cleared before the set is
        // destroyed.
        look.art = nullptr;
    }
}

// With a panel the lettering is part of the artwork, so the look leaves the toggle's text out;
// without one it writes the text over the picture.
TEST (KitLook, ToggleFromArtShowsGlyphTextOnlyWithoutPanel)
{
    const auto red = juce::Colour (0xffc00000);
    for (bool withPanel : { false, true })
    {
        TestArt art;
        // At 40 x 20 the picture has the same proportions as the 80 x 40 toggle and covers it
        // fully, so pixels that are not this red can be counted as text.
        art.png ("toggle_png", solid (40, 20, red));
        if (withPanel)
            art.png ("panel_png", solid (4, 4, juce::Colours::green));
        zell::ArtStore store (art.source());
        zell::ArtSet set (store);
        zell::LookAndFeel look;
        look.art = &set;
        juce::ToggleButton toggle ("MMMM");
        toggle.setSize (80, 40);

        // The image starts transparent, and transparent pixels are not near red either. A count of
        // 0 with a panel therefore also shows that the picture reached every pixel.
        juce::Image image (juce::Image::ARGB, 80, 40, true);
        juce::Graphics g (image);
        look.drawToggleButton (g, toggle, false, false);

        int textPixels = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 80; ++x)
                textPixels += near (image.getPixelAt (x, y), red, 30) ? 0 : 1;

        if (withPanel)
            EXPECT_EQ (textPixels, 0);
        else
            EXPECT_GT (textPixels, 10);
    }

    // Without art: the vector button background with centred text.
    zell::LookAndFeel look;
    juce::ToggleButton toggle ("On");
    toggle.setSize (60, 24);
    juce::Image image (juce::Image::ARGB, 60, 24, true);
    juce::Graphics g (image);
    look.drawToggleButton (g, toggle, false, false);
    // This pixel lies near the corner, away from the centred text, so it shows the button's plain
    // fill.
    EXPECT_EQ (image.getPixelAt (4, 4), zell::Palette::raised);
}

// Five items are offered in editors of 140 and 144 pixels, which brackets the height at which the
// list has room to drop below the box.
TEST (KitLook, ComboListDropsOnlyWhenTheEditorHasRoom)
{
    for (const auto& [height, drops] : { std::pair { 140, false }, std::pair { 144, true } })
    {
        TestProcessor processor;
        PlainEditor editor (processor);
        editor.setSize (200, height);
        // The holder sits between box and editor, so the look has to search up through the parents
        // to find the editor instead of looking at the direct parent.
        juce::Component holder;
        editor.addAndMakeVisible (holder);
        juce::ComboBox box;
        holder.addAndMakeVisible (box);
        for (int i = 1; i <= 5; ++i)
            box.addItem ("Item " + juce::String (i), i);
        box.setSelectedId (3, juce::dontSendNotification);
        juce::Label label;
        // The label's height becomes the menu's item height, so five items take 100 pixels.
        label.setSize (80, 20);

        zell::LookAndFeel look;
        const auto options = look.getOptionsForComboBoxPopupMenu (box, label);
        EXPECT_EQ (options.getTargetComponent(), &box);
        EXPECT_EQ (options.getInitiallySelectedItemId(), 3);
        // With room, no item is forced into view and the id stays at 0. Without room the selected
        // item, 3, has to be visible.
        EXPECT_EQ (options.getItemThatMustBeVisible(), drops ? 0 : 3) << "editor " << height << " high";
        EXPECT_EQ (options.getStandardItemHeight(), 20);
    }
}

// The menu's parent is picked in order: an explicitly given parent wins, then the editor that
// contains the target or is the target itself, and otherwise the stock JUCE choice.
TEST (KitLook, MenusOpenInsideTheEditor)
{
    TestProcessor processor;
    PlainEditor editor (processor);
    juce::Component inside, outside;
    editor.addAndMakeVisible (inside);
    zell::LookAndFeel look;
    // A stock look to compare with, so the last check follows JUCE's own answer for a component
    // outside an editor instead of fixing a value.
    juce::LookAndFeel_V4 plain;

    EXPECT_EQ (look.getParentComponentForMenuOptions (juce::PopupMenu::Options().withTargetComponent (&inside)), &editor);
    EXPECT_EQ (look.getParentComponentForMenuOptions (juce::PopupMenu::Options().withTargetComponent (&editor)), &editor);
    EXPECT_EQ (look.getParentComponentForMenuOptions (juce::PopupMenu::Options().withParentComponent (&outside).withTargetComponent (&inside)), &outside);
    const auto loose = juce::PopupMenu::Options().withTargetComponent (&outside);
    EXPECT_EQ (look.getParentComponentForMenuOptions (loose), plain.getParentComponentForMenuOptions (loose));
}
