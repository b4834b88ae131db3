// The processor's parameter, buses, timeline position, squeeze hand-over and meters.
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using tessock::TessockProcessor;
using tessock::engine::SqueezeEngine;

using namespace tessock_test;

namespace
{
// Runs the processor beside a second engine driven by hand and demands output that matches sample
// for sample. Both have to start from the same seed, which is read back from the processor's saved
// state, and then see the same inputs, squeeze and positions in the same order, because the engine
// runs on from block to block. With the squeeze at 0 a mismatch points at the position the
// processor chose, which is how the timeline tests observe it from outside. Further tests cover
// the fixed description, the accepted bus layouts, the peak meters and the block counter.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// An engine driven by hand the way the processor should drive it.
struct ReferenceEngine
{
    // The seed has to be the one the processor under test holds, since different hiss would make
    // an exact comparison fail. The squeeze is on the engine's scale of 0 to 1, not the
    // parameter's 0 to 100.
    ReferenceEngine (uint64_t seed, double squeeze)
    {
        engine.setSqueeze (squeeze);
        engine.prepare (sampleRate, seed);
    }

    // Works on a copy, because process overwrites the buffer it is given and the tests reuse their
    // input. One call stands for one block, so a skipped or repeated call would put the two
    // engines out of step.
    juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& input, juce::int64 position)
    {
        juce::AudioBuffer<float> buffer (input);
        engine.process (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples(), position);
        return buffer;
    }

    SqueezeEngine engine;
};

// Compares shape first, then samples with no tolerance. A NaN is unequal even to itself, so a NaN
// in either buffer makes the result false, while equal infinities pass.
bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (ch, i) != b.getSample (ch, i))
                return false;

    return true;
}

// The offset lets successive blocks form one continuous wave: with offset 512, sample 0 has the
// phase of sample 512 in the first block. Adding ch shifts each channel by one radian, so swapped
// channels would show.
juce::AudioBuffer<float> sine (int channels, int samples, float amplitude, int offset = 0)
{
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, amplitude * (float) std::sin (0.05 * (i + offset) + ch));

    return buffer;
}

// Fills the buffer with silence apart from one sample in channel 0 at the middle, index 256 of
// 512. The buffer's peak is therefore the absolute value passed in, and samples must be at least
// 1.
juce::AudioBuffer<float> constant (int channels, int samples, float value)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    buffer.clear();
    buffer.setSample (0, samples / 2, value);
    return buffer;
}
} // namespace

TEST (TessockProcessor, DescribesItselfAsTheHostExpects)
{
    TessockProcessor processor;

    EXPECT_EQ (processor.getName(), "Tessock");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());

    processor.prepareToPlay (sampleRate, blockSize);
    EXPECT_EQ (processor.getLatencySamples(), 0);

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabledByDefault());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabledByDefault());
}

TEST (TessockProcessor, HasTheOneSqueezeParameter)
{
    TessockProcessor processor;
    const auto& all = processor.getParameters();
    ASSERT_EQ (all.size(), 1);

    auto* squeeze = dynamic_cast<juce::AudioParameterFloat*> (processor.parameters.getParameter ("squeeze"));
    ASSERT_NE (squeeze, nullptr);
    EXPECT_EQ (all[0], squeeze);
    EXPECT_EQ (squeeze->getParameterID(), "squeeze");
    EXPECT_EQ (squeeze->getVersionHint(), 1);
    EXPECT_EQ (squeeze->getName (100), "Squeeze");
    EXPECT_EQ (squeeze->getLabel(), "");
    EXPECT_TRUE (squeeze->isAutomatable());
    EXPECT_EQ (squeeze->getCategory(), juce::AudioProcessorParameter::genericParameter);

    const auto& range = squeeze->range;
    EXPECT_EQ (range.start, 0.0f);
    EXPECT_EQ (range.end, 100.0f);
    EXPECT_FLOAT_EQ (range.interval, 0.1f);
    EXPECT_EQ (range.skew, 1.0f);
    EXPECT_FALSE (range.symmetricSkew);
    EXPECT_FLOAT_EQ (squeeze->get(), 40.0f);
    // AudioParameterFloat keeps this getter private, so it is reached through the base class. It
    // answers on the 0 to 1 scale: 40 of 100 is 0.4.
    EXPECT_FLOAT_EQ (static_cast<juce::AudioProcessorParameter*> (squeeze)->getDefaultValue(), 0.4f);
    // The raw value stays in the range's own units, 40 and not 0.4, which is why a test below
    // divides it by 100 for the engine.
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("squeeze")->load(), 40.0f);
    EXPECT_EQ (processor.parameters.state.getType().toString(), "STATE");
}

