// The read-out and meter background.
#include "kit/Bezel.h"
#include "kit/Palette.h"

namespace zell
{
// Paints a background in one of three ways: the bezel picture, nothing, or a plain rounded box.
// Under whenDecoded the choice itself asks the picture for its image, which may decode it. When a
// panel picture exists it already serves as background, so the box is left out.
void drawBezel (juce::Graphics& g, const ArtSet* art, juce::Rectangle<float> bounds, float displayScale,
                float cornerSize, BezelPicture rule)
{
    const bool drawsPicture = art != nullptr && art->bezel != nullptr && ! bounds.isEmpty()
                              && (rule == BezelPicture::whenPresent || art->bezel->getImage (displayScale).isValid());

    if (drawsPicture)
    {
        art->bezel->draw (g, bounds, displayScale, juce::RectanglePlacement::stretchToFit);
        return;
    }

    if (art != nullptr && art->panel != nullptr)
        return;

    g.setColour (Palette::background.darker (0.4f));
    g.fillRoundedRectangle (bounds, cornerSize);
    g.setColour (Palette::line);
    // Inset by half a pixel so that the one-pixel outline, centred on its path, stays inside the
    // bounds.
    g.drawRoundedRectangle ({ bounds.getX() + 0.5f, bounds.getY() + 0.5f, std::max (0.0f, bounds.getWidth() - 1.0f),
                              std::max (0.0f, bounds.getHeight() - 1.0f) },
                            cornerSize, 1.0f);
}
} // namespace zell
