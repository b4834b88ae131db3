// The Squeeze value's paper tag hung from the knob: shown while the pointer is on the dial or
// drags it, and for a moment after a keyboard step, a typed value or a change of the value while
// the pointer is there. Its fades run on the scene's ticks, which say when its rectangle changed.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tessock::editor
{
class ValueTag
{
public:
    /** What is being done with the dial at a tick, as the editor's components report it. */
    struct Use
    {
        bool hovered = false; // the pointer is over the dial
        bool dragged = false; // a button is held down on it
        bool typing = false;  // the typed entry is open (it shows the value itself)
    };

    /** The tag's shape in design pixels: a string from the knob's rim to the tag's eyelet, and
        the tag's body turned about the eyelet. */
    struct Shape
    {
        juce::Point<float> pin;      // where the string leaves the knob body
        juce::Point<float> eyelet;   // where it is tied to the tag
        juce::Rectangle<float> body; // the tag unturned, the eyelet near its right end
        float angle = 0.0f;          // radians, about the eyelet
        juce::Rectangle<float> text; // where the value is lettered, in the body's unturned frame
    };

    /** Hangs the tag from a knob body (design pixels); an empty body gives no tag. */
    void place (juce::Rectangle<float> knobBody);

    /** The rectangle the tag is drawn in (design pixels), empty when there is no tag. */
    juce::Rectangle<float> area() const noexcept { return bounds; }
    const Shape& shape() const noexcept { return geometry; }

    /** Shows the value for a moment even without the pointer (a keyboard step, a typed value). */
    void showBriefly() noexcept { briefPending = true; }

    /** One tick with the Squeeze value (0..100): true when the tag's rectangle must be repainted. */
    bool tick (float dt, float value, Use use);

    /** 0 hidden .. 1 fully shown, as last repainted. */
    float opacity() const noexcept { return shownOpacity; }
    /** The value it shows, to one decimal. */
    float value() const noexcept { return shownValue; }
    juce::String text() const { return textFor (shownValue); }
    /** The lettering for a value: one decimal, "42.5". */
    static juce::String textFor (float value);

    static constexpr float fadeInSeconds = 0.12f, fadeOutSeconds = 0.35f;
    // How long it stays once the pointer has left, and after a reset, host change or key step.
    static constexpr double lingerSeconds = 0.6, briefSeconds = 1.2;

private:
    juce::Rectangle<float> bounds;
    Shape geometry;
    double clock = 0.0, holdUntil = -1.0;
    bool briefPending = false, wasHeld = false;
    float opacityNow = 0.0f, shownOpacity = 0.0f, shownValue = -1.0f;
};

} // namespace tessock::editor
