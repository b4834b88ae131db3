// TessockEditor: construction, face choice, layout, the scene's layer stack and the drawing and
// repaint helpers every tick uses.
#include "editor/TessockEditor.h"

#include "common/TessockArtSource.h"
#include "kit/Properties.h"

#include <cmath>
#include <cstring>

namespace
{
// The pictures whose presence decides the scene face.
const char* const deciderNames[] = { "needle", "meterCover", "box0", "box20", "box40", "box60", "box80",
                                     "box100", "puff", "lidL", "lidR", "knobBody", "knob", "label",
                                     "lamp", "lampLit", "lampRays", "plume", "ashFall", "ashHeap",
                                     "haze", "screw0", "screw1", "mothWings", "mothBody", "mothLegs" };

const juce::String knobHelp = juce::String ("How hard it squeezes: the threshold comes down and the make-up comes up "
                                            "together, so the level stays roughly where it was while the drums pump "
                                            "harder. The hiss rises with it and swells in the gaps. At zero it does "
                                            "not compress, but the hiss is still there. ")
                              + "Double-click" + " to reset.";

juce::String boxName (int level) { return "box" + juce::String (20 * level); }
} // namespace

TessockEditor::TessockEditor (TessockProcessor& p) : TessockEditor (p, tessockArtSource()) {}

TessockEditor::TessockEditor (TessockProcessor& p, const zell::ArtSource& source)
    : zell::EditorBase (p, source, 560, 420),
      processor (p),
      knob (p.parameters, "squeeze", "Squeeze")
{
    knob.slider.setHelpText (knobHelp);
    knob.slider.setDescription ("How hard Tessock squeezes, 0 to 100. Threshold and make-up move together.");

    addAndMakeVisible (glow);

    sceneArt = artSet.panel != nullptr;
    for (auto* name : deciderNames)
        sceneArt = sceneArt && artSet.find (name) != nullptr;

    if (sceneArt)
        setUpScene();
    else
        setUpPlain();

    addChildComponent (readout);
    readout.setVisible (false);

    lastBlockCount = processor.blockCounter.load();

    ticker.callback = [this] { onTick(); };
    ticker.startTimerHz (sceneArt ? 60 : 30);

    applyDefaultSize();
}

TessockEditor::~TessockEditor()
{
    ticker.stopTimer();
    knob.slider.setLookAndFeel (nullptr);
    dial.setLookAndFeel (nullptr);
    ticker.callback = nullptr;
    dissolveNoise = {};
    dissolveMask = {};
    cheekField = {};
    puffMask = {};
    sceneCache = {};
    sceneFrame = {};
    backdropCache = {};
    for (auto& layer : plumeLayers)
        layer.image = layer.storage = {};
    outlines.clear();
    dialAttachment.reset();
}

void TessockEditor::setUpScene()
{
    dial.setLookAndFeel (&blank);
    dial.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    dial.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    dial.setTitle ("Squeeze");
    dial.setDescription (knob.slider.getDescription());
    dial.setHelpText (knob.slider.getHelpText()
                      + " On the face it is the brown knob on the squashed box: drag up or down. The box gets "
                        "more squashed and more miserable as it goes up.");
    dial.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    dial.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);

    if (auto* parameter = processor.parameters.getParameter ("squeeze"))
    {
        dialAttachment.reset();
        dialAttachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, dial, nullptr);

        if (parameter->getParameterIndex() >= 0)
            dial.getProperties().set (zell::Properties::controlParameterIndex, parameter->getParameterIndex());

        dial.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()),
                                        juce::ModifierKeys::altModifier);
    }

    addAndMakeVisible (dial);
    glow.sceneDrawn = true;

    const float v = rawSqueeze();
    const int start = juce::jlimit (0, 5, (int) std::nearbyint (v / 20.0f));
    levelTarget = shownLevel = previousLevel = quantiseLevel (v, start);
    screwFall = shownScrewFall = shownLevel == 5 ? 1.0f : 0.0f;
    knobAngle = (2.0f * normalisedSqueeze() - 1.0f) * 135.0f;

    buildSceneImages();
}

float TessockEditor::rawSqueeze() const
{
    if (auto* value = processor.parameters.getRawParameterValue ("squeeze"))
        return value->load();
    return 0.0f;
}

float TessockEditor::normalisedSqueeze() const
{
    if (auto* parameter = processor.parameters.getParameter ("squeeze"))
        return parameter->getValue();
    return 0.0f;
}

