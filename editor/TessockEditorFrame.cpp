// TessockEditor's frame: the cached scene with the plumes and the haze composed over it in the
// cache's pixels, kept where nothing changed and copied to the window rectangle by rectangle.
#include "editor/TessockEditor.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
bool isWhole (float v) { return v == std::round (v); }

// Within the error the software renderer allows before it resamples a picture instead of copying it.
bool isTranslation (const juce::AffineTransform& t)
{
    constexpr float error = 0.002f;
    return std::abs (t.mat01) < error && std::abs (t.mat10) < error && std::abs (t.mat00 - 1.0f) < error
           && std::abs (t.mat11 - 1.0f) < error;
}

// The renderer rounds a translation through 1/256 pixel steps.
int wholeOffset (float v) { return ((int) (v * 256.0f) + 128) >> 8; }

void blendImage (const juce::Image& source, juce::Point<int> at, juce::Image& frame, juce::Rectangle<int> area,
                 juce::uint32 weight)
{
    const auto r = area.getIntersection (source.getBounds() + at);
    if (r.isEmpty())
        return;

    const juce::Image::BitmapData from (source, r.getX() - at.x, r.getY() - at.y, r.getWidth(), r.getHeight());
    juce::Image::BitmapData to (frame, r.getX(), r.getY(), r.getWidth(), r.getHeight(), juce::Image::BitmapData::readWrite);
    for (int y = 0; y < r.getHeight(); ++y)
        TessockEditor::blendRow (reinterpret_cast<juce::uint32*> (to.getLinePointer (y)),
                                 reinterpret_cast<const juce::uint32*> (from.getLinePointer (y)), r.getWidth(), weight);
}
} // namespace

void TessockEditor::blendRow (juce::uint32* dest, const juce::uint32* source, int count, juce::uint32 weight) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    // Four pixels at a time in 16-bit lanes: the same products, shifts and clamps as one at a time.
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16 (256);
    const __m128i scale = _mm_set1_epi16 ((short) weight);
    for (; i + 4 <= count; i += 4)
    {
        const __m128i s = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (source + i));
        if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (s, zero)) == 0xffff)
            continue; // blends to the pixels as they were

        __m128i sLo = _mm_unpacklo_epi8 (s, zero), sHi = _mm_unpackhi_epi8 (s, zero);
        if (weight < 256)
        {
            sLo = _mm_srli_epi16 (_mm_mullo_epi16 (sLo, scale), 8);
            sHi = _mm_srli_epi16 (_mm_mullo_epi16 (sHi, scale), 8);
        }
        const __m128i keepLo = _mm_sub_epi16 (full, _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (sLo, 0xff), 0xff));
        const __m128i keepHi = _mm_sub_epi16 (full, _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (sHi, 0xff), 0xff));

        auto* d = reinterpret_cast<__m128i*> (dest + i);
        const __m128i dv = _mm_loadu_si128 (d);
        const __m128i dLo = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (dv, zero), keepLo), 8);
        const __m128i dHi = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (dv, zero), keepHi), 8);
        _mm_storeu_si128 (d, _mm_packus_epi16 (_mm_add_epi16 (sLo, dLo), _mm_add_epi16 (sHi, dHi)));
    }
#endif
    for (; i < count; ++i)
    {
        const juce::uint32 v = source[i];
        if (v == 0)
            continue;

        juce::uint32 rb = v & 0x00ff00ffu, ag = (v >> 8) & 0x00ff00ffu;
        if (weight < 256)
        {
            rb = ((rb * weight) >> 8) & 0x00ff00ffu;
            ag = ((ag * weight) >> 8) & 0x00ff00ffu;
        }
        const juce::uint32 keep = 0x100u - (ag >> 16);
        const juce::uint32 d = dest[i];
        rb += (((d & 0x00ff00ffu) * keep) >> 8) & 0x00ff00ffu;
        ag += ((((d >> 8) & 0x00ff00ffu) * keep) >> 8) & 0x00ff00ffu;
        // Each lane at most 255, as the renderer clamps them.
        rb = (rb | (0x01000100u - ((rb >> 8) & 0x00ff00ffu))) & 0x00ff00ffu;
        ag = (ag | (0x01000100u - ((ag >> 8) & 0x00ff00ffu))) & 0x00ff00ffu;
        dest[i] = rb | (ag << 8);
    }
}

juce::uint32 TessockEditor::weightFor (float opacity) noexcept
{
    // The renderer takes the opacity as a colour's alpha and weights by one more; along a run of
    // pixels it weights by that times 255 / 256, and copies unweighted from 254 up. (The first
    // pixel of each run gets the weight itself, at most a level apart.)
    const juce::uint32 alpha = juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, opacity)).getAlpha();
    const juce::uint32 weight = (255u * (alpha + 1u)) >> 8;
    return weight >= 0xfeu ? 256u : weight;
}

