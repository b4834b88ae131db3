// Shared helpers for the editor suites and benchmarks: reach into the editor's state, drive its ticks with a
// chosen dt, feed the processor's meters, record repaint requests and build altered art.
#pragma once

#include "common/TessockArtSource.h"
#include "editor/TessockEditor.h"

#include <memory>
#include <string>
#include <vector>

#define TESSOCK_PROBE_FIELD(name) \
    static auto& name (TessockEditor& e) { return e.name; }

struct TessockEditorProbe
{
    static void tickScene (TessockEditor& e, float dt) { e.tickScene (dt); }
    static void tickPlain (TessockEditor& e, float dt) { e.tickPlain (dt); }
    static void onTick (TessockEditor& e) { e.onTick(); }
    static void updateDissolveMask (TessockEditor& e, float f) { e.updateDissolveMask (f); }
    static void updatePuffMask (TessockEditor& e, float a) { e.updatePuffMask (a); }
    static juce::AffineTransform screwTransform (TessockEditor& e, int i, float p) { return e.screwTransform (i, p); }
    static juce::Rectangle<float> screwBounds (TessockEditor& e, float p) { return e.screwBounds (p); }
    static juce::Rectangle<float> entry (TessockEditor& e, const juce::String& n) { return e.entry (n); }
    static juce::Point<float> point (TessockEditor& e, const juce::String& n) { return e.point (n); }
    static juce::Point<float> hazeOffset (double t) { return TessockEditor::hazeOffset (t); }
    static float hazeAlpha (double t) { return TessockEditor::hazeAlpha (t); }
    static juce::Rectangle<float> ashClip (TessockEditor& e) { return e.ashClip(); }
    static juce::Rectangle<float> plumeBounds (TessockEditor& e, double t) { return e.plumeBounds (t); }
    static void repaintDesign (TessockEditor& e, juce::Rectangle<float> r) { e.repaintDesign (r); }
    static void drawLayer (TessockEditor& e, juce::Graphics& g, const juce::String& n, juce::Rectangle<float> r,
                           juce::AffineTransform t, float a) { e.drawLayer (g, n, r, t, a); }
    static void drawSparseLayer (TessockEditor& e, juce::Graphics& g, const juce::String& n, juce::Rectangle<float> r,
                                 juce::AffineTransform t, float a) { e.drawSparseLayer (g, n, r, t, a); }
    static void drawMasked (TessockEditor& e, juce::Graphics& g, const juce::String& n, const juce::Image& mask)
    {
        e.drawMasked (g, n, mask);
    }
    static void stretchMask (const juce::Image& mask, const juce::AffineTransform& toDevice, juce::Rectangle<int> area,
                             juce::Image& out)
    {
        TessockEditor::stretchMask (tessockpixels::PixelKernels::widest(), mask, toDevice, toDevice.inverted(), area, out);
    }

    static void resample (TessockEditor& e, juce::Image& out, const juce::Image& picture, const juce::AffineTransform& t,
                          float opacity, const tessockpixels::PixelKernels* kernels = nullptr)
    {
        TessockEditor::resample (kernels != nullptr ? *kernels : *e.pixels, out, picture, e.outlineFor (picture), t, opacity);
    }
    static const zell::ArtImage* picture (TessockEditor& e, const juce::String& name) { return e.artSet.find (name); }