void TessockEditor::onTick()
{
    const double now = juce::Time::getMillisecondCounterHiRes();
    float dt = sceneArt ? 1.0f / 60.0f : 1.0f / 30.0f;
    if (lastTickMs > 0.0)
        dt = (float) juce::jlimit (0.001, 0.1, (now - lastTickMs) * 0.001);
    lastTickMs = now;

    if (sceneArt)
        tickScene (dt);
    else
        tickPlain (dt);
}

void TessockEditor::layoutContent (juce::Rectangle<int> contentArea)
{
    if (! sceneArt)
    {
        layoutPlain (contentArea);
        return;
    }

    const auto t = designTransform();
    dial.setBounds (entry ("knobHit").transformedBy (t).getSmallestIntegerContainer());
    glow.setBounds (entry ("lamp").transformedBy (t).getSmallestIntegerContainer());
}

juce::AffineTransform TessockEditor::designTransform() const
{
    const auto bounds = getContentBounds();
    const float s = getContentScale();
    return juce::AffineTransform::scale (s).translated ((float) bounds.getX(), (float) bounds.getY());
}

juce::Rectangle<float> TessockEditor::entry (const juce::String& name) const
{
    if (const auto found = entries.find (name); found != entries.end())
        return found->second;
    return entries[name] = artSet.layout.getRect (name, {});
}

juce::Point<float> TessockEditor::point (const juce::String& name) const
{
    return entry (name).getPosition();
}

void TessockEditor::paint (juce::Graphics& g)
{
    if (! sceneArt)
    {
        zell::EditorBase::paint (g);
        paintPlain (g);
        return;
    }

    {
        // The cached scene holds the base's painting inside the content; only the margins remain.
        juce::Graphics::ScopedSaveState state (g);
        g.excludeClipRegion (getContentBounds());
        if (! g.isClipEmpty())
            zell::EditorBase::paint (g);
    }
    paintScene (g);
}

void TessockEditor::paintScene (juce::Graphics& g)
{
    const auto content = getContentBounds();
    if (content.isEmpty())
        return;

    const float k = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (! sceneCache.isValid() || k != sceneCacheScale || content != sceneCacheBounds
        || getLocalBounds() != sceneCacheEditorBounds)
    {
        const int w = juce::jmax (1, (int) std::ceil ((float) content.getWidth() * k));
        const int h = juce::jmax (1, (int) std::ceil ((float) content.getHeight() * k));
        sceneCache = juce::Image (juce::Image::ARGB, w, h, false);
        sceneCacheScale = k;
        sceneCacheBounds = content;
        sceneCacheEditorBounds = getLocalBounds();
        sceneCacheDirty = content;
        sceneFrameDirty = content;
        sceneCacheTransform = juce::AffineTransform::translation ((float) -content.getX(), (float) -content.getY()).scaled (k);

        backdropCache = juce::Image (juce::Image::ARGB, w, h, false);
        backdropCache.clear (backdropCache.getBounds(), juce::Colours::black);
        juce::Graphics backdrop (backdropCache);
        backdrop.addTransform (sceneCacheTransform);
        zell::EditorBase::paint (backdrop);
    }

    juce::RectangleList<int> stale (sceneCacheDirty);
    stale.clipTo (g.getClipBounds());
    if (! stale.isEmpty())
    {
        juce::Graphics cache (sceneCache);
        cache.addTransform (sceneCacheTransform);
        cache.reduceClipRegion (stale);
        // On whole pixels the backdrop is copied row by row; the renderer would clip it to every
        // stale rectangle line by line.
        if (k == std::round (k))
            for (const auto& r : stale)
                copyPixels (backdropCache, sceneCache,
                            r.toFloat().transformedBy (sceneCacheTransform).getSmallestIntegerContainer());
        else
            cache.drawImageTransformed (backdropCache, sceneCacheTransform.inverted());
        drawingSceneCache = true;
        // On whole pixels, pictures placed on whole pixels are blended in by rows, rectangle by
        // rectangle of the stale region.
        juce::RectangleList<int> staleDevice;
        if (k == std::round (k))
        {
            for (const auto& r : stale)
                staleDevice.add (r.toFloat().transformedBy (sceneCacheTransform).getSmallestIntegerContainer()
                                     .getIntersection (sceneCache.getBounds()));
            cacheClip = &staleDevice;
        }
        paintSceneLayers (cache);
        cacheClip = nullptr;
        drawingSceneCache = false;
        sceneCacheDirty.subtract (stale);
    }

    // Where the cache's pixels are the window's own, the plumes and the haze are composed over it
    // into the frame, which is then copied; elsewhere they are resampled straight into the window.
    auto onWholePixels = [] (float v) { return std::abs (v - std::round (v)) < 0.002f; };
    if (composeFrames && onWholePixels ((float) content.getX() * k) && onWholePixels ((float) content.getY() * k))
        paintFrame (g);
    else
        paintOverlays (g);
}

