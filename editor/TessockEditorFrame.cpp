// TessockEditor's frame: the cached scene with the plumes and the haze composed over it in the
// cache's pixels, kept where nothing changed and copied to the window rectangle by rectangle.
#include "editor/TessockEditor.h"

#include "audio/kernels/CpuDispatch.h"

#include <cmath>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

// Eight pixels at a time where the processor has the wider vectors, chosen when running.
#if defined(__GNUC__) && defined(__x86_64__)
 #define TESSOCK_WIDE_BLENDS 1
 #include <immintrin.h>
#else
 #define TESSOCK_WIDE_BLENDS 0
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

#if defined(__SSE2__)
// Four premultiplied pixels over four others in 16-bit lanes: the renderer's products, shifts and
// clamps, four at a time.
inline __m128i blendFour (__m128i s, __m128i d, juce::uint32 weight) noexcept
{
    const __m128i zero = _mm_setzero_si128();
    if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (s, zero)) == 0xffff)
        return d; // blends to the pixels as they were

    __m128i sLo = _mm_unpacklo_epi8 (s, zero), sHi = _mm_unpackhi_epi8 (s, zero);
    if (weight < 256)
    {
        const __m128i scale = _mm_set1_epi16 ((short) weight);
        sLo = _mm_srli_epi16 (_mm_mullo_epi16 (sLo, scale), 8);
        sHi = _mm_srli_epi16 (_mm_mullo_epi16 (sHi, scale), 8);
    }
    const __m128i full = _mm_set1_epi16 (256);
    const __m128i keepLo = _mm_sub_epi16 (full, _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (sLo, 0xff), 0xff));
    const __m128i keepHi = _mm_sub_epi16 (full, _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (sHi, 0xff), 0xff));
    const __m128i dLo = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (d, zero), keepLo), 8);
    const __m128i dHi = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (d, zero), keepHi), 8);
    return _mm_packus_epi16 (_mm_add_epi16 (sLo, dLo), _mm_add_epi16 (sHi, dHi));
}
#endif

inline juce::uint32 blendOne (juce::uint32 v, juce::uint32 d, juce::uint32 weight) noexcept
{
    if (v == 0)
        return d;

    juce::uint32 rb = v & 0x00ff00ffu, ag = (v >> 8) & 0x00ff00ffu;
    if (weight < 256)
    {
        rb = ((rb * weight) >> 8) & 0x00ff00ffu;
        ag = ((ag * weight) >> 8) & 0x00ff00ffu;
    }
    const juce::uint32 keep = 0x100u - (ag >> 16);
    rb += (((d & 0x00ff00ffu) * keep) >> 8) & 0x00ff00ffu;
    ag += ((((d >> 8) & 0x00ff00ffu) * keep) >> 8) & 0x00ff00ffu;
    // Each lane at most 255, as the renderer clamps them.
    rb = (rb | (0x01000100u - ((rb >> 8) & 0x00ff00ffu))) & 0x00ff00ffu;
    ag = (ag | (0x01000100u - ((ag >> 8) & 0x00ff00ffu))) & 0x00ff00ffu;
    return rb | (ag << 8);
}

// Four pixels as the renderer's three-byte pixels (blue, green, red), in three plain stores:
// words gathered in memory first would be reloaded whole, stalling.
inline void packFour (juce::uint8* rgb, juce::uint32 p0, juce::uint32 p1, juce::uint32 p2, juce::uint32 p3) noexcept
{
    const juce::uint32 w0 = (p0 & 0xffffffu) | (p1 << 24), w1 = ((p1 >> 8) & 0xffffu) | (p2 << 16),
                       w2 = ((p2 >> 16) & 0xffu) | (p3 << 8);
    std::memcpy (rgb, &w0, 4);
    std::memcpy (rgb + 4, &w1, 4);
    std::memcpy (rgb + 8, &w2, 4);
}