TEST (TessockProcessor, AcceptsOnlyMatchingMonoOrStereo)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool accepted;
    };
    // The 5.1 and LCR rows have equal sides and are still refused, so matching alone is not
    // enough; the mixed mono and stereo rows show that width alone is not either.
    const std::vector<Case> cases {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::createLCR(), Set::createLCR(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::disabled(), Set::disabled(), false },
    };

    TessockProcessor processor;

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }

    // A bus that is not there at all counts as the empty set.
    juce::AudioProcessor::BusesLayout noInput;
    noInput.outputBuses.add (Set::stereo());
    EXPECT_FALSE (processor.checkBusesLayoutSupported (noInput));

    juce::AudioProcessor::BusesLayout noOutput;
    noOutput.inputBuses.add (Set::stereo());
    EXPECT_FALSE (processor.checkBusesLayoutSupported (noOutput));

    // Through JUCE's own negotiation, the way a host asks.
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (Set::mono());
    mono.outputBuses.add (Set::mono());
    EXPECT_TRUE (processor.setBusesLayout (mono));
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 1);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 1);
}

// The hiss is locked to the block's timeline position, so at squeeze 0 the output tells
// exactly which position the processor handed to the engine.
struct HostAnswer
{
    // False removes the play head altogether, whereas available set to false leaves one that
    // reports no position.
    bool playHead = true;
    bool available = true;
    bool playing = true;
    std::optional<juce::int64> time;
};

struct TimelineCase
{
    const char* name;
    std::vector<HostAnswer> answers;
    // One start per answer at the same index; a shorter list would be read past its end.
    std::vector<juce::int64> expectedStarts;
};

