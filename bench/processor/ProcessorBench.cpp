// The hosted plug-in's cost beside the engine's own: processBlock and SqueezeEngine::process on
// the same real drums (the demo groove from Debian's Hydrogen kit, stereo 44.1 kHz), at blocks of
// 64, 512 and 1024 and squeeze 0, 50 and 100, so the ratio of the two is the processor's own
// overhead; plus the cost of getStateInformation and setStateInformation.
// Counter ms_per_s: milliseconds of CPU per second of audio.
#include "audio/TessockProcessor.h"
#include "tools/demo/DemoLoop.h"

#include <benchmark/benchmark.h>

#include <algorithm>

using tessock::TessockProcessor;
using tessock::engine::SqueezeEngine;

namespace
{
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

struct Drums
{
    juce::AudioBuffer<float> audio;
    double rate = 44100.0;
    std::string error;

    Drums()
    {
        if (auto failure = DemoLoop { DemoLoop::defaultKit() }.assemble (audio, rate))
            error = *failure;
    }

    /** The block at a running sample index, the loop repeating; cheap beside a block's processing,
        and the same in both benchmarks, so it is timed with them. */
    void fill (juce::AudioBuffer<float>& block, juce::int64 at) const
    {
        const int length = audio.getNumSamples();
        for (int done = 0; done < block.getNumSamples();)
        {
            const int from = static_cast<int> ((at + done) % length);
            const int n = std::min (block.getNumSamples() - done, length - from);
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::copy (block.getWritePointer (ch) + done, audio.getReadPointer (ch) + from, n);
            done += n;
        }
    }
};

const Drums& drums()
{
    static const Drums loaded;
    return loaded;
}

void report (benchmark::State& state, int blockSize, double rate)
{
    const double frames = static_cast<double> (state.iterations()) * blockSize;
    state.SetItemsProcessed (static_cast<int64_t> (frames));
    // Seconds of CPU per second of audio, in milliseconds.
    state.counters["ms_per_s"] = benchmark::Counter (frames / rate / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Arguments: block size, squeeze (parameter units).
void processorBlocks (benchmark::State& state)
{
    const Drums& source = drums();
    if (! source.error.empty())
        return state.SkipWithError (source.error.c_str());
    const int blockSize = static_cast<int> (state.range (0));
    juce::ScopedJuceInitialiser_GUI juceLibrary;
    TessockProcessor processor;
    processor.parameters.getParameter ("squeeze")->setValueNotifyingHost (static_cast<float> (state.range (1)) / 100.0f);
    MovingPlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (source.rate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    // Learn the part first, as after a few seconds of playback.
    for (; playHead.time < static_cast<juce::int64> (12 * source.rate); playHead.time += blockSize)
    {
        source.fill (buffer, playHead.time);
        processor.processBlock (buffer, midi);
    }

    for (auto _ : state)
    {
        source.fill (buffer, playHead.time);
        processor.processBlock (buffer, midi);
        playHead.time += blockSize;
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    report (state, blockSize, source.rate);
}

void engineBlocks (benchmark::State& state)
{
    const Drums& source = drums();
    if (! source.error.empty())
        return state.SkipWithError (source.error.c_str());
    const int blockSize = static_cast<int> (state.range (0));
    juce::ScopedNoDenormals noDenormals;
    SqueezeEngine engine;
    engine.setSqueeze (static_cast<double> (state.range (1)) / 100.0);
    engine.prepare (source.rate, 12345);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::int64 position = 0;
    for (; position < static_cast<juce::int64> (12 * source.rate); position += blockSize)
    {
        source.fill (buffer, position);
        engine.process (buffer.getArrayOfWritePointers(), 2, blockSize, position);
    }

    for (auto _ : state)
    {
        source.fill (buffer, position);
        engine.process (buffer.getArrayOfWritePointers(), 2, blockSize, position);
        position += blockSize;
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    report (state, blockSize, source.rate);
}

void blocksAndSqueezes (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "block", "squeeze" });
    for (const int block : { 64, 512, 1024 })
        for (const int squeeze : { 0, 50, 100 })
            b->Args ({ block, squeeze });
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

BENCHMARK (processorBlocks)->Apply (blocksAndSqueezes);
BENCHMARK (engineBlocks)->Apply (blocksAndSqueezes);
BENCHMARK (saveAndRestore);
BENCHMARK_MAIN();
