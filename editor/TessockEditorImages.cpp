// TessockEditor's single-channel scene images: the equalised dissolve noise with its calm zone,
// the cheek field, and the two clip masks computed from them.
#include "editor/TessockEditor.h"
#include "editor/TessockEditorLanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
const juce::Image emptyImage;

// Normalised elliptical distance of p from the centre of the ellipse inscribed in r.
float ellipseDistance (juce::Point<float> p, juce::Rectangle<float> r)
{
    const float u = (p.x - r.getCentreX()) / (r.getWidth() * 0.5f);
    const float v = (p.y - r.getCentreY()) / (r.getHeight() * 0.5f);
    return std::sqrt (u * u + v * v);
}

juce::uint8 toByte (float value)
{
    return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (value));
}

// The masks' cells: half the design resolution of the box, at least 8 x 8, each standing for the
// design point at its centre.
struct MaskCells
{
    explicit MaskCells (juce::Rectangle<float> b)
        : box (b), w (juce::jmax (8, (int) std::nearbyint (b.getWidth() / 2.0f))),
          h (juce::jmax (8, (int) std::nearbyint (b.getHeight() / 2.0f)))
    {
    }

    juce::Point<float> point (int x, int y) const
    {
        return { box.getX() + ((float) x + 0.5f) * box.getWidth() / (float) w,
                 box.getY() + ((float) y + 0.5f) * box.getHeight() / (float) h };
    }

    juce::Rectangle<float> box;
    int w, h;
};

template <typename Fn>
void forEachCell (juce::Image& image, Fn&& fn)
{
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < data.height; ++y)
    {
        auto* line = data.getLinePointer (y);
        for (int x = 0; x < data.width; ++x)
            fn (x, y, line[x * data.pixelStride]);
    }
}
} // namespace

void TessockEditor::buildSceneImages()
{
    const MaskCells cells (entry ("box"));
    const int w = cells.w, h = cells.h;
    auto cellPoint = [&cells] (int x, int y) { return cells.point (x, y); };

    // Three octaves of value noise.
    std::vector<float> sums ((size_t) (w * h), 0.0f);
    juce::Random noiseRandom (0x4E4F4953);
    for (int octave = 0; octave < 3; ++octave)
    {
        const int gx = 5 << octave;
        const int gy = juce::jmax (2, (gx * h) / w);
        std::vector<float> grid ((size_t) ((gx + 1) * (gy + 1)));
        for (auto& value : grid)
            value = noiseRandom.nextFloat();

        auto at = [&grid, gx] (int ix, int iy) { return grid[(size_t) (iy * (gx + 1) + ix)]; };
        auto s = [] (float u) { return u * u * (3.0f - 2.0f * u); };
        const float weight = 1.0f / (float) (1 << octave);

        for (int y = 0; y < h; ++y)
        {
            const float fy = (float) y / (float) h * (float) gy;
            const int iy = (int) fy;
            const float sy = s (fy - (float) iy);
            for (int x = 0; x < w; ++x)
            {
                const float fx = (float) x / (float) w * (float) gx;
                const int ix = (int) fx;
                const float sx = s (fx - (float) ix);
                const float top = juce::jmap (sx, at (ix, iy), at (ix + 1, iy));
                const float bottom = juce::jmap (sx, at (ix, iy + 1), at (ix + 1, iy + 1));
                sums[(size_t) (y * w + x)] += juce::jmap (sy, top, bottom) * weight;
            }
        }
    }

    // Equalise to an even spread over 0..255.
    std::vector<float> sorted (sums);
    std::sort (sorted.begin(), sorted.end());
    const float spread = 255.0f / (float) juce::jmax (w * h - 1, 1);

    const auto calm = entry ("cigarettes");
    const bool hasCalm = calm.getWidth() > 0.0f && calm.getHeight() > 0.0f;

    dissolveNoise = juce::Image (juce::Image::SingleChannel, w, h, false);
    forEachCell (dissolveNoise, [&] (int x, int y, juce::uint8& cell)
    {
        const float sum = sums[(size_t) (y * w + x)];
        const auto k = std::lower_bound (sorted.begin(), sorted.end(), sum) - sorted.begin();
        float n = (float) juce::roundToInt ((float) k * spread);

        // Flat mid-grey over the cigarettes, so they swap all at once mid-dissolve.
        if (hasCalm)
        {
            const float u = 1.0f - smoothstep ((ellipseDistance (cellPoint (x, y), calm) - 0.75f) * 2.0f);
            n = (float) juce::roundToInt (n + (128.0f - n) * u);
        }
        cell = toByte (n);
    });

    dissolveMask = juce::Image (juce::Image::SingleChannel, w, h, true);

    buildCheekField (shownLevel);
    puffMask = juce::Image (juce::Image::SingleChannel, w, h, true);
}

