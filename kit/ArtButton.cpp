// Art-drawn text button.
#include "kit/ArtButton.h"
#include "kit/GlyphText.h"
#include "kit/Palette.h"

namespace zell
{
// Draws a text button from art when its set has a button picture, and as a plain juce::TextButton
// otherwise. paintButton picks a face frame from the button's state, then lays one label over it:
// the words frame chosen through setWords, or the button text in glyphs if no index is set or the
// set has no such picture.
ArtButton::ArtButton (const juce::String& name) : juce::TextButton (name)
{
    setTitle (name);
    setDescription (name);
}

void ArtButton::setWords (int index, int count)
{
    wordsIndex = index;
    wordsCount = count;
    repaint();
}

void ArtButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    if (art == nullptr || art->button == nullptr)
    {
        juce::TextButton::paintButton (g, highlighted, down);
        return;
    }

    const auto b = getLocalBounds().toFloat();
    const auto displayScale = art->displayScale (g);
    const auto frames = art->layout.getFrameCount ("button", 2);
    auto state = (down || getToggleState()) ? 1 : 0;

    // The hover face needs a strip of at least three frames; pressed or toggled on takes
    // precedence over it.
    if (frames > 2 && highlighted && state == 0)
        state = 2;

    // The clamp keeps a one-frame strip on frame 0 when the state is 1.
    art->button->drawFrame (g, b, displayScale, std::min (frames - 1, state), frames);

    if (wordsIndex >= 0 && wordsCount > 0)
    {
        if (const auto* words = art->find ("words"))
        {
            words->drawFrame (g, b, displayScale, wordsIndex, wordsCount);
            return;
        }
    }

    drawGlyphText (g, *art, getButtonText(),
                   { b.getX() + 0.1f * b.getWidth(), b.getY() + 0.3f * b.getHeight(),
                     std::max (0.0f, 0.8f * b.getWidth()), std::max (0.0f, 0.4f * b.getHeight()) },
                   juce::Justification::centred, displayScale,
                   getToggleState() ? Palette::background : Palette::text);
}
} // namespace zell
