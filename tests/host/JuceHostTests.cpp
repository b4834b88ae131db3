// The built VST3 and LV2 bundles loaded through JUCE's own hosting classes, as a DAW would:
// bus layouts, state between instances, automation while audio runs, block sizes, sample
// rates, silence, and the editor opened and closed during playback.
#ifndef _WIN32
 #include "AudioThreadCounts.h"
#endif
#include "JuceHostSupport.h"
#include "support/ExpectedJuceAssertions.h"
#include "tools/demo/DemoLoop.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <thread>

#if JUCE_LINUX
 #include "support/WindowManagerAtoms.h"
#endif

using namespace juceHost;

namespace
{
#if JUCE_LINUX
const bool windowManagerAtomsReady = testsupport::prepareWindowManagerAtoms();
#endif

// Reports a playing transport at a position the test moves block by block.
class TestPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setTimeInSamples (position.load());
        info.setBpm (120.0);
        return info;
    }

    std::atomic<juce::int64> position { 0 };
};

struct FormatHolder
{
    FormatHolder()
    {
        vst3 = std::make_unique<juce::VST3PluginFormat>();
#if JUCE_PLUGINHOST_LV2
        // Keep installed copies (~/.lv2, ~/.vst3) out of the search: only the built bundles count.
        const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tessock-host-home");
        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        lv2 = std::make_unique<juce::LV2PluginFormat>();
        lv2->searchPathsForPlugins (juce::FileSearchPath (juce::File (TESSOCK_LV2_BUNDLE).getParentDirectory().getFullPathName()), true, false);
#endif
    }

#if JUCE_PLUGINHOST_LV2
    std::unique_ptr<juce::LV2PluginFormat> lv2;
#else
    std::unique_ptr<juce::AudioPluginFormat> lv2; // LV2 is hosted on Linux only
#endif
    std::unique_ptr<juce::VST3PluginFormat> vst3;
};

FormatHolder& formats()
{
    static FormatHolder holder;
    return holder;
}

} // namespace

