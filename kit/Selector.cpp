// Art-drawn combo box with an optional click-to-step mode.
#include "kit/Selector.h"
#include "kit/Palette.h"

namespace zell
{
// The name goes to the accessibility title and description, while the base combo box gets an empty
// component name.
Selector::Selector (const juce::String& name, int selectorMode) : juce::ComboBox (juce::String()), mode (selectorMode)
{
    setTitle (name);
    setDescription (name);
}

void Selector::setArt (const ArtSet* newArt, const juce::String& newArtName)
{
    // The art is kept by pointer, so it must outlive this selector or be replaced first. Both
    // fields are set before hasArt() reads them to choose the text colour.
    art = newArt;
    artName = newArtName;
    // Over the picture the box's own label text stays invisible.
    setColour (juce::ComboBox::textColourId, hasArt() ? juce::Colours::transparentBlack : Palette::text);
    repaint();
}

bool Selector::hasArt() const
{
    return art != nullptr && art->find (artName) != nullptr;
}

void Selector::mouseDown (const juce::MouseEvent& e)
{
    const auto count = getNumItems();

    // An empty list goes on to the base class, which also keeps the remainder below from dividing
    // by zero.
    if (mode == stepMode && ! e.mods.isRightButtonDown() && count > 0)
    {
        // Wraps round: with three items, index 2 gives 3 % 3 = 0, and no selection (-1) gives 0.
        // Listeners run before this returns.
        setSelectedItemIndex ((getSelectedItemIndex() + 1) % count, juce::sendNotificationSync);
        return;
    }

    juce::ComboBox::mouseDown (e);
}

void Selector::paint (juce::Graphics& g)
{
    if (hasArt())
    {
        const auto frames = art->layout.getFrameCount (artName, std::max (1, getNumItems()));
        const auto index = std::max (0, getSelectedItemIndex());

        // An item beyond the strip's end shows the last frame: item 5 of a four-frame strip draws
        // frame 3. If drawFrame reports false, the plain combo box is painted instead.
        if (art->find (artName)->drawFrame (g, getLocalBounds().toFloat(), art->displayScale (g),
                                            std::min (frames - 1, index), frames))
            return;
    }

    juce::ComboBox::paint (g);
}
} // namespace zell
