// The kit's rotary control: a slider attached to a parameter, a caption above it and a value
// window shown while hovering when the knob is drawn from art.
#pragma once

#include "kit/ValueWindow.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

namespace zell
{
class Knob : public juce::Component
{
public:
    Knob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, const juce::String& name);

    /** Gives the knob and its value window their art, and derives text box, caption, hover and sweep. */
    void setArt (const ArtSet* art, const juce::String& artName);
    void setLabelVisible (bool shouldBeVisible);
    void setHoverValueEnabled (bool shouldBeEnabled);
    void updateValueWindow();
    bool hasKnobArt() const;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void resized() override;

    juce::Slider& getSlider() noexcept { return slider; }
    juce::Label& getLabel() noexcept { return label; }
    ValueWindow& getValueWindow() noexcept { return valueWindow; }
    bool isHoverValueActive() const noexcept { return hoverValueActive; }

    /** Public: the owner sets its help text, description and look. */
    juce::Slider slider;

private:
    juce::Label label;
    ValueWindow valueWindow { "Value" };
    const ArtSet* art = nullptr;
    bool hoverValueActive = false;
    bool hoverValueWanted = true;
    // Empty when the state has no such parameter; last, so it goes before the slider.
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace zell
