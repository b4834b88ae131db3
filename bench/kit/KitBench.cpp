// Kit costs: store building (no decoding), first decode per resolution, knob drawing from art and vectors.
#include "common/TessockArtSource.h"
#include "kit/ArtStore.h"
#include "kit/ArtSet.h"
#include "kit/LookAndFeel.h"
#include <benchmark/benchmark.h>

using tessock::tessockArtSource;

namespace
{
void buildProductStore (benchmark::State& state)
{
    for (auto _ : state)
    {
        zell::ArtStore store (tessockArtSource());
        benchmark::DoNotOptimize (store.images.size());
    }
}
BENCHMARK (buildProductStore)->Unit (benchmark::kMicrosecond);

// The first request of a picture at a display scale: decoding the PNG of that resolution.
void decodeOnFirstUse (benchmark::State& state)
{
    zell::ArtStore store (tessockArtSource());
    const auto* panel = store.find ("panel");
    const auto scale = (float) state.range (0);
    juce::int64 bytes = 0;

    if (panel == nullptr)
    {
        state.SkipWithError ("no panel art");
        return;
    }

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (panel->getImage (scale).getWidth());
        state.PauseTiming();
        bytes = store.releaseDecoded();
        state.ResumeTiming();
    }

    state.counters["decodedBytes"] = (double) bytes;
}
BENCHMARK (decodeOnFirstUse)->Arg (1)->Arg (2)->Arg (3)->Unit (benchmark::kMillisecond);

// One knob paint at 1x and 3x: rotated art (the product's knob picture) and the vector form.
void paintKnob (benchmark::State& state)
{
    const auto scale = (float) state.range (0);
    const auto withArt = state.range (1) != 0;
    zell::ArtStore store (tessockArtSource());
    zell::ArtSet set (store);
    set.scale = scale;
    zell::LookAndFeel look;
    look.art = withArt ? &set : nullptr;
    juce::Slider slider;
    const int side = 100;
    juce::Image image (juce::Image::ARGB, juce::roundToInt (side * scale), juce::roundToInt (side * scale), true);
    float pos = 0.0f;

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        look.drawRotarySlider (g, 0, 0, side, side, pos, 3.665f, 8.901f, slider);
        pos = pos > 1.0f ? 0.0f : pos + 0.01f;
    }
}
BENCHMARK (paintKnob)->ArgsProduct ({ { 1, 3 }, { 0, 1 } })->ArgNames ({ "scale", "art" })->Unit (benchmark::kMicrosecond);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
