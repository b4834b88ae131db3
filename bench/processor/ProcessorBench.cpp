// processBlock against SqueezeEngine::process on the same audio (stereo 48 kHz, blocks of 512,
// play head attached), so the ratio of the two is the processor's own overhead; plus the cost
// of getStateInformation and setStateInformation.
#include "audio/TessockProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

class MovingPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setTimeInSamples (time);
        return info;
    }

    juce::int64 time = 0;
};

void fill (juce::AudioBuffer<float>& buffer, int block)
{
    for (int i = 0; i < blockSize; ++i)
    {
        const auto x = 0.5f * (float) std::sin ((block * blockSize + i) * 0.013) * ((i & 1023) < 200 ? 1.0f : 0.1f);
        buffer.setSample (0, i, x);
        buffer.setSample (1, i, -x);
    }
}

void processorBlocks (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceLibrary;
    TessockProcessor processor;
    MovingPlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int block = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        fill (buffer, block++);
        playHead.time += blockSize;
        state.ResumeTiming();
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}

void engineBlocks (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    SqueezeEngine engine;
    engine.prepare (rate, 12345);
    juce::AudioBuffer<float> buffer (2, blockSize);
    int block = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        fill (buffer, block);
        state.ResumeTiming();
        engine.process (buffer.getArrayOfWritePointers(), 2, blockSize, (juce::int64) block++ * blockSize);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}

void saveAndRestore (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceLibrary;
    TessockProcessor processor;
    juce::MemoryBlock block;

    for (auto _ : state)
    {
        processor.getStateInformation (block);
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }
}
} // namespace

BENCHMARK (processorBlocks);
BENCHMARK (engineBlocks);
BENCHMARK (saveAndRestore);
BENCHMARK_MAIN();
