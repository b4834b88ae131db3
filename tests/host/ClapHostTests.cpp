// The built CLAP in a host of our own, written against clap's headers: its descriptor, its
// parameter in its own range and its text, its ports, processing at several rates and block sizes
// on an audio thread of its own, automation inside a block, state in small pieces and between
// instances, and its output against the offline renderer's with rounding and truncating transports.
#ifndef _WIN32
 #include "AudioThreadCounts.h"
#endif
#include "ClapHost.h"
#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace claphost;

namespace
{
const std::string renderer = TESSOCK_RENDER_EXE;

// The demo drums, the first seconds of them, as the renderer reads them from a 24-bit file.
const Audio& drums()
{
    static const Audio audio = [] {
        hosttest::Audio loop;
        EXPECT_TRUE (hosttest::readAudio (hosttest::demoLoopFile(), loop));
        Audio a ((size_t) loop.samples.getNumChannels());
        for (size_t c = 0; c < a.size(); ++c)
        {
            const auto* p = loop.samples.getReadPointer ((int) c);
            a[c].assign (p, p + std::min (loop.samples.getNumSamples(), 96000));
        }
        return a;
    }();
    return audio;
}

double peak (const Audio& a, size_t from = 0)
{
    double p = 0;
    for (const auto& channel : a)
        for (size_t i = from; i < channel.size(); ++i)
            p = std::max (p, (double) std::abs (channel[i]));
    return p;
}

double rms (const Audio& a, size_t from = 0)
{
    double sum = 0;
    size_t n = 0;
    for (const auto& channel : a)
        for (size_t i = from; i < channel.size(); ++i, ++n)
            sum += (double) channel[i] * channel[i];
    return std::sqrt (sum / (double) std::max<size_t> (n, 1));
}

bool finite (const Audio& a)
{
    for (const auto& channel : a)
        for (float x : channel)
            if (! std::isfinite (x))
                return false;
    return true;
}

// How many samples differ, and the first that does (or -1).
struct Difference
{
    size_t count = 0;
    long long first = -1;
};

Difference compare (const Audio& a, const Audio& b, size_t from = 0, size_t to = SIZE_MAX)
{
    Difference d;
    for (size_t c = 0; c < std::min (a.size(), b.size()); ++c)
        for (size_t i = from; i < std::min ({ to, a[c].size(), b[c].size() }); ++i)
            // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit for bit on purpose, signed zeros and NaNs included
            if (std::memcmp (&a[c][i], &b[c][i], sizeof (float)) != 0)
            {
                ++d.count;
                if (d.first < 0 || (long long) i < d.first)
                    d.first = (long long) i;
            }
    return d;
}

const clap_plugin_descriptor* descriptor()
{
    const auto* factory = builtModule().factory();
    return factory == nullptr || factory->get_plugin_count (factory) == 0 ? nullptr : factory->get_plugin_descriptor (factory, 0);
}

std::vector<std::string> featuresOf (const clap_plugin_descriptor& d)
{
    std::vector<std::string> features;
    for (auto* f = d.features; f != nullptr && *f != nullptr; ++f)
        features.emplace_back (*f);
    return features;
}
} // namespace

TEST (ClapHost, LoadsAndDescribesItself)
{
    ASSERT_NE (builtModule().entry(), nullptr) << builtModule().error;
    EXPECT_TRUE (clap_version_is_compatible (builtModule().entry()->clap_version));
    const auto* factory = builtModule().factory();
    ASSERT_NE (factory, nullptr);
    ASSERT_EQ (factory->get_plugin_count (factory), 1u);

    const auto* d = descriptor();
    ASSERT_NE (d, nullptr);
    EXPECT_STREQ (d->id, "com.wendlecraft.tessock");
    EXPECT_STREQ (d->name, "Tessock");
    EXPECT_STREQ (d->vendor, "Wendlecraft");
    EXPECT_STREQ (d->url, "https://wendlecraft.com");
    EXPECT_STREQ (d->manual_url, "https://wendlecraft.com/plugins/tessock");
    EXPECT_STREQ (d->support_url, "https://wendlecraft.com");
    EXPECT_STREQ (d->version, "0.1.2");
    EXPECT_STREQ (d->description, "A cheap drum-bus squeeze that pumps, and hisses in the gaps.");
    EXPECT_EQ (featuresOf (*d), (std::vector<std::string> { "audio-effect", "compressor", "stereo" }));

    Host host;
    Instance wrongId (host, builtModule(), "com.wendlecraft.other");
    EXPECT_FALSE (wrongId.valid());
    Instance p (host);
    ASSERT_TRUE (p.valid());
    EXPECT_EQ (host.wrongThreadCalls.load(), 0);
}

