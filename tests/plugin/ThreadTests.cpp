// The audio thread runs blocks while the message thread saves, restores and takes meters.
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using tessock::TessockProcessor;

using namespace tessock_test;

TEST (TessockThreads, StateCallsAndMeterReadsRunBesideTheAudioThread)
{
    TessockProcessor processor;
    ScriptedPlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (48000.0, 256);

    // The two states differ in every value, and the second uses the largest possible seed, so each
    // restore really changes something while blocks run.
    auto first = stateWith ("noiseSeed=\"11\" partLevelDb=\"-12\" partSeconds=\"3\" partMatchDb=\"0.5\"");
    auto second = stateWith ("noiseSeed=\"18446744073709551615\" partLevelDb=\"-30\" partSeconds=\"9\" partMatchDb=\"-1\"");
    const juce::MemoryBlock states[] { binaryOf (*first), binaryOf (*second) };

    constexpr int blocks = 3000;
    // The audio thread only sets flags. They are checked after the join, where the test itself can
    // report a failure.
    std::atomic<bool> finite { true };
    std::atomic<bool> done { false };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        for (int b = 0; b < blocks; ++b)
        {
            // Refilled every time, because processBlock writes its output over the input.
            for (int i = 0; i < 256; ++i)
            {
                const auto x = 0.8f * (float) std::sin ((b * 256 + i) * 0.02);
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x * 0.5f);
            }

            processor.processBlock (buffer, midi);

            for (int i = 0; i < 256; ++i)
                if (! std::isfinite (buffer.getSample (0, i)) || ! std::isfinite (buffer.getSample (1, i)))
                    finite = false;
        }

        done = true;
    });

    float largestInput = 0.0f;
    int rounds = 0;

    // The rounds last as long as the audio thread does, so their number varies from run to run.
    while (! done.load())
    {
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        EXPECT_NE (juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize()), nullptr);

        const auto& state = states[rounds % 2];
        processor.setStateInformation (state.getData(), (int) state.getSize());
        setSqueeze (processor, (float) (rounds % 101));

        // exchange reads and resets in one step, so a peak stored between a separate read and
        // reset cannot be lost.
        largestInput = std::max (largestInput, processor.peakInput.exchange (0.0f));
        EXPECT_GE (processor.peakReductionDb.exchange (0.0f), 0.0f);
        processor.peakOutput.exchange (0.0f);
        ++rounds;
    }

    audio.join();

    EXPECT_TRUE (finite.load());
    EXPECT_EQ (processor.blockCounter.load(), blocks);
    // The sine peaks at 0.8, so a larger reading would not come from the input.
    EXPECT_LE (largestInput, 0.8f);
    EXPECT_GT (rounds, 0);

    const auto seed = savedSeedText (processor);
    // Which state came last depends on timing, but a third seed would mean that a restore was
    // mixed up or refused.
    EXPECT_TRUE (seed == "11" || seed == "18446744073709551615") << seed;
}