void TessockEditor::paintOverlays (juce::Graphics& g)
{
    const auto content = getContentBounds();
    const float k = sceneCacheScale;
    g.drawImageTransformed (sceneCache, juce::AffineTransform::scale (1.0f / k)
                                            .translated ((float) content.getX(), (float) content.getY()));

    // The plumes and the drifting haze stay inside the content, where their repaints go.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (content);

    // The layers sit on the cache's pixel grid; where that grid falls between the window's pixels
    // the plumes are resampled straight into the window instead, so they are not resampled twice.
    auto onWholePixels = [] (float v) { return std::abs (v - std::round (v)) < 0.002f; };
    if (shownPlume > 0.0f && ! (onWholePixels ((float) content.getX() * k) && onWholePixels ((float) content.getY() * k)))
    {
        for (int i = 0; i < 2; ++i)
        {
            const double phase = i * 0.5 + shownPlumeClock / 6.0;
            const float fraction = (float) (phase - std::floor (phase));
            drawSparseLayer (g, "plume", entry ("plume"), plumeTransform (i, shownPlumeClock),
                             std::sin (juce::MathConstants<float>::pi * fraction) * shownPlume);
        }
    }
    else if (shownPlume > 0.0f)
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
    const auto drift = hazeOffset (shownHazeClock);
    drawLayer (g, "haze", entry ("haze"), juce::AffineTransform::translation (drift.x, drift.y),
               hazeAlpha (shownHazeClock) * shownHaze);
}

bool TessockEditor::updatePlumeLayers()
{
    if (plumeLayersLevel == shownLevel && plumeLayersPlume == shownPlume && plumeLayersClock == shownPlumeClock
        && plumeLayersScale == sceneCacheScale && plumeLayersBounds == sceneCacheBounds)
        return false;

    plumeLayersLevel = shownLevel;
    plumeLayersPlume = shownPlume;
    plumeLayersClock = shownPlumeClock;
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
        const auto t = plumeTransform (i, shownPlumeClock);
        layer.area = entry ("plume").transformedBy (t.followedBy (designTransform()).followedBy (sceneCacheTransform))
                         .getSmallestIntegerContainer().expanded (2).getIntersection (cacheBounds);
        if (layer.area.isEmpty() || shownPlume <= 0.0f)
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
            juce::Image::BitmapData pixels (layer.storage, juce::Image::BitmapData::readWrite);
            for (const auto& r : drawn)
                for (int y = r.getY(); y < r.getBottom(); ++y)
                    std::memset (pixels.getPixelPointer (r.getX(), y), 0, (size_t) (r.getWidth() * pixels.pixelStride));
        }
        layer.image = layer.storage.getClippedImage ({ layer.area.getWidth(), layer.area.getHeight() });

        juce::Graphics g (layer.image);
        const auto toLayer = sceneCacheTransform.translated ((float) -layer.area.getX(), (float) -layer.area.getY());
        g.addTransform (toLayer);
        const double phase = i * 0.5 + shownPlumeClock / 6.0;
        const float fraction = (float) (phase - std::floor (phase));
        const float opacity = std::sin (juce::MathConstants<float>::pi * fraction) * shownPlume;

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
        resample (layer.image, *image, outlineFor (*image), toRect.followedBy (placed.toGraphics).followedBy (toLayer),
                  juce::jmin (opacity, 1.0f), &layer.shown);
        layer.shown.offsetAll (layer.area.getPosition());
    }
    return true;
}