namespace juceHost
{
std::unique_ptr<juce::AudioPluginInstance> load (const std::string& format, double rate, int block)
{
    juce::AudioPluginFormat* f = format == "VST3" ? static_cast<juce::AudioPluginFormat*> (formats().vst3.get())
                                                  : static_cast<juce::AudioPluginFormat*> (formats().lv2.get());
    juce::OwnedArray<juce::PluginDescription> types;
    // The VST3 binary sits in <bundle>.vst3/Contents/<architecture>/. JUCE's Windows host takes
    // the module file itself, its Linux host the bundle.
#ifdef _WIN32
    const auto vst3Bundle = juce::File (TESSOCK_VST3_BINARY_DIR).getChildFile ("Tessock.vst3");
#else
    const auto vst3Bundle = juce::File (TESSOCK_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
#endif
    f->findAllTypesForFile (types, format == "VST3" ? vst3Bundle.getFullPathName() : juce::String (TESSOCK_LV2_URI));
    if (types.isEmpty())
        return nullptr;
    juce::String error;
    auto instance = f->createInstanceFromDescription (*types[0], rate, block, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

juce::AudioProcessorParameter* squeezeOf (juce::AudioPluginInstance& p)
{
    for (auto* param : p.getParameters())
        if (param->getName (64) == "Squeeze")
            return param;
    return nullptr;
}
} // namespace juceHost

namespace
{
const juce::AudioBuffer<float>& drums()
{
    static juce::AudioBuffer<float> audio = [] {
        DemoLoop loop;
        loop.kit = DemoLoop::defaultKit();
        loop.bars = 2;
        juce::AudioBuffer<float> a;
        double rate = 0;
        EXPECT_FALSE (loop.assemble (a, rate).has_value());
        a.setSize (2, std::min (a.getNumSamples(), 96000), true);
        return a;
    }();
    return audio;
}

// Runs input through the plug-in in blocks of the given size, with the play head following.
juce::AudioBuffer<float> render (juce::AudioPluginInstance& p, const juce::AudioBuffer<float>& input, int block)
{
    TestPlayHead head;
    p.setPlayHead (&head);
    juce::AudioBuffer<float> out (input.getNumChannels(), input.getNumSamples());
    juce::AudioBuffer<float> buffer (input.getNumChannels(), block);
    juce::MidiBuffer midi;

    for (int pos = 0; pos < input.getNumSamples(); pos += block)
    {
        const int n = std::min (block, input.getNumSamples() - pos);
        buffer.setSize (input.getNumChannels(), n, false, false, true);
        for (int c = 0; c < input.getNumChannels(); ++c)
            buffer.copyFrom (c, 0, input, c, pos, n);
        head.position = pos;
        p.processBlock (buffer, midi);
        for (int c = 0; c < input.getNumChannels(); ++c)
            out.copyFrom (c, pos, buffer, c, 0, n);
    }

    p.setPlayHead (nullptr);
    return out;
}

bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

// Every sample finite and never subnormal.
bool clean (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const float x = b.getSample (c, i);
            if (! std::isfinite (x) || (x != 0.0f && std::abs (x) < FLT_MIN))
                return false;
        }
    return true;
}

juce::MemoryBlock stateOf (juce::AudioPluginInstance& p)
{
    juce::MemoryBlock m;
    p.getStateInformation (m);
    return m;
}
} // namespace

TEST_P (JuceHost, LoadsWithItsIdentity)
{
    auto p = load (GetParam(), 48000, 512);
    ASSERT_NE (p, nullptr);
    const auto d = p->getPluginDescription();
    EXPECT_EQ (d.name, "Tessock");
    EXPECT_EQ (d.manufacturerName, "Wendlecraft");
    // JUCE 7.0.5's LV2 host reads no version, though the bundle declares it (lv2_bundle.sh).
    EXPECT_EQ (d.version, GetParam() == "VST3" ? "0.1.2" : "");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_NE (squeezeOf (*p), nullptr);
    EXPECT_EQ (p->getLatencySamples(), 0);
}

TEST_P (JuceHost, AcceptsMonoAndStereoOnly)
{
    auto p = load (GetParam(), 48000, 512);
    ASSERT_NE (p, nullptr);

    const auto layout = [] (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out) {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };

    using S = juce::AudioChannelSet;
    EXPECT_TRUE (p->checkBusesLayoutSupported (layout (S::stereo(), S::stereo())));
    // An LV2 bundle declares its ports once: JUCE writes the default (stereo) layout only.
    EXPECT_EQ (p->checkBusesLayoutSupported (layout (S::mono(), S::mono())), GetParam() == "VST3");
    EXPECT_FALSE (p->checkBusesLayoutSupported (layout (S::mono(), S::stereo())));
    EXPECT_FALSE (p->checkBusesLayoutSupported (layout (S::create5point1(), S::create5point1())));

    if (GetParam() == "VST3")
    {
        ASSERT_TRUE (p->setBusesLayout (layout (S::mono(), S::mono())));
        p->prepareToPlay (48000, 512);
        juce::AudioBuffer<float> mono (1, 48000);
        mono.copyFrom (0, 0, drums(), 0, 0, 48000);
        const auto out = render (*p, mono, 512);
        EXPECT_TRUE (clean (out));
        EXPECT_GT (out.getMagnitude (0, out.getNumSamples()), 0.1f);
        p->releaseResources();
    }
}

TEST_P (JuceHost, StateRestoresInAnotherInstanceWithTheSameSeed)
{
    auto a = load (GetParam(), 48000, 512);
    ASSERT_NE (a, nullptr);

    // A host delivers a parameter change with the next block (LV2: a patch:Set on the atom port).
    squeezeOf (*a)->setValueNotifyingHost (0.8f);
    a->prepareToPlay (48000, 512);
    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    render (*a, silence, 512);
    const auto saved = stateOf (*a);
    ASSERT_GT (saved.getSize(), 0u);

    std::vector<juce::AudioBuffer<float>> outputs;
    for (int i = 0; i < 2; ++i)
    {
        auto b = load (GetParam(), 48000, 512);
        ASSERT_NE (b, nullptr);
        b->setStateInformation (saved.getData(), (int) saved.getSize());
        b->prepareToPlay (48000, 512);
        outputs.push_back (render (*b, drums(), 512));
        EXPECT_NEAR (squeezeOf (*b)->getValue(), 0.8f, 1e-4f);
        EXPECT_TRUE (clean (outputs.back()));
    }
    EXPECT_TRUE (identical (outputs[0], outputs[1]));

    auto fresh = load (GetParam(), 48000, 512);
    ASSERT_NE (fresh, nullptr);
    squeezeOf (*fresh)->setValueNotifyingHost (0.8f);
    fresh->prepareToPlay (48000, 512);
    EXPECT_FALSE (identical (outputs[0], render (*fresh, drums(), 512))); // its own seed, its own hiss
}

TEST_P (JuceHost, ANonFiniteParameterValueCountsAsTheLastFiniteOne)
{
    // One seed for both instances: the one that is sent a NaN after 0.7 must sound and save
    // exactly as the one left at 0.7.
    auto source = load (GetParam(), 48000, 512);
    ASSERT_NE (source, nullptr);
    squeezeOf (*source)->setValueNotifyingHost (0.7f);
    source->prepareToPlay (48000, 512);
    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    render (*source, silence, 512);
    const auto base = stateOf (*source);

    std::vector<juce::AudioBuffer<float>> outputs;
    std::vector<juce::MemoryBlock> states;
    for (bool sendNaN : { false, true })
    {
        SCOPED_TRACE (sendNaN ? "NaN sent" : "left at 0.7");
        auto p = load (GetParam(), 48000, 512);
        ASSERT_NE (p, nullptr);
        p->setStateInformation (base.getData(), (int) base.getSize());
        p->prepareToPlay (48000, 512);
        if (sendNaN)
        {
            // JUCE's LV2 hosting maps the value through a range that asserts on a NaN.
            const ExpectedJuceAssertions hostAsserts;
            squeezeOf (*p)->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
        }
        outputs.push_back (render (*p, drums(), 512));
        states.push_back (stateOf (*p));
        EXPECT_TRUE (clean (outputs.back()));
    }

    EXPECT_TRUE (identical (outputs[0], outputs[1]));
    EXPECT_EQ (states[0], states[1]);

    // What was saved restores to 0.7.
    auto reloaded = load (GetParam(), 48000, 512);
    ASSERT_NE (reloaded, nullptr);
    reloaded->setStateInformation (states[1].getData(), (int) states[1].getSize());
    reloaded->prepareToPlay (48000, 512);
    render (*reloaded, silence, 512);
    EXPECT_NEAR (squeezeOf (*reloaded)->getValue(), 0.7f, 1e-4f);
}

TEST_P (JuceHost, BlockSizesDoNotChangeTheOutput)
{
    auto first = load (GetParam(), 48000, 512);
    ASSERT_NE (first, nullptr);
    squeezeOf (*first)->setValueNotifyingHost (0.9f);
    const auto saved = stateOf (*first);

    juce::AudioBuffer<float> input (2, 24000);
    for (int c = 0; c < 2; ++c)
        input.copyFrom (c, 0, drums(), c, 0, 24000);

    juce::AudioBuffer<float> reference;
    // Both formats bind the host to the block length it prepared (VST3 maxSamplesPerBlock, LV2
    // maxBlockLength; JUCE's VST3 client overruns its scratch buffer past it), so a host that
    // wants longer blocks prepares again. The processor itself takes longer blocks (renderer tests).
    for (int block : { 512, 1, 17, 4096 })
    {
        SCOPED_TRACE (block);
        auto p = load (GetParam(), 48000, 512);
        ASSERT_NE (p, nullptr);
        p->setStateInformation (saved.getData(), (int) saved.getSize());
        p->prepareToPlay (48000, std::max (512, block));
        const auto out = render (*p, input, block);
        EXPECT_TRUE (clean (out));
        if (block == 512)
            reference = out;
        else
            EXPECT_TRUE (identical (out, reference));
        p->releaseResources();
    }
}

TEST_P (JuceHost, ParameterAutomatedWhileBlocksRun)
{
    auto p = load (GetParam(), 48000, 256);
    ASSERT_NE (p, nullptr);
    auto* squeeze = squeezeOf (*p);
    p->prepareToPlay (48000, 256);

    std::atomic<bool> done { false };
    juce::AudioBuffer<float> collected (2, drums().getNumSamples());
    std::thread audio ([&] {
        TestPlayHead head;
        p->setPlayHead (&head);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int pos = 0; pos + 256 <= drums().getNumSamples(); pos += 256)
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, drums(), c, pos, 256);
            head.position = pos;
            p->processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                collected.copyFrom (c, pos, buffer, c, 0, 256);
        }
        p->setPlayHead (nullptr);
        done = true;
    });

    // Changes land at arbitrary moments, usually while a block is being processed.
    std::mt19937 random (7);
    float last = 0;
    while (! done)
    {
        last = std::uniform_real_distribution<float> (0.0f, 1.0f) (random);
        squeeze->setValueNotifyingHost (last);
        std::this_thread::sleep_for (std::chrono::microseconds (std::uniform_int_distribution<int> (20, 400) (random)));
    }
    audio.join();

    EXPECT_TRUE (clean (collected));
    EXPECT_FLOAT_EQ (squeeze->getValue(), last);
    p->releaseResources();
}

