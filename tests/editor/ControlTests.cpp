// The scene's dial as users handle it: the value tag on hover and drag, tooltips, typed entry,
// Shift for fine drags, the keys, and where the keyboard focus and its outline go.
#include "EditorTestSupport.h"
#if JUCE_LINUX
 #include "support/WindowManagerAtoms.h"
#endif

#include <gtest/gtest.h>

#include "kit/Palette.h"

using tessock::editor::TessockEditor;
using tessock::editor::ValueTag;
using tessock::toolsupport::artWithout;

using namespace editortest;

namespace
{
// Before any JUCE touches X: the focus test opens a real window.
#if JUCE_LINUX
const bool windowManagerAtomsReady = testsupport::prepareWindowManagerAtoms();
#else
const bool windowManagerAtomsReady = true;
#endif

juce::MouseEvent eventOn (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = {})
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &c, &c, now, at, now, 1, false };
}

RepaintRecorder& record (TessockEditor& e)
{
    auto* recorder = new RepaintRecorder();
    e.setVisible (true);
    e.setCachedComponentImage (recorder); // owned by the editor from here
    recorder->clear();
    return *recorder;
}

juce::Rectangle<int> tagArea (TessockEditor& e)
{
    return e.sceneCompositor().editorAreaOf (e.sceneModel().valueTag().area());
}

juce::Image paintEditor (TessockEditor& e)
{
    juce::Image image (juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
    juce::Graphics g (image);
    e.paintEntireComponent (g, false);
    return image;
}

// Where two pictures of the editor differ by more than a tolerance in any channel, as a rectangle
// (empty when they agree).
juce::Rectangle<int> difference (const juce::Image& a, const juce::Image& b, int tolerance = 0)
{
    auto differs = [tolerance] (juce::Colour p, juce::Colour q) {
        return std::abs (p.getRed() - q.getRed()) > tolerance || std::abs (p.getGreen() - q.getGreen()) > tolerance
               || std::abs (p.getBlue() - q.getBlue()) > tolerance || std::abs (p.getAlpha() - q.getAlpha()) > tolerance;
    };
    juce::Rectangle<int> where;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (differs (a.getPixelAt (x, y), b.getPixelAt (x, y)))
                where = where.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : where.getUnion ({ x, y, 1, 1 });
    return where;
}

struct GestureCount : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended)++; }
    int begun = 0, ended = 0;
};

float squeezeOf (Rig& rig) { return rig.processor.parameters.getRawParameterValue ("squeeze")->load(); }
} // namespace

