// The plug-in's window: an illustrated, animated scene drawn from the embedded art, or a plain
// face with an ordinary knob when any scene picture is missing.
#pragma once

#include "audio/TessockProcessor.h"
#include "kit/DevReadout.h"
#include "kit/EditorBase.h"
#include "kit/Knob.h"
#include "kit/LookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class TessockEditor : public zell::EditorBase
{
public:
    explicit TessockEditor (TessockProcessor&);
    // The same editor over other art; the shipped window always uses the product's own.
    TessockEditor (TessockProcessor&, const zell::ArtSource&);
    ~TessockEditor() override;

    void paint (juce::Graphics&) override;
    void layoutContent (juce::Rectangle<int> contentArea) override;

    /** True when every picture the scene needs exists (computed once: the art never changes). */
    bool hasSceneArt() const noexcept { return sceneArt; }

    /** Maps design pixels to editor pixels. */
    juce::AffineTransform designTransform() const;

    static int quantiseLevel (float value, int previousLevel);
    static float approach (float current, float target, float dt, float tau);
    static float smoothstep (float t);

    /** The squeeze light (Part of the scene; drawn in vectors on the plain face). */
    class Glow : public juce::Component
    {
    public:
        Glow();
        void setLevel (float newLevel);
        float getLevel() const noexcept { return level; }
        void paint (juce::Graphics&) override;
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

        bool sceneDrawn = false;

    private:
        float level = 0.0f;
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Glow)
    };

    /** The scene's invisible knob: only the inscribed ellipse takes the mouse. */
    class RoundDial : public juce::Slider
    {
    public:
        RoundDial() = default;
        bool hitTest (int x, int y) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoundDial)
    };

    /** The plain face's knob look: the kit's art knob when there is one, else a sepia vector knob. */
    class SepiaLook : public zell::LookAndFeel
    {
    public:
        SepiaLook() = default;
        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                               float startAngle, float endAngle, juce::Slider&) override;
    };

    /** A look that draws nothing, so the dial over the knob picture stays invisible. */
    class Blank : public juce::LookAndFeel_V4
    {
    public:
        Blank() = default;
        void drawRotarySlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&) override {}
    };

    /** The animation timer: calls its callback when one is set. */
    class Timed : public juce::Timer
    {
    public:
        Timed() = default;
        ~Timed() override;
        void timerCallback() override;

        std::function<void()> callback;
    };

    /** One dot of the plain face's strip. */
    struct Mote
    {
        float x, y, size, alpha;
    };

private:
    friend struct TessockEditorProbe;

    void onTick();
    void tickScene (float dt);
    void tickPlain (float dt);

    // Drawing and repaints.
    void drawLayer (juce::Graphics&, const juce::String& name, juce::Rectangle<float> rect,
                    juce::AffineTransform t, float opacity);
    void drawMasked (juce::Graphics&, const juce::String& name, const juce::Image& mask);
    // drawLayer for a picture mostly made of transparent pixels: only its opaque outline is resampled.
    void drawSparseLayer (juce::Graphics&, const juce::String& name, juce::Rectangle<float> rect,
                          juce::AffineTransform t, float opacity);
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
    // sceneChanged is false for the plumes and the haze, the two layers drawn over the cached scene.
    // frameChanged is false for the plumes too, whose frame pixels are found where they are drawn.
    void repaintDesign (juce::Rectangle<float> area, bool sceneChanged = true, bool frameChanged = true);
    // Marks part of the cached scene for redrawing, as a repaint of the area would, without a repaint.
    // A design-space area in editor pixels, widened for antialiasing and kept in the content.
    juce::Rectangle<int> editorAreaOf (juce::Rectangle<float> area) const;
    void markSceneStale (juce::Rectangle<float> area);
    void markFrameStale (juce::Rectangle<int> editorArea);
    juce::Rectangle<float> entry (const juce::String& name) const;
    juce::Point<float> point (const juce::String& name) const;

    // Scene set-up and state (squeeze and meters).
    void setUpScene();
    void buildSceneImages();
    void updateDissolveMask (float progress);
    void updatePuffMask (float amount);
    /** Builds the cheek field for a level's cheeks; false when it already holds them. */
    bool buildCheekField (int level);
    juce::Rectangle<float> cheekEntry (const char* side, int level) const;
    juce::String puffName (int level) const;
    /** The level whose face the cheeks follow: the old one until a dissolve is half way. */
    int faceLevel() const noexcept { return boxFade < 0.5f ? previousLevel : shownLevel; }
    void announceLight (float db);
    float rawSqueeze() const;
    float normalisedSqueeze() const;

    // Free-running animations.
    juce::Point<float> tipOffset (int level) const;
    juce::AffineTransform plumeTransform (int index, double time) const;
    juce::Rectangle<float> plumeBounds (double time) const;
    static juce::Point<float> hazeOffset (double time);
    static float hazeAlpha (double time);
    juce::Rectangle<float> ashClip() const;
    juce::AffineTransform screwTransform (int index, float progress) const;
    juce::Rectangle<float> screwBounds (float progress) const;
    int screwCount() const;
    void drawScrews (juce::Graphics&);
    void drawMoth (juce::Graphics&);
    void tickMoth (float dt, bool active);
    void tickPlume (float dt, bool active, float squeeze);
    void tickHaze (float dt, bool active, float squeeze);
    void tickAsh (float dt, bool dropWanted);
    void tickScrews (float dt);

    void paintScene (juce::Graphics&);
    void paintSceneLayers (juce::Graphics&);
    // Resamples the plumes if they moved; true when they did.
    bool updatePlumeLayers();
    // The cache copied with the plumes and the haze drawn over it, straight into the window.
    void paintOverlays (juce::Graphics&);
    // The same through the frame: composed where it changed, then copied.
    void paintFrame (juce::Graphics&);
    struct HazePlacement
    {
        const juce::Image* image = nullptr;
        juce::Point<int> offset;      // of the picture's pixels in the frame's
        juce::uint32 weight = 0;      // 1..256, as the renderer scales by an opacity
        bool blit = false;            // false: drawn by the renderer
        float displayScale = 1.0f;
    };
    HazePlacement placeHaze (juce::Graphics&);
    void composeFrame (juce::Rectangle<int> area, const HazePlacement&);
    static void copyPixels (const juce::Image& from, juce::Image& to, juce::Rectangle<int> area);
    // Where the renderer would copy a picture placed by t rather than resample it, and to where.
    static bool placedOnWholePixels (const juce::AffineTransform& t, juce::Point<int>& at) noexcept;
    // Blends a picture at a whole-pixel place into the cache, inside the stale region only.
    void blendIntoCache (const juce::Image& picture, juce::Point<int> at, juce::uint32 weight);
    std::vector<juce::uint32> frameRow;

