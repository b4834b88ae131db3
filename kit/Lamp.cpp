// The lamp indicator.
#include "kit/Lamp.h"
#include "kit/Accessibility.h"
#include "kit/Palette.h"

namespace zell
{
// Shows a state number as a frame of the lamp strip or, when there is no strip or its frame is not
// drawn, as a coloured disc. setState passes the number and its spoken text on together, and paint
// reads the number to pick the frame or the colour.
Lamp::Lamp (const juce::String& name)
{
    setTitle (name);
    setDescription (name + ": off");
    setInterceptsMouseClicks (false, false);
}

void Lamp::setState (int newState, const juce::String& stateText)
{
    showReading (*this, state, newState, stateText.isNotEmpty() ? stateText : juce::String ("off"));
}

juce::Colour Lamp::colourForState (int s)
{
    switch (s)
    {
        case 0:  return Palette::line;
        case 1:  return Palette::amber;
        case 2:  return Palette::green;
        default: return Palette::accent;
    }
}

void Lamp::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    // Numbers outside 0 to 2, negative ones included, share frame 3. A strip of three frames has
    // no such frame and shows its last one, the same as for state 2.
    const auto frameState = (state >= 0 && state <= 2) ? state : 3;

    if (art != nullptr && art->lamp != nullptr)
    {
        const auto frames = art->layout.getFrameCount ("lamp", 3);

        if (art->lamp->drawFrame (g, b, art->displayScale (g), std::min (frames - 1, frameState), frames))
            return;
    }

    const auto colour = colourForState (state);
    const auto side = std::min (b.getWidth(), b.getHeight());
    // The lens is centred in the largest square that fits: a side of 50 gives an inset of 6 and a
    // lens 38 across.
    const auto inset = 0.12f * side;
    const auto d = std::max (0.0f, side - 2.0f * inset);
    const juce::Rectangle<float> lens { b.getX() + (b.getWidth() - side) / 2.0f + inset,
                                        b.getY() + (b.getHeight() - side) / 2.0f + inset, d, d };

    g.setColour (colour);
    g.fillEllipse (lens);

    if (state != 0)
    {
        g.setColour (colour.withAlpha (0.25f));
        g.fillEllipse (lens.expanded (0.14f * side));
    }

    g.setColour (Palette::background.withAlpha (0.6f));
    g.drawEllipse (lens, std::max (1.0f, 0.06f * side));
}

std::unique_ptr<juce::AccessibilityHandler> Lamp::createAccessibilityHandler()
{
    return makeStaticTextHandler (*this);
}
} // namespace zell
