// A row or column of art buttons, one per choice of a parameter, acting as radio buttons.
#pragma once

#include "kit/ArtButton.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

namespace zell
{
class ButtonGroup : public juce::Component
{
public:
    ButtonGroup (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, const juce::String& name);
    ~ButtonGroup() override;

    void setVertical (bool shouldBeVertical);
    void setArt (const ArtSet* art);
    void setHelpText (const juce::String& help);

    void resized() override;

    int getNumButtons() const noexcept { return buttons.size(); }
    ArtButton* getButton (int index) const noexcept { return buttons[index]; }
    /** The radio group id shared by this group's buttons. */
    int getRadioGroupId() const noexcept { return radioId; }

    /** The first radio group id handed out in a process. */
    static constexpr int firstRadioGroupId = 39680;

private:
    juce::RangedAudioParameter* parameter = nullptr;
    juce::OwnedArray<ArtButton> buttons;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool vertical = false;
    int radioId = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonGroup)
};
} // namespace zell
