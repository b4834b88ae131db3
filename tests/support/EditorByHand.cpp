/*
 * Plays a user's gestures on the editor's knob as X pointer and key events, then checks the
 * outcome in captured pixels, in the value read back through EditorOnScreen, or in both.
 * runEditorByHand walks the `cases` table and first puts the pointer, the entry and the value back
 * to a known start, so the cases can state their expectations relative to 0.4. Positions are kept
 * in design pixels and pass through onScreen when used, which lets one table fit a window of any
 * place and size. Events and painting arrive with a delay, hence the pauses and the polling in
 * captureUntil between a gesture and its check.
 */
#include "support/EditorByHand.h"

#include <gtest/gtest.h>

namespace testsupport
{
namespace
{
// Where things are in the scene's design pixels.
const juce::Point<float> knobCentre (108.0f, 201.5f), awayFromControls (200.0f, 60.0f);
// The knob's area is centred on knobCentre: 83 + 50 / 2 = 108 and 177 + 49 / 2 = 201.5. Move them
// together.
const juce::Rectangle<float> tagArea (34.0f, 222.0f, 62.0f, 36.0f), knobArea (83.0f, 177.0f, 50.0f, 49.0f);
// The typed entry's paper and the ink of a refused value.
const juce::Colour entryPaper (0xffe5d5b7), refusedInk (0xffa3261b);

constexpr float fullRangePixels = 250.0f; // a drag over the whole range, in window pixels

// Compares channel by channel, the tolerance included; alpha is ignored.
bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

int countPixels (const juce::Image& image, const std::function<bool (int, int)>& where)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += where (x, y) ? 1 : 0;
    return n;
}

int pixelsLike (const juce::Image& image, juce::Colour colour, int tolerance)
{
    return countPixels (image, [&] (int x, int y) { return near (image.getPixelAt (x, y), colour, tolerance); });
}

// Gives -1 for pictures of different size, as when one capture failed. That value fails both kinds
// of check made on it, "equals 0" and "more than enough".
int pixelsChanged (const juce::Image& before, const juce::Image& after)
{
    if (before.getBounds() != after.getBounds())
        return -1;
    // A pixel counts as changed once one channel differs by more than 40, so faint shading
    // differences do not add up.
    return countPixels (before, [&] (int x, int y) { return ! near (before.getPixelAt (x, y), after.getPixelAt (x, y), 40); });
}

struct Case
{
    // The cases capture nothing, which is what lets their lambdas convert to this plain function
    // pointer.
    const char* name;
    void (*run) (XDriver&, const EditorOnScreen&);
};

// Asks for the bounds at every call, so a window that has moved is still hit.
juce::Point<int> at (const EditorOnScreen& s, juce::Point<float> design) { return onScreen (s.screenBounds(), design); }

// Pictures of an area until `shows` holds of one, for a while (under an emulator the window paints
// slowly); the last one taken.
juce::Image captureUntil (XDriver& x, juce::Rectangle<int> area, const std::function<bool (const juce::Image&)>& shows)
{
    juce::Image image;
    // Twelve tries with 100 ms after each failed one give about 1.2 s plus the captures' own time.
    // The last picture comes back even if `shows` never held, so callers test it again.
    for (int tries = 0; tries < 12; ++tries)
    {
        image = x.capture (area);
        if (image.isValid() && shows (image))
            break;
        x.pause (100);
    }
    return image;
}

juce::String point (juce::Point<int> p) { return juce::String (p.x) + " " + juce::String (p.y); }

// One xdotool chain, so the steps come at the pace a hand gives them whatever starting it costs.
void dragUp (XDriver& x, juce::Point<int> from, int pixels, const juce::String& modifier = {})
{
    // The modifier goes down before the button and comes up after it, so the whole drag is made
    // with it held.
    juce::String chain;
    if (modifier.isNotEmpty())
        chain << "keydown " << modifier << " ";
    chain << "mousemove " << point (from) << " mousedown 1";
    // Multiplying before dividing makes the last step land on the full length: 50 pixels go 10,
    // 20, 30, 40, 50. Screen y grows downwards, so up is a subtraction.
    for (int step = 1; step <= 5; ++step)
        chain << " sleep 0.03 mousemove " << point (from - juce::Point<int> (0, pixels * step / 5));
    chain << " sleep 0.03 mouseup 1";
    if (modifier.isNotEmpty())
        chain << " keyup " << modifier;
    x.xdotool (chain);
    x.pause (60);
}

const Case cases[] = {
    { "at rest the knob draws the same in two frames half a second apart",
      [] (XDriver& x, const EditorOnScreen& s) {
          const auto knob = onScreen (s.screenBounds(), knobArea);
          const auto first = x.capture (knob);
          x.pause (400);
          const auto second = x.capture (knob);
          ASSERT_TRUE (first.isValid() && second.isValid());
          EXPECT_EQ (pixelsChanged (first, second), 0);
      } },
    { "hovering the knob shows the value tag",
      [] (XDriver& x, const EditorOnScreen& s) {
          const auto tag = onScreen (s.screenBounds(), tagArea);
          const auto before = x.capture (tag);
          ASSERT_TRUE (before.isValid());
          // A quarter of the area must change: at scale 1 that is 62 * 36 / 4 = 558 pixels.
          const int enough = tag.getWidth() * tag.getHeight() / 4;
          x.moveTo (at (s, knobCentre));
          x.pause (150);
          const auto after = captureUntil (x, tag, [&] (const juce::Image& i) { return pixelsChanged (before, i) > enough; });
          EXPECT_GT (pixelsChanged (before, after), enough) << "the tag hangs there";
      } },
    { "a drag up turns it by its length over 250 pixels",
      [] (XDriver& x, const EditorOnScreen& s) {
          dragUp (x, at (s, knobCentre), 50);
          // 50 / 250 is 0.2, so 0.6 is expected; the tolerance of 0.011 is worth 2.75 pixels of
          // travel.
          EXPECT_NEAR (s.value(), 0.4f + 50.0f / fullRangePixels, 0.011f);
      } },
    { "a Shift-drag turns it a tenth as far",
      [] (XDriver& x, const EditorOnScreen& s) {
          dragUp (x, at (s, knobCentre), 50, "shift");
          // A tenth of the travel counts, 5 / 250 = 0.02, so 0.42 is expected where the plain drag
          // gives 0.6.
          EXPECT_NEAR (s.value(), 0.4f + 5.0f / fullRangePixels, 0.0025f);
      } },
    { "a right-click opens the entry, which refuses 150",
      [] (XDriver& x, const EditorOnScreen& s) {
          const auto tag = onScreen (s.screenBounds(), tagArea);
          const int paper = tag.getWidth() * tag.getHeight() / 4;
          x.xdotool ("mousemove " + point (at (s, knobCentre)) + " click 3");
          const auto open = captureUntil (x, tag, [&] (const juce::Image& i) { return pixelsLike (i, entryPaper, 3) > paper; });
          // An ASSERT, because without an open entry the typing below would go somewhere else and
          // the later checks would mean nothing.
          ASSERT_GT (pixelsLike (open, entryPaper, 3), paper) << "the entry's paper";
          // Typed once the window has the keyboard (the click gave it): keys sent before go elsewhere.
          x.pause (200);
          x.xdotool ("type 150");
          x.xdotool ("key Return"); // not in one chain with the typing: a key straight after it can go missing
          const auto refused = captureUntil (x, tag, [] (const juce::Image& i) { return pixelsLike (i, refusedInk, 40) > 8; });
          EXPECT_GT (pixelsLike (refused, refusedInk, 40), 8) << "the value in red";
          EXPECT_NEAR (s.value(), 0.4f, 1.0e-4f) << "the value stays";
          x.xdotool ("key Escape");
          x.pause (100);
          // Checked again after Escape, to show that leaving the entry does not commit the refused
          // text.
          EXPECT_NEAR (s.value(), 0.4f, 1.0e-4f);
      } },
    { "keys step it once a click has focused it",
      [] (XDriver& x, const EditorOnScreen& s) {
          x.xdotool ("mousemove " + point (at (s, knobCentre)) + " click 1 sleep 0.15 key Up sleep 0.05 key Up");
          x.pause (60);
          // Two key presses from 0.4 make 0.42, so one step is 0.01.
          EXPECT_NEAR (s.value(), 0.42f, 0.0011f);
          x.xdotool ("key End");
          x.pause (60);
          EXPECT_NEAR (s.value(), 1.0f, 1.0e-6f);
      } },
    { "a double-click resets it to 40",
      [] (XDriver& x, const EditorOnScreen& s) {
          // Moves the value off 0.4 first: each case starts there, and a double-click that did
          // nothing would otherwise pass.
          s.setValue (0.75f);
          x.xdotool ("mousemove " + point (at (s, knobCentre)) + " sleep 0.06 click --repeat 2 --delay 60 1");
          x.pause (120);
          EXPECT_NEAR (s.value(), 0.4f, 1.0e-4f);
      } },
};
} // namespace