void TessockEditor::paintSceneLayers (juce::Graphics& g)
{
    using juce::AffineTransform;
    constexpr float degrees = juce::MathConstants<float>::pi / 180.0f;

    // The dial's round clip costs an edge table over the area being painted, so it is made only
    // where the dial is being painted, and over the dial's own pixels.
    if (const auto dialArea = entry ("meterFace").transformedBy (designTransform()).getSmallestIntegerContainer();
        g.clipRegionIntersects (dialArea))
    {
        juce::Graphics::ScopedSaveState state (g);
        // The needle is resampled by our own taps and only then drawn through the dial's round clip.
        const juce::ScopedValueSetter<bool> clippedByRenderer (drawThroughClip, true);
        juce::Path face;
        face.addEllipse (entry ("meterFace"));
        g.reduceClipRegion (dialArea);
        g.reduceClipRegion (face, designTransform());
        const auto pivot = point ("needlePivot");
        drawLayer (g, "needle", entry ("needle"), AffineTransform::rotation (shownNeedle * degrees, pivot.x, pivot.y), 1.0f);
    }

    drawLayer (g, "meterCover", entry ("meterCover"), {}, 1.0f);

    if (boxFade < 1.0f && previousLevel != shownLevel)
    {
        drawLayer (g, boxName (previousLevel), entry ("box"), {}, 1.0f);
        drawMasked (g, boxName (shownLevel), dissolveMask);
    }
    else
    {
        drawLayer (g, boxName (shownLevel), entry ("box"), {}, 1.0f);
    }

    if (shownPuff > 0.0f)
        drawMasked (g, puffName (faceLevel()), puffMask);

    if (eyesClosed)
    {
        const juce::String n (20 * shownLevel);
        for (auto* side : { "L", "R" })
        {
            const auto lid = "lid" + juce::String (side) + n;
            if (artSet.find (lid) != nullptr)
                drawLayer (g, lid, entry (lid), {}, 1.0f);
            else
                drawLayer (g, "lid" + juce::String (side), entry ("eye" + juce::String (side) + n), {}, 1.0f);
        }
    }

    drawLayer (g, "knobBody", entry ("knobBody"), {}, 1.0f);
    const auto knobPivot = point ("knobPivot");
    drawLayer (g, "knob", entry ("knob"),
               AffineTransform::rotation ((knobAngle - entry ("knobAngle").getX()) * degrees, knobPivot.x, knobPivot.y), 1.0f);
    drawLayer (g, "label", entry ("label"), {}, 1.0f);
    drawLayer (g, "lamp", entry ("lamp"), {}, 1.0f);

    if (shownLampLit > 0.0f)
    {
        drawLayer (g, "lampLit", entry ("lampLit"), {}, shownLampLit);
        const auto centre = point ("lampCentre");
        drawLayer (g, "lampRays", entry ("lampRays"),
                   AffineTransform::scale (shownLampScale, shownLampScale, centre.x, centre.y), shownLampLit);
    }

    if (shownAshFall < 1.0f)
    {
        juce::Graphics::ScopedSaveState state (g);
        const auto clip = ashClip().transformedBy (designTransform()).getSmallestIntegerContainer();
        g.reduceClipRegion (clip);
        // The falling ash's clip is whole pixels of the cache too.
        juce::RectangleList<int> ashStale;
        if (cacheClip != nullptr)
        {
            ashStale = *cacheClip;
            ashStale.clipTo (clip.toFloat().transformedBy (sceneCacheTransform).getSmallestIntegerContainer());
        }
        const juce::ScopedValueSetter<const juce::RectangleList<int>*> clipped (cacheClip, cacheClip != nullptr ? &ashStale : nullptr);
        const float f = shownAshFall;
        const float opacity = f < 0.1f ? f / 0.1f : 1.0f - smoothstep ((f - 0.55f) / 0.45f);
        const float l = juce::jlimit (0.0f, 1.0f, f / 0.6f);
        // The trail's top follows the tip of the level the ash fell from while its foot stays on
        // the heap: a shear that moves each point by the tip's offset times its height above the foot.
        const auto o = tipOffset (ashLevel);
        const auto fall = entry ("ashFall");
        const float k = fall.getHeight() > 0.0f ? 1.0f / fall.getHeight() : 0.0f;
        const AffineTransform toTip (1.0f, -o.x * k, o.x * fall.getBottom() * k, 0.0f, 1.0f - o.y * k, o.y * fall.getBottom() * k);
        drawLayer (g, "ashFall", fall, toTip.translated (0.0f, -26.0f * (1.0f - l) * (1.0f - l)), opacity);
    }

    drawLayer (g, "ashHeap", entry ("ashHeap"), {}, shownAshHeap);
    drawScrews (g);
    drawMoth (g);

}