    TESSOCK_PROBE_FIELD (knob)
    TESSOCK_PROBE_FIELD (glow)
    TESSOCK_PROBE_FIELD (dial)
    TESSOCK_PROBE_FIELD (blank)
    TESSOCK_PROBE_FIELD (readout)
    TESSOCK_PROBE_FIELD (sepiaLook)
    TESSOCK_PROBE_FIELD (ticker)
    TESSOCK_PROBE_FIELD (dialAttachment)
    TESSOCK_PROBE_FIELD (plainStrip)
    TESSOCK_PROBE_FIELD (motes)
    TESSOCK_PROBE_FIELD (plainHeldDb)
    TESSOCK_PROBE_FIELD (clock)
    TESSOCK_PROBE_FIELD (activeClock)
    TESSOCK_PROBE_FIELD (staleTicks)
    TESSOCK_PROBE_FIELD (meterReductionDb)
    TESSOCK_PROBE_FIELD (meterInputDb)
    TESSOCK_PROBE_FIELD (meterOutputDb)
    TESSOCK_PROBE_FIELD (shownReductionDb)
    TESSOCK_PROBE_FIELD (knobAngle)
    TESSOCK_PROBE_FIELD (levelTarget)
    TESSOCK_PROBE_FIELD (shownLevel)
    TESSOCK_PROBE_FIELD (previousLevel)
    TESSOCK_PROBE_FIELD (boxFade)
    TESSOCK_PROBE_FIELD (dissolveNoise)
    TESSOCK_PROBE_FIELD (dissolveMask)
    TESSOCK_PROBE_FIELD (cheekField)
    TESSOCK_PROBE_FIELD (puffMask)
    TESSOCK_PROBE_FIELD (puff)
    TESSOCK_PROBE_FIELD (shownPuff)
    TESSOCK_PROBE_FIELD (plume)
    TESSOCK_PROBE_FIELD (shownPlume)
    TESSOCK_PROBE_FIELD (haze)
    TESSOCK_PROBE_FIELD (shownHaze)
    TESSOCK_PROBE_FIELD (lampLit)
    TESSOCK_PROBE_FIELD (shownLampLit)
    TESSOCK_PROBE_FIELD (needle)
    TESSOCK_PROBE_FIELD (shownNeedle)
    TESSOCK_PROBE_FIELD (lastAshDrop)
    TESSOCK_PROBE_FIELD (ashFall)
    TESSOCK_PROBE_FIELD (shownAshHeap)
    TESSOCK_PROBE_FIELD (ashLanded)
    TESSOCK_PROBE_FIELD (screwFall)
    TESSOCK_PROBE_FIELD (shownScrewFall)
    TESSOCK_PROBE_FIELD (mothMove)
    TESSOCK_PROBE_FIELD (mothMoveTime)
    TESSOCK_PROBE_FIELD (mothMoveLength)
    TESSOCK_PROBE_FIELD (nextMothTime)
    TESSOCK_PROBE_FIELD (mothWingAngle)
    TESSOCK_PROBE_FIELD (mothLegAngle)
    TESSOCK_PROBE_FIELD (mothShift)
    TESSOCK_PROBE_FIELD (nextBlinkTime)
    TESSOCK_PROBE_FIELD (blinkUntil)
    TESSOCK_PROBE_FIELD (eyesClosed)
    TESSOCK_PROBE_FIELD (lastTickMs)
    TESSOCK_PROBE_FIELD (spokenDb)
    TESSOCK_PROBE_FIELD (sceneCache)
    TESSOCK_PROBE_FIELD (sceneCacheTransform)
    TESSOCK_PROBE_FIELD (drawingSceneCache)
    TESSOCK_PROBE_FIELD (composeFrames)
    TESSOCK_PROBE_FIELD (blitLayers)

    // Drops the plume layers and the composed frame, as a newly opened editor has neither.
    static void forgetPlumeLayersAndFrame (TessockEditor& e)
    {
        for (auto& layer : e.plumeLayers)
        {
            layer.image = layer.storage = {};
            layer.shown.clear();
        }
        e.plumeLayersClock = -1.0;
        e.sceneFrame = {};
    }
};

namespace editortest
{
using Probe = TessockEditorProbe;
constexpr float tickDt = 1.0f / 60.0f;

/** Records every repaint request that reaches the editor (through its cached-image hook). */
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        everything = true;
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return false;
    }
    void releaseResources() override {}
    void clear()
    {
        areas.clear();
        everything = false;
    }

    std::vector<juce::Rectangle<int>> areas;
    bool everything = false;
};

inline void setSqueeze (TessockProcessor& p, float value)
{
    auto* parameter = p.parameters.getParameter ("squeeze");
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** One audio block's worth of meters: a gain reduction and input/output peaks (linear). */
inline void feed (TessockProcessor& p, float reductionDb, float inputPeak = 0.5f, float outputPeak = 0.5f)
{
    p.peakReductionDb.store (reductionDb);
    p.peakInput.store (inputPeak);
    p.peakOutput.store (outputPeak);
    p.blockCounter.fetch_add (1);
}

/** Ticks the scene for a time, feeding a block before each tick. */
inline void runFed (TessockEditor& e, TessockProcessor& p, double seconds, float reductionDb,
                    float inputPeak = 0.5f, float outputPeak = 0.5f)
{
    for (int i = 0; i < (int) std::lround (seconds / tickDt); ++i)
    {
        feed (p, reductionDb, inputPeak, outputPeak);
        Probe::tickScene (e, tickDt);
    }
}

/** Ticks the scene for a time without any audio block. */
inline void runStale (TessockEditor& e, double seconds)
{
    for (int i = 0; i < (int) std::lround (seconds / tickDt); ++i)
        Probe::tickScene (e, tickDt);
}

/** The product's art with some pictures left out and, optionally, another layout document. */
zell::ArtSource artWithout (const std::vector<std::string>& baseNames, const char* layoutJson = nullptr);

/** The editor and its processor, built in the right order and torn down with the editor first. */
struct Rig
{
    explicit Rig (float squeeze = 40.0f)
    {
        setSqueeze (processor, squeeze);
        editor = std::make_unique<TessockEditor> (processor);
    }
    Rig (float squeeze, const zell::ArtSource& art)
    {
        setSqueeze (processor, squeeze);
        editor = std::make_unique<TessockEditor> (processor, art);
    }
    ~Rig() { editor.reset(); }

    TessockEditor& e() { return *editor; }

    TessockProcessor processor;
    std::unique_ptr<TessockEditor> editor;
};
} // namespace editortest
