// The read-out box: bezel art or a plain box behind glyph or font text.
#include "kit/ValueWindow.h"
#include "kit/Accessibility.h"
#include "kit/Bezel.h"
#include "kit/GlyphText.h"
#include "kit/Palette.h"

namespace zell
{
ValueWindow::ValueWindow (const juce::String& title)
{
    setTitle (title);
    // The box itself receives the mouse, its children do not.
    setInterceptsMouseClicks (true, false);
}

void ValueWindow::setText (const juce::String& text, const juce::String& spokenText)
{
    // An empty spoken text falls back to the shown text, so the description still carries the
    // value.
    showReading (*this, valueText, text, spokenText.isNotEmpty() ? spokenText : text);
}

void ValueWindow::setDimmed (bool shouldBeDimmed)
{
    // Callers may repeat the same state freely, as only a change costs a repaint.
    if (dimmed == shouldBeDimmed)
        return;

    dimmed = shouldBeDimmed;
    repaint();
}

void ValueWindow::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const auto displayScale = art != nullptr ? art->displayScale (g) : 1.0f;

    drawBezel (g, art, b, displayScale, 4.0f, BezelPicture::whenPresent);

    // The bezel is already drawn, so an empty value leaves an empty box.
    if (valueText.isEmpty())
        return;

    // Insets the text 6% on each side and centres its height: a 100 by 50 box gives x 6, y 9.5,
    // width 88 and height 31.
    const juce::Rectangle<float> area { b.getX() + 0.06f * b.getWidth(), b.getY() + (1.0f - textHeight) * b.getHeight() / 2.0f,
                                        std::max (0.0f, 0.88f * b.getWidth()), std::max (0.0f, textHeight * b.getHeight()) };
    // drawGlyphText takes a reference, so windows without art share this one empty set.
    static const ArtSet noArt;
    drawGlyphText (g, art != nullptr ? *art : noArt, valueText, area, juce::Justification::centred, displayScale,
                   dimmed ? Palette::textDim : Palette::text);
}

std::unique_ptr<juce::AccessibilityHandler> ValueWindow::createAccessibilityHandler()
{
    return makeStaticTextHandler (*this);
}
} // namespace zell