TEST_P (JuceHost, RunsAtEverySampleRate)
{
    juce::AudioBuffer<float> input (2, 20000);
    for (int c = 0; c < 2; ++c)
        input.copyFrom (c, 0, drums(), c, 0, 20000);

    // How far the output is from the input, in dB relative to the input.
    const auto changeDb = [&input] (const juce::AudioBuffer<float>& out) {
        double difference = 0, signal = 0;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
            {
                difference += juce::square ((double) out.getSample (c, i) - input.getSample (c, i));
                signal += juce::square ((double) input.getSample (c, i));
            }
        return 10.0 * std::log10 (std::max (difference, 1e-30) / signal);
    };

    for (double rate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        // Squeeze 0 leaves the drums as they were but for the faint hiss (through LV2 after a
        // short glide from the default, which the plug-in was prepared with); full squeeze
        // changes them through and through, which audio passed straight through would not.
        std::vector<double> changes;
        for (float squeeze : { 0.0f, 1.0f })
        {
            auto p = load (GetParam(), rate, 512);
            ASSERT_NE (p, nullptr);
            squeezeOf (*p)->setValueNotifyingHost (squeeze);
            p->prepareToPlay (rate, 512);
            const auto out = render (*p, input, 512);
            EXPECT_TRUE (clean (out));
            changes.push_back (changeDb (out));
            p->releaseResources();
        }
        EXPECT_LT (changes[0], -35.0);
        EXPECT_GT (changes[1], -15.0);
    }
}

