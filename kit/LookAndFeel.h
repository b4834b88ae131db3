// The kit look: the palette, and rotary sliders, buttons and toggles drawn from the editor's art
// when it is there and from vector shapes otherwise; menus become children of the editor.
#pragma once

#include "kit/ArtSet.h"

namespace zell
{
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options& options) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    /** The editor's art; null draws every control as vectors. Assigned by the owner. */
    const ArtSet* art = nullptr;

private:
    /** Radians at which the named knob picture's own pointer is drawn (0 when it points up). */
    float pictureAngle (const juce::String& name) const;
    void drawVectorKnob (juce::Graphics&, juce::Rectangle<float> area, float sliderPos,
                         float startAngle, float endAngle, bool enabled);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};
} // namespace zell