#if defined(__SSE2__)
// The same from one vector: each pixel's three bytes moved down over the alpha bytes before it.
inline void packFour (juce::uint8* rgb, __m128i four) noexcept
{
    const __m128i lane = _mm_setr_epi32 (0x00ffffff, 0, 0, 0);
    const __m128i packed = _mm_or_si128 (_mm_or_si128 (_mm_and_si128 (four, lane),
                                                       _mm_srli_si128 (_mm_and_si128 (four, _mm_slli_si128 (lane, 4)), 1)),
                                         _mm_or_si128 (_mm_srli_si128 (_mm_and_si128 (four, _mm_slli_si128 (lane, 8)), 2),
                                                       _mm_srli_si128 (_mm_and_si128 (four, _mm_slli_si128 (lane, 12)), 3)));
    _mm_storel_epi64 (reinterpret_cast<__m128i*> (rgb), packed);
    const auto last = (juce::uint32) _mm_cvtsi128_si32 (_mm_srli_si128 (packed, 8));
    std::memcpy (rgb + 8, &last, 4);
}

// The same in fewer steps, writing two bytes past the twelve: only where the next pixel's bytes
// are written after it.
inline void packFourBeforeMore (juce::uint8* rgb, __m128i four) noexcept
{
    // Each half's second pixel moved down over its first one's alpha: six bytes per half.
    const __m128i first = _mm_set_epi32 (0, 0x00ffffff, 0, 0x00ffffff);
    const __m128i six = _mm_or_si128 (_mm_and_si128 (four, first), _mm_srli_epi64 (_mm_and_si128 (four, _mm_slli_epi64 (first, 32)), 8));
    _mm_storel_epi64 (reinterpret_cast<__m128i*> (rgb), six);
    _mm_storel_epi64 (reinterpret_cast<__m128i*> (rgb + 6), _mm_srli_si128 (six, 8));
}
#endif

#if TESSOCK_WIDE_BLENDS
bool hasWideBlends() noexcept
{
    return cpudispatch::wideVectors(); // also lets tests force the four-pixel path
}

// blendFour over eight pixels: the same products, shifts and clamps in each 128-bit half.
__attribute__ ((target ("avx2"))) inline __m256i blendEight (__m256i s, __m256i d, juce::uint32 weight) noexcept
{
    if (_mm256_testz_si256 (s, s))
        return d;

    const __m256i zero = _mm256_setzero_si256();
    __m256i sLo = _mm256_unpacklo_epi8 (s, zero), sHi = _mm256_unpackhi_epi8 (s, zero);
    if (weight < 256)
    {
        const __m256i scale = _mm256_set1_epi16 ((short) weight);
        sLo = _mm256_srli_epi16 (_mm256_mullo_epi16 (sLo, scale), 8);
        sHi = _mm256_srli_epi16 (_mm256_mullo_epi16 (sHi, scale), 8);
    }
    const __m256i full = _mm256_set1_epi16 (256);
    const __m256i keepLo = _mm256_sub_epi16 (full, _mm256_shufflehi_epi16 (_mm256_shufflelo_epi16 (sLo, 0xff), 0xff));
    const __m256i keepHi = _mm256_sub_epi16 (full, _mm256_shufflehi_epi16 (_mm256_shufflelo_epi16 (sHi, 0xff), 0xff));
    const __m256i dLo = _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpacklo_epi8 (d, zero), keepLo), 8);
    const __m256i dHi = _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpackhi_epi8 (d, zero), keepHi), 8);
    return _mm256_packus_epi16 (_mm256_add_epi16 (sLo, dLo), _mm256_add_epi16 (sHi, dHi));
}

// Eight pixels as 24 bytes of blue, green and red: each half's twelve bytes moved to its bottom.
__attribute__ ((target ("avx2"))) inline void packEight (juce::uint8* rgb, __m256i eight) noexcept
{
    const __m256i order = _mm256_setr_epi8 (0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,
                                            0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i packed = _mm256_shuffle_epi8 (eight, order);
    const __m128i lo = _mm256_castsi256_si128 (packed), hi = _mm256_extracti128_si256 (packed, 1);
    // The first store's last four bytes are written over by the second.
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (rgb), lo);
    _mm_storel_epi64 (reinterpret_cast<__m128i*> (rgb + 12), hi);
    const auto last = (juce::uint32) _mm_cvtsi128_si32 (_mm_srli_si128 (hi, 8));
    std::memcpy (rgb + 20, &last, 4);
}

