// The bar meter.
#include "kit/Lane.h"
#include "kit/Accessibility.h"
#include "kit/Bezel.h"

namespace zell
{
// Keeps a level from 0 to 1 and paints it as a bar inside a bezel, with marker ticks on top. The
// setters clamp what they store and ask for a repaint, so paint can use the values without
// checking them.
Lane::Lane (const juce::String& name)
{
    setTitle (name);
    setInterceptsMouseClicks (true, false);
}

void Lane::setValue (float v, const juce::String& spokenText)
{
    v = juce::jlimit (0.0f, 1.0f, v);

    // The comparison is with the last stored value, so slow drift is not lost: steps of 0.001 add
    // up and show by the third one.
    if (std::abs (v - value) < 0.002f && spokenText.isEmpty())
        return;

    value = v;

    if (spokenText.isNotEmpty())
        setDescription (getTitle() + ": " + spokenText);

    repaint();
}

void Lane::setMarker (int index, float position, juce::Colour markerColour, const juce::String& label)
{
    if (index < 0 || index >= maxMarkers)
        return;

    markers[(size_t) index] = { juce::jlimit (0.0f, 1.0f, position), markerColour, label, true };
    repaint();
}

void Lane::clearMarkers()
{
    markers.fill (Marker {});
    repaint();
}

void Lane::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const auto displayScale = art != nullptr ? art->displayScale (g) : 1.0f;

    drawBezel (g, art, b, displayScale, 3.0f, BezelPicture::whenDecoded);

    // The inset comes from the height for all four sides: a lane 20 high leaves 4.4 around the
    // track.
    const auto i = 0.22f * b.getHeight();
    const juce::Rectangle<float> track { b.getX() + i, b.getY() + i, std::max (0.0f, b.getWidth() - 2.0f * i),
                                         std::max (0.0f, b.getHeight() - 2.0f * i) };

    if (track.getWidth() <= 0.0f || track.getHeight() <= 0.0f)
        return;

    g.setColour (colour);

    if (bipolar)
    {
        // 0.5 is the zero point. On a track 200 wide, 0.25 gives u = -50, so the bar runs from 50
        // to 100, ending at the centre.
        const auto centre = track.getX() + track.getWidth() / 2.0f;
        const auto u = (value - 0.5f) * track.getWidth();
        g.fillRect (juce::Rectangle<float> (std::min (centre, centre + u), track.getY(), std::abs (u), track.getHeight()));
    }
    else
    {
        g.fillRect (juce::Rectangle<float> (track.getX(), track.getY(), std::max (0.0f, value * track.getWidth()),
                                            track.getHeight()));
    }

    for (const auto& marker : markers)
    {
        if (! marker.visible)
            continue;

        // The tick is 2 wide, centred on its position, and spans the full height, bezel included.
        g.setColour (marker.colour);
        g.fillRect (juce::Rectangle<float> (track.getX() + marker.position * track.getWidth() - 1.0f, b.getY(), 2.0f,
                                            b.getHeight()));
    }
}

std::unique_ptr<juce::AccessibilityHandler> Lane::createAccessibilityHandler()
{
    return makeStaticTextHandler (*this);
}
} // namespace zell
