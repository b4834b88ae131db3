// TessockEditor's small components and looks: the squeeze light and the plain face's sepia knob
// look (the scene's dial has a file of its own).
#include "editor/TessockEditor.h"

#include "kit/Palette.h"

namespace tessock::editor
{
namespace
{
const juce::Colour lampAmber (0xffc79a52);
const juce::Colour lampDark (0xff2b2217);
// Even at full level the lens is only 0.6 of the way from amber to this colour.
const juce::Colour lampCream (0xfff4e3c0);
const juce::Colour sepiaTrack (0xff4f4130);
const juce::Colour sepiaValue (0xffbfa06a);
} // namespace

//==============================================================================
TessockEditor::Glow::Glow()
{
    setTitle ("Squeeze light");
    setDescription ("Glows brighter the harder Tessock is squeezing.");
    setHelpText ("Glows brighter the harder Tessock is squeezing.");
    setInterceptsMouseClicks (false, false);
}

// Stores the clamped level and asks for a repaint only when paint would draw something, since a
// glow marked sceneDrawn paints nothing.
void TessockEditor::Glow::setLevel (float v)
{
    v = juce::jlimit (0.0f, 1.0f, v);
    // Lets the last small step to zero through. Without it a move from 0.001 to 0 would be dropped
    // below, and paint, which tests level > 0, would go on drawing a faint halo.
    const bool toDark = v == 0.0f && level != 0.0f;
    // The comparison is with the stored level, not the last one passed in, so a slow drift still
    // shows: from 0.5, a call with 0.501 is dropped but a later 0.503 is taken.
    if (std::abs (v - level) < 0.002f && ! toDark)
        return;

    level = v;
    if (! sceneDrawn)
        repaint();
}

// Paints from back to front: halo, bezel, lens and highlight. Every size is a share of the shorter
// side, so the light keeps its proportions at any scale.
void TessockEditor::Glow::paint (juce::Graphics& g)
{
    if (sceneDrawn)
        return;

    const auto b = getLocalBounds().toFloat();
    const float s = juce::jmin (b.getWidth(), b.getHeight());
    const auto m = b.getCentre();
    // A diameter, not a radius, which is why the fills below halve it.
    const float lens = 0.36f * s;

    if (level > 0.0f)
    {
        // At full level the radius is 0.5 s, so the halo just reaches the component's shorter side
        // without being cut off.
        const float r = (0.24f + 0.26f * level) * s;
        g.setGradientFill (juce::ColourGradient (lampAmber.withAlpha (0.55f * level), m, lampAmber.withAlpha (0.0f),
                                                 m.translated (r, 0.0f), true));
        g.fillEllipse (m.x - r, m.y - r, 2.0f * r, 2.0f * r);
    }

    // The rim is 0.035 s wide on each side: with s = 100 the lens is 36 across and the bezel 43.
    const float bezel = lens + 2.0f * 0.035f * s;
    g.setColour (zell::Palette::line);
    g.fillEllipse (m.x - bezel / 2.0f, m.y - bezel / 2.0f, bezel, bezel);

    // The two blends meet at plain amber at 0.7. A level of 0.35 is halfway from dark to amber,
    // and 0.85 is 0.3 of the way from amber to cream.
    const auto colour = level < 0.7f ? lampDark.interpolatedWith (lampAmber, level / 0.7f)
                                     : lampAmber.interpolatedWith (lampCream, (level - 0.7f) / 0.3f * 0.6f);
    g.setGradientFill (juce::ColourGradient (colour.brighter (0.25f + 0.5f * level), m.translated (-0.05f * s, -0.06f * s),
                                             colour.darker (0.35f), m.translated (0.14f * s, 0.16f * s), true));
    g.fillEllipse (m.x - lens / 2.0f, m.y - lens / 2.0f, lens, lens);

    g.setColour (juce::Colours::white.withAlpha (0.1f + 0.25f * level));
    g.fillEllipse (m.x - 0.105f * s, m.y - 0.11f * s, 0.09f * s, 0.06f * s);
}

// Offers assistive technology plain text without actions or a value interface, so the level cannot
// be read from this handler.
std::unique_ptr<juce::AccessibilityHandler> TessockEditor::Glow::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText,
                                                         juce::AccessibilityActions {},
                                                         juce::AccessibilityHandler::Interfaces {});
}

//==============================================================================
void TessockEditor::SepiaLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                 float startAngle, float endAngle, juce::Slider& slider)
{
    // With knob art present the kit's own drawing is used; the vector knob below is the fallback,
    // also when no art set was given.
    if (art != nullptr && art->find ("knob") != nullptr)
    {
        zell::LookAndFeel::drawRotarySlider (g, x, y, width, height, sliderPos, startAngle, endAngle, slider);
        return;
    }

    // Leaves 6 pixels free on each side, and the floor of 0 keeps very small sliders from giving a
    // negative radius.
    const float iw = (float) juce::jmax (width - 12, 0);
    const float ih = (float) juce::jmax (height - 12, 0);
    const float radius = juce::jmin (iw, ih) / 2.0f;
    const float t = juce::jmax (0.14f * radius, 3.0f);
    const float cx = (float) x + 6.0f + iw / 2.0f;
    const float cy = (float) y + 6.0f + ih / 2.0f;
    // A stroke spreads half its width to either side of its path, so this puts the track's outer
    // edge exactly on radius.
    const float a = radius - t / 2.0f;
    const juce::PathStrokeType stroke (t, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const bool enabled = slider.isEnabled();

    juce::Path track;
    track.addCentredArc (cx, cy, a, a, 0.0f, startAngle, endAngle, true);
    g.setColour (enabled ? sepiaTrack : zell::Palette::line);
    g.strokePath (track, stroke);

    const float angle = startAngle + sliderPos * (endAngle - startAngle);
    if (sliderPos > 0.0f)
    {
        juce::Path value;
        value.addCentredArc (cx, cy, a, a, 0.0f, startAngle, angle, true);
        g.setColour (enabled ? sepiaValue : zell::Palette::textDim);
        g.strokePath (value, stroke);
    }

    // Leaves a gap of 0.9 t between the track's inner edge and the knob's body, as half of t
    // already belongs to the stroke.
    const float b = a - 1.4f * t;
    g.setColour (zell::Palette::raised);
    g.fillEllipse (cx - b, cy - b, 2.0f * b, 2.0f * b);
    g.setColour (zell::Palette::line);
    g.drawEllipse (cx - b, cy - b, 2.0f * b, 2.0f * b, 1.5f);

    const float w = juce::jmax (0.12f * b, 3.0f);
    juce::Path pointer;
    // Built pointing straight up round the origin, starting 4 pixels inside the body's rim. It has
    // to be turned before it is moved to the centre, or it would swing round the component's
    // corner.
    pointer.addRoundedRectangle (-w / 2.0f, 4.0f - b, w, 0.45f * b, w / 2.0f);
    g.setColour (zell::Palette::text);
    g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (cx, cy));
}

} // namespace tessock::editor