TEST_P (JuceHost, SilenceGivesCleanHiss)
{
    auto p = load (GetParam(), 48000, 512);
    ASSERT_NE (p, nullptr);
    squeezeOf (*p)->setValueNotifyingHost (0.0f); // no make-up on top
    p->prepareToPlay (48000, 512);
    juce::AudioBuffer<float> silence (2, 48000 * 5);
    silence.clear();
    const auto out = render (*p, silence, 512);
    EXPECT_TRUE (clean (out));
    // The hiss is there at its level, -84 dB RMS.
    const float rms = out.getRMSLevel (0, 24000, out.getNumSamples() - 24000);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (rms), -84.0f, 0.5f);
    p->releaseResources();
}

// The processor's own processBlock neither allocates nor locks (the realtime suite); what JUCE's
// wrapper around it does per process call is pinned here, as the README's known limits say: calls
// made from the plug-in's binary on the audio thread, the host's own work left out.
TEST_P (JuceHost, WhatTheWrapperDoesOnTheAudioThread)
{
#ifdef _WIN32
    GTEST_SKIP() << "counting the wrapper's allocations and locks needs the plug-in to bind to the "
                    "test's own allocation and locking functions, which Windows DLLs do not do";
#else
    auto p = load (GetParam(), 48000, 1024);
    ASSERT_NE (p, nullptr);
    audiothread::watchModulesNamed (GetParam() == "VST3" ? "Tessock.vst3" : "Tessock.lv2");
    p->prepareToPlay (48000, 1024);
    TestPlayHead head;
    p->setPlayHead (&head);

    juce::MidiBuffer midi;
    std::vector<audiothread::Counts> perBlock;
    const std::vector<int> lengths { 256, 256, 512, 512, 1024, 256, 1024, 1024 };
    for (int n : lengths)
    {
        juce::AudioBuffer<float> buffer (2, n);
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, drums(), c, 0, n);
        audiothread::Armed armed;
        p->processBlock (buffer, midi);
        perBlock.push_back (armed.counts());
    }
    p->setPlayHead (nullptr);
    p->releaseResources();

    juce::String seen;
    for (const auto& c : perBlock)
        seen << c.allocations << "/" << c.locks << " ";
    RecordProperty ("allocations_and_locks_per_block", seen.toStdString());

    for (size_t i = 0; i < perBlock.size(); ++i)
    {
        SCOPED_TRACE (seen);
        if (GetParam() == "VST3")
        {
            EXPECT_EQ (perBlock[i].allocations, 1) << i;
        }
        else
        {
            // Only a block longer than the one before it makes the wrapper allocate.
            EXPECT_EQ (perBlock[i].allocations > 0, i > 0 && lengths[i] > lengths[i - 1]) << i;
        }
        EXPECT_EQ (perBlock[i].locks, 1) << i;
    }
