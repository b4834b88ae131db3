// The scene's masks in device pixels: the scene's clip masks stretched to the cache's pixels,
// and the pictures they clip, premultiplied by them.
#include "editor/compositor/SceneCompositor.h"

#include <cmath>

namespace tessock::editor
{
namespace
{
const juce::Image emptyImage;

// One output pixel's two source cells along a line, the weight of the second (0..255) and how much
// of the pixel the stretched mask covers (0..256).
struct StretchTap
{
    int i0, i1, f, cover;
};

// The taps of `count` output pixels sampling a mask line `size` cells long at pixel centres, as the
// renderer does, clamped at the mask's edges; the stretched mask spans lo..hi output pixels.
std::vector<StretchTap> stretchTaps (int count, int size, float scale, float offset, float lo, float hi)
{
    std::vector<StretchTap> result ((size_t) count);
    for (int d = 0; d < count; ++d)
    {
        const float source = ((float) d + 0.5f) * scale + offset - 0.5f;
        const int hiRes = juce::roundToInt (source * 256.0f);
        int i0 = hiRes >> 8, f = hiRes & 255;
        int i1 = i0 + 1;
        if (i0 < 0)
        {
            i0 = i1 = 0;
            f = 0;
        }
        if (i1 > size - 1)
        {
            i0 = juce::jmin (i0, size - 1);
            i1 = i0;
            f = 0;
        }
        const float inside = juce::jlimit (0.0f, 1.0f, juce::jmin (hi, (float) d + 1.0f) - juce::jmax (lo, (float) d));
        result[(size_t) d] = { i0, i1, f, juce::roundToInt (inside * 256.0f) };
    }
    return result;
}

// The columns between the first and last whole cover, all of them wholly covered (else none).
void wholeCoverSpan (const std::vector<StretchTap>& xs, int& innerLeft, int& innerRight)
{
    const int w = (int) xs.size();
    innerLeft = 0;
    innerRight = w;
    while (innerLeft < w && xs[(size_t) innerLeft].cover != 256)
        ++innerLeft;
    while (innerRight > innerLeft && xs[(size_t) innerRight - 1].cover != 256)
        --innerRight;
    for (int x = innerLeft; x < innerRight; ++x)
        if (xs[(size_t) x].cover != 256)
        {
            innerLeft = innerRight = 0; // never for a stretch, but kept exact
            return;
        }
}
} // namespace

const juce::Image& SceneCompositor::deviceMaskFor (const juce::Image& mask, const juce::AffineTransform& maskToDevice,
                                                   juce::Rectangle<int>& area)
{
    auto& slot = &mask == &model.state().dissolveMask ? deviceMasks[0] : deviceMasks[1];
    const int version = &mask == &model.state().dissolveMask ? model.state().dissolveMaskVersion : model.state().puffMaskVersion;
    area = mask.getBounds().toFloat().transformedBy (maskToDevice).getSmallestIntegerContainer();

    if (slot.source != &mask || slot.version != version || slot.area != area || slot.toDevice != maskToDevice
        || ! slot.image.isValid())
    {
        if (slot.area != area || slot.toDevice != maskToDevice)
            slot.pictureImage = {}; // drawn for other pixels
        slot.maskedValid = false;
        slot.source = &mask;
        slot.version = version;
        slot.area = area;
        slot.toDevice = maskToDevice;
        if (slot.image.getWidth() != juce::jmax (1, area.getWidth()) || slot.image.getHeight() != juce::jmax (1, area.getHeight()))
            slot.image = juce::Image (juce::Image::SingleChannel, juce::jmax (1, area.getWidth()), juce::jmax (1, area.getHeight()), true);

        // The puff's mask is clear away from the cheeks: only the pixels round its shown cells are
        // worked out (a pixel samples the cells either side of its centre).
        slot.live = slot.image.getBounds();
        if (&mask == &model.state().puffMask)
        {
            const auto& cells = model.state().puffCells;
            const auto cellsInSlot = cells.toFloat().transformedBy (maskToDevice).getSmallestIntegerContainer().expanded (1) - area.getPosition();
            slot.live = cells.isEmpty() ? juce::Rectangle<int>() : cellsInSlot.getIntersection (slot.image.getBounds());
        }

        const auto toMask = maskToDevice.inverted();
        if (maskToDevice.mat01 == 0.0f && maskToDevice.mat10 == 0.0f)
            stretchMask (pixels, mask, maskToDevice, toMask, area, slot.image, &slot.live);
        else
        {
            slot.live = slot.image.getBounds();
            slot.image.clear (slot.image.getBounds());
            juce::Graphics g (slot.image);
            g.setColour (juce::Colours::white);
            g.drawImageTransformed (mask, maskToDevice.translated ((float) -area.getX(), (float) -area.getY()), true);
        }
    }
    return slot.image;
}

const juce::Image& SceneCompositor::maskedPictureFor (const juce::String& name, const juce::Image& mask,
                                                      const juce::AffineTransform& maskToDevice, juce::Rectangle<int>& area)
{
    auto& slot = &mask == &model.state().dissolveMask ? deviceMasks[0] : deviceMasks[1];
    const auto& resampled = deviceMaskFor (mask, maskToDevice, area);

    if (slot.picture != name || ! slot.pictureImage.isValid() || slot.pictureImage.getWidth() != resampled.getWidth()
        || slot.pictureImage.getHeight() != resampled.getHeight())
    {
        // The picture drawn alone into transparent pixels: exactly what it would blend into the cache.
        slot.picture = name;
        slot.pictureImage = juce::Image (juce::Image::ARGB, resampled.getWidth(), resampled.getHeight(), true);
        juce::Graphics g (slot.pictureImage);
        g.addTransform (sceneCacheTransform.translated ((float) -area.getX(), (float) -area.getY()));
        drawLayer (Canvas { g }, name, entry ("box"), {}, 1.0f);
        slot.maskedValid = false;
    }

    if (! slot.maskedValid)
    {
        if (! slot.masked.isValid() || slot.masked.getBounds() != slot.pictureImage.getBounds())
            slot.masked = juce::Image (juce::Image::ARGB, slot.pictureImage.getWidth(), slot.pictureImage.getHeight(), false);

        // As the renderer scales a source pixel by a clip level below 255 (and keeps it at 255).
        const juce::Image::BitmapData m (resampled, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData p (slot.pictureImage, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData out (slot.masked, juce::Image::BitmapData::writeOnly);
        // Outside the mask's live part everything is clear, and only the shown part is kept.
        const auto live = slot.live.getIntersection (slot.masked.getBounds());
        const int liveLeft = live.getX(), liveRight = live.getRight();
        int left = out.width, right = -1, top = out.height, bottom = -1;
        for (int y = live.getY(); y < live.getBottom(); ++y)
        {
            const auto* level = m.getLinePointer (y) + liveLeft * m.pixelStride;
            const auto* in = reinterpret_cast<const juce::uint32*> (p.getLinePointer (y)) + liveLeft;
            auto* o = reinterpret_cast<juce::uint32*> (out.getLinePointer (y)) + liveLeft;
            const int width = liveRight - liveLeft;
            int first = out.width, last = -1;
            jassert (m.pixelStride == 1); // single-channel images hold one byte a pixel
            pixels.maskRow (o, in, level, width, first, last);
            if (last >= 0)
            {
                left = juce::jmin (left, liveLeft + first);
                right = juce::jmax (right, liveLeft + last);
                top = juce::jmin (top, y);
                bottom = y;
            }
        }
        // Fully transparent pixels blend to nothing, so only the part that shows is kept for drawing.
        slot.maskedShown = right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (left, top, right + 1 - left, bottom + 1 - top);
        slot.maskedPart = slot.maskedShown.isEmpty() ? juce::Image() : slot.masked.getClippedImage (slot.maskedShown);
        slot.maskedValid = true;
    }
    if (slot.maskedShown.isEmpty())
        return emptyImage;
    area = slot.maskedShown.translated (area.getX(), area.getY());
    return slot.maskedPart;
}

void SceneCompositor::stretchMask (const pixels::PixelKernels& kernels, const juce::Image& mask,
                                   const juce::AffineTransform& maskToDevice, const juce::AffineTransform& toMask,
                                   juce::Rectangle<int> area, juce::Image& out, const juce::Rectangle<int>* live)
{
    // The masks are only ever stretched, never turned: bilinear weights per column and per row are
    // worked out once, sampling at pixel centres as the renderer does, clamped at the mask's edges,
    // with the edge pixels weighted by how much of them the stretched mask covers.
    const int mw = mask.getWidth(), mh = mask.getHeight();
    const int w = out.getWidth(), h = out.getHeight();
    const float left = maskToDevice.getTranslationX() - (float) area.getX();
    const float top = maskToDevice.getTranslationY() - (float) area.getY();
    const float right = left + (float) mw * maskToDevice.mat00, bottom = top + (float) mh * maskToDevice.mat11;

    const auto xs = stretchTaps (w, mw, toMask.mat00, toMask.mat02 + (float) area.getX() * toMask.mat00, left, right);
    const auto ys = stretchTaps (h, mh, toMask.mat11, toMask.mat12 + (float) area.getY() * toMask.mat11, top, bottom);

    // Separably: each mask row a cell is read from is first stretched across the output's
    // columns, then each output row blends its two stretched rows. Both steps keep whole sums
    // (a stretched value is at most 255 x 256), so the four weighted taps add up as one sum.
    const juce::Image::BitmapData src (mask, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (out, juce::Image::BitmapData::writeOnly);
    int innerLeft = 0, innerRight = 0;
    wholeCoverSpan (xs, innerLeft, innerRight);
    const auto written = live != nullptr ? live->getIntersection (out.getBounds()) : out.getBounds();
    const int liveLeft = written.getX(), liveRight = written.getRight();

    // The two mask rows last stretched; output rows walk down the mask, so each is stretched once.
    std::vector<juce::uint16> stretched[2] = { std::vector<juce::uint16> ((size_t) w), std::vector<juce::uint16> ((size_t) w) };
    int stretchedRow[2] = { -1, -1 };
    auto across = [&] (int row, int keep) -> const juce::uint16* {
        for (int i = 0; i < 2; ++i)
            if (stretchedRow[i] == row)
                return stretched[i].data();
        const int slot = stretchedRow[0] == keep ? 1 : 0;
        stretchedRow[slot] = row;
        const auto* cells = src.getLinePointer (row);
        auto* to = stretched[slot].data();
        for (int x = liveLeft; x < liveRight; ++x)
        {
            const auto& tx = xs[(size_t) x];
            to[x] = (juce::uint16) (cells[tx.i0 * src.pixelStride] * (256 - tx.f) + cells[tx.i1 * src.pixelStride] * tx.f);
        }
        return to;
    };

    for (int y = written.getY(); y < written.getBottom(); ++y)
    {
        const auto& ty = ys[(size_t) y];
        const auto* upper = across (ty.i0, -1);
        const auto* lower = across (ty.i1, ty.i0);
        auto* line = dst.getLinePointer (y);
        auto stretch = [&] (int from, int to, bool covered) {
            for (int x = juce::jmax (from, liveLeft); x < juce::jmin (to, liveRight); ++x)
            {
                const int value = (upper[x] * (256 - ty.f) + lower[x] * ty.f + 0x8000) >> 16;
                // A whole cover keeps the value as it is.
                line[x * dst.pixelStride] = covered ? (juce::uint8) value
                                                    : (juce::uint8) ((value * xs[(size_t) x].cover * ty.cover + 0x8000) >> 16);
            }
        };
        if (ty.cover != 256)
        {
            stretch (0, w, false);
            continue;
        }
        stretch (0, innerLeft, false);
        int x = juce::jmax (innerLeft, liveLeft);
        const int end = juce::jmin (innerRight, liveRight);
        if (dst.pixelStride == 1 && end > x)
        {
            kernels.stretchRow (line + x, upper + x, lower + x, end - x, ty.f);
            x = end;
        }
        stretch (x, end, true);
        stretch (innerRight, w, false);
    }
}

} // namespace tessock::editor