// The whole eights of a row; returns how many pixels were done.
__attribute__ ((target ("avx2"))) int blendRowWide (juce::uint32* dest, const juce::uint32* under, const juce::uint32* source,
                                                    int count, juce::uint32 weight) noexcept
{
    int i = 0;
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (dest + i),
                             blendEight (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (source + i)),
                                         _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (under + i)), weight));
    return i;
}

__attribute__ ((target ("avx2"))) int blendPackRowWide (juce::uint8* rgb, const juce::uint32* under, const juce::uint32* source,
                                                        int count, juce::uint32 weight) noexcept
{
    int i = 0;
    for (; i + 8 <= count; i += 8, rgb += 24)
        packEight (rgb, blendEight (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (source + i)),
                                    _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (under + i)), weight));
    return i;
}

__attribute__ ((target ("avx2"))) int packRowWide (juce::uint8* rgb, const juce::uint32* argb, int count) noexcept
{
    int i = 0;
    for (; i + 8 <= count; i += 8, rgb += 24)
        packEight (rgb, _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (argb + i)));
    return i;
}
#endif

// One picture's part of a frame row: the row's pixels from `left`, in the picture placed at `at`.
void blendIntoRow (juce::uint32* row, int left, int y, int width, const juce::Image& picture,
                   const juce::Image::BitmapData& pixels, juce::Point<int> at, juce::uint32 weight)
{
    const int py = y - at.y;
    if (py < 0 || py >= picture.getHeight())
        return;
    const int x0 = juce::jmax (left, at.x), x1 = juce::jmin (left + width, at.x + picture.getWidth());
    if (x1 <= x0)
        return;
    TessockEditor::blendRow (row + (x0 - left), reinterpret_cast<const juce::uint32*> (pixels.getPixelPointer (x0 - at.x, py)),
                             x1 - x0, weight);
}
} // namespace

void TessockEditor::blendRow (juce::uint32* dest, const juce::uint32* source, int count, juce::uint32 weight) noexcept
{
    blendRow (dest, dest, source, count, weight);
}

void TessockEditor::blendRow (juce::uint32* dest, const juce::uint32* under, const juce::uint32* source, int count,
                              juce::uint32 weight) noexcept
{
    int i = 0;
#if TESSOCK_WIDE_BLENDS
    if (hasWideBlends())
        i = blendRowWide (dest, under, source, count, weight);
#endif
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4)
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + i),
                          blendFour (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (source + i)),
                                     _mm_loadu_si128 (reinterpret_cast<const __m128i*> (under + i)), weight));
#endif
    for (; i < count; ++i)
        dest[i] = blendOne (source[i], under[i], weight);
}

void TessockEditor::blendPackRow (juce::uint8* rgb, const juce::uint32* under, const juce::uint32* source, int count,
                                  juce::uint32 weight) noexcept
{
    int i = 0;
#if TESSOCK_WIDE_BLENDS
    if (hasWideBlends())
    {
        i = blendPackRowWide (rgb, under, source, count, weight);
        rgb += 3 * i;
    }
#endif
#if defined(__SSE2__)
    for (; i + 5 <= count; i += 4, rgb += 12)
        packFourBeforeMore (rgb, blendFour (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (source + i)),
                                            _mm_loadu_si128 (reinterpret_cast<const __m128i*> (under + i)), weight));
    for (; i + 4 <= count; i += 4, rgb += 12)
        packFour (rgb, blendFour (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (source + i)),
                                  _mm_loadu_si128 (reinterpret_cast<const __m128i*> (under + i)), weight));
