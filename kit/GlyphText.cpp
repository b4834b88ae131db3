// Glyph-strip text with a font fallback.
#include "kit/GlyphText.h"
#include "kit/Fonts.h"

namespace zell
{
// Draws a string as equal-width cells cut from one horizontal picture strip, each stretched to the
// height of the area. The layout's glyph order tells which cell holds which character. When the
// strip, its decoded image or that order is unusable, the whole text is drawn in the plain font,
// and the returned width is then the full area width and not a measured one.
float drawGlyphText (juce::Graphics& g, const ArtSet& art, const juce::String& text,
                     const juce::Rectangle<float>& area, int justificationFlags, float displayScale,
                     juce::Colour fallbackColour)
{
    const auto fallback = [&] {
        g.setColour (fallbackColour);
        g.setFont (plainFont (area.getHeight()));
        g.drawText (text, area, juce::Justification (justificationFlags), false);
        return area.getWidth();
    };

    if (art.glyphs == nullptr || text.isEmpty())
        return fallback();

    const auto order = art.layout.getGlyphOrder ("0123456789.-+ ");
    const auto& image = art.glyphs->getImage (displayScale);

    if (! image.isValid() || order.isEmpty())
        return fallback();

    // Whole pixels only: 14 characters on a strip 280 wide give cells of 20.
    const auto cellWidth = image.getWidth() / order.length();
    const auto cellHeight = image.getHeight();

    if (cellWidth <= 0 || cellHeight <= 0)
        return fallback();

    // A cell of 20 x 30 in an area 15 high advances by 15 / 30 * 20 = 10.
    const auto advance = area.getHeight() / (float) cellHeight * (float) cellWidth;
    const auto total = (float) text.length() * advance;
    auto x = area.getX();

    if ((justificationFlags & juce::Justification::horizontallyCentred) != 0)
        x += (area.getWidth() - total) * 0.5f;
    else if ((justificationFlags & juce::Justification::right) != 0)
        x += area.getWidth() - total;

    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    for (auto c : text)
    {
        auto index = order.indexOfChar (c);

        if (index < 0)
            index = order.indexOfChar (juce::CharacterFunctions::toUpperCase (c));

        // A character found in neither case draws nothing but still advances, so the text keeps
        // the width used for alignment.
        if (index >= 0)
            g.drawImage (image.getClippedImage ({ index * cellWidth, 0, cellWidth, cellHeight }),
                         { x, area.getY(), advance, area.getHeight() },
                         juce::RectanglePlacement::stretchToFit, false);

        x += advance;
    }

    return total;
}
} // namespace zell
