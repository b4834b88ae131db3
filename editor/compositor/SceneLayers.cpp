// The scene's layer stack and its layer operations: each picture at its entry, through the
// canvas it is drawn on (the window by the renderer, or the cache by rows where it can).
#include "editor/compositor/SceneCompositor.h"

#include <cmath>

namespace tessock::editor
{
namespace
{
constexpr float degrees = juce::MathConstants<float>::pi / 180.0f;

juce::String boxName (int level) { return "box" + juce::String (20 * level); }
} // namespace

void SceneCompositor::paintSceneLayers (const Canvas& c)
{
    for (const auto layer : sceneLayerOrder)
        if (layer != SceneLayer::plumes && layer != SceneLayer::haze)
            drawCachedLayer (c, layer);
}

void SceneCompositor::drawCachedLayer (const Canvas& c, SceneLayer layer)
{
    const auto& s = model.state();
    switch (layer)
    {
        case SceneLayer::needle:     drawNeedle (c); break;
        case SceneLayer::meterCover: drawLayer (c, "meterCover", entry ("meterCover"), {}, 1.0f); break;
        case SceneLayer::box:        drawBox (c); break;
        case SceneLayer::puff:
            if (s.shownPuff > 0.0f) drawMasked (c, puffName (model.faceLevel()), s.puffMask);
            break;
        case SceneLayer::lids:     drawLids (c); break;
        case SceneLayer::knobBody: drawLayer (c, "knobBody", entry ("knobBody"), {}, 1.0f); break;
        case SceneLayer::knob:
        {
            const auto pivot = point ("knobPivot");
            drawLayer (c, "knob", entry ("knob"),
                       juce::AffineTransform::rotation ((s.knobAngle - entry ("knobAngle").getX()) * degrees, pivot.x, pivot.y), 1.0f);
            break;
        }
        case SceneLayer::label:     drawLayer (c, "label", entry ("label"), {}, 1.0f); break;
        case SceneLayer::lamp:      drawLayer (c, "lamp", entry ("lamp"), {}, 1.0f); break;
        case SceneLayer::lampLight: drawLampLight (c); break;
        case SceneLayer::ashFall:   drawAshFall (c); break;
        case SceneLayer::ashHeap:   drawLayer (c, "ashHeap", entry ("ashHeap"), {}, s.shownAshHeap); break;
        case SceneLayer::screws:    drawScrews (c); break;
        case SceneLayer::moth:      drawMoth (c); break;
        case SceneLayer::plumes:
        case SceneLayer::haze:      break; // over the cache: paintOverlays and the frame
    }
}

juce::String SceneCompositor::puffName (int level) const
{
    // Each level's face has its own puff picture, fitted to its cheeks; art without one has the
    // common picture.
    const auto own = "puff" + juce::String (20 * level);
    return editor.artSet.find (own) != nullptr ? own : juce::String ("puff");
}

void SceneCompositor::drawNeedle (const Canvas& c)
{
    // The dial's round clip costs an edge table over the area being painted, so it is made only
    // where the dial is being painted, and over the dial's own pixels.
    auto& g = c.g;
    const auto dialArea = entry ("meterFace").transformedBy (designTransform()).getSmallestIntegerContainer();
    if (! g.clipRegionIntersects (dialArea))
        return;

    juce::Graphics::ScopedSaveState state (g);
    // The needle is resampled by our own taps and only then drawn through the dial's round clip.
    const Canvas throughClip { g, c.cache, c.rows, true };
    juce::Path face;
    face.addEllipse (entry ("meterFace"));
    g.reduceClipRegion (dialArea);
    g.reduceClipRegion (face, designTransform());
    const auto pivot = point ("needlePivot");
    drawLayer (throughClip, "needle", entry ("needle"),
               juce::AffineTransform::rotation (model.state().shownNeedle * degrees, pivot.x, pivot.y), 1.0f);
}

void SceneCompositor::drawBox (const Canvas& c)
{
    const auto& s = model.state();
    if (s.boxFade < 1.0f && s.previousLevel != s.shownLevel)
    {
        drawLayer (c, boxName (s.previousLevel), entry ("box"), {}, 1.0f);
        drawMasked (c, boxName (s.shownLevel), s.dissolveMask);
    }
    else
    {
        drawLayer (c, boxName (s.shownLevel), entry ("box"), {}, 1.0f);
    }
}

void SceneCompositor::drawLids (const Canvas& c)
{
    if (! model.state().eyesClosed)
        return;

    const juce::String n (20 * model.state().shownLevel);
    for (auto* side : { "L", "R" })
    {
        const auto lid = "lid" + juce::String (side) + n;
        if (editor.artSet.find (lid) != nullptr)
            drawLayer (c, lid, entry (lid), {}, 1.0f);
        else
            drawLayer (c, "lid" + juce::String (side), entry ("eye" + juce::String (side) + n), {}, 1.0f);
    }
}

void SceneCompositor::drawLampLight (const Canvas& c)
{
    const auto& s = model.state();
    if (s.shownLampLit <= 0.0f)
        return;

    drawLayer (c, "lampLit", entry ("lampLit"), {}, s.shownLampLit);
    const auto centre = point ("lampCentre");
    drawLayer (c, "lampRays", entry ("lampRays"),
               juce::AffineTransform::scale (s.shownLampScale, s.shownLampScale, centre.x, centre.y), s.shownLampLit);
}

void SceneCompositor::drawAshFall (const Canvas& c)
{
    const auto& s = model.state();
    if (s.shownAshFall >= 1.0f)
        return;

    auto& g = c.g;
    juce::Graphics::ScopedSaveState state (g);
    const auto clip = model.ashClip().transformedBy (designTransform()).getSmallestIntegerContainer();
    g.reduceClipRegion (clip);
    // The falling ash's clip is whole pixels of the cache too.
    juce::RectangleList<int> ashStale;
    if (c.rows != nullptr)
    {
        ashStale = *c.rows;
        ashStale.clipTo (clip.toFloat().transformedBy (sceneCacheTransform).getSmallestIntegerContainer());
    }
    const Canvas clipped { g, c.cache, c.rows != nullptr ? &ashStale : nullptr, c.throughClip };
    const float f = s.shownAshFall;
    const float opacity = f < 0.1f ? f / 0.1f : 1.0f - SceneModel::smoothstep ((f - 0.55f) / 0.45f);
    const float l = juce::jlimit (0.0f, 1.0f, f / 0.6f);
    // The trail's top follows the tip of the level the ash fell from while its foot stays on the
    // heap: a shear that moves each point by the tip's offset times its height above the foot.
    const auto o = model.tipOffset (s.ashLevel);
    const auto fall = entry ("ashFall");
    const float k = fall.getHeight() > 0.0f ? 1.0f / fall.getHeight() : 0.0f;
    const juce::AffineTransform toTip (1.0f, -o.x * k, o.x * fall.getBottom() * k, 0.0f, 1.0f - o.y * k, o.y * fall.getBottom() * k);
    drawLayer (clipped, "ashFall", fall, toTip.translated (0.0f, -26.0f * (1.0f - l) * (1.0f - l)), opacity);
}

SceneCompositor::LayerPlacement SceneCompositor::placeLayer (juce::Graphics& g, const juce::String& name,
                                                             juce::Rectangle<float> rect, juce::AffineTransform t,
                                                             float opacity) const
{
    const auto* picture = editor.artSet.find (name);
    if (picture == nullptr || rect.getWidth() <= 0.0f || rect.getHeight() <= 0.0f || opacity <= 0.0f)
        return {};

    // A layer wholly outside the area being painted costs nothing, not even a clip test per span.
    const auto toGraphics = t.followedBy (designTransform());
    if (! g.clipRegionIntersects (rect.transformedBy (toGraphics).getSmallestIntegerContainer().expanded (1)))
        return {};

    // The layer's own scaling enters the resolution choice, so enlarged layers get finer art.
    return { picture, toGraphics, editor.artSet.displayScale (g) * std::sqrt (std::abs (t.getDeterminant())) };
}

void SceneCompositor::drawLayer (const Canvas& c, const juce::String& name, juce::Rectangle<float> rect,
                                 juce::AffineTransform t, float opacity)
{
    auto& g = c.g;
    const auto layer = placeLayer (g, name, rect, t, opacity);
    if (layer.picture == nullptr)
        return;

    if (c.rows != nullptr)
    {
        const auto& image = layer.picture->getImage (layer.displayScale);
        const auto toCache = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                                 .getTransformToFit (image.getBounds().toFloat(), rect)
                                 .followedBy (layer.toGraphics)
                                 .followedBy (sceneCacheTransform);
        juce::Point<int> at;
        if (image.isValid() && image.getFormat() == juce::Image::ARGB)
        {
            if (! c.throughClip && placedOnWholePixels (toCache, at))
            {
                blendIntoCache (*c.rows, image, at, weightFor (juce::jmin (opacity, 1.0f)));
                return;
            }

            // Resampled by our own taps into clear pixels over the stale part of its place, which
            // hold just what it would blend into the cache.
            const auto region = image.getBounds().toFloat().transformedBy (toCache).getSmallestIntegerContainer().expanded (1).getIntersection (c.rows->getBounds());
            if (region.isEmpty())
                return;
            juce::Image resampled (juce::Image::ARGB, region.getWidth(), region.getHeight(), true);
            resample (pixels, resampled, image, outlineFor (image), toCache.translated ((float) -region.getX(), (float) -region.getY()),
                      juce::jmin (opacity, 1.0f));
            if (c.throughClip) // copied through the graphics' clip
                g.drawImageTransformed (resampled, juce::AffineTransform::translation ((float) region.getX(), (float) region.getY())
                                                       .followedBy (sceneCacheTransform.inverted()));
            else
                blendIntoCache (*c.rows, resampled, region.getPosition(), 256u);
            return;
        }
    }

    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (layer.toGraphics);
    g.setOpacity (juce::jmin (opacity, 1.0f));
    layer.picture->draw (g, rect, layer.displayScale, juce::RectanglePlacement::stretchToFit);
}

void SceneCompositor::drawSparseLayer (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> rect,
                                       juce::AffineTransform t, float opacity)
{
    const auto layer = placeLayer (g, name, rect, t, opacity);
    if (layer.picture == nullptr)
        return;

    const auto& toGraphics = layer.toGraphics;
    const auto& image = layer.picture->getImage (layer.displayScale);
    if (! image.isValid())
        return;

    const auto toRect = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                            .getTransformToFit (image.getBounds().toFloat(), rect);
    const auto toDevice = toRect.followedBy (toGraphics);
    const float devicePixelsPerImagePixel = std::sqrt (std::abs (toDevice.getDeterminant()))
                                            * g.getInternalContext().getPhysicalPixelScaleFactor();

    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (toGraphics);
    g.setOpacity (juce::jmin (opacity, 1.0f));

    // Resampling touches only pixels near opaque ones, so clipping to the widened outline leaves
    // every drawn pixel as it was; the outline's margin holds while a device pixel spans at most
    // a few picture pixels.
    if (devicePixelsPerImagePixel >= 0.4f)
    {
        const auto& outline = opaqueOutline (image);
        if (outline.isEmpty())
            return;
        g.reduceClipRegion (outline.getBoundsTransformed (toRect).getSmallestIntegerContainer());
        g.reduceClipRegion (outline, toRect);
    }
    g.drawImageTransformed (image, toRect, false);
}

void SceneCompositor::drawMasked (const Canvas& c, const juce::String& name, const juce::Image& mask)
{
    auto& g = c.g;
    const auto box = entry ("box");
    if (! mask.isValid() || box.isEmpty())
        return;

    juce::Graphics::ScopedSaveState state (g);
    const auto toEditor = juce::AffineTransform::scale (box.getWidth() / (float) mask.getWidth(),
                                                        box.getHeight() / (float) mask.getHeight())
                              .translated (box.getX(), box.getY())
                              .followedBy (designTransform());

    juce::Rectangle<int> area;
    if (c.cache)
    {
        // Into the cache: the picture already clipped by the mask in the cache's pixels, blitted.
        const auto& masked = maskedPictureFor (name, mask, toEditor.followedBy (sceneCacheTransform), area);
        if (masked.isValid() && c.rows != nullptr && masked.getFormat() == juce::Image::ARGB)
            blendIntoCache (*c.rows, masked, area.getPosition(), 256u);
        else if (masked.isValid())
            g.drawImageTransformed (masked, juce::AffineTransform::translation ((float) area.getX(), (float) area.getY())
                                                .followedBy (sceneCacheTransform.inverted()));
        return;
    }

    g.reduceClipRegion (mask, toEditor);
    drawLayer (c, name, box, {}, 1.0f);
}

void SceneCompositor::drawScrews (const Canvas& c)
{
    auto& g = c.g;
    if (! model.state().screwsDrawn)
        return;

    const float k = 0.35f * SceneModel::smoothstep ((model.state().shownScrewFall - 0.7f) / 0.3f);
    const float s = editor.getContentScale();
    for (int i = 0; i < model.screwCount(); ++i)
    {
        if (k > 0.0f)
        {
            const auto floor = entry ("screwFloor" + juce::String (i));
            const auto centre = juce::Point<float> (floor.getX(), floor.getY() + 3.0f).transformedBy (designTransform());
            juce::Graphics::ScopedSaveState state (g);
            g.addTransform (juce::AffineTransform::scale (1.0f, 0.35f, centre.x, centre.y));
            g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (k), centre, juce::Colours::black.withAlpha (0.0f),
                                                     centre.translated (11.0f * s, 0.0f), true));
            g.fillEllipse (centre.x - 11.0f * s, centre.y - 11.0f * s, 22.0f * s, 22.0f * s);
        }

        const juce::String name ("screw" + juce::String (i));
        drawLayer (c, name, entry (name), model.screwTransform (i, model.state().shownScrewFall), 1.0f);
    }
}

void SceneCompositor::drawMoth (const Canvas& c)
{
    const auto p = juce::AffineTransform::translation (model.state().mothShift, 0.0f);
    const auto legRoot = point ("mothLegRoot");
    const auto wingRoot = point ("mothWingRoot");
    drawLayer (c, "mothLegs", entry ("mothLegs"),
               juce::AffineTransform::rotation (model.state().mothLegAngle * degrees, legRoot.x, legRoot.y).followedBy (p), 1.0f);
    drawLayer (c, "mothBody", entry ("mothBody"), p, 1.0f);
    drawLayer (c, "mothWings", entry ("mothWings"),
               juce::AffineTransform::rotation (model.state().mothWingAngle * degrees, wingRoot.x, wingRoot.y).followedBy (p), 1.0f);
}

} // namespace tessock::editor
