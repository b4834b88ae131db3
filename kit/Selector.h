// A combo box whose closed face is a frame of a strip; in mode 1 a left click steps to the next item.
#pragma once

#include "kit/ArtSet.h"

namespace zell
{
class Selector : public juce::ComboBox
{
public:
    /** Mode 1: a click without the right button steps to the next item; otherwise a pop-up list. */
    static constexpr int stepMode = 1;

    Selector (const juce::String& name, int mode);

    void setArt (const ArtSet* art, const juce::String& artName);
    bool hasArt() const;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    const ArtSet* art = nullptr;
    juce::String artName { "selector" };
    int mode = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Selector)
};
} // namespace zell
