// The scene's frame: the cached scene with the plumes and the haze composed over it in the
// cache's pixels, kept where nothing changed and copied to the window rectangle by rectangle.
#include "editor/compositor/SceneCompositor.h"

#include <cmath>
#include <cstring>
#include <optional>

namespace tessock::editor
{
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

// One picture's part of a frame row: the row's pixels from `left`, in the picture placed at `at`.
void blendIntoRow (const pixels::PixelKernels& kernels, juce::uint32* row, int left, int y, int width,
                   const juce::Image& picture, const juce::Image::BitmapData& pixels, juce::Point<int> at,
                   juce::uint32 weight)
{
    const int py = y - at.y;
    if (py < 0 || py >= picture.getHeight())
        return;
    const int x0 = juce::jmax (left, at.x), x1 = juce::jmin (left + width, at.x + picture.getWidth());
    if (x1 <= x0)
        return;
    kernels.blendRow (row + (x0 - left), row + (x0 - left),
                      reinterpret_cast<const juce::uint32*> (pixels.getPixelPointer (x0 - at.x, py)), x1 - x0, weight);
}
} // namespace

juce::uint32 SceneCompositor::weightFor (float opacity) noexcept
{
    // The renderer takes the opacity as a colour's alpha and weights by one more; along a run of
    // pixels it weights by that times 255 / 256, and copies unweighted from 254 up. (The first
    // pixel of each run gets the weight itself, at most a level apart.)
    const juce::uint32 alpha = juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, opacity)).getAlpha();
    const juce::uint32 weight = (255u * (alpha + 1u)) >> 8;
    return weight >= 0xfeu ? 256u : weight;
}

void SceneCompositor::copyPixels (const juce::Image& from, juce::Image& to, juce::Rectangle<int> area)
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

bool SceneCompositor::placedOnWholePixels (const juce::AffineTransform& t, juce::Point<int>& at) noexcept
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

void SceneCompositor::blendIntoCache (const juce::RectangleList<int>& stale, const juce::Image& picture, juce::Point<int> at,
                                      juce::uint32 weight)
{
    const auto placed = (picture.getBounds() + at).getIntersection (sceneCache.getBounds());
    if (placed.isEmpty())
        return;

    const juce::Image::BitmapData source (picture, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData cache (sceneCache, juce::Image::BitmapData::readWrite);
    for (const auto& clip : stale)
    {
        const auto r = clip.getIntersection (placed);
        for (int y = r.getY(); y < r.getBottom(); ++y)
        {
            auto* row = reinterpret_cast<juce::uint32*> (cache.getPixelPointer (r.getX(), y));
            pixels.blendRow (row, row,
                             reinterpret_cast<const juce::uint32*> (source.getPixelPointer (r.getX() - at.x, y - at.y)),
                             r.getWidth(), weight);
        }
    }
}

SceneCompositor::HazePlacement SceneCompositor::placeHaze (juce::Graphics& g)
{
    HazePlacement placed;
    const float opacity = model.hazeAlpha (model.state().shownHazeClock) * model.state().shownHaze;
    const auto rect = entry ("haze");
    const auto* picture = editor.artSet.find ("haze");
    if (picture == nullptr || rect.getWidth() <= 0.0f || rect.getHeight() <= 0.0f || opacity <= 0.0f)
        return placed;

    placed.displayScale = editor.artSet.displayScale (g);
    const auto& image = picture->getImage (placed.displayScale);
    if (! image.isValid())
        return placed;

    placed.image = &image;
    const auto drift = model.hazeOffset (model.state().shownHazeClock);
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

void SceneCompositor::composeFrame (juce::Rectangle<int> area, const HazePlacement& hazeLayer)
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
    if (model.state().shownPlume > 0.0f)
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
            blendIntoRow (pixels, row, area.getX(), y, width, *layer.picture, *plumePixels[i], layer.at, layer.weight);
        }
        if (plumed)
            under = row;

        if (y >= hazed.getY() && y < hazed.getBottom())
        {
            // The haze blended and packed in one pass; the rest of the row packed as it is.
            const int left = hazed.getX() - area.getX(), right = hazed.getRight() - area.getX();
            auto* out = frame.getPixelPointer (area.getX(), y);
            pixels.packRow (out, under, left);
            pixels.blendPackRow (out + 3 * left, under + left,
                                 reinterpret_cast<const juce::uint32*> (hazePixels->getPixelPointer (hazed.getX() - hazeLayer.offset.x,
                                                                                                     y - hazeLayer.offset.y)),
                                 right - left, hazeLayer.weight);
            pixels.packRow (out + 3 * right, under + right, width - right);
            continue;
        }
        pixels.packRow (frame.getPixelPointer (area.getX(), y), under, width);
    }

    if (hazeLayer.image == nullptr || hazeLayer.blit)
        return;

    juce::Graphics g (sceneFrame);
    g.reduceClipRegion (area);
    g.addTransform (sceneCacheTransform);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    const auto drift = model.hazeOffset (model.state().shownHazeClock);
    drawLayer (Canvas { g }, "haze", entry ("haze"), juce::AffineTransform::translation (drift.x, drift.y),
               model.hazeAlpha (model.state().shownHazeClock) * model.state().shownHaze);
}

void SceneCompositor::paintFrame (juce::Graphics& g)
{
    const auto content = editor.getContentBounds();
    const float k = sceneCacheScale;
    if (! sceneFrame.isValid() || sceneFrame.getBounds() != sceneCache.getBounds())
    {
        sceneFrame = juce::Image (juce::Image::RGB, sceneCache.getWidth(), sceneCache.getHeight(), false);
        sceneFrameDirty = content;
    }

    auto toFrame = [this] (juce::Rectangle<int> r) {
        return r.toFloat().transformedBy (sceneCacheTransform).getSmallestIntegerContainer().getIntersection (sceneFrame.getBounds());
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
                markFrameStale (r.toFloat().transformedBy (sceneCacheTransform.inverted()).getSmallestIntegerContainer().getIntersection (content));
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

} // namespace tessock::editor