TessockEditor::LayerPlacement TessockEditor::placeLayer (juce::Graphics& g, const juce::String& name,
                                                        juce::Rectangle<float> rect, juce::AffineTransform t,
                                                        float opacity) const
{
    const auto* picture = artSet.find (name);
    if (picture == nullptr || rect.getWidth() <= 0.0f || rect.getHeight() <= 0.0f || opacity <= 0.0f)
        return {};

    // A layer wholly outside the area being painted costs nothing, not even a clip test per span.
    const auto toGraphics = t.followedBy (designTransform());
    if (! g.clipRegionIntersects (rect.transformedBy (toGraphics).getSmallestIntegerContainer().expanded (1)))
        return {};

    // The layer's own scaling enters the resolution choice, so enlarged layers get finer art.
    return { picture, toGraphics, artSet.displayScale (g) * std::sqrt (std::abs (t.getDeterminant())) };
}

void TessockEditor::drawLayer (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> rect,
                               juce::AffineTransform t, float opacity)
{
    const auto layer = placeLayer (g, name, rect, t, opacity);
    if (layer.picture == nullptr)
        return;

    if (cacheClip != nullptr && blitLayers)
    {
        const auto& image = layer.picture->getImage (layer.displayScale);
        const auto toCache = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                                 .getTransformToFit (image.getBounds().toFloat(), rect)
                                 .followedBy (layer.toGraphics)
                                 .followedBy (sceneCacheTransform);
        juce::Point<int> at;
        if (image.isValid() && image.getFormat() == juce::Image::ARGB)
        {
            if (! drawThroughClip && placedOnWholePixels (toCache, at))
            {
                blendIntoCache (image, at, weightFor (juce::jmin (opacity, 1.0f)));
                return;
            }

            // Resampled by our own taps into clear pixels over the stale part of its place, which
            // hold just what it would blend into the cache.
            const auto region = image.getBounds().toFloat().transformedBy (toCache).getSmallestIntegerContainer().expanded (1)
                                    .getIntersection (cacheClip->getBounds());
            if (region.isEmpty())
                return;
            juce::Image resampled (juce::Image::ARGB, region.getWidth(), region.getHeight(), true);
            resample (resampled, image, outlineFor (image), toCache.translated ((float) -region.getX(), (float) -region.getY()),
                      juce::jmin (opacity, 1.0f));
            if (drawThroughClip) // copied through the graphics' clip
                g.drawImageTransformed (resampled, juce::AffineTransform::translation ((float) region.getX(), (float) region.getY())
                                                       .followedBy (sceneCacheTransform.inverted()));
            else
                blendIntoCache (resampled, region.getPosition(), 256u);
            return;
        }
    }

    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (layer.toGraphics);
    g.setOpacity (juce::jmin (opacity, 1.0f));
    layer.picture->draw (g, rect, layer.displayScale, juce::RectanglePlacement::stretchToFit);
}

