// Shared helpers for the editor suites and benchmarks: on top of the editor driven by hand (tools/support),
// ticks with a chosen dt, layout lookups, the compositor's resampling, repaint records and the editor with
// its processor.
#pragma once

#include "common/TessockArtSource.h"
#include "tools/support/AlteredArt.h"
#include "tools/support/EditorDriving.h"

#include <cmath>
#include <memory>
#include <vector>

namespace juce
{
// JUCE's own step of its message loop; these suites are built without modal loops, so without
// MessageManager::runDispatchLoopUntil.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace editortest
{
using tessock::toolsupport::artWithout;
using tessock::toolsupport::child;
using tessock::toolsupport::feed;
using tessock::toolsupport::setSqueeze;
using tessock::toolsupport::state;

/** Runs the message loop for a while: windows paint, the pointer and keys arrive, timers tick. */
inline void runMessages (int ms)
{
    const auto until = juce::Time::getMillisecondCounterHiRes() + ms;
    while (juce::Time::getMillisecondCounterHiRes() < until)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

constexpr float tickDt = 1.0f / 60.0f;

inline juce::Rectangle<float> entry (const tessock::editor::TessockEditor& e, const juce::String& name)
{
    return e.sceneModel().layout().entry (name);
}
inline juce::Point<float> point (const tessock::editor::TessockEditor& e, const juce::String& name)
{
    return e.sceneModel().layout().point (name);
}

/** Resamples a picture as the compositor does for its plumes, with a chosen kernel set or its own. */
inline void resample (tessock::editor::TessockEditor& e, juce::Image& out, const juce::Image& picture, const juce::AffineTransform& t,
                      float opacity, const tessock::pixels::PixelKernels* kernels = nullptr)
{
    auto& c = e.sceneCompositor();
    tessock::editor::SceneCompositor::resample (kernels != nullptr ? *kernels : c.kernels(), out, picture, c.outlineFor (picture), t, opacity);
}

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

/** Ticks the scene for a time, feeding a block before each tick. */
inline void runFed (tessock::editor::TessockEditor& e, tessock::TessockProcessor& p, double seconds, float reductionDb,
                    float inputPeak = 0.5f, float outputPeak = 0.5f)
{
    for (int i = 0; i < (int) std::lround (seconds / tickDt); ++i)
    {
        feed (p, reductionDb, inputPeak, outputPeak);
        e.tickScene (tickDt);
    }
}

/** Ticks the scene with loud blocks until the eyes close, for at most 10 s (at level 0 they never do). */
inline void runUntilBlink (tessock::editor::TessockEditor& e, tessock::TessockProcessor& p, float reductionDb = 12.0f)
{
    for (int i = 0; i < 60 * 10 && ! state (e).eyesClosed; ++i)
    {
        feed (p, reductionDb, 0.8f, 0.9f);
        e.tickScene (tickDt);
    }
}

/** Ticks the scene for a time without any audio block. */
inline void runStale (tessock::editor::TessockEditor& e, double seconds)
{
    for (int i = 0; i < (int) std::lround (seconds / tickDt); ++i)
        e.tickScene (tickDt);
}

/** A round area: its centre and radius. */
struct Disc
{
    juce::Point<float> centre;
    float radius = 0.0f;
};

/** A round area found by walking out from a point in many directions until `inside` says no: the
    mean of the edge points and their mean distance from it. */
template <typename Inside>
Disc discAround (juce::Point<float> from, float step, Inside&& inside)
{
    constexpr int directions = 32;
    std::vector<juce::Point<float>> edge;
    for (int i = 0; i < directions; ++i)
    {
        const float a = juce::MathConstants<float>::twoPi * (float) i / (float) directions;
        const juce::Point<float> d (std::cos (a), std::sin (a));
        float r = 0.0f;
        while (r < 200.0f && inside (from + d * (r + step)))
            r += step;
        edge.push_back (from + d * (r + step * 0.5f));
    }
    Disc disc;
    for (auto p : edge)
        disc.centre += p / (float) edge.size();
    for (auto p : edge)
        disc.radius += p.getDistanceFrom (disc.centre) / (float) edge.size();
    return disc;
}

/** The knob body picture's opaque disc in design pixels (its ticks and shadow left out), walked out
    from the knob's pivot over the finest picture, placed by the knob body's layout entry. */
Disc knobBodyAsDrawn (tessock::editor::TessockEditor&);

/** The editor and its processor, built in the right order and torn down with the editor first. */
struct Rig
{
    explicit Rig (float squeeze = 40.0f)
    {
        setSqueeze (processor, squeeze);
        editor = std::make_unique<tessock::editor::TessockEditor> (processor);
    }
    Rig (float squeeze, const zell::ArtSource& art)
    {
        setSqueeze (processor, squeeze);
        editor = std::make_unique<tessock::editor::TessockEditor> (processor, art);
    }
    ~Rig() { editor.reset(); }

    tessock::editor::TessockEditor& e() { return *editor; }

    tessock::TessockProcessor processor;
    std::unique_ptr<tessock::editor::TessockEditor> editor;
};
} // namespace editortest