// Hosts show and store the parameter in its own units: 0 to 100, default 40, text "40.0".
TEST (ClapHost, ParameterInItsOwnRangeWithItsText)
{
    Host host;
    Instance p (host);
    ASSERT_TRUE (p.valid());
    const auto* params = p.extension<clap_plugin_params> (CLAP_EXT_PARAMS);
    ASSERT_NE (params, nullptr);
    ASSERT_EQ (params->count (p.plugin), 1u);

    clap_param_info info {};
    ASSERT_TRUE (params->get_info (p.plugin, 0, &info));
    EXPECT_STREQ (info.name, "Squeeze");
    EXPECT_EQ (info.min_value, 0.0);
    EXPECT_EQ (info.max_value, 100.0);
    EXPECT_EQ (info.default_value, 40.0);
    EXPECT_TRUE (info.flags & CLAP_PARAM_IS_AUTOMATABLE);
    EXPECT_FALSE (info.flags & CLAP_PARAM_IS_STEPPED);
    EXPECT_DOUBLE_EQ (p.squeeze(), 40.0);

    const struct
    {
        double value;
        const char* text;
    } cases[] { { 40.0, "40.0" }, { 0.0, "0.0" }, { 100.0, "100.0" }, { 72.5, "72.5" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        char text[64] {};
        ASSERT_TRUE (params->value_to_text (p.plugin, info.id, c.value, text, sizeof (text)));
        EXPECT_STREQ (text, c.text);
        double value = -1;
        ASSERT_TRUE (params->text_to_value (p.plugin, info.id, c.text, &value));
        EXPECT_NEAR (value, c.value, 1.0e-4);
    }

    // A value the host sends is the value it reads back, in the same units.
    p.setSqueeze (70.0);
    EXPECT_NEAR (p.squeeze(), 70.0, 1.0e-4);
}

// One stereo bus each way, main, processed in place. The wrapper has no audio-ports-config, so
// a CLAP host cannot choose mono (README, Known limits).
TEST (ClapHost, OffersOneStereoPairOfMainPorts)
{
    Host host;
    Instance p (host);
    ASSERT_TRUE (p.valid());
    const auto* ports = p.extension<clap_plugin_audio_ports> (CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE (ports, nullptr);
    for (bool input : { true, false })
    {
        SCOPED_TRACE (input ? "input" : "output");
        ASSERT_EQ (ports->count (p.plugin, input), 1u);
        clap_audio_port_info info {};
        ASSERT_TRUE (ports->get (p.plugin, 0, input, &info));
        EXPECT_EQ (info.channel_count, 2u);
        EXPECT_STREQ (info.port_type, CLAP_PORT_STEREO);
        EXPECT_TRUE (info.flags & CLAP_AUDIO_PORT_IS_MAIN);
        EXPECT_NE (info.in_place_pair, CLAP_INVALID_ID);
    }
    EXPECT_EQ (p.extension<clap_plugin_audio_ports_config> (CLAP_EXT_AUDIO_PORTS_CONFIG), nullptr);
    clap_plugin_latency const* latency = p.extension<clap_plugin_latency> (CLAP_EXT_LATENCY);
    ASSERT_NE (latency, nullptr);
    EXPECT_EQ (latency->get (p.plugin), 0u);
}

// At each rate, blocks of any size give the same samples from the same state; the output is
// finite, and the squeeze changes it.
TEST (ClapHost, ProcessesAtEveryRateInBlocksOfAnySize)
{
    Host host;
    Instance source (host);
    ASSERT_TRUE (source.valid());
    const auto state = source.saveState();
    ASSERT_FALSE (state.empty());

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        Audio first;
        for (const auto& blocks : std::vector<std::vector<uint32_t>> { { 512 }, { 64 }, { 4096 }, { 1, 333, 1024, 17 } })
        {
            SCOPED_TRACE (blocks.size() > 1 ? "mixed" : std::to_string (blocks[0]));
            Instance p (host);
            ASSERT_TRUE (p.loadState (state));
            ASSERT_TRUE (p.activate (rate, 4096));
            RunOptions options;
            options.blocks = blocks;
            options.inPlace = blocks.size() > 1;
            const auto out = p.process (drums(), options);
            ASSERT_TRUE (finite (out));
            EXPECT_GT (peak (out), 0.05);
            if (first.empty())
                first = out;
            else
                EXPECT_EQ (compare (first, out).count, 0u);
        }
    }

    // Squeeze 0 and 100 from the same state: nearly every sample differs once the drums start.
    Audio outputs[2];
    for (int i = 0; i < 2; ++i)
    {
        Instance p (host);
        ASSERT_TRUE (p.loadState (state));
        p.setSqueeze (i == 0 ? 0.0 : 100.0);
        ASSERT_TRUE (p.activate (48000, 512));
        outputs[i] = p.process (drums());
    }
    const auto changed = compare (outputs[0], outputs[1], 48000);
    EXPECT_GT (changed.count, 2 * 48000 * 9 / 10);
    RecordProperty ("rms_at_0_and_100", std::to_string (rms (outputs[0], 48000)) + " " + std::to_string (rms (outputs[1], 48000)));
    EXPECT_EQ (host.wrongThreadCalls.load(), 0);
}

// A value sent at sample 256 of a 512-sample block changes the output from there on (within the
// 64-sample steps the wrapper splits blocks at), not before.
TEST (ClapHost, AParameterEventInsideABlockTakesEffectThere)
{
    Host host;
    Instance source (host);
    const auto state = source.saveState();

    const auto run = [&] (std::vector<ParameterChange> changes) {
        Instance p (host);
        EXPECT_TRUE (p.loadState (state));
        EXPECT_TRUE (p.activate (48000, 512));
        RunOptions options;
        options.changes = std::move (changes);
        auto out = p.process (drums(), options);
        return std::make_pair (out, p.squeeze());
    };

    const int64_t at = 40 * 512 + 256;
    const auto [plain, plainValue] = run ({});
    const auto [changed, changedValue] = run ({ { at, 100.0 } });
    EXPECT_DOUBLE_EQ (plainValue, 40.0);
    EXPECT_NEAR (changedValue, 100.0, 1.0e-4);

    EXPECT_EQ (compare (plain, changed, 0, (size_t) at).count, 0u);
    const auto after = compare (plain, changed, (size_t) at);
    EXPECT_GT (after.count, 1000u);
    EXPECT_LT (after.first, at + 64) << "the change took effect at " << after.first;
}

// Saved in pieces of 7 bytes and read back in pieces of 5, the state gives a second instance the
// same squeeze, seed and learned part: the two play identical samples. A state that is not
// Tessock's is refused by the processor, which keeps what it had (the wrapper still says yes).
TEST (ClapHost, StateInSmallPiecesAndBetweenInstances)
{
    Host host;
    Instance a (host);
    a.setSqueeze (70.0);
    ASSERT_TRUE (a.activate (48000, 512));
    a.process (drums()); // learns the part
    const auto state = a.saveState (7);
    ASSERT_GT (state.size(), 20u);
    EXPECT_EQ (state, a.saveState());

    Instance b (host), c (host);
    ASSERT_TRUE (b.loadState (state, 5));
    ASSERT_TRUE (c.loadState (state));
    EXPECT_NEAR (b.squeeze(), 70.0, 1.0e-4);
    EXPECT_EQ (b.saveState(), state);

    ASSERT_TRUE (b.activate (48000, 512));
    ASSERT_TRUE (c.activate (48000, 512));
    const auto fromB = b.process (drums());
    EXPECT_EQ (compare (fromB, c.process (drums())).count, 0u);

    // Foreign bytes: the squeeze, seed and part stay, and so does the sound.
    Instance d (host);
    ASSERT_TRUE (d.loadState (state));
    const std::vector<uint8_t> foreign { 'n', 'o', 't', ' ', 'a', ' ', 's', 't', 'a', 't', 'e' };
    EXPECT_TRUE (d.loadState (foreign));
    EXPECT_NEAR (d.squeeze(), 70.0, 1.0e-4);
    EXPECT_EQ (d.saveState(), state);
    ASSERT_TRUE (d.activate (48000, 512));
    EXPECT_EQ (compare (fromB, d.process (drums())).count, 0u);
    EXPECT_FALSE (d.loadState ({})); // an empty stream is refused outright
}

namespace claphost
{
const char* nameOf (Transport t)
{
    return t == Transport::none ? "NoTransport" : (t == Transport::rounding ? "RoundingHost" : "TruncatingHost");
}

void PrintTo (Transport t, std::ostream* out) { *out << nameOf (t); }
} // namespace claphost

// The renderer and the CLAP from one state give the same samples, whether the host gives no
// transport, or a song position rounded to the nearest fixed-point step, or one truncated.
class ClapTransport : public ::testing::TestWithParam<Transport>
{
};

TEST_P (ClapTransport, OutputEqualsTheRenderersSampleForSample)
{
    const auto folder = hosttest::freshFolder ("clap-render-" + juce::String ((int) GetParam()));
    const auto path = [&] (const char* name) { return folder.getChildFile (name).getFullPathName().toStdString(); };

    juce::AudioBuffer<float> drumsBuffer ((int) drums().size(), (int) drums()[0].size());
    for (size_t c = 0; c < drums().size(); ++c)
        drumsBuffer.copyFrom ((int) c, 0, drums()[c].data(), drumsBuffer.getNumSamples());
    const auto planar = [] (const juce::AudioBuffer<float>& b) {
        Audio a ((size_t) b.getNumChannels());
        for (size_t c = 0; c < a.size(); ++c)
            a[c].assign (b.getReadPointer ((int) c), b.getReadPointer ((int) c) + b.getNumSamples());
        return a;
    };

    for (double rate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (rate);
        // The input as a file, and the host plays the samples the renderer reads from it.
        ASSERT_TRUE (hosttest::writeWav (folder.getChildFile ("in.wav"), drumsBuffer, rate));
        hosttest::Audio written;
        ASSERT_TRUE (hosttest::readAudio (folder.getChildFile ("in.wav"), written));
        const auto input = planar (written.samples);

        Host host;
        Audio out;
        {
            Instance p (host);
            p.setSqueeze (70.0);
            const auto state = p.saveState();
            ASSERT_TRUE (folder.getChildFile ("tessock.state").replaceWithData (state.data(), state.size()));
            ASSERT_TRUE (p.activate (rate, 512));
            RunOptions options;
            options.transport = GetParam();
            out = p.process (input, options);
        }

        const auto r = hosttest::run ({ renderer, "--quiet", "--float", "--load-state", path ("tessock.state"), path ("in.wav"), path ("out.wav") });
        ASSERT_EQ (r.exitCode, 0) << r.err;
        hosttest::Audio rendered;
        ASSERT_TRUE (hosttest::readAudio (folder.getChildFile ("out.wav"), rendered));
        ASSERT_EQ ((size_t) rendered.samples.getNumSamples(), out[0].size());

        const auto d = compare (planar (rendered.samples), out);
        RecordProperty ("differing_samples_" + std::to_string ((int) rate), (int) d.count);
        EXPECT_EQ (d.count, 0u) << "of " << out.size() * out[0].size() << " samples, first at " << d.first;
    }
}

INSTANTIATE_TEST_SUITE_P (Clap, ClapTransport, ::testing::Values (Transport::none, Transport::rounding, Transport::truncating),
                          [] (const auto& test) { return std::string (nameOf (test.param)); });

// The processor's own processBlock neither allocates nor locks (the realtime suite); what the CLAP
// wrapper around it does per process call, from the plug-in's binary on the audio thread, is
// pinned here, with a transport, and with an automation event in one block: the wrapper calls
// JUCE's parameter listeners on the audio thread, which take two locks (README, Known limits).
TEST (ClapHost, WhatTheWrapperDoesOnTheAudioThread)
{
#ifdef _WIN32
    GTEST_SKIP() << "counting the wrapper's allocations and locks needs the plug-in to bind to the "
                    "test's own allocation and locking functions, which Windows DLLs do not do";
#else
    Host host;
    Instance p (host);
    ASSERT_TRUE (p.valid());
    audiothread::watchModulesNamed ("Tessock.clap");
    ASSERT_TRUE (p.activate (48000, 1024));
    // The wrapper's first process call ever notes, once, that it leaves bypass to the host.
    p.process (Audio (2, std::vector<float> (64)));

    const std::vector<uint32_t> lengths { 256, 256, 512, 512, 1024, 256, 1024, 1024 };
    std::vector<audiothread::Counts> perBlock (lengths.size());
    RunOptions options;
    options.transport = Transport::rounding;
    options.blocks = lengths;
    options.changes = { { 256 + 256 + 100, 80.0 } };
    options.aroundProcess = [&] (size_t block, const std::function<void()>& process) {
        audiothread::Armed armed;
        process();
        if (block < perBlock.size())
            perBlock[block] = armed.counts();
    };
    Audio input (2, std::vector<float> (5120));
    for (size_t c = 0; c < 2; ++c)
        std::copy_n (drums()[c].begin(), input[c].size(), input[c].begin());
    p.process (input, options);

    std::string seen;
    for (const auto& c : perBlock)
        seen += std::to_string (c.allocations) + "/" + std::to_string (c.locks) + " ";
    RecordProperty ("allocations_and_locks_per_block", seen);
    SCOPED_TRACE (seen);
    for (size_t i = 0; i < perBlock.size(); ++i)
    {
        EXPECT_EQ (perBlock[i].allocations, 0) << i;
        EXPECT_EQ (perBlock[i].locks, i == 2 ? 2 : 0) << i;
    }
#endif
}
