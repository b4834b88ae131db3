// TessockEditor's layers of the free-running animations that are not plain pictures at their
// entries: the screws with their shadows (layer 12) and the moth (layer 13).
#include "editor/TessockEditor.h"

namespace
{
// Multiplying by this gives the radians that JUCE rotations take, so an angle of 90 becomes about
// 1.571.
constexpr float degrees = juce::MathConstants<float>::pi / 180.0f;
} // namespace

// Each screw goes over its own floor shadow, and nothing at all is drawn until the fall has
// started.
void TessockEditor::drawScrews (juce::Graphics& g)
{
    if (scene.state().shownScrewFall <= 0.0f)
        return;

    // The shadow waits for the last 0.3 of the fall: the smoothstep's argument is 0 at a fall of
    // 0.7, 0.5 at 0.85 and 1 at the end.
    const float k = 0.35f * SceneModel::smoothstep ((scene.state().shownScrewFall - 0.7f) / 0.3f);
    const float s = getContentScale();
    for (int i = 0; i < scene.screwCount(); ++i)
    {
        if (k > 0.0f)
        {
            const auto floor = entry ("screwFloor" + juce::String (i));
            const auto c = juce::Point<float> (floor.getX(), floor.getY() + 3.0f).transformedBy (designTransform());
            // Scoped to this block, so the squash below is undone before the screw itself is
            // drawn.
            juce::Graphics::ScopedSaveState state (g);
            // Squashing about c leaves the shadow's centre in place, while the circle, 22 s
            // across, becomes 7.7 s high.
            g.addTransform (juce::AffineTransform::scale (1.0f, 0.35f, c.x, c.y));
            g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (k), c,
                                                     juce::Colours::black.withAlpha (0.0f), c.translated (11.0f * s, 0.0f),
                                                     true));
            g.fillEllipse (c.x - 11.0f * s, c.y - 11.0f * s, 22.0f * s, 22.0f * s);
        }

        const juce::String name ("screw" + juce::String (i));
        drawLayer (g, name, entry (name), scene.screwTransform (i, scene.state().shownScrewFall), 1.0f);
    }
}

void TessockEditor::drawMoth (juce::Graphics& g)
{
    // The parts share this sideways shift. It follows the rotations because the root points are
    // those of the unshifted moth; shifting first would swing the legs and wings about a point
    // left behind.
    const auto p = juce::AffineTransform::translation (scene.state().mothShift, 0.0f);
    const auto legRoot = point ("mothLegRoot");
    const auto wingRoot = point ("mothWingRoot");
    drawLayer (g, "mothLegs", entry ("mothLegs"),
               juce::AffineTransform::rotation (scene.state().mothLegAngle * degrees, legRoot.x, legRoot.y).followedBy (p), 1.0f);
    drawLayer (g, "mothBody", entry ("mothBody"), p, 1.0f);
    drawLayer (g, "mothWings", entry ("mothWings"),
               juce::AffineTransform::rotation (scene.state().mothWingAngle * degrees, wingRoot.x, wingRoot.y).followedBy (p), 1.0f);
}