// A host time is taken when the transport plays, a sample time is given and it differs from the
// last one taken; otherwise the block starts where the previous one ended. In the row that repeats
// 1024, the third block starts at 1024 + 512 = 1536. In the last row the 9999 seen while stopped
// is not remembered, so 2048 still counts as a repeat and the block starts at 2560 + 512 = 3072.
TEST (TessockProcessor, TakesOnlyFreshHostPositions)
{
    const std::vector<TimelineCase> cases {
        { "playing 0, 512, 1024", { { true, true, true, 0 }, { true, true, true, 512 }, { true, true, true, 1024 } }, { 0, 512, 1024 } },
        { "repeated 1024", { { true, true, true, 0 }, { true, true, true, 1024 }, { true, true, true, 1024 } }, { 0, 1024, 1536 } },
        { "stopped", { { true, true, false, 5000 }, { true, true, false, 6000 }, { true, true, false, 7000 } }, { 0, 512, 1024 } },
        { "no play head", { { false, true, true, {} }, { false, true, true, {} }, { false, true, true, {} } }, { 0, 512, 1024 } },
        { "no position", { { true, false, true, {} }, { true, false, true, {} }, { true, false, true, {} } }, { 0, 512, 1024 } },
        { "no sample time", { { true, true, true, {} }, { true, true, true, {} } }, { 0, 512 } },
        { "play then stop", { { true, true, true, 48000 }, { true, true, true, 48512 }, { true, true, false, 48512 } }, { 48000, 48512, 49024 } },
        { "jump back", { { true, true, true, 1000 }, { true, true, true, 300 }, { true, true, true, 300 } }, { 1000, 300, 812 } },
        { "stopped then same time", { { true, true, true, 2048 }, { true, true, false, 9999 }, { true, true, true, 2048 } }, { 2048, 2560, 3072 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TessockProcessor processor;
        setSqueeze (processor, 0.0f);
        ScriptedPlayHead playHead;
        processor.prepareToPlay (sampleRate, blockSize);

        ReferenceEngine reference (savedSeed (processor), 0.0);
        const auto input = sine (2, blockSize, 0.25f);

        for (size_t b = 0; b < c.answers.size(); ++b)
        {
            const auto& answer = c.answers[b];
            playHead.available = answer.available;
            playHead.playing = answer.playing;
            playHead.timeInSamples = answer.time;
            processor.setPlayHead (answer.playHead ? &playHead : nullptr);

            const auto output = runBlock (processor, input);
            const auto expected = reference.run (input, c.expectedStarts[b]);
            EXPECT_TRUE (identical (output, expected)) << "block " << b;
        }
    }
}

TEST (TessockProcessor, PrepareRestartsTheCountAndForgetsTheLastHostTime)
{
    TessockProcessor processor;
    setSqueeze (processor, 0.0f);
    ScriptedPlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (sampleRate, blockSize);
    const auto seed = savedSeed (processor);
    const auto input = sine (2, blockSize, 0.25f);

    ReferenceEngine reference (seed, 0.0);
    playHead.timeInSamples = 0;
    EXPECT_TRUE (identical (runBlock (processor, input), reference.run (input, 0)));
    playHead.timeInSamples = 512;
    EXPECT_TRUE (identical (runBlock (processor, input), reference.run (input, 512)));

    // The same host time right after a prepare is fresh again.
    processor.prepareToPlay (sampleRate, blockSize);
    // Preparing resets the processor's engine, so the reference is prepared with the same seed to
    // stay in step.
    reference.engine.prepare (sampleRate, seed);
    // The last time taken was 512 as well. Had it been kept, this block would be treated as a
    // repeat and start elsewhere.
    EXPECT_TRUE (identical (runBlock (processor, input), reference.run (input, 512)));

    // Without a host position the count restarts at 0.
    processor.setPlayHead (nullptr);
    processor.prepareToPlay (sampleRate, blockSize);
    reference.engine.prepare (sampleRate, seed);
    EXPECT_TRUE (identical (runBlock (processor, input), reference.run (input, 0)));
    EXPECT_TRUE (identical (runBlock (processor, input), reference.run (input, 512)));
}

TEST (TessockProcessor, ClampsTheRawSqueezeBeforeTheEngine)
{
    struct Case
    {
        float raw;
        double normalised;
    };
    const std::vector<Case> cases {
        { 250.0f, 1.0 },
        { -50.0f, 0.0 },
        { 100.0f, 1.0 },
        { 37.5f, 0.375 },
        { std::numeric_limits<float>::infinity(), 1.0 },
        { -std::numeric_limits<float>::infinity(), 0.0 },
        { std::numeric_limits<float>::quiet_NaN(), 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.raw);
        TessockProcessor processor;
        // Written straight into the raw value, because going through the parameter would clamp or
        // convert these numbers before the processor reads them.
        processor.parameters.getRawParameterValue ("squeeze")->store (c.raw);
        processor.prepareToPlay (sampleRate, blockSize);
        ReferenceEngine reference (savedSeed (processor), c.normalised);

        for (int b = 0; b < 4; ++b)
        {
            const auto input = sine (2, blockSize, 0.7f, b * blockSize);
            const auto output = runBlock (processor, input);
            EXPECT_TRUE (identical (output, reference.run (input, b * blockSize))) << "block " << b;

            // Two equal infinities would satisfy the comparison above, so finiteness needs its own
            // check.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_TRUE (std::isfinite (output.getSample (ch, i)));
        }
    }
}

TEST (TessockProcessor, FollowsTheParameterBetweenBlocks)
{
    TessockProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    ReferenceEngine reference (savedSeed (processor), 0.4);

    const float settings[] { 40.0f, 100.0f, 0.0f, 62.3f };

    for (int b = 0; b < 4; ++b)
    {
        setSqueeze (processor, settings[b]);
        // Reads back what the parameter stored instead of using the list: 62.3 passes through the
        // 0 to 1 scale and steps of 0.1, and the smallest rounding difference could break the
        // exact comparison.
        reference.engine.setSqueeze ((double) processor.parameters.getRawParameterValue ("squeeze")->load() / 100.0);
        const auto input = sine (2, blockSize, 0.6f, b * blockSize);
        EXPECT_TRUE (identical (runBlock (processor, input), reference.run (input, b * blockSize))) << "block " << b;
    }
}

TEST (TessockProcessor, MetersHoldTheirPeaksUntilTaken)
{
    TessockProcessor processor;
    setSqueeze (processor, 0.0f);
    processor.prepareToPlay (sampleRate, blockSize);

    const auto first = runBlock (processor, constant (2, blockSize, 0.5f));
    const auto second = runBlock (processor, constant (2, blockSize, -0.3f));

    // The exchange reads and clears in one step, so 0.5 beats the later 0.3 and the next read
    // gives 0.
    EXPECT_EQ (processor.peakInput.exchange (0.0f), 0.5f);
    EXPECT_EQ (processor.peakInput.exchange (0.0f), 0.0f);
    // The output also carries hiss, so its expected peak is measured on the two returned blocks
    // instead of being worked out from the input.
    EXPECT_EQ (processor.peakOutput.exchange (0.0f),
               std::max (first.getMagnitude (0, blockSize), second.getMagnitude (0, blockSize)));
    EXPECT_EQ (processor.peakOutput.exchange (0.0f), 0.0f);
    EXPECT_EQ (processor.peakReductionDb.exchange (0.0f), 0.0f);

    // After a read the value covers only what came since.
    runBlock (processor, constant (2, blockSize, 0.3f));
    EXPECT_EQ (processor.peakInput.exchange (0.0f), 0.3f);
}

TEST (TessockProcessor, PublishesTheLargestReductionOfTheBlocks)
{
    TessockProcessor processor;
    setSqueeze (processor, 100.0f);
    processor.prepareToPlay (sampleRate, blockSize);
    ReferenceEngine reference (savedSeed (processor), 1.0);

    float largest = 0.0f;

    for (int b = 0; b < 8; ++b)
    {
        // Four loud blocks come before four quiet ones, so a meter that just kept the newest
        // block's figure would not have to agree with the largest.
        const auto input = sine (2, blockSize, b < 4 ? 0.9f : 0.05f, b * blockSize);
        runBlock (processor, input);
        reference.run (input, b * blockSize);
        largest = std::max (largest, reference.engine.getBlockPeakReductionDb());
    }

    // Without this floor the comparison below could pass with both sides at 0.
    EXPECT_GT (largest, 10.0f);
    EXPECT_EQ (processor.peakReductionDb.exchange (0.0f), largest);
}

TEST (TessockProcessor, CountsEveryBlock)
{
    TessockProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    // Includes an empty block and one eight times the announced 512 samples; both have to be
    // counted once like the others.
    const int sizes[] { 512, 0, 1, 64, 4096 };

    for (int i = 0; i < 5; ++i)
    {
        juce::AudioBuffer<float> buffer (2, sizes[i]);
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        EXPECT_EQ (processor.blockCounter.load(), i + 1);
    }

    // A second prepare does not reset it.
    processor.prepareToPlay (sampleRate, blockSize);
    EXPECT_EQ (processor.blockCounter.load(), 5);
}

TEST (TessockProcessor, LeavesMidiAlone)
{
    TessockProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    // The processor declares that it takes no MIDI, but an event in the buffer still has to come
    // out again.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 10);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (midi.getNumEvents(), 1);
}
