// Scene editor costs: full scene paints at 1x to 3x (window repaints over the cached scene, and
// every layer afresh), one active, fully animated second (ticks and
// the repaints they ask for, painted in JUCE's software renderer), decoded art, and opening.
#include "editor/EditorTestSupport.h"
#include "audio/kernels/CpuDispatch.h"

#include <benchmark/benchmark.h>

using tessock::tessockArtSource;
using tessock::TessockProcessor;
using tessock::editor::TessockEditor;
using tessock::toolsupport::artWithout;

using namespace editortest;

namespace
{
void paintInto (TessockEditor& e, juce::Image& image, float scale, const juce::RectangleList<int>* dirty = nullptr)
{
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    if (dirty != nullptr)
        g.reduceClipRegion (*dirty);
    e.paintEntireComponent (g, false);
}

// Collects what the ticks ask to repaint, as a window's peer would.
struct DirtyRegion : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return false; }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        dirty.add (area);
        return false;
    }
    void releaseResources() override {}
    juce::RectangleList<int> dirty;
};

void scenePaint (benchmark::State& state)
{
    const float scale = (float) state.range (0);
    Rig rig (100.0f);
    auto& e = rig.e();
    e.setSize (560, 420);
    runFed (e, rig.processor, 2.0, 12.0f, 0.8f, 0.9f); // lamp, puff, plume and haze all showing
    juce::Image image (juce::Image::ARGB, (int) (560 * scale), (int) (420 * scale), true);
    paintInto (e, image, scale);

    for (auto _ : state)
    {
        paintInto (e, image, scale);
        benchmark::ClobberMemory();
    }
}

// Every layer drawn afresh (the cached scene dropped first), as on opening or a resize.
void scenePaintUncached (benchmark::State& state)
{
    const float scale = (float) state.range (0);
    Rig rig (100.0f);
    auto& e = rig.e();
    e.setSize (560, 420);
    runFed (e, rig.processor, 2.0, 12.0f, 0.8f, 0.9f);
    juce::Image image (juce::Image::ARGB, (int) (560 * scale), (int) (420 * scale), true);
    paintInto (e, image, scale);

    for (auto _ : state)
    {
        e.sceneCompositor().invalidate();
        paintInto (e, image, scale);
        benchmark::ClobberMemory();
    }
}

// A drum-bus pattern: a hit every quarter second, the squeeze swept across a box level now and then.
void feedPattern (TessockProcessor& p, int tick)
{
    const int step = tick % 15;
    const float reduction = step < 3 ? 14.0f - 3.0f * (float) step : 0.0f;
    feed (p, reduction, step < 6 ? 0.9f : 0.05f, step < 6 ? 0.95f : 0.1f);
    if (tick % 120 == 0)
        setSqueeze (p, (tick / 120) % 2 == 0 ? 95.0f : 85.0f);
}

// The product's layout without its "haze" entry: the haze then neither draws nor repaints the
// whole window, which shows how much of an active second the haze's repaints cost.
zell::ArtSource artWithoutHazeLayout()
{
    int size = 0;
    const auto& product = tessockArtSource();
    const char* text = product.getResource ("art_json", size);
    auto document = juce::JSON::parse (juce::String::fromUTF8 (text, size));
    if (auto* layout = document.getProperty ("layout", {}).getDynamicObject())
        layout->removeProperty ("haze");
    static std::string kept;
    kept = juce::JSON::toString (document).toStdString();
    return artWithout ({}, kept.c_str());
}

void activeSecond (benchmark::State& state)
{
    // Argument 2: the whole scene on the baseline x86-64 row code, without the 256-bit rows.
    // Argument 3: with the pointer resting on the dial, so the value tag shows and follows the sweeps.
    struct Baseline
    {
        explicit Baseline (bool on) { tessock::kernels::cpudispatch::forceBaseline (on); }
        ~Baseline() { tessock::kernels::cpudispatch::forceBaseline (false); }
    } baseline (state.range (0) == 2);
    Rig rig (95.0f, state.range (0) == 1 ? artWithoutHazeLayout() : tessockArtSource());
    auto& e = rig.e();
    e.setSize (560, 420);
    e.setVisible (true);
    auto* region = new DirtyRegion();
    e.setCachedComponentImage (region);
    juce::Image image (juce::Image::ARGB, 560, 420, true);
    if (state.range (0) == 3)
    {
        auto* dial = child<TessockEditor::RoundDial> (e);
        const auto centre = dial->getLocalBounds().getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        dial->mouseEnter ({ juce::Desktop::getInstance().getMainMouseSource(), centre, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, dial, dial, now, centre, now, 0, false });
    }

    // Past the first moth move and blinks, so every effect is in its running state.
    int tick = 0;
    for (; tick < 60 * 12; ++tick)
    {
        feedPattern (rig.processor, tick);
        e.tickScene (tickDt);
    }
    paintInto (e, image, 1.0f);

    double pixels = 0.0;
    for (auto _ : state)
    {
        for (int i = 0; i < 60; ++i, ++tick)
        {
            region->dirty.clear();
            feedPattern (rig.processor, tick);
            e.tickScene (tickDt);
            if (! region->dirty.isEmpty())
            {
                for (const auto& area : region->dirty)
                    pixels += area.getWidth() * (double) area.getHeight();
                paintInto (e, image, 1.0f, &region->dirty);
            }
        }
        benchmark::ClobberMemory();
    }

    // One iteration is one second of scene time: its share of a core is its run time per second.
    state.counters["corePercent"] = benchmark::Counter ((double) state.iterations() / 100.0,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["dirtyPixelsPerSecond"] = pixels / (double) state.iterations();
}

void decodedArt (benchmark::State& state)
{
    const float scale = (float) state.range (0);
    juce::int64 bytes = 0;
    for (auto _ : state)
    {
        Rig rig (40.0f); // the only editor, so the art cache starts cold
        auto& e = rig.e();
        e.setSize (560, 420);
        juce::Image image (juce::Image::ARGB, (int) (560 * scale), (int) (420 * scale), true);
        paintInto (e, image, scale);
        bytes = e.artSet.store->releaseDecoded();
    }
    state.counters["decodedMB"] = (double) bytes / (1024.0 * 1024.0);
}

void openEditor (benchmark::State& state)
{
    TessockProcessor processor;
    juce::Image image (juce::Image::ARGB, 560, 420, true);
    for (auto _ : state)
    {
        TessockEditor e (processor); // cold: the art cache goes with the last editor
        e.setSize (560, 420);
        paintInto (e, image, 1.0f);
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK (scenePaint)->Arg (1)->Arg (2)->Arg (3)->Unit (benchmark::kMillisecond);
BENCHMARK (scenePaintUncached)->Arg (1)->Arg (2)->Arg (3)->Unit (benchmark::kMillisecond);
BENCHMARK (activeSecond)->Arg (0)->Unit (benchmark::kMillisecond);
BENCHMARK (activeSecond)->Arg (1)->Unit (benchmark::kMillisecond)->Name ("activeSecondWithoutHaze");
BENCHMARK (activeSecond)->Arg (2)->Unit (benchmark::kMillisecond)->Name ("activeSecondBaseline");
BENCHMARK (activeSecond)->Arg (3)->Unit (benchmark::kMillisecond)->Name ("activeSecondWithTheValueTag");
BENCHMARK (decodedArt)->Arg (1)->Arg (3)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (openEditor)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