TEST (EditorControls, TheValueTagShowsOnHoverAndDragThenFadesRepaintingOnlyItsRectangle)
{
    Rig rig (42.5f);
    auto& e = rig.e();
    e.setSize (560, 420);
    auto& dial = *child<TessockEditor::RoundDial> (e);
    const auto& tag = e.sceneModel().valueTag();
    const auto rest = paintEditor (e);
    auto& recorder = record (e);
    const auto area = tagArea (e);
    ASSERT_FALSE (area.isEmpty());
    EXPECT_FALSE (area.contains (dial.getBounds().getCentre())) << "beside the knob, not over it";

    auto ticksOnlyRepaintTheTag = [&] (double seconds) {
        int repaints = 0;
        for (int i = 0; i < (int) std::lround (seconds / tickDt); ++i)
        {
            recorder.clear();
            e.tickScene (tickDt);
            for (const auto& r : recorder.areas)
                EXPECT_TRUE (area.contains (r)) << r.toString() << " outside the tag's " << area.toString();
            repaints += (int) recorder.areas.size();
        }
        return repaints;
    };

    // Hovering: it fades in, then stays without repainting; it reads the value to one decimal.
    dial.mouseEnter (eventOn (dial, dial.getLocalBounds().getCentre().toFloat()));
    EXPECT_GT (ticksOnlyRepaintTheTag (0.3), 0);
    EXPECT_EQ (tag.opacity(), 1.0f);
    EXPECT_EQ (tag.text(), "42.5");
    EXPECT_EQ (ticksOnlyRepaintTheTag (0.5), 0);

    // Only the tag's rectangle changed in the picture.
    const auto shown = paintEditor (e);
    const auto changed = difference (rest, shown);
    EXPECT_FALSE (changed.isEmpty());
    EXPECT_TRUE (area.contains (changed)) << changed.toString();

    // A change while the pointer is there repaints it with the new value.
    setSqueeze (rig.processor, 40.0f);
    recorder.clear();
    e.tickScene (tickDt);
    EXPECT_EQ (tag.text(), "40.0");
    ASSERT_FALSE (recorder.areas.empty());

    // Left: it lingers a moment after the reset, then fades out and the scene is quiet again.
    dial.mouseExit (eventOn (dial, { -5.0f, -5.0f }));
    ticksOnlyRepaintTheTag (ValueTag::briefSeconds - 0.1);
    EXPECT_GT (tag.opacity(), 0.0f);
    ticksOnlyRepaintTheTag (0.6);
    EXPECT_EQ (tag.opacity(), 0.0f);
    EXPECT_EQ (ticksOnlyRepaintTheTag (1.0), 0);
    Rig at40 (40.0f);
    at40.e().setSize (560, 420);
    // (The knob, redrawn in part for its new angle, may differ by a step where a repaint's clip
    // starts a resampled span.)
    EXPECT_TRUE (difference (paintEditor (at40.e()), paintEditor (e), 3).isEmpty()) << "gone without a trace";

    // Dragging shows it even without hover (the pointer may leave the knob mid-drag).
    dial.mouseDown (eventOn (dial, dial.getLocalBounds().getCentre().toFloat()));
    ticksOnlyRepaintTheTag (0.3);
    EXPECT_EQ (tag.opacity(), 1.0f);
    dial.mouseUp (eventOn (dial, dial.getLocalBounds().getCentre().toFloat()));
    ticksOnlyRepaintTheTag (ValueTag::lingerSeconds + 0.5);
    EXPECT_EQ (tag.opacity(), 0.0f);
}

TEST (EditorControls, TheDialAndTheKnobShowTheirHelpAsTooltips)
{
    Rig rig;
    auto& e = rig.e();
    auto& dial = *child<TessockEditor::RoundDial> (e);
    EXPECT_NE (child<juce::TooltipWindow> (e), nullptr);
    EXPECT_EQ (dial.getTooltip(), dial.getHelpText());

    Rig plain (40.0f, artWithout ({ "haze" }));
    auto& knob = *child<zell::Knob> (plain.e());
    EXPECT_NE (child<juce::TooltipWindow> (plain.e()), nullptr);
    EXPECT_EQ (knob.slider.getTooltip(), knob.slider.getHelpText());
}

TEST (EditorControls, KeysStepTheDialAsOneGestureEachAndShowTheTag)
{
    Rig rig (40.0f);
    auto& e = rig.e();
    auto& dial = *child<TessockEditor::RoundDial> (e);
    GestureCount gestures;
    auto* parameter = rig.processor.parameters.getParameter ("squeeze");
    parameter->addListener (&gestures);

    const struct
    {
        juce::KeyPress key;
        float expected;
    } steps[] = {
        { juce::KeyPress (juce::KeyPress::upKey), 41.0f },
        { juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0), 41.1f },
        { juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0), 41.0f },
        { juce::KeyPress (juce::KeyPress::leftKey), 40.0f },
        { juce::KeyPress (juce::KeyPress::pageUpKey), 50.0f },
        { juce::KeyPress (juce::KeyPress::endKey), 100.0f },
        { juce::KeyPress (juce::KeyPress::upKey), 100.0f },
        { juce::KeyPress (juce::KeyPress::homeKey), 0.0f },
        { juce::KeyPress (juce::KeyPress::downKey), 0.0f },
    };
    for (const auto& step : steps)
    {
        EXPECT_TRUE (dial.keyPressed (step.key)) << step.key.getTextDescription();
        EXPECT_NEAR (squeezeOf (rig), step.expected, 1.0e-4f) << step.key.getTextDescription();
    }
    EXPECT_EQ (gestures.begun, (int) std::size (steps));
    EXPECT_EQ (gestures.ended, gestures.begun);
    EXPECT_FALSE (dial.keyPressed (juce::KeyPress ('a'))) << "other keys go to the host";
    EXPECT_FALSE (dial.keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::ctrlModifier, 0)));
    parameter->removeListener (&gestures);

    // A key step shows the tag for a moment, without the pointer.
    for (int i = 0; i < 10; ++i)
        e.tickScene (tickDt);
    EXPECT_EQ (e.sceneModel().valueTag().opacity(), 1.0f);
    EXPECT_EQ (e.sceneModel().valueTag().text(), "0.0");
    runStale (e, ValueTag::briefSeconds + ValueTag::fadeOutSeconds + 0.1);
    EXPECT_EQ (e.sceneModel().valueTag().opacity(), 0.0f);
}