void TessockEditor::copyPixels (const juce::Image& from, juce::Image& to, juce::Rectangle<int> area)
{
    area = area.getIntersection (from.getBounds()).getIntersection (to.getBounds());
    if (area.isEmpty())
        return;

    jassert (from.getFormat() == to.getFormat());
    const juce::Image::BitmapData source (from, area.getX(), area.getY(), area.getWidth(), area.getHeight());
    juce::Image::BitmapData dest (to, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                  juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < area.getHeight(); ++y)
        std::memcpy (dest.getLinePointer (y), source.getLinePointer (y), (size_t) (area.getWidth() * source.pixelStride));
}

TessockEditor::HazePlacement TessockEditor::placeHaze (juce::Graphics& g)
{
    HazePlacement placed;
    const float opacity = hazeAlpha (shownHazeClock) * shownHaze;
    const auto rect = entry ("haze");
    const auto* picture = artSet.find ("haze");
    if (picture == nullptr || rect.getWidth() <= 0.0f || rect.getHeight() <= 0.0f || opacity <= 0.0f)
        return placed;

    placed.displayScale = artSet.displayScale (g);
    const auto& image = picture->getImage (placed.displayScale);
    if (! image.isValid())
        return placed;

    placed.image = &image;
    const auto drift = hazeOffset (shownHazeClock);
    const auto t = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                       .getTransformToFit (image.getBounds().toFloat(), rect)
                       .followedBy (juce::AffineTransform::translation (drift.x, drift.y))
                       .followedBy (designTransform())
                       .followedBy (sceneCacheTransform);

    // The haze is drawn at low quality, so a translation lands on whole pixels: a weighted copy.
    if (image.getFormat() == juce::Image::ARGB && isTranslation (t))
    {
        placed.blit = true;
        placed.offset = { wholeOffset (t.getTranslationX()), wholeOffset (t.getTranslationY()) };
        placed.weight = weightFor (juce::jmin (opacity, 1.0f));
    }
    return placed;
}

void TessockEditor::composeFrame (juce::Rectangle<int> area, const HazePlacement& hazeLayer)
{
    area = area.getIntersection (sceneFrame.getBounds());
    if (area.isEmpty())
        return;

    copyPixels (sceneCache, sceneFrame, area);

    if (shownPlume > 0.0f)
        for (const auto& layer : plumeLayers)
            if (layer.image.isValid())
                blendImage (layer.image, layer.area.getPosition(), sceneFrame, area, 256u);

    if (hazeLayer.image == nullptr)
        return;

    if (hazeLayer.blit)
    {
        blendImage (*hazeLayer.image, hazeLayer.offset, sceneFrame, area, hazeLayer.weight);
        return;
    }

    juce::Graphics g (sceneFrame);
    g.reduceClipRegion (area);
    g.addTransform (sceneCacheTransform);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    const auto drift = hazeOffset (shownHazeClock);
    drawLayer (g, "haze", entry ("haze"), juce::AffineTransform::translation (drift.x, drift.y),
               hazeAlpha (shownHazeClock) * shownHaze);
}

void TessockEditor::paintFrame (juce::Graphics& g)
{
    const auto content = getContentBounds();
    const float k = sceneCacheScale;
    if (! sceneFrame.isValid() || sceneFrame.getBounds() != sceneCache.getBounds())
    {
        sceneFrame = juce::Image (juce::Image::ARGB, sceneCache.getWidth(), sceneCache.getHeight(), false);
        sceneFrameDirty = content;
    }

    auto toFrame = [this] (juce::Rectangle<int> r)
    {
        return r.toFloat().transformedBy (sceneCacheTransform).getSmallestIntegerContainer()
            .getIntersection (sceneFrame.getBounds());
    };

    juce::RectangleList<int> changed (sceneFrameDirty);
    changed.clipTo (g.getClipBounds());
    if (! changed.isEmpty())
    {
        if (shownPlume > 0.0f)
            updatePlumeLayers();
        const auto hazeLayer = placeHaze (g);
        for (const auto& r : changed)
            composeFrame (toFrame (r), hazeLayer);
        sceneFrameDirty.subtract (changed);
    }

    const auto toWindow = juce::AffineTransform::scale (1.0f / k).translated ((float) content.getX(), (float) content.getY());
    if (! isWhole (k))
    {
        g.drawImageTransformed (sceneFrame, toWindow);
        return;
    }

    // The renderer clips a picture to a region of many rectangles line by line against each of
    // them; copied one changed rectangle at a time, each copy is clipped to a few.
    for (const auto& r : changed)
    {
        juce::Graphics::ScopedSaveState state (g);
        if (g.reduceClipRegion (r))
        {
            const auto part = toFrame (r);
            g.drawImageTransformed (sceneFrame.getClippedImage (part),
                                    juce::AffineTransform::translation ((float) part.getX(), (float) part.getY())
                                        .followedBy (toWindow));
        }
    }

    juce::Graphics::ScopedSaveState state (g);
    for (const auto& r : changed)
        g.excludeClipRegion (r);
    if (! g.isClipEmpty())
        g.drawImageTransformed (sceneFrame, toWindow);
}
