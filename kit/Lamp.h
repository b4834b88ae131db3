// A round indicator with an off state and three lit states, from the "lamp" strip or vectors.
#pragma once

#include "kit/ArtSet.h"

namespace zell
{
class Lamp : public juce::Component
{
public:
    explicit Lamp (const juce::String& name);

    /** 0 = off; 1, 2 = lit states; any other value = the third lit state. Empty text speaks "off". */
    void setState (int newState, const juce::String& stateText);
    int getState() const noexcept { return state; }

    /** The vector colour of a state. */
    static juce::Colour colourForState (int state);

    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    const ArtSet* art = nullptr;

private:
    int state = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lamp)
};
} // namespace zell
