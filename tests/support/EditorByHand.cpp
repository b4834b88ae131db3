#include "support/EditorByHand.h"

#include <gtest/gtest.h>

namespace testsupport
{
namespace
{
// Where things are in the scene's design pixels.
const juce::Point<float> knobCentre (108.0f, 201.5f), awayFromControls (200.0f, 60.0f);
const juce::Rectangle<float> tagArea (34.0f, 222.0f, 62.0f, 36.0f), knobArea (83.0f, 177.0f, 50.0f, 49.0f);
// The typed entry's paper and the ink of a refused value.
const juce::Colour entryPaper (0xffe5d5b7), refusedInk (0xffa3261b);

constexpr float fullRangePixels = 250.0f; // a drag over the whole range, in window pixels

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

int pixelsChanged (const juce::Image& before, const juce::Image& after)
{
    if (before.getBounds() != after.getBounds())
        return -1;
    return countPixels (before, [&] (int x, int y) { return ! near (before.getPixelAt (x, y), after.getPixelAt (x, y), 40); });
}

struct Case
{
    const char* name;
    void (*run) (XDriver&, const EditorOnScreen&);
};

juce::Point<int> at (const EditorOnScreen& s, juce::Point<float> design) { return onScreen (s.screenBounds(), design); }

void dragUp (XDriver& x, juce::Point<int> from, int pixels)
{
    x.moveTo (from);
    x.xdotool ("mousedown 1");
    for (int step = 1; step <= 5; ++step)
    {
        x.moveTo (from - juce::Point<int> (0, pixels * step / 5));
        x.pause (20);
    }
    x.xdotool ("mouseup 1");
    x.pause (60);
}

const Case cases[] = {
    { "at rest the knob draws the same in two frames half a second apart",
      [] (XDriver& x, const EditorOnScreen& s)
      {
          const auto knob = onScreen (s.screenBounds(), knobArea);
          const auto first = x.capture (knob);
          x.pause (500);
          const auto second = x.capture (knob);
          ASSERT_TRUE (first.isValid() && second.isValid());
          EXPECT_EQ (pixelsChanged (first, second), 0);
      } },
    { "hovering the knob shows the value tag",
      [] (XDriver& x, const EditorOnScreen& s)
      {
          const auto tag = onScreen (s.screenBounds(), tagArea);
          const auto before = x.capture (tag);
          x.moveTo (at (s, knobCentre));
          x.pause (300);
          const auto after = x.capture (tag);
          ASSERT_TRUE (before.isValid() && after.isValid());
          EXPECT_GT (pixelsChanged (before, after), tag.getWidth() * tag.getHeight() / 4) << "the tag hangs there";
      } },
    { "a drag up turns it by its length over 250 pixels",
      [] (XDriver& x, const EditorOnScreen& s)
      {
          dragUp (x, at (s, knobCentre), 50);
          EXPECT_NEAR (s.value(), 0.4f + 50.0f / fullRangePixels, 0.011f);
      } },
    { "a Shift-drag turns it a tenth as far",
      [] (XDriver& x, const EditorOnScreen& s)
      {
          x.xdotool ("keydown shift");
          dragUp (x, at (s, knobCentre), 50);
          x.xdotool ("keyup shift");
          EXPECT_NEAR (s.value(), 0.4f + 5.0f / fullRangePixels, 0.0025f);
      } },
    { "a right-click opens the entry, which refuses 150",
      [] (XDriver& x, const EditorOnScreen& s)
      {
          const auto tag = onScreen (s.screenBounds(), tagArea);
          x.moveTo (at (s, knobCentre));
          x.xdotool ("click 3");
          x.pause (250);
          const auto open = x.capture (tag);
          ASSERT_TRUE (open.isValid());
          EXPECT_GT (pixelsLike (open, entryPaper, 3), tag.getWidth() * tag.getHeight() / 4) << "the entry's paper";
          x.xdotool ("type 150");
          x.xdotool ("key Return");
          x.pause (150);
          const auto refused = x.capture (tag);
          EXPECT_GT (pixelsLike (refused, refusedInk, 40), 8) << "the value in red";
          EXPECT_NEAR (s.value(), 0.4f, 1.0e-4f) << "the value stays";
          x.xdotool ("key Escape");
          x.pause (100);
          EXPECT_NEAR (s.value(), 0.4f, 1.0e-4f);
      } },
    { "keys step it once a click has focused it",
      [] (XDriver& x, const EditorOnScreen& s)
      {
          x.moveTo (at (s, knobCentre));
          x.xdotool ("click 1");
          x.pause (150);
          x.xdotool ("key Up");
          x.pause (60);
          x.xdotool ("key Up");
          x.pause (60);
          EXPECT_NEAR (s.value(), 0.42f, 0.0011f);
          x.xdotool ("key End");
          x.pause (60);
          EXPECT_NEAR (s.value(), 1.0f, 1.0e-6f);
      } },
    { "a double-click resets it to 40",
      [] (XDriver& x, const EditorOnScreen& s)
      {
          s.setValue (0.75f);
          x.moveTo (at (s, knobCentre));
          x.pause (60);
          x.xdotool ("click --repeat 2 --delay 60 1");
          x.pause (120);
          EXPECT_NEAR (s.value(), 0.4f, 1.0e-4f);
      } },
};
} // namespace

juce::Point<int> onScreen (juce::Rectangle<int> editor, juce::Point<float> design)
{
    const float scale = juce::jmin ((float) editor.getWidth() / 560.0f, (float) editor.getHeight() / 420.0f);
    const auto origin = editor.toFloat().getCentre() - juce::Point<float> (280.0f, 210.0f) * scale;
    return (origin + design * scale).roundToInt();
}

juce::Rectangle<int> onScreen (juce::Rectangle<int> editor, juce::Rectangle<float> design)
{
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
        x.moveTo (at (s, awayFromControls));
        x.xdotool ("key Escape");
        s.setValue (0.4f);
        x.pause (200);
        c.run (x, s);
    }
    x.moveTo (at (s, awayFromControls));
}
} // namespace testsupport