juce::Rectangle<float> TessockEditor::cheekEntry (const char* side, int level) const
{
    // Each level's face has its cheeks in its own place; a level without its own entry uses the
    // common one.
    const auto own = entry ("puffCheek" + juce::String (side) + juce::String (20 * level));
    return own.isEmpty() ? entry ("puffCheek" + juce::String (side)) : own;
}

juce::String TessockEditor::puffName (int level) const
{
    const auto own = "puff" + juce::String (20 * level);
    return artSet.find (own) != nullptr ? own : juce::String ("puff");
}

bool TessockEditor::buildCheekField (int level)
{
    const MaskCells cells (entry ("box"));
    const int w = cells.w, h = cells.h;
    auto cellPoint = [&cells] (int x, int y) { return cells.point (x, y); };

    const juce::Rectangle<float> cheeks[] = { cheekEntry ("L", level), cheekEntry ("R", level) };
    if (cheekField.isValid() && cheeks[0] == cheekFieldCheeks[0] && cheeks[1] == cheekFieldCheeks[1])
        return false;
    cheekFieldCheeks[0] = cheeks[0];
    cheekFieldCheeks[1] = cheeks[1];

    std::vector<juce::Rectangle<float>> keeps;
    for (int i = 0;; ++i)
    {
        const auto keep = entry ("puffKeep" + juce::String (i));
        if (keep.getWidth() <= 0.0f || keep.getHeight() <= 0.0f)
            break;
        keeps.push_back (keep);
    }

    cheekField = juce::Image (juce::Image::SingleChannel, w, h, false);
    forEachCell (cheekField, [&] (int x, int y, juce::uint8& cell)
    {
        const auto p = cellPoint (x, y);
        float d = 1.0f;
        for (const auto& cheek : cheeks)
            if (cheek.getWidth() > 0.0f && cheek.getHeight() > 0.0f)
                d = juce::jmin (d, ellipseDistance (p, cheek));

        for (const auto& keep : keeps)
        {
            const float g = juce::jmax (juce::jmax (p.y - keep.getBottom(), keep.getY() - p.y),
                                        juce::jmax (p.x - keep.getRight(), keep.getX() - p.x))
                            / 6.0f;
            d = juce::jmax (d, 1.0f - smoothstep (g));
        }
        cell = toByte (juce::jlimit (0.0f, 1.0f, d) * 255.0f);
    });

    return true;
}

