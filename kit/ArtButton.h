// A text button whose face is a frame of the "button" strip, labelled by a "words" frame or glyph text.
#pragma once

#include "kit/ArtSet.h"

namespace zell
{
class ArtButton : public juce::TextButton
{
public:
    explicit ArtButton (const juce::String& name);

    /** Labels the button with frame index of a "words" strip of count frames; negative index = none. */
    void setWords (int index, int count);

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    const ArtSet* art = nullptr;

private:
    int wordsIndex = -1;
    int wordsCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArtButton)
};
} // namespace zell