TEST (EditorControls, ShiftDragMovesATenthAsFar)
{
    Rig rig (40.0f);
    auto& dial = *child<TessockEditor::RoundDial> (rig.e());
    const auto centre = dial.getLocalBounds().getCentre().toFloat();
    const juce::ModifierKeys button (juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys shifted (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);

    auto drag = [&] (juce::ModifierKeys mods, float up) {
        const float before = squeezeOf (rig);
        dial.mouseDown (eventOn (dial, centre, button));
        for (int i = 1; i <= 10; ++i)
            dial.mouseDrag (eventOn (dial, centre - juce::Point<float> (0.0f, up * (float) i / 10.0f), mods));
        dial.mouseUp (eventOn (dial, centre - juce::Point<float> (0.0f, up), mods));
        return squeezeOf (rig) - before;
    };

    const float normal = drag (button, 50.0f);
    EXPECT_NEAR (normal, 20.0f, 0.11f) << "250 pixels for the whole range";
    EXPECT_NEAR (drag (shifted, 50.0f), normal / 10.0f, 0.11f);
    EXPECT_NEAR (drag (shifted, -50.0f), -normal / 10.0f, 0.11f);

    // Shift pressed half way: the rest of the drag is fine, with no jump where it was pressed.
    const float before = squeezeOf (rig);
    dial.mouseDown (eventOn (dial, centre, button));
    dial.mouseDrag (eventOn (dial, centre - juce::Point<float> (0.0f, 25.0f), button));
    dial.mouseDrag (eventOn (dial, centre - juce::Point<float> (0.0f, 50.0f), shifted));
    dial.mouseUp (eventOn (dial, centre - juce::Point<float> (0.0f, 50.0f), shifted));
    EXPECT_NEAR (squeezeOf (rig) - before, normal / 2.0f + normal / 20.0f, 0.11f);

    // The wheel still turns it.
    const float wheelFrom = squeezeOf (rig);
    juce::MouseWheelDetails wheel { 0.0f, 0.5f, false, false, false };
    dial.mouseWheelMove (eventOn (dial, centre), wheel);
    EXPECT_GT (squeezeOf (rig), wheelFrom);
}

TEST (EditorControls, TypedEntryTakesZeroToHundredAndRefusesTheRest)
{
    // clang-format off
    const struct { const char* text; std::optional<float> value; } cases[] = {
        { "42.5", 42.5f }, { " 7 ", 7.0f }, { "7,5", 7.5f }, { "0", 0.0f }, { "100", 100.0f }, { ".5", 0.5f },
        { "100.1", std::nullopt }, { "-5", std::nullopt }, { "abc", std::nullopt }, { "", std::nullopt },
        { "1.2.3", std::nullopt }, { "1e2", std::nullopt }, { ".", std::nullopt }, { "12a", std::nullopt },
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ (TessockEditor::parseTypedValue (c.text), c.value) << '"' << c.text << '"';

    Rig rig (40.0f);
    auto& e = rig.e();
    auto& dial = *child<TessockEditor::RoundDial> (e);
    const auto centre = dial.getLocalBounds().getCentre().toFloat();
    GestureCount gestures;
    auto* parameter = rig.processor.parameters.getParameter ("squeeze");
    parameter->addListener (&gestures);

    // A right-click opens it over the tag with the value, and the tag makes way.
    dial.mouseDown (eventOn (dial, centre, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    auto* entry = e.valueEntry();
    ASSERT_NE (entry, nullptr);
    EXPECT_TRUE (entry->isVisible());
    EXPECT_EQ (entry->getText(), "40.0");
    EXPECT_TRUE (tagArea (e).intersects (entry->getBounds()));
    EXPECT_NEAR (squeezeOf (rig), 40.0f, 1.0e-4f) << "a right-click does not turn it";
    e.tickScene (tickDt);
    EXPECT_EQ (e.sceneModel().valueTag().opacity(), 0.0f);

    // Refused: the value stays, the text stays to be mended.
    for (const char* bad : { "150", "abc", "" })
    {
        entry->setText (bad, false);
        entry->onReturnKey();
        EXPECT_NEAR (squeezeOf (rig), 40.0f, 1.0e-4f) << bad;
        EXPECT_TRUE (entry->isVisible()) << bad;
        EXPECT_TRUE (entry->isRefused()) << bad;
    }
    EXPECT_EQ (gestures.begun, 0);

    entry->setText ("12.34", false);
    entry->onReturnKey();
    EXPECT_NEAR (squeezeOf (rig), 12.3f, 1.0e-4f) << "on the parameter's step";
    EXPECT_FALSE (entry->isVisible());
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);
    e.tickScene (tickDt);
    EXPECT_EQ (e.valueEntry(), nullptr) << "let go of on the next tick";
    EXPECT_GT (e.sceneModel().valueTag().opacity(), 0.0f) << "the tag shows the typed value for a moment";

    // Escape leaves it unchanged; so does Return from the keys on the dial, which opens it too.
    EXPECT_TRUE (dial.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    ASSERT_NE (e.valueEntry(), nullptr);
    e.valueEntry()->setText ("99", false);
    e.valueEntry()->onEscapeKey();
    EXPECT_NEAR (squeezeOf (rig), 12.3f, 1.0e-4f);
    EXPECT_FALSE (e.valueEntry()->isVisible());
    parameter->removeListener (&gestures);
}

TEST (EditorControls, AClickFocusesTheDialWithoutAnOutlineAndTabShowsIt)
{
    if (! windowManagerAtomsReady || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    Rig rig (40.0f);
    auto& e = rig.e();
    e.setSize (560, 420);
    e.setVisible (true);
    e.addToDesktop (0);
    auto* peer = e.getPeer();
    ASSERT_NE (peer, nullptr);
    auto& dial = *child<TessockEditor::RoundDial> (e);
    auto& logo = e.getLogoBadge();

    auto press = [&] (juce::Point<float> at, juce::ModifierKeys mods) {
        const auto now = juce::Time::currentTimeMillis();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods, 0.0f, 0.0f, now);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {}, 0.0f, 0.0f, now + 5);
    };

    // A click on the knob focuses the dial, quietly: no outline there, and none on the logo.
    press (dial.getBounds().getCentre().toFloat(), juce::ModifierKeys::leftButtonModifier);
    EXPECT_TRUE (dial.hasKeyboardFocus (false));
    EXPECT_FALSE (logo.hasKeyboardFocus (false));
    EXPECT_FALSE (dial.showsFocusOutline());

    // Tab on and back: the outline shows round the dial.
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey));
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_TRUE (dial.hasKeyboardFocus (false));
    EXPECT_TRUE (dial.showsFocusOutline());

    // The outline is drawn round the knob body, inside the dial's bounds.
    juce::Image image (juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
    {
        juce::Graphics g (image);
        e.paintEntireComponent (g, false);
    }
    const auto ring = dial.getBounds().toFloat().getCentre() + juce::Point<float> (0.0f, dial.getHeight() * 0.5f - 2.0f);
    EXPECT_EQ (image.getPixelAt ((int) ring.x, (int) ring.y), zell::Palette::accent);

    // Keys reach the dial through the window; a click hides the outline again.
    const float before = squeezeOf (rig);
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_NEAR (squeezeOf (rig), before + 1.0f, 1.0e-4f);
    press (dial.getBounds().getCentre().toFloat(), juce::ModifierKeys::leftButtonModifier);
    EXPECT_FALSE (dial.showsFocusOutline());
    e.removeFromDesktop();
}