void TessockEditor::drawSparseLayer (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> rect,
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

const juce::Path& TessockEditor::opaqueOutline (const juce::Image& image)
{
    return outlineFor (image).outline;
}

const TessockEditor::OpaqueOutline& TessockEditor::outlineFor (const juce::Image& image)
{
    for (const auto& known : outlines)
        if (known.source == image)
            return known;

    constexpr int margin = 4, band = 8;
    const int w = image.getWidth(), h = image.getHeight();
    std::vector<int> left ((size_t) h, w), right ((size_t) h, -1);
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        const bool hasAlpha = image.hasAlphaChannel();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (! hasAlpha || data.getPixelColour (x, y).getAlpha() != 0)
                {
                    left[(size_t) y] = juce::jmin (left[(size_t) y], x);
                    right[(size_t) y] = x;
                }
    }

    // One staircase polygon down the left edges of the bands and back up the right ones: far fewer
    // edges per scan line than a rectangle per band. Empty bands inside take their neighbour's span.
    struct Span { int top, bottom, x0, x1; };
    std::vector<Span> spans;
    for (int y0 = 0; y0 < h; y0 += band)
    {
        int x0 = w, x1 = -1;
        for (int y = juce::jmax (0, y0 - margin); y < juce::jmin (h, y0 + band + margin); ++y)
        {
            x0 = juce::jmin (x0, left[(size_t) y]);
            x1 = juce::jmax (x1, right[(size_t) y]);
        }
        if (x1 >= x0)
            spans.push_back ({ y0, juce::jmin (h, y0 + band), x0 - margin, x1 + 1 + margin });
        else if (! spans.empty())
            spans.push_back ({ y0, juce::jmin (h, y0 + band), w, -1 });
    }
    while (! spans.empty() && spans.back().x1 < 0)
        spans.pop_back();
    // Past the picture's own edges, so the outline never trims the edge pixels the picture's
    // outline smooths.
    if (! spans.empty())
    {
        spans.front().top -= margin;
        spans.back().bottom += margin;
    }
    for (size_t i = 1; i < spans.size(); ++i)
        if (spans[i].x1 < 0)
        {
            spans[i].x0 = spans[i - 1].x0;
            spans[i].x1 = spans[i - 1].x1;
        }

    std::vector<juce::Point<float>> corners;
    for (const auto& span : spans)
    {
        corners.push_back ({ (float) span.x0, (float) span.top });
        corners.push_back ({ (float) span.x0, (float) span.bottom });
    }
    for (auto span = spans.rbegin(); span != spans.rend(); ++span)
    {
        corners.push_back ({ (float) span->x1, (float) span->bottom });
        corners.push_back ({ (float) span->x1, (float) span->top });
    }
    juce::Path outline;
    if (! corners.empty())
    {
        outline.startNewSubPath (corners.front());
        for (const auto& c : corners)
            outline.lineTo (c);
        outline.closeSubPath();
    }

    for (auto& column : right)
        if (column < 0)
            column = -2; // below any pair of columns
    outlines.push_back ({ image, outline, left, right, corners });
    return outlines.back();
}

void TessockEditor::drawMasked (juce::Graphics& g, const juce::String& name, const juce::Image& mask)
{
    const auto box = entry ("box");
    if (! mask.isValid() || box.isEmpty())
        return;

    juce::Graphics::ScopedSaveState state (g);
    const auto toEditor = juce::AffineTransform::scale (box.getWidth() / (float) mask.getWidth(),
                                                        box.getHeight() / (float) mask.getHeight())
                              .translated (box.getX(), box.getY())
                              .followedBy (designTransform());

    juce::Rectangle<int> area;
    if (drawingSceneCache)
    {
        // Into the cache: the picture already clipped by the mask in the cache's pixels, blitted.
        const auto& masked = maskedPictureFor (name, mask, toEditor.followedBy (sceneCacheTransform), area);
        if (masked.isValid() && cacheClip != nullptr && blitLayers && masked.getFormat() == juce::Image::ARGB)
            blendIntoCache (masked, area.getPosition(), 256u);
        else if (masked.isValid())
            g.drawImageTransformed (masked, juce::AffineTransform::translation ((float) area.getX(), (float) area.getY())
                                                .followedBy (sceneCacheTransform.inverted()));
        return;
    }

    g.reduceClipRegion (mask, toEditor);
    drawLayer (g, name, box, {}, 1.0f);
}

juce::Rectangle<int> TessockEditor::editorAreaOf (juce::Rectangle<float> area) const
{
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return {};
    return area.transformedBy (designTransform()).getSmallestIntegerContainer().expanded (2).getIntersection (getContentBounds());
}

void TessockEditor::repaintDesign (juce::Rectangle<float> area, bool sceneChanged, bool frameChanged)
{
    const auto target = editorAreaOf (area);
    if (target.isEmpty())
        return;

    if (sceneChanged)
        markSceneStale (area);
    if (frameChanged)
        markFrameStale (target);
    sceneRepainted.add (target);
    if (sceneRepainted.getNumRectangles() > 32)
        sceneRepainted = sceneRepainted.getBounds();
    repaint (target);
}

void TessockEditor::markFrameStale (juce::Rectangle<int> target)
{
    sceneFrameDirty.add (target);
    if (sceneFrameDirty.getNumRectangles() > 64)
        sceneFrameDirty = sceneFrameDirty.getBounds();
}

void TessockEditor::markSceneStale (juce::Rectangle<float> area)
{
    const auto target = editorAreaOf (area);
    if (target.isEmpty())
        return;

    sceneCacheDirty.add (target);
    if (sceneCacheDirty.getNumRectangles() > 32)
        sceneCacheDirty = sceneCacheDirty.getBounds();
}

//==============================================================================
TessockEditor::Timed::~Timed()
{
    callback = nullptr;
    stopTimer();
}

void TessockEditor::Timed::timerCallback()
{
    if (callback)
        callback();
}
