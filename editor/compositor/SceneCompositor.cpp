// The scene compositor: the cache of the layers under the plumes and the haze and its stale region,
// the choice of paint path, the plume layers, and the window paint over the cache.
#include "editor/compositor/SceneCompositor.h"

#include <cmath>
#include <cstring>

namespace tessock::editor
{
SceneCompositor::SceneCompositor (zell::EditorBase& e, const SceneModel& m, const pixels::PixelKernels& k)
    : editor (e), model (m), pixels (k)
{
}

juce::AffineTransform SceneCompositor::designTransform() const
{
    const auto bounds = editor.getContentBounds();
    const float s = editor.getContentScale();
    return juce::AffineTransform::scale (s).translated ((float) bounds.getX(), (float) bounds.getY());
}

void SceneCompositor::paint (juce::Graphics& g)
{
    const auto content = editor.getContentBounds();
    if (content.isEmpty())
        return;

    const float k = g.getInternalContext().getPhysicalPixelScaleFactor();
    prepareCache (k);
    redrawStaleCache (g);

    // Where the cache's pixels are the window's own, the plumes and the haze are composed over it
    // into the frame, which is then copied; elsewhere they are resampled straight into the window.
    auto onWholePixels = [] (float v) { return std::abs (v - std::round (v)) < 0.002f; };
    if (path == PaintPath::composedFrame && onWholePixels ((float) content.getX() * k)
        && onWholePixels ((float) content.getY() * k))
        paintFrame (g);
    else
        paintOverlays (g);
    paintValueTag (g);
}

void SceneCompositor::prepareCache (float k)
{
    const auto content = editor.getContentBounds();
    if (sceneCache.isValid() && k == sceneCacheScale && content == sceneCacheBounds
        && editor.getLocalBounds() == sceneCacheEditorBounds)
        return;

    const int w = juce::jmax (1, (int) std::ceil ((float) content.getWidth() * k));
    const int h = juce::jmax (1, (int) std::ceil ((float) content.getHeight() * k));
    sceneCache = juce::Image (juce::Image::ARGB, w, h, false);
    sceneCacheScale = k;
    sceneCacheBounds = content;
    sceneCacheEditorBounds = editor.getLocalBounds();
    sceneCacheDirty = content;
    sceneFrameDirty = content;
    sceneCacheTransform = juce::AffineTransform::translation ((float) -content.getX(), (float) -content.getY()).scaled (k);

    backdropCache = juce::Image (juce::Image::ARGB, w, h, false);
    backdropCache.clear (backdropCache.getBounds(), juce::Colours::black);
    juce::Graphics backdrop (backdropCache);
    backdrop.addTransform (sceneCacheTransform);
    editor.zell::EditorBase::paint (backdrop);
}

void SceneCompositor::redrawStaleCache (juce::Graphics& g)
{
    juce::RectangleList<int> stale (sceneCacheDirty);
    stale.clipTo (g.getClipBounds());
    if (stale.isEmpty())
        return;

    const float k = sceneCacheScale;
    juce::Graphics cache (sceneCache);
    cache.addTransform (sceneCacheTransform);
    cache.reduceClipRegion (stale);
    // On whole pixels the backdrop is copied row by row; the renderer would clip it to every
    // stale rectangle line by line.
    if (k == std::round (k))
        for (const auto& r : stale)
            copyPixels (backdropCache, sceneCache, r.toFloat().transformedBy (sceneCacheTransform).getSmallestIntegerContainer());
    else
        cache.drawImageTransformed (backdropCache, sceneCacheTransform.inverted());

    // On whole pixels, pictures placed on whole pixels are blended in by rows, rectangle by
    // rectangle of the stale region.
    juce::RectangleList<int> staleDevice;
    Canvas canvas { cache, true };
    if (k == std::round (k) && path != PaintPath::renderer)
    {
        for (const auto& r : stale)
            staleDevice.add (r.toFloat().transformedBy (sceneCacheTransform).getSmallestIntegerContainer().getIntersection (sceneCache.getBounds()));
        canvas.rows = &staleDevice;
    }
    paintSceneLayers (canvas);
    sceneCacheDirty.subtract (stale);
}

void SceneCompositor::forgetPlumeLayersAndFrame()
{
    for (auto& layer : plumeLayers)
    {
        layer.image = layer.storage = {};
        layer.shown.clear();
    }
    plumeLayersClock = -1.0;
    sceneFrame = {};
}

void SceneCompositor::releaseImages()
{
    sceneCache = {};
    sceneFrame = {};
    backdropCache = {};
    for (auto& layer : plumeLayers)
        layer.image = layer.storage = {};
    for (auto& mask : deviceMasks)
        mask = {};
    outlines.clear();
    tagImage = {};
}

void SceneCompositor::paintOverlays (juce::Graphics& g)
{
    const auto content = editor.getContentBounds();
    const float k = sceneCacheScale;
    g.drawImageTransformed (sceneCache, juce::AffineTransform::scale (1.0f / k)
                                            .translated ((float) content.getX(), (float) content.getY()));

    // The plumes and the drifting haze stay inside the content, where their repaints go.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (content);

    // The layers sit on the cache's pixel grid; where that grid falls between the window's pixels
    // the plumes are resampled straight into the window instead, so they are not resampled twice.
    auto onWholePixels = [] (float v) { return std::abs (v - std::round (v)) < 0.002f; };
    if (model.state().shownPlume > 0.0f && ! (onWholePixels ((float) content.getX() * k) && onWholePixels ((float) content.getY() * k)))
    {
        for (int i = 0; i < 2; ++i)
        {
            const double phase = i * 0.5 + model.state().shownPlumeClock / 6.0;
            const float fraction = (float) (phase - std::floor (phase));
            drawSparseLayer (g, "plume", entry ("plume"), model.plumeTransform (i, model.state().shownPlumeClock),
                             std::sin (juce::MathConstants<float>::pi * fraction) * model.state().shownPlume);
        }
    }
    else if (model.state().shownPlume > 0.0f)
    {
        if (updatePlumeLayers())
            sceneFrameDirty = content; // the frame does not follow the plumes on this path
        for (const auto& layer : plumeLayers)
            if (layer.image.isValid() && g.clipRegionIntersects (layer.bounds))
                g.drawImageTransformed (layer.image, juce::AffineTransform::translation ((float) layer.area.getX(),
                                                                                         (float) layer.area.getY())
                                                         .followedBy (sceneCacheTransform.inverted()));
    }

    // The haze is soft, so it is placed on whole pixels (a plain blit) instead of being
    // resampled over the whole window.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    const auto drift = model.hazeOffset (model.state().shownHazeClock);
    drawLayer (Canvas { g }, "haze", entry ("haze"), juce::AffineTransform::translation (drift.x, drift.y),
               model.hazeAlpha (model.state().shownHazeClock) * model.state().shownHaze);
}

bool SceneCompositor::updatePlumeLayers()
{
    if (plumeLayersLevel == model.state().shownLevel && plumeLayersPlume == model.state().shownPlume && plumeLayersClock == model.state().shownPlumeClock
        && plumeLayersScale == sceneCacheScale && plumeLayersBounds == sceneCacheBounds)
        return false;

    plumeLayersLevel = model.state().shownLevel;
    plumeLayersPlume = model.state().shownPlume;
    plumeLayersClock = model.state().shownPlumeClock;
    plumeLayersScale = sceneCacheScale;
    plumeLayersBounds = sceneCacheBounds;

    // Each plume drawn alone into transparent pixels holds exactly what it would blend into the
    // window, so blitting it in the same order gives the same picture; it is resampled once per
    // step instead of once per window paint.
    const auto cacheBounds = sceneCache.getBounds();
    for (int i = 0; i < 2; ++i)
    {
        auto& layer = plumeLayers[(size_t) i];
        // The layer is clear outside where it was last drawn, so only that is cleared for reuse.
        auto drawn = layer.shown;
        drawn.offsetAll (-layer.area.getPosition());
        layer.shown.clear();
        const auto t = model.plumeTransform (i, model.state().shownPlumeClock);
        layer.area = entry ("plume").transformedBy (t.followedBy (designTransform()).followedBy (sceneCacheTransform)).getSmallestIntegerContainer().expanded (2).getIntersection (cacheBounds);
        if (layer.area.isEmpty() || model.state().shownPlume <= 0.0f)
        {
            layer.image = layer.storage = {}; // its drawn pixels are forgotten with it
            continue;
        }
        layer.bounds = layer.area.toFloat().transformedBy (sceneCacheTransform.inverted()).getSmallestIntegerContainer();
        if (! layer.storage.isValid() || layer.storage.getWidth() < layer.area.getWidth()
            || layer.storage.getHeight() < layer.area.getHeight())
            layer.storage = juce::Image (juce::Image::ARGB, juce::jmax (layer.area.getWidth(), layer.storage.getWidth()),
                                         juce::jmax (layer.area.getHeight(), layer.storage.getHeight()), true);
        else
        {
            drawn.clipTo (layer.storage.getBounds());
            juce::Image::BitmapData stored (layer.storage, juce::Image::BitmapData::readWrite);
            for (const auto& r : drawn)
                for (int y = r.getY(); y < r.getBottom(); ++y)
                    std::memset (stored.getPixelPointer (r.getX(), y), 0, (size_t) (r.getWidth() * stored.pixelStride));
        }
        layer.image = layer.storage.getClippedImage ({ layer.area.getWidth(), layer.area.getHeight() });

        juce::Graphics g (layer.image);
        const auto toLayer = sceneCacheTransform.translated ((float) -layer.area.getX(), (float) -layer.area.getY());
        g.addTransform (toLayer);
        const double phase = i * 0.5 + model.state().shownPlumeClock / 6.0;
        const float fraction = (float) (phase - std::floor (phase));
        const float opacity = std::sin (juce::MathConstants<float>::pi * fraction) * model.state().shownPlume;

        // Resampled by our own taps, which skip the picture's clear parts cheaply; pictures of
        // other formats go through the renderer.
        const auto placed = placeLayer (g, "plume", entry ("plume"), t, opacity);
        const auto* image = placed.picture != nullptr ? &placed.picture->getImage (placed.displayScale) : nullptr;
        if (image == nullptr || ! image->isValid())
            continue;
        if (image->getFormat() != juce::Image::ARGB)
        {
            drawSparseLayer (g, "plume", entry ("plume"), t, opacity);
            layer.shown = layer.area;
            continue;
        }
        const auto toRect = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                                .getTransformToFit (image->getBounds().toFloat(), entry ("plume"));
        resample (pixels, layer.image, *image, outlineFor (*image), toRect.followedBy (placed.toGraphics).followedBy (toLayer),
                  juce::jmin (opacity, 1.0f), &layer.shown);
        layer.shown.offsetAll (layer.area.getPosition());
    }
    return true;
}

juce::Rectangle<int> SceneCompositor::editorAreaOf (juce::Rectangle<float> area) const
{
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return {};
    return area.transformedBy (designTransform()).getSmallestIntegerContainer().expanded (2).getIntersection (editor.getContentBounds());
}

juce::Rectangle<int> SceneCompositor::noteRepaint (juce::Rectangle<float> area, bool sceneChanged, bool frameChanged)
{
    const auto target = editorAreaOf (area);
    if (target.isEmpty())
        return {};

    if (sceneChanged)
        markSceneStale (area);
    if (frameChanged)
        markFrameStale (target);
    sceneRepainted.add (target);
    if (sceneRepainted.getNumRectangles() > 32)
        sceneRepainted = sceneRepainted.getBounds();
    return target;
}

void SceneCompositor::markFrameStale (juce::Rectangle<int> target)
{
    sceneFrameDirty.add (target);
    if (sceneFrameDirty.getNumRectangles() > 64)
        sceneFrameDirty = sceneFrameDirty.getBounds();
}

void SceneCompositor::markSceneStale (juce::Rectangle<float> area)
{
    const auto target = editorAreaOf (area);
    if (target.isEmpty())
        return;

    sceneCacheDirty.add (target);
    if (sceneCacheDirty.getNumRectangles() > 32)
        sceneCacheDirty = sceneCacheDirty.getBounds();
}

} // namespace tessock::editor
