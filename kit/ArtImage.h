// One named picture in up to three resolutions (@1x, @2x, @3x), decoded lazily and drawn at the
// resolution that serves the display scale.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zell
{
class ArtImage
{
public:
    ArtImage() = default;

    /** Registers embedded PNG bytes for scale 1..3; anything else is ignored. */
    void addResolution (int scale, const void* data, int size);

    /** The resolution (1..3) that serves a display scale, 0 when the picture has none. */
    int bestScaleFor (float displayScale) const;

    /** The decoded image for a display scale (decoded on first use); empty when there is none
        or decoding fails. */
    const juce::Image& getImage (float displayScale) const;

    /** The cached decoded image of one slot (scale 1..3), decoding on first use. */
    const juce::Image& getDecoded (int scale) const;

    /** A freshly decoded, uncached copy of one slot. */
    juce::Image getResolution (int scale) const;

    /** Hands a decoded image to an empty slot (e.g. one decoded elsewhere). */
    void adoptDecoded (int scale, const juce::Image& image);

    /** Size of the picture at scale 1, taken from its highest resolution. */
    juce::Point<int> getLogicalSize() const;

    bool draw (juce::Graphics& g, juce::Rectangle<float> target, float displayScale,
               juce::RectanglePlacement placement) const;
    bool drawFrame (juce::Graphics& g, juce::Rectangle<float> target, float displayScale,
                    int frameIndex, int frameCount) const;
    bool drawRotated (juce::Graphics& g, juce::Rectangle<float> target, float displayScale,
                      float angleRadians) const;

    /** Drops every decoded image; returns the bytes released. The embedded bytes stay. */
    juce::int64 releaseDecoded();

    int getMaxScale() const noexcept { return maxScale; }
    bool hasResolution (int scale) const noexcept;

    /** The resolution a display scale asks for before searching: ceil(scale - 0.001) in 1..3. */
    static int wantedScale (float displayScale) noexcept;

private:
    struct Slot
    {
        const void* data = nullptr;
        int size = 0;
        juce::Image decoded;
    };

    // Indexed by the scale itself; slot 0 is never used. Decoding fills slots from const calls.
    mutable Slot slots[4];
    int maxScale = 0;
};
} // namespace zell