juce::Point<int> onScreen (juce::Rectangle<int> editor, juce::Point<float> design)
{
    // The smaller ratio wins and the scene is centred in what is left. An editor at (100, 50)
    // sized 1120 x 900 gives scale 2, centre (660, 500) and origin (100, 80), so the knob's (108,
    // 201.5) lands on (316, 483).
    const float scale = juce::jmin ((float) editor.getWidth() / 560.0f, (float) editor.getHeight() / 420.0f);
    const auto origin = editor.toFloat().getCentre() - juce::Point<float> (280.0f, 210.0f) * scale;
    return (origin + design * scale).roundToInt();
}

juce::Rectangle<int> onScreen (juce::Rectangle<int> editor, juce::Rectangle<float> design)
{
    // Both corners are converted and rounded on their own, so areas sharing an edge in the design
    // share it on the screen too.
    return juce::Rectangle<int>::leftTopRightBottom (onScreen (editor, design.getTopLeft()).x, onScreen (editor, design.getTopLeft()).y,
                                                     onScreen (editor, design.getBottomRight()).x,
                                                     onScreen (editor, design.getBottomRight()).y);
}

void runEditorByHand (XDriver& x, const EditorOnScreen& s)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts at 40, with the pointer away from the controls and nothing open. (The
        // tag may still be fading: only the hover case, which follows the one at rest, needs it gone.)
        x.xdotool ("mousemove " + point (at (s, awayFromControls)) + " key Escape");
        s.setValue (0.4f);
        x.pause (200);
        // A failed ASSERT returns from the case's own lambda only, so the remaining cases still
        // run.
        c.run (x, s);
    }
    x.moveTo (at (s, awayFromControls));
}
} // namespace testsupport
