// The scene's compositor: the layers under the plumes and the haze kept in a cache at device
// resolution and redrawn only where the ticks changed them, the plumes resampled into layers of
// their own, the masks in device pixels, and the frame the plumes and the haze are composed into
// before the window takes it with plain copies.
#pragma once

#include "editor/compositor/SceneLayerOrder.h"
#include "editor/model/SceneModel.h"
#include "editor/pixels/PixelKernels.h"
#include "kit/EditorBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace tessock::editor
{
class SceneCompositor
{
public:
    /** How the scene reaches the window, where the cache's pixels allow it. */
    enum class PaintPath
    {
        composedFrame,    // layers blended into the cache by rows; plumes and haze composed into a frame, copied
        cacheAndOverlays, // layers blended into the cache by rows; plumes and haze drawn over its copy
        renderer          // layers drawn into the cache by the renderer, plumes and haze over its copy
    };

    /** Where a layer is drawn and by what. */
    struct Canvas
    {
        juce::Graphics& g;
        // Into the cached scene: masked pictures are blitted, already masked in the cache's pixels.
        bool cache = false;
        // Where set, pictures are blended into the cache by rows within this stale region (cache
        // pixels) rather than drawn by the renderer.
        const juce::RectangleList<int>* rows = nullptr;
        // Pictures resampled by our taps are copied through the graphics' clip, not blended by rows.
        bool throughClip = false;
    };

    SceneCompositor (zell::EditorBase& editor, const SceneModel& model, const pixels::PixelKernels& pixels);

    /** The scene over the base's backdrop inside the content bounds. */
    void paint (juce::Graphics&);

    /** Design pixels to editor pixels. */
    juce::AffineTransform designTransform() const;

    /** The editor pixels a design area touches, widened for antialiasing, within the content. */
    juce::Rectangle<int> editorAreaOf (juce::Rectangle<float> area) const;
    /** Notes a repaint of a design area (its editor pixels): stale in the cached scene and in the
        frame where asked. Returns the editor area to repaint, empty for none. */
    juce::Rectangle<int> noteRepaint (juce::Rectangle<float> area, bool sceneChanged, bool frameChanged);
    /** Marks part of the cached scene for redrawing, without a repaint. */
    void markSceneStale (juce::Rectangle<float> area);

    // The layer operations of the scene, through a canvas.
    void drawLayer (const Canvas&, const juce::String& name, juce::Rectangle<float> rect, juce::AffineTransform t,
                    float opacity);
    void drawMasked (const Canvas&, const juce::String& name, const juce::Image& mask);
    // drawLayer for a picture mostly made of transparent pixels: only its opaque outline is resampled.
    void drawSparseLayer (juce::Graphics&, const juce::String& name, juce::Rectangle<float> rect,
                          juce::AffineTransform t, float opacity);

    /** The preferred path; the default is the composed frame. */
    void setPaintPath (PaintPath p) noexcept { path = p; }
    /** Forgets the cached scene, so the next paint draws every layer afresh. */
    void invalidate() { sceneCache = {}; }
    /** Drops the plume layers and the composed frame, as a newly opened editor has neither. */
    void forgetPlumeLayersAndFrame();
    /** Lets go of every image it holds. */
    void releaseImages();
    /** Editor pixels to the cache's pixels, as the last paint set them up. */
    const juce::AffineTransform& cacheTransform() const noexcept { return sceneCacheTransform; }

    // Where a decoded picture is not fully transparent, as bands of rows widened by a margin.
    struct OpaqueOutline
    {
        juce::Image source;
        juce::Path outline;
        std::vector<int> rowLeft, rowRight;      // first and last column not fully transparent, per row
        std::vector<juce::Point<float>> corners; // the outline as a closed polygon
    };
    const OpaqueOutline& outlineFor (const juce::Image&);
    // Resamples a picture into `out` (clear where nothing lands) as the renderer draws it with an
    // opacity weight at its default quality, skipping points whose taps are all fully transparent.
    // `reached`, when given, gets rectangles of `out` outside which nothing was written.
    static void resample (const pixels::PixelKernels&, juce::Image& out, const juce::Image& picture,
                          const OpaqueOutline& shown, const juce::AffineTransform& pictureToOut, float opacity,
                          juce::RectangleList<int>* reached = nullptr);
    // Only the pixels of out inside `live` (all of them when null) are written.
    static void stretchMask (const pixels::PixelKernels&, const juce::Image& mask,
                             const juce::AffineTransform& maskToDevice, const juce::AffineTransform& toMask,
                             juce::Rectangle<int> area, juce::Image& out, const juce::Rectangle<int>* live = nullptr);
    /** The weight the software renderer applies to an image drawn with an opacity. */
    static juce::uint32 weightFor (float opacity) noexcept;

    const pixels::PixelKernels& kernels() const noexcept { return pixels; }

    /** The value tag in design pixels (the graphics mapping them), as the scene shows it. */
    static void drawValueTag (juce::Graphics&, const ValueTag::Shape&, const juce::String& text);

private:
    // The value tag over everything, where it shows and the window is being painted.
    void paintValueTag (juce::Graphics&);
    // The cached layers (all of SceneLayerOrder.inc but the plumes and the haze) in that order, each
    // drawn where the canvas allows.
    void paintSceneLayers (const Canvas&);
    void drawCachedLayer (const Canvas&, SceneLayer);
    void drawNeedle (const Canvas&);
    void drawBox (const Canvas&);
    // The puff picture for a level's face.
    juce::String puffName (int level) const;
    void drawLids (const Canvas&);
    void drawLampLight (const Canvas&);
    void drawAshFall (const Canvas&);
    void drawScrews (const Canvas&);
    void drawMoth (const Canvas&);
    const juce::Path& opaqueOutline (const juce::Image&);
    // The picture of a layer that would show in the painted area, with its transform to the
    // graphics and the display scale to choose its resolution; null when nothing would show.
    struct LayerPlacement
    {
        const zell::ArtImage* picture = nullptr;
        juce::AffineTransform toGraphics;
        float displayScale = 1.0f;
    };
    LayerPlacement placeLayer (juce::Graphics&, const juce::String& name, juce::Rectangle<float> rect,
                               juce::AffineTransform t, float opacity) const;
    void markFrameStale (juce::Rectangle<int> editorArea);
    juce::Rectangle<float> entry (const juce::String& name) const { return model.layout().entry (name); }
    juce::Point<float> point (const juce::String& name) const { return model.layout().point (name); }

    void prepareCache (float scale);
    void redrawStaleCache (juce::Graphics&);
    // Resamples the plumes if they moved; true when they did.
    bool updatePlumeLayers();
    // The cache copied with the plumes and the haze drawn over it, straight into the window.
    void paintOverlays (juce::Graphics&);
    // The same through the frame: composed where it changed, then copied.
    void paintFrame (juce::Graphics&);
    struct HazePlacement
    {
        const juce::Image* image = nullptr;
        juce::Point<int> offset; // of the picture's pixels in the frame's
        juce::uint32 weight = 0; // 1..256, as the renderer scales by an opacity
        bool blit = false;       // false: drawn by the renderer
        float displayScale = 1.0f;
    };
    HazePlacement placeHaze (juce::Graphics&);
    void composeFrame (juce::Rectangle<int> area, const HazePlacement&);
    static void copyPixels (const juce::Image& from, juce::Image& to, juce::Rectangle<int> area);
    // Where the renderer would copy a picture placed by t rather than resample it, and to where.
    static bool placedOnWholePixels (const juce::AffineTransform& t, juce::Point<int>& at) noexcept;
    // Blends a picture at a whole-pixel place into the cache, inside the stale region only.
    void blendIntoCache (const juce::RectangleList<int>& stale, const juce::Image& picture, juce::Point<int> at,
                         juce::uint32 weight);
    const juce::Image& maskedPictureFor (const juce::String& name, const juce::Image& mask,
                                         const juce::AffineTransform& maskToDevice, juce::Rectangle<int>& area);
    const juce::Image& deviceMaskFor (const juce::Image& mask, const juce::AffineTransform& maskToDevice,
                                      juce::Rectangle<int>& area);

    zell::EditorBase& editor;
    const SceneModel& model;
    const pixels::PixelKernels& pixels;
    PaintPath path = PaintPath::composedFrame;

    // The layers under the plumes and the haze over the backdrop, kept at device resolution and
    // redrawn only where a tick repainted them; the plumes and the haze, which move all the time,
    // are drawn over it.
    juce::Image sceneCache;
    // The scene as shown (the cache, the plumes and the haze) in the cache's pixels, composed only
    // where something changed, so a window paint is one plain copy per repainted rectangle.
    juce::Image sceneFrame;
    juce::RectangleList<int> sceneFrameDirty; // editor pixels
    juce::RectangleList<int> sceneRepainted;  // editor pixels asked for since they were last painted
    juce::Image backdropCache;                // the base's painting under the content, which never changes
    juce::RectangleList<int> sceneCacheDirty;
    juce::Rectangle<int> sceneCacheBounds, sceneCacheEditorBounds;
    float sceneCacheScale = 0.0f;
    juce::AffineTransform sceneCacheTransform; // editor pixels to cache pixels while it is drawn
    std::vector<juce::uint32> frameRow;

    // A mask resampled once to the cache's pixels, so clipping by it is a plain per-pixel pass.
    struct DeviceMask
    {
        const juce::Image* source = nullptr;
        int version = -1;
        juce::AffineTransform toDevice;
        juce::Rectangle<int> area;
        juce::Image image;
        // The masked picture itself, premultiplied by the mask, so drawing it is a plain blit.
        juce::String picture;
        juce::Image pictureImage, masked, maskedPart;
        juce::Rectangle<int> maskedShown; // where masked is not fully transparent
        bool maskedValid = false;
        juce::Rectangle<int> live; // of image, outside which the mask is clear (and image not kept)
    };
    DeviceMask deviceMasks[2];
    // Each plume as last shown, resampled into the cache's pixels.
    struct PlumeLayer
    {
        juce::Image storage;            // grown as needed: the layer's size changes with every step
        juce::Image image;              // the part of `storage` the layer covers
        juce::Rectangle<int> area;      // cache pixels
        juce::Rectangle<int> bounds;    // editor pixels
        juce::RectangleList<int> shown; // cache pixels outside which the layer is clear
    };
    std::array<PlumeLayer, 2> plumeLayers;
    int plumeLayersLevel = -1;
    float plumeLayersPlume = -1.0f, plumeLayersScale = 0.0f;
    double plumeLayersClock = -1.0;
    juce::Rectangle<int> plumeLayersBounds;
    std::vector<OpaqueOutline> outlines;
    // The value tag as last drawn, in device pixels, for its text and scale.
    juce::Image tagImage;
    juce::String tagImageText;
    float tagImageScale = 0.0f;
    juce::Rectangle<int> tagImageArea;
};

} // namespace tessock::editor
