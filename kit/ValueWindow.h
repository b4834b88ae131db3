// A small read-out box: bezel art or a plain box, with the value in glyphs or the kit font.
#pragma once

#include "kit/ArtSet.h"

namespace zell
{
class ValueWindow : public juce::Component
{
public:
    explicit ValueWindow (const juce::String& title);

    /** Shows text; the description becomes "<title>: <spokenText or text>". Unchanged values do nothing. */
    void setText (const juce::String& text, const juce::String& spokenText);
    void setDimmed (bool shouldBeDimmed);

    const juce::String& getText() const noexcept { return valueText; }

    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    const ArtSet* art = nullptr;

private:
    juce::String valueText;
    float textHeight = 0.62f;
    bool dimmed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueWindow)
};
} // namespace zell