#endif
}

TEST_P (JuceHost, EditorOpensAndClosesWhileAudioRuns)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";
#if TESSOCK_LINUX_UNDER_EMULATOR
    // JUCE 7.0.5's LV2 host embeds the plug-in's window in an XEmbedComponent, which answers a
    // ConfigureNotify with MessageManager::callAsync capturing its own this; under an emulator's
    // timing that message can run after the editor is gone, and the host crashes in its own code.
    if (GetParam() == "LV2")
        GTEST_SKIP() << "cannot run under the emulator: JUCE's LV2 host can call into its freed "
                        "XEmbedComponent when an editor closes soon after a resize";
#endif

    auto p = load (GetParam(), 48000, 512);
    ASSERT_NE (p, nullptr);
    p->prepareToPlay (48000, 512);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        while (! stop)
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, drums(), c, (blocks % 100) * 512, 512);
            p->processBlock (buffer, midi);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    for (int round = 0; round < 3; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->setVisible (true);
        editor->addToDesktop (0);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (250);
        EXPECT_GT (editor->getWidth(), 0);
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    stop = true;
    audio.join();
    EXPECT_GT (blocks.load(), 10);
    p->releaseResources();
}

// For comparing builds (tools/windows/compare-linux.sh): with TESSOCK_HOST_OUTPUT naming a folder,
// the drums go through the module at squeeze 70 with the state found there (written by the
// first build that runs this), and the input and output land there as raw floats.
TEST_P (JuceHost, WritesItsOutputForAnotherBuildToCompare)
{
    const auto folderName = juce::SystemStats::getEnvironmentVariable ("TESSOCK_HOST_OUTPUT", {});
    if (folderName.isEmpty())
        GTEST_SKIP() << "set TESSOCK_HOST_OUTPUT to a folder to write the outputs for comparing builds";
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (folderName);
    ASSERT_TRUE (folder.createDirectory());
    const auto stateFile = folder.getChildFile ("state.bin");

    if (! stateFile.existsAsFile())
    {
        auto a = load (GetParam(), 44100, 512);
        ASSERT_NE (a, nullptr);
        squeezeOf (*a)->setValueNotifyingHost (0.7f);
        a->prepareToPlay (44100, 512);
        juce::AudioBuffer<float> silence (2, 512);
        silence.clear();
        render (*a, silence, 512);
        ASSERT_TRUE (stateFile.replaceWithData (stateOf (*a).getData(), stateOf (*a).getSize()));
    }

    juce::MemoryBlock state;
    ASSERT_TRUE (stateFile.loadFileAsData (state));
    auto b = load (GetParam(), 44100, 512);
    ASSERT_NE (b, nullptr);
    b->setStateInformation (state.getData(), (int) state.getSize());
    b->prepareToPlay (44100, 512);
    const auto out = render (*b, drums(), 512);

    const auto write = [&] (const juce::String& name, const juce::AudioBuffer<float>& audio) {
        juce::MemoryBlock raw;
        for (int c = 0; c < audio.getNumChannels(); ++c)
            raw.append (audio.getReadPointer (c), sizeof (float) * (size_t) audio.getNumSamples());
        return folder.getChildFile (name).replaceWithData (raw.getData(), raw.getSize());
    };
#if JUCE_WINDOWS
    const juce::String platform = "windows";
#else
    const juce::String platform = "linux";
#endif
    EXPECT_TRUE (write ("input-" + platform + ".f32", drums()));
    EXPECT_TRUE (write ("output-" + platform + ".f32", out));
}

#if JUCE_PLUGINHOST_LV2
INSTANTIATE_TEST_SUITE_P (Formats, JuceHost, ::testing::Values ("VST3", "LV2"),
                          [] (const auto& info) { return info.param; });
#else
INSTANTIATE_TEST_SUITE_P (Formats, JuceHost, ::testing::Values ("VST3"),
                          [] (const auto& info) { return info.param; });
#endif