public:
    /** Pixels as three bytes each (blue, green, red), the frame's format. */
    static void packRow (juce::uint8* rgb, const juce::uint32* argb, int count) noexcept;
    /** blendRow into a row of three-byte pixels. */
    static void blendPackRow (juce::uint8* rgb, const juce::uint32* under, const juce::uint32* source, int count,
                              juce::uint32 weight) noexcept;
    /** Blends a row of premultiplied pixels over another exactly as the software renderer does
        when it blits an image with an opacity weight (1..256; 256 is unweighted). */
    static void blendRow (juce::uint32* dest, const juce::uint32* source, int count, juce::uint32 weight) noexcept;
    /** The same with the pixels blended over read from `under` (which may be `dest`). */
    static void blendRow (juce::uint32* dest, const juce::uint32* under, const juce::uint32* source, int count,
                          juce::uint32 weight) noexcept;
    /** The weight the software renderer applies to an image drawn with an opacity. */
    static juce::uint32 weightFor (float opacity) noexcept;

private:

    // Plain face.
    void setUpPlain();
    void layoutPlain (juce::Rectangle<int> contentArea);
    void paintPlain (juce::Graphics&);

    TessockProcessor& processor;
    bool sceneArt = false;
    SepiaLook sepiaLook;
    zell::Knob knob;
    Glow glow;
    zell::DevReadout readout;
    juce::Rectangle<int> plainStrip;
    std::vector<Mote> motes;
    float plainHeldDb = 0.0f;
    float spokenDb = -1.0f;
    Blank blank;
    RoundDial dial;
    std::unique_ptr<juce::SliderParameterAttachment> dialAttachment;
    double clock = 0.0;
    double activeClock = 0.0;
    double lastLoudTime = -100.0;
    int lastBlockCount = 0;
    int staleTicks = 1000;
    float meterReductionDb = 0.0f, meterInputDb = -100.0f, meterOutputDb = -100.0f;
    float shownReductionDb = 0.0f;
    float knobAngle = 0.0f;
    int levelTarget = 2, shownLevel = 2, previousLevel = 2;
    float boxFade = 1.0f;
    juce::Image dissolveNoise, dissolveMask;
    float puff = 0.0f, shownPuff = 0.0f;
    juce::Image cheekField, puffMask;
    juce::Rectangle<float> cheekFieldCheeks[2]; // the cheeks the field was built for
    juce::Rectangle<float> puffAreas[2]; // design pixels round each cheek's puff as last computed
    juce::Rectangle<int> puffCells;      // the puff mask's cells outside which it is clear
    float puffDrive = 0.0f;
    float plume = 0.0f, shownPlume = 0.0f;
    double plumeClock = 0.0, shownPlumeClock = 0.0;
    bool plumeTick = false;
    float haze = 0.0f, shownHaze = 0.0f;
    double hazeClock = 0.0, shownHazeClock = 0.0;
    float lampLit = 0.0f, shownLampLit = 0.0f;
    float lampScale = 1.0f, shownLampScale = 1.0f;
    float needle = 0.0f, shownNeedle = 0.0f;
    double lastAshDrop = -100.0;
    float ashFall = 1.0f, shownAshFall = 1.0f;
    float shownAshHeap = 0.0f;
    double ashLanded = -100.0;
    int ashLevel = 2;
    float screwFall = 0.0f, shownScrewFall = 0.0f;
    int mothMove = 0;
    float mothMoveTime = 0.0f, mothMoveLength = 1.0f;
    double nextMothTime = 10.0;
    float mothWingAngle = 0.0f, mothLegAngle = 0.0f, mothShift = 0.0f;
    double nextBlinkTime = 3.0;
    double blinkUntil = -1.0;
    bool eyesClosed = false;
    juce::Random random { 0x54657373 };
    double lastTickMs = 0.0;
    bool hazeTick = false;
    // Layers 1 to 13 over the backdrop, kept at device resolution and redrawn only where a tick
    // repainted them; the plumes and the haze, which move all the time, are drawn over it.
    juce::Image sceneCache;
    // The scene as shown (the cache, the plumes and the haze) in the cache's pixels, composed only
    // where something changed, so a window paint is one plain copy per repainted rectangle.
    juce::Image sceneFrame;
    juce::RectangleList<int> sceneFrameDirty; // editor pixels
    juce::RectangleList<int> sceneRepainted;  // editor pixels asked for since they were last painted
    bool composeFrames = true;
    juce::Image backdropCache; // the base's painting under the content, which never changes
    juce::RectangleList<int> sceneCacheDirty;
    juce::Rectangle<int> sceneCacheBounds, sceneCacheEditorBounds;
    float sceneCacheScale = 0.0f;
    juce::AffineTransform sceneCacheTransform; // editor pixels to cache pixels while it is drawn
    bool drawingSceneCache = false;
    // The stale region in the cache's pixels while layers are drawn into it with no other clip;
    // null otherwise.
    const juce::RectangleList<int>* cacheClip = nullptr;
    bool blitLayers = true;
    // While set, layers blended into the cache by rows go through the graphics' clip instead.
    bool drawThroughClip = false;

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
        juce::Image storage; // grown as needed: the layer's size changes with every step
        juce::Image image;   // the part of `storage` the layer covers
        juce::Rectangle<int> area;   // cache pixels
        juce::Rectangle<int> bounds; // editor pixels
        juce::RectangleList<int> shown; // cache pixels outside which the layer is clear
    };
    std::array<PlumeLayer, 2> plumeLayers;
    int plumeLayersLevel = -1;
    float plumeLayersPlume = -1.0f, plumeLayersScale = 0.0f;
    double plumeLayersClock = -1.0;
    juce::Rectangle<int> plumeLayersBounds;
    const juce::Image& maskedPictureFor (const juce::String& name, const juce::Image& mask,
                                         const juce::AffineTransform& maskToDevice, juce::Rectangle<int>& area);
    // Where a decoded picture is not fully transparent, as bands of rows widened by a margin.
    struct OpaqueOutline
    {
        juce::Image source;
        juce::Path outline;
        std::vector<int> rowLeft, rowRight; // first and last column not fully transparent, per row
        std::vector<juce::Point<float>> corners; // the outline as a closed polygon
    };
    const OpaqueOutline& outlineFor (const juce::Image&);
    // Resamples a picture into `out` (clear where nothing lands) as the renderer draws it with an
    // opacity weight at its default quality, skipping points whose taps are all fully transparent.
    // `reached`, when given, gets rectangles of `out` outside which nothing was written.
    static void resample (juce::Image& out, const juce::Image& picture, const OpaqueOutline& shown,
                          const juce::AffineTransform& pictureToOut, float opacity,
                          juce::RectangleList<int>* reached = nullptr);
    std::vector<OpaqueOutline> outlines;
    // Layout entries by name: the documents never change, and ticks read many entries.
    mutable std::map<juce::String, juce::Rectangle<float>> entries;
    int dissolveMaskVersion = 0, puffMaskVersion = 0;
    const juce::Image& deviceMaskFor (const juce::Image& mask, const juce::AffineTransform& maskToDevice,
                                      juce::Rectangle<int>& area);
    // Only the pixels of out inside `live` (all of them when null) are written.
    static void stretchMask (const juce::Image& mask, const juce::AffineTransform& maskToDevice,
                             const juce::AffineTransform& toMask, juce::Rectangle<int> area, juce::Image& out,
                             const juce::Rectangle<int>* live = nullptr);
    Timed ticker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessockEditor)
};