const juce::Image& TessockEditor::deviceMaskFor (const juce::Image& mask, const juce::AffineTransform& maskToDevice,
                                                juce::Rectangle<int>& area)
{
    auto& slot = &mask == &dissolveMask ? deviceMasks[0] : deviceMasks[1];
    const int version = &mask == &dissolveMask ? dissolveMaskVersion : puffMaskVersion;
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
        if (&mask == &puffMask)
            slot.live = puffCells.isEmpty() ? juce::Rectangle<int>()
                                            : (puffCells.toFloat().transformedBy (maskToDevice).getSmallestIntegerContainer().expanded (1)
                                               - area.getPosition()).getIntersection (slot.image.getBounds());

        const auto toMask = maskToDevice.inverted();
        if (maskToDevice.mat01 == 0.0f && maskToDevice.mat10 == 0.0f)
            stretchMask (mask, maskToDevice, toMask, area, slot.image, &slot.live);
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

const juce::Image& TessockEditor::maskedPictureFor (const juce::String& name, const juce::Image& mask,
                                                   const juce::AffineTransform& maskToDevice, juce::Rectangle<int>& area)
{
    auto& slot = &mask == &dissolveMask ? deviceMasks[0] : deviceMasks[1];
    const auto& resampled = deviceMaskFor (mask, maskToDevice, area);

    if (slot.picture != name || ! slot.pictureImage.isValid() || slot.pictureImage.getWidth() != resampled.getWidth()
        || slot.pictureImage.getHeight() != resampled.getHeight())
    {
        // The picture drawn alone into transparent pixels: exactly what it would blend into the cache.
        slot.picture = name;
        slot.pictureImage = juce::Image (juce::Image::ARGB, resampled.getWidth(), resampled.getHeight(), true);
        juce::Graphics g (slot.pictureImage);
        g.addTransform (sceneCacheTransform.translated ((float) -area.getX(), (float) -area.getY()));
        const juce::ScopedValueSetter<const juce::RectangleList<int>*> notTheCache (cacheClip, nullptr);
        drawLayer (g, name, entry ("box"), {}, 1.0f);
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
            int x = 0;
#if defined(__SSE2__)
            // Four pixels at a time, a level of 255 taken as 256 so it keeps the pixel as it is.
            if (m.pixelStride == 1)
            {
                const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16 (1), top255 = _mm_set1_epi16 (255);
                for (; x + 4 <= width; x += 4)
                {
                    juce::uint32 four;
                    std::memcpy (&four, level + x, 4);
                    __m128i k = _mm_unpacklo_epi8 (_mm_cvtsi32_si128 ((int) four), zero);
                    k = _mm_add_epi16 (k, _mm_and_si128 (_mm_cmpeq_epi16 (k, top255), one));
                    k = _mm_unpacklo_epi16 (k, k);
                    const __m128i v = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (in + x));
                    const __m128i lo = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (v, zero), _mm_unpacklo_epi32 (k, k)), 8);
                    const __m128i hi = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (v, zero), _mm_unpackhi_epi32 (k, k)), 8);
                    const __m128i result = _mm_packus_epi16 (lo, hi);
                    _mm_storeu_si128 (reinterpret_cast<__m128i*> (o + x), result);
                    const int clear = _mm_movemask_epi8 (_mm_cmpeq_epi32 (result, zero));
                    if (clear != 0xffff)
                    {
                        for (int i = 0; i < 4; ++i)
                            if (((clear >> (4 * i)) & 0xf) != 0xf)
                            {
                                first = juce::jmin (first, x + i);
                                last = x + i;
                            }
                    }
                }
            }
#endif
            for (; x < width; ++x)
            {
                const juce::uint32 k = level[x * m.pixelStride], v = in[x];
                o[x] = k >= 255 ? v
                                : (((v & 0x00ff00ffu) * k >> 8) & 0x00ff00ffu) | ((((v >> 8) & 0x00ff00ffu) * k) & 0xff00ff00u);
                if (o[x] != 0)
                {
                    first = juce::jmin (first, x);
                    last = x;
                }
            }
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

