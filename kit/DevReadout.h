// An inert, hidden component an editor may keep as a child; it draws nothing.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zell
{
class DevReadout : public juce::Component
{
public:
    DevReadout();
    void paint (juce::Graphics&) override {}

private:
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DevReadout)
};
} // namespace zell
