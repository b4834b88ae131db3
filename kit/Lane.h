// A horizontal bar meter (from the left, or from the centre for signed values) with up to four ticks.
#pragma once

#include "kit/ArtSet.h"
#include "kit/Palette.h"
#include <array>

namespace zell
{
class Lane : public juce::Component
{
public:
    struct Marker
    {
        float position = 0.0f;
        juce::Colour colour = juce::Colours::transparentBlack;
        juce::String label;
        bool visible = false;
    };

    static constexpr int maxMarkers = 4;

    explicit Lane (const juce::String& name);

    /** v is clamped to 0..1; changes under 0.002 without a spoken text are ignored. */
    void setValue (float v, const juce::String& spokenText);
    void setMarker (int index, float position, juce::Colour markerColour, const juce::String& label);
    void clearMarkers();

    float getValue() const noexcept { return value; }
    const Marker& getMarker (int index) const { return markers[(size_t) juce::jlimit (0, maxMarkers - 1, index)]; }

    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    const ArtSet* art = nullptr;
    bool bipolar = false;
    juce::Colour colour = Palette::accent;

private:
    float value = 0.0f;
    std::array<Marker, maxMarkers> markers {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lane)
};
} // namespace zell
