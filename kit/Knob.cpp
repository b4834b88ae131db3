// The kit knob: attachment, caption, art-dependent text box and sweep, hover value window.
#include "kit/Knob.h"
#include "kit/Fonts.h"
#include "kit/Properties.h"

namespace zell
{
// Couples a slider to a parameter and switches between two ways of showing its value. With knob
// art the text box goes away and a window over the slider shows the value while the mouse is on
// it; without art the text box returns and the window stays hidden. setArt makes that choice and
// also resets the caption's visibility, so setLabelVisible has to be called after it. The hover
// wish is remembered and survives a change of art.
Knob::Knob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, const juce::String& name)
{
    auto* parameter = state.getParameter (parameterID);

    if (parameter != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterID, slider);

    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 72, 18);
    slider.setTitle (name);
    slider.setDescription (name);
    addAndMakeVisible (slider);

    // The index is stored on the knob itself, not on its slider. A negative index means the
    // parameter belongs to no processor, and the property then stays unset.
    if (parameter != nullptr && parameter->getParameterIndex() >= 0)
        getProperties().set (Properties::controlParameterIndex, parameter->getParameterIndex());

    label.setText (name, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (plainFont (14.0f));
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);

    valueWindow.setTitle (name);
    valueWindow.setInterceptsMouseClicks (false, false);
    valueWindow.setVisible (false);
    addChildComponent (valueWindow);

    // The slider and its children receive the mouse events, so the knob listens to them all to get
    // mouseEnter and mouseExit.
    slider.addMouseListener (this, true);
    slider.onValueChange = [this] { updateValueWindow(); };
}

bool Knob::hasKnobArt() const
{
    if (art == nullptr)
        return false;

    const auto name = slider.getProperties().getWithDefault (Properties::knobArt, "knob").toString();
    return art->find (name) != nullptr;
}

void Knob::setArt (const ArtSet* newArt, const juce::String& artName)
{
    art = newArt;
    // The name must be stored before hasKnobArt is asked, because that looks the picture up by
    // this property.
    slider.getProperties().set (Properties::knobArt, artName);
    valueWindow.art = newArt;
    valueWindow.repaint();

    if (hasKnobArt())
    {
        label.setVisible (art->panel == nullptr);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        hoverValueActive = hoverValueWanted;

        const auto current = slider.getRotaryParameters();
        auto [s, e] = art->layout.getKnobSweep ({ current.startAngleRadians,
                                                  std::max (current.endAngleRadians, current.startAngleRadians) });

        // JUCE expects rotary angles that are not negative, so both ends move by full turns: -2.4
        // to 2.4 becomes about 3.88 to 8.68, the same sweep.
        while (s < 0.0f)
        {
            s += 6.2831855f;
            e += 6.2831855f;
        }

        if (s < e)
            slider.setRotaryParameters (s, e, true);
    }
    else
    {
        label.setVisible (true);
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 72, 18);
        hoverValueActive = false;
        valueWindow.setVisible (false);
    }

    // A hidden caption gives its strip to the slider, so the layout is redone.
    resized();
    repaint();
}

void Knob::setLabelVisible (bool shouldBeVisible)
{
    label.setVisible (shouldBeVisible);
    resized();
}

void Knob::setHoverValueEnabled (bool shouldBeEnabled)
{
    hoverValueWanted = shouldBeEnabled;

    if (shouldBeEnabled && hasKnobArt())
    {
        hoverValueActive = true;
    }
    else
    {
        hoverValueActive = false;
        valueWindow.setVisible (false);
    }
}

void Knob::updateValueWindow()
{
    if (! hoverValueActive)
        return;

    valueWindow.setText (slider.getTextFromValue (slider.getValue()), {});
}

void Knob::mouseEnter (const juce::MouseEvent&)
{
    if (! hoverValueActive)
        return;

    updateValueWindow();
    valueWindow.setVisible (true);
}

void Knob::mouseExit (const juce::MouseEvent&)
{
    // Moving between the slider and its children also sends an exit; the window hides only once
    // the mouse has left the knob and everything in it.
    if (! isMouseOver (true))
        valueWindow.setVisible (false);
}

void Knob::resized()
{
    auto r = getLocalBounds();

    // The caption's strip is 18 pixels, or more for a caption set in a larger font.
    const int captionHeight = std::max (18, (int) std::ceil (label.getFont().getHeight()) + 4);
    if (label.isVisible())
        label.setBounds (r.removeFromTop (std::min (captionHeight, r.getHeight())));

    slider.setBounds (r);

    const auto w = (float) r.getWidth();
    const auto h = (float) r.getHeight();
    // Over a slider area of 100 x 100 the window is 62 x 24, placed 19 from its left and 38 + 22 =
    // 60 from its top, below the middle.
    valueWindow.setBounds (juce::roundToInt ((float) r.getX() + (w - 0.62f * w) / 2.0f),
                           juce::roundToInt ((float) r.getY() + (h - 0.24f * h) / 2.0f + 0.22f * h),
                           juce::roundToInt (0.62f * w), juce::roundToInt (0.24f * h));
}
} // namespace zell