#endif
    for (; i < count; ++i, rgb += 3)
    {
        const juce::uint32 v = blendOne (source[i], under[i], weight);
        rgb[0] = (juce::uint8) v;
        rgb[1] = (juce::uint8) (v >> 8);
        rgb[2] = (juce::uint8) (v >> 16);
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

bool TessockEditor::placedOnWholePixels (const juce::AffineTransform& t, juce::Point<int>& at) noexcept
{
    // As the renderer decides at its default quality: a translation within 1/8 pixel above whole
    // pixels is a copy, anything else is resampled.
    if (! isTranslation (t))
        return false;
    const int tx = (int) (t.getTranslationX() * 256.0f), ty = (int) (t.getTranslationY() * 256.0f);
    if (((tx | ty) & 224) != 0)
        return false;
    at = { (tx + 128) >> 8, (ty + 128) >> 8 };
    return true;
}

void TessockEditor::blendIntoCache (const juce::Image& picture, juce::Point<int> at, juce::uint32 weight)
{
    const auto placed = (picture.getBounds() + at).getIntersection (sceneCache.getBounds());
    if (cacheClip == nullptr || placed.isEmpty())
        return;

    const juce::Image::BitmapData source (picture, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData cache (sceneCache, juce::Image::BitmapData::readWrite);
    for (const auto& clip : *cacheClip)
    {
        const auto r = clip.getIntersection (placed);
        for (int y = r.getY(); y < r.getBottom(); ++y)
        {
            auto* row = reinterpret_cast<juce::uint32*> (cache.getPixelPointer (r.getX(), y));
            blendRow (row, row, reinterpret_cast<const juce::uint32*> (source.getPixelPointer (r.getX() - at.x, y - at.y)),
                      r.getWidth(), weight);
        }
    }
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

    // Row by row: the cache's row, the plumes and the haze blended over it, packed into the
    // frame's three-byte pixels (which the window takes with a plain copy).
    struct Overlay
    {
        const juce::Image* picture;
        juce::Point<int> at;
        juce::uint32 weight;
    };
    Overlay plumes[2];
    int count = 0;
    if (shownPlume > 0.0f)
        for (const auto& layer : plumeLayers)
            if (layer.image.isValid() && layer.area.intersects (area))
                plumes[count++] = { &layer.image, layer.area.getPosition(), 256u };
    std::optional<juce::Image::BitmapData> plumePixels[2];
    for (int i = 0; i < count; ++i)
        plumePixels[i].emplace (*plumes[i].picture, juce::Image::BitmapData::readOnly);

    // The haze's part of the area.
    juce::Rectangle<int> hazed;
    std::optional<juce::Image::BitmapData> hazePixels;
    if (hazeLayer.image != nullptr && hazeLayer.blit)
    {
        hazed = area.getIntersection (hazeLayer.image->getBounds() + hazeLayer.offset);
        if (! hazed.isEmpty())
            hazePixels.emplace (*hazeLayer.image, juce::Image::BitmapData::readOnly);
    }

    const int width = area.getWidth();
    frameRow.resize ((size_t) width);
    auto* row = frameRow.data();
    const juce::Image::BitmapData cache (sceneCache, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData frame (sceneFrame, juce::Image::BitmapData::writeOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        const auto* under = reinterpret_cast<const juce::uint32*> (cache.getPixelPointer (area.getX(), y));
        bool plumed = false;
        for (int i = 0; i < count; ++i)
        {
            const auto& layer = plumes[i];
            if (y < layer.at.y || y >= layer.at.y + layer.picture->getHeight())
                continue;
            if (! plumed)
                std::memcpy (row, under, (size_t) width * sizeof (juce::uint32));
            plumed = true;
            blendIntoRow (row, area.getX(), y, width, *layer.picture, *plumePixels[i], layer.at, layer.weight);
        }
        if (plumed)
            under = row;

        if (y >= hazed.getY() && y < hazed.getBottom())
        {
            // The haze blended and packed in one pass; the rest of the row packed as it is.
            const int left = hazed.getX() - area.getX(), right = hazed.getRight() - area.getX();
            auto* out = frame.getPixelPointer (area.getX(), y);
            packRow (out, under, left);
            blendPackRow (out + 3 * left, under + left,
                          reinterpret_cast<const juce::uint32*> (hazePixels->getPixelPointer (hazed.getX() - hazeLayer.offset.x,
                                                                                              y - hazeLayer.offset.y)),
                          right - left, hazeLayer.weight);
            packRow (out + 3 * right, under + right, width - right);
            continue;
        }
        packRow (frame.getPixelPointer (area.getX(), y), under, width);
    }

    if (hazeLayer.image == nullptr || hazeLayer.blit)
        return;

    juce::Graphics g (sceneFrame);
    g.reduceClipRegion (area);
    g.addTransform (sceneCacheTransform);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    const auto drift = hazeOffset (shownHazeClock);
    drawLayer (g, "haze", entry ("haze"), juce::AffineTransform::translation (drift.x, drift.y),
               hazeAlpha (shownHazeClock) * shownHaze);
}

void TessockEditor::packRow (juce::uint8* rgb, const juce::uint32* argb, int count) noexcept
{
    // The renderer's three-byte pixels hold blue, green and red: four pixels make three words.
    int i = 0;
#if TESSOCK_WIDE_BLENDS
    if (hasWideBlends())
    {
        i = packRowWide (rgb, argb, count);
        rgb += 3 * i;
    }
#endif
#if defined(__SSE2__)
    for (; i + 5 <= count; i += 4, rgb += 12)
        packFourBeforeMore (rgb, _mm_loadu_si128 (reinterpret_cast<const __m128i*> (argb + i)));
#endif
    for (; i + 4 <= count; i += 4, rgb += 12)
    {
#if defined(__SSE2__)
        packFour (rgb, _mm_loadu_si128 (reinterpret_cast<const __m128i*> (argb + i)));
#else
        packFour (rgb, argb[i], argb[i + 1], argb[i + 2], argb[i + 3]);
#endif
    }
    for (; i < count; ++i, rgb += 3)
    {
        const juce::uint32 v = argb[i];
        rgb[0] = (juce::uint8) v;
        rgb[1] = (juce::uint8) (v >> 8);
        rgb[2] = (juce::uint8) (v >> 16);
    }
}

void TessockEditor::paintFrame (juce::Graphics& g)
{
    const auto content = getContentBounds();
    const float k = sceneCacheScale;
    if (! sceneFrame.isValid() || sceneFrame.getBounds() != sceneCache.getBounds())
    {
        sceneFrame = juce::Image (juce::Image::RGB, sceneCache.getWidth(), sceneCache.getHeight(), false);
        sceneFrameDirty = content;
    }

    auto toFrame = [this] (juce::Rectangle<int> r)
    {
        return r.toFloat().transformedBy (sceneCacheTransform).getSmallestIntegerContainer()
            .getIntersection (sceneFrame.getBounds());
    };

    // A plume step changes the frame only where a plume was drawn or is now.
    {
        juce::RectangleList<int> before;
        for (const auto& layer : plumeLayers)
            before.add (layer.shown);
        if (updatePlumeLayers())
        {
            for (const auto& layer : plumeLayers)
                before.add (layer.shown);
            for (const auto& r : before)
                markFrameStale (r.toFloat().transformedBy (sceneCacheTransform.inverted()).getSmallestIntegerContainer()
                                    .getIntersection (content));
        }
    }

    juce::RectangleList<int> changed (sceneFrameDirty);
    changed.clipTo (g.getClipBounds());
    if (! changed.isEmpty())
    {
        const auto hazeLayer = placeHaze (g);
        for (const auto& r : changed)
            composeFrame (toFrame (r), hazeLayer);
        sceneFrameDirty.subtract (changed);
    }

    const auto toWindow = juce::AffineTransform::scale (1.0f / k).translated ((float) content.getX(), (float) content.getY());
    if (! isWhole (k))
    {
        sceneRepainted.clear();
        g.drawImageTransformed (sceneFrame, toWindow);
        return;
    }

    // The renderer clips a picture to a region of many rectangles line by line against each of
    // them; copied one repainted rectangle at a time, each copy is clipped to a few.
    juce::RectangleList<int> repainted (sceneRepainted);
    repainted.clipTo (g.getClipBounds());
    sceneRepainted.subtract (g.getClipBounds());
    for (const auto& r : repainted)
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
    for (const auto& r : repainted)
        g.excludeClipRegion (r);
    if (! g.isClipEmpty())
        g.drawImageTransformed (sceneFrame, toWindow);
}
