// TessockEditor's plain face, shown when scene art is missing: the kit knob in the sepia look,
// the vector glow driven by the gain reduction, and a strip of faint dots.
#include "editor/TessockEditor.h"
#include "kit/Fonts.h"
#include "kit/Palette.h"

#include <cmath>

namespace tessock::editor
{
namespace
{
// In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
int roundHalfEven (float value) { return (int) std::nearbyint (value); }
} // namespace

void TessockEditor::setUpPlain()
{
    sepiaLook.art = &artSet;
    // The slider does not own the look, so sepiaLook has to stay alive for as long as the slider
    // uses it.
    knob.slider.setLookAndFeel (&sepiaLook);

    // The fixed seed gives the same dots every time. Adding or removing a draw in the loop would
    // change all the dots after it.
    juce::Random dots (0x5700D057);
    motes.reserve (36);
    for (int i = 0; i < 36; ++i)
    {
        const float r1 = dots.nextFloat(), r2 = dots.nextFloat(), r3 = dots.nextFloat(), r4 = dots.nextFloat(),
                    r5 = dots.nextFloat();
        // Positions are shares of the strip, so a resize needs no new dots. Multiplying two draws
        // makes small sizes more frequent within 1.3 to 3.0.
        motes.push_back ({ r1, 0.12f + 0.76f * r2, 1.3f + 1.7f * r3 * r4, 0.3f + 0.4f * r5 });
    }

    addAndMakeVisible (knob);
}

void TessockEditor::layoutPlain (juce::Rectangle<int> a)
{
    const float s = getContentScale();
    plainStrip = { a.getX(), a.getY(), a.getWidth(), juce::jmin (a.getHeight(), roundHalfEven (40.0f * s)) };

    const int right = juce::jmin ((2 * a.getWidth()) / 5, a.getWidth());
    const int left = a.getWidth() - right;
    const int below = a.getHeight() - plainStrip.getHeight();
    const int top = a.getY() + plainStrip.getHeight();

    // The largest square that fits, up to 250 s. For an area of 500 by 400 at s = 1, left is 300
    // and below 360, so k is 250, the text 21 high and its box 105 by 30.
    const int k = juce::jmin (left, below, roundHalfEven (250.0f * s));
    // Caption and value grow with the knob, so they stay legible under a large one.
    const float textHeight = juce::jmax (14.0f, std::round (0.085f * (float) k));
    knob.getLabel().setFont (zell::boldFont (textHeight));
    knob.slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, juce::roundToInt (5.0f * textHeight),
                                 juce::roundToInt (textHeight / 0.7f));
    knob.setBounds (a.getX() + (left - k) / 2, top + (below - k) / 2, k, k);
    // setBounds lays the knob out again only when its size changes, so this call makes sure that
    // the new font and text box are taken up.
    knob.resized();

    const int g = juce::jmin ((below * 11) / 20, right);
    glow.setBounds (a.getX() + left + (right - g) / 2, top + (below - g) / 2, g, g);
}

void TessockEditor::paintPlain (juce::Graphics& g)
{
    const float s = getContentScale();
    const auto strip = plainStrip.toFloat();
    const auto knobArea = knob.getBounds().toFloat().expanded (2.0f * s);
    const auto glowArea = glow.getBounds().toFloat().expanded (2.0f * s);

    // Dots lie wholly within the strip but their rims reach 0.8 s further, so the clip cuts those
    // off at its border.
    const juce::Graphics::ScopedSaveState keepInStrip (g);
    g.reduceClipRegion (plainStrip);
    for (const auto& mote : motes)
    {
        const float d = s * mote.size;
        const juce::Rectangle<float> dot (strip.getX() + strip.getWidth() * mote.x - d / 2.0f,
                                          strip.getY() + strip.getHeight() * mote.y - d / 2.0f, d, d);
        if (! strip.contains (dot) || ! dot.getIntersection (knobArea).isEmpty()
            || ! dot.getIntersection (glowArea).isEmpty())
            continue;

        // A dark rim under each dot keeps it visible on the lighter parts of the wall.
        g.setColour (zell::Palette::background.withAlpha (0.6f * mote.alpha));
        g.fillEllipse (dot.expanded (0.8f * s));
        g.setColour (juce::Colour (0xffcdb88e).withAlpha (mote.alpha));
        g.fillEllipse (dot);
    }
}

void TessockEditor::tickPlain (float dt)
{
    const float x = scene.plainIntake (meters());

    // A rise is followed at once, while a fall eases with a 0.12 second time constant: from 10
    // towards 0, about 3.7 is left after 0.12 seconds, however the ticks divide it.
    if (x >= plainHeldDb)
        plainHeldDb = x;
    else
        plainHeldDb += (1.0f - std::exp (-dt / 0.12f)) * (x - plainHeldDb);
    // The easing alone would only creep towards zero; this ends it, so that the glow goes fully
    // dark.
    if (plainHeldDb < 0.05f && x <= 0.0f)
        plainHeldDb = 0.0f;

    // 12 dB gives full brightness, and the power lifts small reductions: 3 dB gives about 0.44
    // instead of 0.25.
    glow.setLevel (juce::jlimit (0.0f, 1.0f, std::pow (juce::jlimit (0.0f, 1.0f, plainHeldDb / 12.0f), 0.6f)));
    announceLight (plainHeldDb);
}

} // namespace tessock::editor
