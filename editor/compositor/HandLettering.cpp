// The hand-lettered digits: strokes in a glyph box one cap height tall (y down, 0 at the top).
#include "editor/compositor/HandLettering.h"

namespace tessock::editor::handlettering
{
namespace
{
// Shares of the cap height; letter() and widthOf() both advance by these, so the measured width
// stays in step with the ink.
constexpr float digitAdvance = 0.74f, pointAdvance = 0.34f, penWidth = 0.15f;

// Returns the pen's centre line, not an outline; letter() gives it thickness. Any character
// without strokes yields an empty path, which letter() takes as a gap.
juce::Path digitStrokes (juce::juce_wchar c)
{
    juce::Path p;
    switch (c)
    {
        case '0': p.addEllipse (0.04f, 0.0f, 0.54f, 1.0f); break;
        case '1':
            p.startNewSubPath (0.1f, 0.22f);
            p.lineTo (0.34f, 0.0f);
            p.lineTo (0.33f, 1.0f);
            break;
        case '2':
            p.startNewSubPath (0.04f, 0.24f);
            p.cubicTo (0.1f, -0.06f, 0.6f, -0.06f, 0.55f, 0.3f);
            p.cubicTo (0.5f, 0.56f, 0.2f, 0.76f, 0.03f, 1.0f);
            p.lineTo (0.6f, 0.98f);
            break;
        case '3':
            p.startNewSubPath (0.05f, 0.12f);
            p.cubicTo (0.2f, -0.05f, 0.58f, 0.0f, 0.53f, 0.25f);
            p.cubicTo (0.5f, 0.42f, 0.32f, 0.46f, 0.22f, 0.47f);
            p.cubicTo (0.62f, 0.48f, 0.64f, 0.8f, 0.5f, 0.92f);
            p.cubicTo (0.36f, 1.04f, 0.1f, 1.0f, 0.03f, 0.87f);
            break;
        case '4':
            // One stroke: up the stem, down the slope to the left, then across the stem to the
            // right.
            p.startNewSubPath (0.44f, 1.0f);
            p.lineTo (0.43f, 0.0f);
            p.lineTo (0.0f, 0.68f);
            p.lineTo (0.62f, 0.67f);
            break;
        case '5':
            p.startNewSubPath (0.55f, 0.02f);
            p.lineTo (0.12f, 0.03f);
            p.lineTo (0.07f, 0.45f);
            p.cubicTo (0.3f, 0.34f, 0.62f, 0.42f, 0.6f, 0.7f);
            p.cubicTo (0.58f, 0.98f, 0.2f, 1.06f, 0.03f, 0.88f);
            break;
        case '6':
            p.startNewSubPath (0.52f, 0.04f);
            p.cubicTo (0.2f, 0.1f, 0.04f, 0.4f, 0.05f, 0.7f);
            p.cubicTo (0.06f, 0.96f, 0.52f, 1.06f, 0.58f, 0.74f);
            p.cubicTo (0.62f, 0.46f, 0.2f, 0.42f, 0.07f, 0.6f);
            break;
        case '7':
            p.startNewSubPath (0.02f, 0.03f);
            p.lineTo (0.6f, 0.0f);
            p.cubicTo (0.44f, 0.3f, 0.28f, 0.62f, 0.22f, 1.0f);
            break;
        case '8':
            // Both loops start and end at the waist (0.31, 0.46), so the figure is one unbroken
            // stroke.
            p.startNewSubPath (0.31f, 0.46f);
            p.cubicTo (-0.01f, 0.4f, 0.05f, 0.0f, 0.31f, 0.0f);
            p.cubicTo (0.57f, 0.0f, 0.61f, 0.4f, 0.31f, 0.46f);
            p.cubicTo (-0.03f, 0.52f, 0.01f, 1.0f, 0.31f, 1.0f);
            p.cubicTo (0.63f, 1.0f, 0.63f, 0.52f, 0.31f, 0.46f);
            break;
        case '9':
            p.startNewSubPath (0.54f, 0.4f);
            p.cubicTo (0.42f, 0.56f, 0.03f, 0.5f, 0.05f, 0.26f);
            p.cubicTo (0.07f, 0.0f, 0.52f, -0.04f, 0.56f, 0.24f);
            p.cubicTo (0.6f, 0.6f, 0.46f, 0.9f, 0.14f, 1.0f);
            break;
        default: break;
    }
    return p;
}

// A small, fixed unevenness per place in the text: a turn (radians) and a lift (cap heights).
struct Hand
{
    float turn, lift;
};
constexpr Hand hands[] = { { 0.05f, 0.0f }, { -0.03f, 0.03f }, { 0.02f, -0.02f }, { -0.05f, 0.02f }, { 0.03f, -0.01f } };

// Anything but the point takes a digit's advance, so an unknown character leaves a gap 0.74 wide.
float advanceOf (juce::juce_wchar c) { return c == '.' ? pointAdvance : digitAdvance; }
} // namespace

// Takes off the space after the last digit, 0.74 - 0.62 = 0.12. "12" at a cap height of 10 gives
// (1.48 - 0.12) * 10 = 13.6; empty text would go negative and is held at 0.
float widthOf (const juce::String& text, float capHeight)
{
    float w = 0.0f;
    for (auto c : text)
        w += advanceOf (c);
    return juce::jmax (0.0f, w - (digitAdvance - 0.62f)) * capHeight;
}

juce::Path letter (const juce::String& text, float capHeight)
{
    juce::Path ink;
    const juce::PathStrokeType pen (penWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    float x = 0.0f;
    int place = 0;
    for (auto c : text)
    {
        // The unevenness depends on the place alone and repeats after five characters, gaps
        // included, so the same text gets the same ink at every repaint.
        const auto& hand = hands[(size_t) (place++ % (int) std::size (hands))];
        // The order matters: the glyph turns about its own middle and moves along in cap heights,
        // and scaling comes last, so x must stay unscaled.
        const auto glyph = juce::AffineTransform::rotation (hand.turn, 0.3f, 0.5f).translated (x, hand.lift).scaled (capHeight);
        if (c == '.')
        {
            // Transforming a rectangle gives the upright box around the turned one, so the point
            // stays an upright ellipse, a touch larger than 0.17.
            ink.addEllipse (juce::Rectangle<float> (0.04f, 0.84f, 0.17f, 0.17f).transformedBy (glyph));
        }
        else if (auto strokes = digitStrokes (c); ! strokes.isEmpty())
        {
            // Stroked in the glyph's own units, so the pen is a fixed share of the cap height.
            juce::Path outline;
            pen.createStrokedPath (outline, strokes);
            ink.addPath (outline, glyph);
        }
        x += advanceOf (c);
    }
    // Strokes overlap themselves, as where the bar of the 4 crosses its stem; an even-odd fill
    // could leave holes there.
    ink.setUsingNonZeroWinding (true);
    return ink;
}
} // namespace tessock::editor::handlettering