void TessockEditor::stretchMask (const juce::Image& mask, const juce::AffineTransform& maskToDevice,
                                 const juce::AffineTransform& toMask, juce::Rectangle<int> area, juce::Image& out,
                                 const juce::Rectangle<int>* live)
{
    // The masks are only ever stretched, never turned: bilinear weights per column and per row are
    // worked out once, sampling at pixel centres as the renderer does, clamped at the mask's edges,
    // with the edge pixels weighted by how much of them the stretched mask covers.
    const int mw = mask.getWidth(), mh = mask.getHeight();
    const int w = out.getWidth(), h = out.getHeight();
    const float left = maskToDevice.getTranslationX() - (float) area.getX();
    const float top = maskToDevice.getTranslationY() - (float) area.getY();
    const float right = left + (float) mw * maskToDevice.mat00, bottom = top + (float) mh * maskToDevice.mat11;

    struct Tap { int i0, i1, f, cover; };
    auto taps = [] (int count, int size, float scale, float offset, float lo, float hi)
    {
        std::vector<Tap> result ((size_t) count);
        for (int d = 0; d < count; ++d)
        {
            const float source = ((float) d + 0.5f) * scale + offset - 0.5f;
            const int hiRes = juce::roundToInt (source * 256.0f);
            int i0 = hiRes >> 8, f = hiRes & 255;
            int i1 = i0 + 1;
            if (i0 < 0) { i0 = i1 = 0; f = 0; }
            if (i1 > size - 1) { i0 = juce::jmin (i0, size - 1); i1 = i0; f = 0; }
            const float inside = juce::jlimit (0.0f, 1.0f, juce::jmin (hi, (float) d + 1.0f) - juce::jmax (lo, (float) d));
            result[(size_t) d] = { i0, i1, f, juce::roundToInt (inside * 256.0f) };
        }
        return result;
    };
    const auto xs = taps (w, mw, toMask.mat00, toMask.mat02 + (float) area.getX() * toMask.mat00, left, right);
    const auto ys = taps (h, mh, toMask.mat11, toMask.mat12 + (float) area.getY() * toMask.mat11, top, bottom);

    // Separably: each mask row a cell is read from is first stretched across the output's
    // columns, then each output row blends its two stretched rows. Both steps keep whole sums
    // (a stretched value is at most 255 x 256), so the four weighted taps add up as one sum.
    const juce::Image::BitmapData src (mask, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (out, juce::Image::BitmapData::writeOnly);
    // The columns between the first and last whole cover.
    int innerLeft = 0, innerRight = w;
    while (innerLeft < w && xs[(size_t) innerLeft].cover != 256)
        ++innerLeft;
    while (innerRight > innerLeft && xs[(size_t) innerRight - 1].cover != 256)
        --innerRight;
    for (int x = innerLeft; x < innerRight; ++x)
        if (xs[(size_t) x].cover != 256)
        {
            innerLeft = innerRight = 0; // never for a stretch, but kept exact
            break;
        }
    const auto written = live != nullptr ? live->getIntersection (out.getBounds()) : out.getBounds();
    const int liveLeft = written.getX(), liveRight = written.getRight();

    // The two mask rows last stretched; output rows walk down the mask, so each is stretched once.
    std::vector<juce::uint16> stretched[2] = { std::vector<juce::uint16> ((size_t) w), std::vector<juce::uint16> ((size_t) w) };
    int stretchedRow[2] = { -1, -1 };
    auto across = [&] (int row, int keep) -> const juce::uint16*
    {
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
        auto stretch = [&] (int from, int to, bool covered)
        {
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
#if defined(__SSE2__)
        // Sixteen pixels at a time in 16-bit lanes.
        if (dst.pixelStride == 1)
        {
            const __m128i a = _mm_set1_epi16 ((short) (256 - ty.f)), b = _mm_set1_epi16 ((short) ty.f);
            auto eight = [&] (int at)
            {
                return tessocklanes::roundedSum (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (upper + at)),
                                                 _mm_loadu_si128 (reinterpret_cast<const __m128i*> (lower + at)), a, b);
            };
            for (; x + 16 <= end; x += 16)
                _mm_storeu_si128 (reinterpret_cast<__m128i*> (line + x), _mm_packus_epi16 (eight (x), eight (x + 8)));
        }
#endif
        stretch (x, end, true);
        stretch (innerRight, w, false);
    }
}

void TessockEditor::updateDissolveMask (float progress)
{
    if (! dissolveMask.isValid() || ! dissolveNoise.isValid())
        return;

    ++dissolveMaskVersion;
    // A cell's level depends on its noise byte alone, so each of the 256 is worked out once.
    const float b = progress * 1.2f * 255.0f - 25.5f;
    juce::uint8 levels[256];
    for (int n = 0; n < 256; ++n)
        levels[n] = toByte ((b - (float) n) * 6.0f + 128.0f);
    // Row by row through plain pointers: this runs on every step of a dissolve.
    const juce::Image::BitmapData noise (dissolveNoise, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData cells (dissolveMask, juce::Image::BitmapData::readWrite);
    const int w = juce::jmin (noise.width, cells.width), h = juce::jmin (noise.height, cells.height);
    const int noiseStride = noise.pixelStride, cellStride = cells.pixelStride;
    for (int y = 0; y < h; ++y)
    {
        const auto* from = noise.getLinePointer (y);
        auto* to = cells.getLinePointer (y);
        for (int x = 0; x < w; ++x)
            to[x * cellStride] = levels[from[x * noiseStride]];
    }
}

void TessockEditor::updatePuffMask (float amount)
{
    if (! puffMask.isValid() || ! cheekField.isValid())
        return;

    ++puffMaskVersion;
    puffAreas[0] = puffAreas[1] = {};
    puffCells = {};
    if (amount <= 0.0f)
    {
        puffMask.clear (puffMask.getBounds());
        return;
    }

    const float lo = 0.5f * amount;
    const float width = (lo + 0.3f) - lo;
    // A cell's level depends on its field byte alone, so each of the 256 is worked out once.
    juce::uint8 levels[256];
    for (int v = 0; v < 256; ++v)
        levels[v] = toByte (juce::jlimit (0.0f, 1.0f, 1.0f - smoothstep (((float) v / 255.0f - lo) / width)) * 255.0f);
    const juce::Image::BitmapData field (cheekField, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData puffCellData (puffMask, juce::Image::BitmapData::readWrite);
    const int w = puffMask.getWidth(), h = puffMask.getHeight();
    int x0[2] = { w, w }, x1[2] = { -1, -1 }, y0[2] = { h, h }, y1[2] = { -1, -1 };
    // Row by row through plain pointers, each half of a row (a cheek's side) keeping just its
    // first and last shown cell: this runs on every step of a puff.
    const int fieldStride = field.pixelStride, cellStride = puffCellData.pixelStride;
    const int half = (w + 1) / 2; // cells left of it have 2 x < w
    for (int y = 0; y < juce::jmin (h, field.height); ++y)
    {
        const auto* from = field.getLinePointer (y);
        auto* to = puffCellData.getLinePointer (y);
        for (int side = 0; side < 2; ++side)
        {
            const int begin = side == 0 ? 0 : half, end = side == 0 ? half : juce::jmin (w, field.width);
            int first = end, last = -1;
            for (int x = begin; x < end; ++x)
            {
                const auto cell = levels[from[x * fieldStride]];
                to[x * cellStride] = cell;
                if (cell != 0)
                {
                    first = juce::jmin (first, x);
                    last = x;
                }
            }
            if (last >= 0)
            {
                x0[side] = juce::jmin (x0[side], first);
                x1[side] = juce::jmax (x1[side], last);
                y0[side] = juce::jmin (y0[side], y);
                y1[side] = y;
            }
        }
    }
    juce::Rectangle<int> shown[2];
    for (int i = 0; i < 2; ++i)
        if (x1[i] >= 0)
            shown[i] = { x0[i], y0[i], x1[i] + 1 - x0[i], y1[i] + 1 - y0[i] };

    // Each cheek's cells that show, widened by the cell either side the stretched mask blends in.
    const auto box = entry ("box");
    for (int i = 0; i < 2; ++i)
        if (! shown[i].isEmpty())
        {
            const auto cells = shown[i].expanded (1);
            puffCells = puffCells.isEmpty() ? cells : puffCells.getUnion (cells);
            puffAreas[i] = { box.getX() + (float) cells.getX() * box.getWidth() / (float) w,
                             box.getY() + (float) cells.getY() * box.getHeight() / (float) h,
                             (float) cells.getWidth() * box.getWidth() / (float) w,
                             (float) cells.getHeight() * box.getHeight() / (float) h };
            puffAreas[i] = puffAreas[i].getIntersection (box);
        }
}
