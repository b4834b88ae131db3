// One named picture in up to three resolutions: lazy decoding, resolution choice and drawing.
#include "kit/ArtImage.h"
#include <cmath>

namespace zell
{
namespace
{
// Keeps the encoded bytes of a picture at up to three scales and decodes one when it is first
// needed. The draw methods hand the display scale to getImage, which chooses a slot through
// bestScaleFor and has getDecoded fill it; they return false when there is nothing to draw.
// Decoded images stay in their slots for later draws until releaseDecoded clears them, after which
// the next request decodes from the bytes again.
const juce::Image& emptyImage()
{
    static const juce::Image empty;
    return empty;
}

bool validScale (int scale) noexcept { return scale >= 1 && scale <= 3; }
} // namespace

void ArtImage::addResolution (int scale, const void* data, int size)
{
    if (! validScale (scale) || data == nullptr || size <= 0)
        return;

    auto& slot = slots[scale];
    // Keeps the pointer without copying, so the bytes must outlive this object.
    slot.data = data;
    slot.size = size;
    // An image decoded from earlier bytes would be stale, so the slot starts over.
    slot.decoded = {};
    maxScale = std::max (maxScale, scale);
}

bool ArtImage::hasResolution (int scale) const noexcept
{
    return validScale (scale) && slots[scale].data != nullptr;
}

int ArtImage::wantedScale (float displayScale) noexcept
{
    // The small subtraction absorbs rounding noise: 2.0005 still asks for 2, while 2.01 asks for
    // 3.
    const auto wanted = (int) std::ceil (displayScale - 0.001f);
    return juce::jlimit (1, 3, wanted);
}

int ArtImage::bestScaleFor (float displayScale) const
{
    if (maxScale == 0)
        return 0;

    const auto wanted = wantedScale (displayScale);

    // Looks upwards first, because shrinking a larger picture keeps more detail than enlarging a
    // smaller one. With only scales 1 and 3 registered, a display scale of 1.5 asks for 2 and gets
    // 3.
    for (int s = wanted; s <= 3; ++s)
        if (hasResolution (s))
            return s;

    for (int s = wanted - 1; s >= 1; --s)
        if (hasResolution (s))
            return s;

    return 0;
}

const juce::Image& ArtImage::getDecoded (int scale) const
{
    if (! hasResolution (scale))
        return emptyImage();

    auto& slot = slots[scale];

    // A failed decode leaves the slot invalid, so each later call tries again.
    if (! slot.decoded.isValid())
        slot.decoded = juce::ImageFileFormat::loadFrom (slot.data, (size_t) slot.size);

    return slot.decoded;
}

const juce::Image& ArtImage::getImage (float displayScale) const
{
    const auto scale = bestScaleFor (displayScale);
    return scale == 0 ? emptyImage() : getDecoded (scale);
}

juce::Image ArtImage::getResolution (int scale) const
{
    if (! hasResolution (scale))
        return {};

    return juce::ImageFileFormat::loadFrom (slots[scale].data, (size_t) slots[scale].size);
}

void ArtImage::adoptDecoded (int scale, const juce::Image& image)
{
    if (! validScale (scale))
        return;

    auto& slot = slots[scale];

    // An image already in the slot wins, so references handed out by getDecoded keep their
    // picture.
    if (! slot.decoded.isValid() && image.isValid())
        slot.decoded = image;
}

juce::Point<int> ArtImage::getLogicalSize() const
{
    if (maxScale == 0)
        return {};

    const auto& image = getDecoded (maxScale);

    if (! image.isValid())
        return {};

    // Integer division drops the remainder: a scale 3 picture 301 pixels wide counts as 100.
    return { image.getWidth() / maxScale, image.getHeight() / maxScale };
}

bool ArtImage::draw (juce::Graphics& g, juce::Rectangle<float> target, float displayScale,
                     juce::RectanglePlacement placement) const
{
    if (target.getWidth() <= 0.0f || target.getHeight() <= 0.0f)
        return false;

    const auto& image = getImage (displayScale);

    if (! image.isValid())
        return false;

    g.drawImage (image, target, placement, false);
    return true;
}

bool ArtImage::drawFrame (juce::Graphics& g, juce::Rectangle<float> target, float displayScale,
                          int frameIndex, int frameCount) const
{
    if (target.getWidth() <= 0.0f || target.getHeight() <= 0.0f || frameCount < 1)
        return false;

    const auto& image = getImage (displayScale);

    if (! image.isValid())
        return false;

    // Cells are whole pixels: a strip of 100 pixels with 3 frames has cells of 33, leaving the
    // last column unused. More frames than pixels gives 0, and nothing is drawn.
    const auto cellWidth = image.getWidth() / frameCount;

    if (cellWidth <= 0)
        return false;

    const auto index = juce::jlimit (0, frameCount - 1, frameIndex);
    const auto cell = image.getClippedImage ({ index * cellWidth, 0, cellWidth, image.getHeight() });
    g.drawImage (cell, target, juce::RectanglePlacement::stretchToFit, false);
    return true;
}

bool ArtImage::drawRotated (juce::Graphics& g, juce::Rectangle<float> target, float displayScale,
                            float angleRadians) const
{
    if (target.getWidth() <= 0.0f || target.getHeight() <= 0.0f)
        return false;

    const auto& image = getImage (displayScale);

    if (! image.isValid() || image.getWidth() <= 0)
        return false;

    const auto w = (float) image.getWidth();
    const auto h = (float) image.getHeight();
    // The width alone sets the factor, which keeps the proportions; the target's height only
    // affects where the centre lies.
    const auto s = target.getWidth() / w;
    // The picture's centre moves to the origin first, so that scaling and rotation turn it about
    // its middle; the last step puts that middle on the target's centre.
    const auto transform = juce::AffineTransform::translation (-w * 0.5f, -h * 0.5f)
                               .scaled (s)
                               .rotated (angleRadians)
                               .translated (target.getCentreX(), target.getCentreY());

    // Restores the caller's resampling quality on return.
    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (image, transform, false);
    return true;
}

juce::int64 ArtImage::releaseDecoded()
{
    juce::int64 released = 0;

    for (int s = 1; s <= 3; ++s)
    {
        auto& slot = slots[s];

        if (slot.decoded.isValid())
        {
            // Counts four bytes a pixel whatever the image's real format; widening to 64 bits
            // first keeps the product from overflowing.
            released += (juce::int64) slot.decoded.getWidth() * slot.decoded.getHeight() * 4;
            slot.decoded = {};
        }
    }

    return released;
}
} // namespace zell
