// The offline renderer: its loudness figures against libebur128, its output files, its state
// options and its refusals of bad command lines.
#include "HostTestSupport.h"

#include "tools/render/LoudnessMeter.h"
#include "tools/render/RenderOptions.h"

#if TESSOCK_HAVE_EBUR128
 #include <ebur128.h>
#endif
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>

using namespace hosttest;

namespace
{
// Checks the loudness meter and the option parser directly, and the finished renderer by running
// it as a child process and reading back its audio, JSON report and plot. Most tests walk a table
// of cases, where a row holds the input and what is expected of it. Some depend on order: files
// made by one row or run are the input of later ones, and saved states must exist before they are
// loaded. Signals are generated from fixed seeds, so a failure can be repeated.
const std::string renderer = TESSOCK_RENDER_EXE;

#if TESSOCK_HAVE_EBUR128
struct Reference
{
    double lufs = 0, truePeakDb = 0;
};

// Gives the loudness in LUFS and the highest true peak of the channels in dB. Both mode flags are
// needed, one for the integrated figure and one for the peaks.
Reference measureWithLibebur128 (const juce::AudioBuffer<float>& audio, double rate)
{
    const int channels = audio.getNumChannels();
    ebur128_state* st = ebur128_init ((unsigned) channels, (unsigned long) rate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    std::vector<float> frames ((size_t) audio.getNumSamples() * (size_t) channels);
    // The library takes interleaved frames while the buffer keeps one array per channel: in
    // stereo, frame 3 of channel 1 goes to index 3 * 2 + 1 = 7.
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int c = 0; c < channels; ++c)
            frames[(size_t) i * (size_t) channels + (size_t) c] = audio.getSample (c, i);
    ebur128_add_frames_float (st, frames.data(), (size_t) audio.getNumSamples());
    Reference r;
    ebur128_loudness_global (st, &r.lufs);
    double peak = 0;
    for (int c = 0; c < channels; ++c)
    {
        double p = 0;
        ebur128_true_peak (st, (unsigned) c, &p);
        peak = std::max (peak, p);
    }
    // The library's peaks are linear. The largest is picked first and converted once; silence
    // gives minus infinity.
    r.truePeakDb = 20.0 * std::log10 (peak);
    ebur128_destroy (&st);
    return r;
}
#endif

// Noise bursts of changing level with silent gaps, so both gates have work to do.
juce::AudioBuffer<float> burstSignal (int channels, double rate, double seconds, float levelDb, unsigned seed)
{
    std::mt19937 random (seed);
    std::normal_distribution<float> noise (0.0f, 1.0f);
    juce::AudioBuffer<float> b (channels, (int) (rate * seconds));
    b.clear();
    // 0.7 s of sound and 0.45 s of silence, so a burst starts every 1.15 s.
    const int burst = (int) (rate * 0.7), gap = (int) (rate * 0.45);
    float level = juce::Decibels::decibelsToGain (levelDb);
    for (int start = 0, k = 0; start < b.getNumSamples(); start += burst + gap, ++k)
    {
        // The factors repeat every six bursts: 0.4, 1, 0.05, 1, 0.4, 0.05. The bursts at 0.05 lie
        // 26 dB below the loudest, enough for the relative gate to leave them out, while the
        // silent gaps fall to the absolute gate.
        const float gain = level * (k % 3 == 2 ? 0.05f : (k % 2 ? 1.0f : 0.4f));
        for (int i = start; i < std::min (start + burst, b.getNumSamples()); ++i)
            for (int c = 0; c < channels; ++c)
                b.setSample (c, i, gain * 0.25f * noise (random) + (c == 0 ? gain * 0.5f * std::sin (0.05f * (float) i) : 0.0f));
    }
    return b;
}

// Compares bits, not values: 0 and -0 differ, while NaNs with the same bits are equal. The sample
// rate and the file format are not looked at.
bool sameSamples (const Audio& a, const Audio& b)
{
    if (a.samples.getNumChannels() != b.samples.getNumChannels() || a.samples.getNumSamples() != b.samples.getNumSamples())
        return false;
    for (int c = 0; c < a.samples.getNumChannels(); ++c)
        if (std::memcmp (a.samples.getReadPointer (c), b.samples.getReadPointer (c), sizeof (float) * (size_t) a.samples.getNumSamples()) != 0)
            return false;
    return true;
}

juce::var parseJson (const std::string& text)
{
    return juce::JSON::parse (juce::String (text));
}

// A minimal 64-bit float WAV: one second of a quiet sine.
juce::MemoryBlock float64Wav()
{
    juce::MemoryOutputStream out;
    const int frames = 48000, channels = 2;
    out.write ("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 36 of header plus 48000 * 2 * 8 = 768000 of
    // samples, 768036 in all.
    out.writeInt (36 + frames * channels * 8);
    out.write ("WAVE", 4);
    out.write ("fmt ", 4);
    out.writeInt (16);
    // Format tag 3 stands for IEEE float; together with 64 bits per sample it makes the file
    // valid, but of a kind the renderer refuses.
    out.writeShort (3);
    out.writeShort ((short) channels);
    out.writeInt (48000);
    out.writeInt (48000 * channels * 8);
    out.writeShort ((short) (channels * 8));
    out.writeShort (64);
    out.write ("data", 4);
    out.writeInt (frames * channels * 8);
    for (int i = 0; i < frames * channels; ++i)
        out.writeDouble (0.1 * std::sin (0.01 * i));
    return out.getMemoryBlock();
}

// Only exact matches count, so the blended pixels at the edge of a smoothed line are left out.
int countColour (const juce::Image& image, juce::Colour colour)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += image.getPixelAt (x, y) == colour ? 1 : 0;
    return n;
}

} // namespace

// Feeds the same audio to both meters, across rates from 22.05 to 192 kHz, mono and stereo, loud
// and quiet. Filters and block lengths depend on the rate, so an error in them may show at one
// rate only.
TEST (RenderLoudness, AgreesWithLibebur128)
{
#if ! TESSOCK_HAVE_EBUR128
    GTEST_SKIP() << "libebur128 has no build for this platform; the meter is checked on Linux";
#else
    Audio loop;
    ASSERT_TRUE (readAudio (demoLoopFile(), loop));

    struct Case
    {
        const char* name;
        juce::AudioBuffer<float> audio;
        double rate;
    };
    std::vector<Case> cases;
    cases.push_back ({ "demo loop 44.1 kHz stereo", loop.samples, loop.sampleRate });
    cases.push_back ({ "bursts 48 kHz mono", burstSignal (1, 48000, 12, -12, 1), 48000 });
    cases.push_back ({ "bursts 96 kHz stereo", burstSignal (2, 96000, 6, -20, 2), 96000 });
    cases.push_back ({ "quiet bursts 22.05 kHz stereo", burstSignal (2, 22050, 8, -45, 3), 22050 });
    cases.push_back ({ "bursts 192 kHz stereo", burstSignal (2, 192000, 3, -6, 4), 192000 });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoudnessMeter meter;
        meter.prepare (c.rate, c.audio.getNumChannels());
        // Uneven chunks: the measurement must not depend on how the audio arrives.
        for (int pos = 0, n = 1; pos < c.audio.getNumSamples(); pos += n, n = (n * 7 + 3) % 5000 + 1)
        {
            // Shortens the last chunk to what is left.
            const int len = std::min (n, c.audio.getNumSamples() - pos);
            // With one channel both pointers lead to channel 0; the meter is told the real count
            // and needs only the first.
            const float* chans[2] { c.audio.getReadPointer (0, pos), c.audio.getReadPointer (c.audio.getNumChannels() - 1, pos) };
            meter.process (chans, c.audio.getNumChannels(), len);
        }

        const auto reference = measureWithLibebur128 (c.audio, c.rate);
        EXPECT_NEAR (meter.getIntegratedLufs(), reference.lufs, 0.1);
        // The tolerance is wider than for loudness because a true peak is an estimate between the
        // samples, and two interpolation filters do not agree exactly.
        EXPECT_NEAR (LoudnessMeter::toDecibels (meter.getTruePeak()), reference.truePeakDb, 0.5);
        // The interpolated peak may not fall below the largest sample itself.
        EXPECT_GE (meter.getTruePeak(), meter.getSamplePeak());
    }
#endif
}

TEST (RenderLoudness, SilenceAndNonFiniteSamples)
{
    LoudnessMeter meter;
    meter.prepare (48000, 2);
    std::vector<float> zeros (48000, 0.0f);
    const float* chans[2] { zeros.data(), zeros.data() };
    meter.process (chans, 2, 48000);
    // With all blocks gated out there is no loudness to average, and the figure is minus infinity.
    // The test on the sign rules out plus infinity, and isinf rules out NaN.
    EXPECT_TRUE (std::isinf (meter.getIntegratedLufs()) && meter.getIntegratedLufs() < 0);

    // A NaN inside loud material leaves the figure finite and equal to the same material with 0 there.
    auto signal = burstSignal (2, 48000, 4, -10, 5);
    LoudnessMeter clean, dirty;
    clean.prepare (48000, 2);
    dirty.prepare (48000, 2);
    // Order matters here: the clean meter has to see the zero before the same sample is turned
    // into NaN for the other one.
    signal.setSample (0, 1000, 0.0f);
    clean.process (signal.getArrayOfReadPointers(), 2, signal.getNumSamples());
    signal.setSample (0, 1000, std::numeric_limits<float>::quiet_NaN());
    // The clean meter saw the ordinary sample in this place, not a zero. One sample in four
    // seconds is small enough for the tolerance below.
    signal.setSample (1, 2000, std::numeric_limits<float>::infinity());
    dirty.process (signal.getArrayOfReadPointers(), 2, signal.getNumSamples());
    EXPECT_TRUE (std::isfinite (dirty.getIntegratedLufs()));
    EXPECT_NEAR (dirty.getIntegratedLufs(), clean.getIntegratedLufs(), 0.01);
}

// Runs the renderer once for each row and expects a refusal: a status other than 0, one line on
// stderr, nothing on stdout and an untouched folder. All rows share the folder, so one that left a
// file behind would make later rows fail too.
TEST (RenderCommandLine, RefusesBadInvocations)
{
    const auto folder = freshFolder ("bad-invocations");
    const auto input = folder.getChildFile ("in.wav");
    ASSERT_TRUE (demoLoopFile().copyFileTo (input));
    // Several rows direct an output at the input itself, so its content is compared after each
    // run.
    const auto inputHash = input.loadFileAsString().hashCode64();

    folder.getChildFile ("sub").createDirectory();
    folder.getChildFile ("text.wav").replaceWithText ("not audio at all\n");
#ifndef _WIN32
    std::filesystem::create_symlink (input.getFullPathName().toStdString(), folder.getChildFile ("link.wav").getFullPathName().toStdString());
#endif

    // A valid file of 0.1 s, so that the number of channels is the only reason to refuse it.
    juce::AudioBuffer<float> surround (6, 4800);
    surround.clear();
    ASSERT_TRUE (writeWav (folder.getChildFile ("six.wav"), surround, 48000));

    const auto f64 = float64Wav();
    ASSERT_TRUE (folder.getChildFile ("f64.wav").replaceWithData (f64.getData(), f64.getSize()));
    folder.getChildFile ("garbage.state").replaceWithText ("\x01\x02 garbage");
    folder.getChildFile ("empty.state").create();
    juce::MemoryBlock foreign;
    // Uses JUCE's usual container for plug-in states, so the file can be unpacked and has to be
    // refused for its tag.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("OtherPluginState"), foreign);
    ASSERT_TRUE (folder.getChildFile ("foreign.state").replaceWithData (foreign.getData(), foreign.getSize()));
    // One byte more than 1 MB, the smallest size over the limit.
    juce::MemoryBlock huge (1024 * 1024 + 1, true);
    ASSERT_TRUE (folder.getChildFile ("huge.state").replaceWithData (huge.getData(), huge.getSize()));
    // Has to come after the last file made for the rows; one created later would look like
    // something the renderer left behind.
    const int filesBefore = folder.getNumberOfChildFiles (juce::File::findFiles);

    // Paths in the platform's own spelling (C:\... on Windows).
    const std::string in = input.getFullPathName().toStdString();
    const std::string sep = juce::String (juce::File::getSeparatorString()).toStdString();
    const std::string dir = folder.getFullPathName().toStdString() + sep;
    const std::string out = dir + "out.wav";

    // status 0 means any failure; says, when given, is part of the one line on stderr.
    struct Case
    {
        const char* why;
        std::vector<std::string> args;
        int status = 0;
        const char* says = nullptr;
    };
    // Where a row fixes the status, 2 is a malformed number, 1 a file or path that cannot be used
    // and 4 a state file that is no Tessock state. Rows that try to reach one file by two names
    // use "..", a link or other spellings, so comparing the path texts alone would not pass.
    const std::vector<Case> cases {
        { "no arguments", {} },
        { "only an input", { in } },
        { "three files", { in, out, dir + "third.wav" } },
        { "unknown option", { "--loud", in, out } },
        { "squeeze above range", { "--squeeze", "100.5", in, out } },
        { "squeeze below range", { "--squeeze", "-1", in, out } },
        { "squeeze not a number", { "--squeeze", "forty", in, out } },
        { "squeeze with trailing text", { "--squeeze", "40x", in, out } },
        { "squeeze not finite", { "--squeeze", "nan", in, out } },
        { "squeeze hexadecimal", { "--squeeze", "0x10", in, out }, 2 },
        { "squeeze with an exponent", { "--squeeze", "1e1", in, out }, 2 },
        { "squeeze infinite", { "--squeeze", "inf", in, out }, 2 },
        { "squeeze with a leading space", { "--squeeze", " 40", in, out }, 2 },
        { "squeeze only a point", { "--squeeze", ".", in, out }, 2 },
        { "squeeze without value", { in, out, "--squeeze" } },
        { "block zero", { "--block", "0", in, out } },
        { "block fractional", { "--block", "1.5", in, out } },
        { "block too large", { "--block", "65537", in, out } },
        { "missing input", { dir + "missing.wav", out } },
        { "input is a folder", { dir + "sub", out } },
        { "input not audio", { dir + "text.wav", out } },
        { "six channels", { dir + "six.wav", out } },
        { "output is the input", { in, in } },
        { "output is the input, other spelling", { in, dir + "sub" + sep + ".." + sep + "in.wav" } },
#ifndef _WIN32
        { "output is the input, through a link", { in, dir + "link.wav" } },
#else
        { "output is the input, other case", { in, dir + "IN.WAV" } },
        { "output is the input, forward slashes", { in, juce::File (in).getFullPathName().replaceCharacter ('\\', '/').toStdString() } },
        { "output on a drive that does not exist", { in, "Q:\\nowhere\\out.wav" } },
        { "input given as a POSIX path", { "/no/such/in.wav", out } },
#endif
        { "output is a folder", { in, dir + "sub" } },
        { "output folder missing", { in, dir + "nowhere" + sep + "out.wav" } },
        { "output format unknown", { in, dir + "out.mp3" } },
        { "float into flac", { "--float", in, dir + "out.flac" } },
#if ! TESSOCK_RENDER_FLAC
        { "flac output in a build without FLAC", { in, dir + "out.flac" } },
#endif
        { "state file missing", { "--load-state", dir + "none.state", in, out } },
        { "plot over the input", { "--plot", in, in, out } },
        { "64-bit float input", { dir + "f64.wav", out }, 1, "64-bit float WAV is not supported" },
        { "state saved over the output", { "--save-state", out, in, out }, 1, "both name" },
        { "plot over the output", { "--plot", dir + "sub" + sep + ".." + sep + "out.wav", in, out }, 1, "both name" },
        { "state and plot into one file", { "--save-state", dir + "x.png", "--plot", dir + "x.png", in, out }, 1, "both name" },
        { "state into a missing folder", { "--save-state", dir + "nowhere" + sep + "s.state", in, out }, 1, "no such directory" },
        { "plot into a missing folder", { "--plot", dir + "nowhere" + sep + "p.png", in, out }, 1, "no such directory" },
#ifndef _WIN32
        { "state into a folder no one may write", { "--save-state", "/proc/tessock.state", in, out }, 1 },
#endif
        { "state not a state", { "--load-state", dir + "garbage.state", in, out }, 4, "not a Tessock state" },
        { "state empty", { "--load-state", dir + "empty.state", in, out }, 4, "not a Tessock state" },
        { "state of another plug-in", { "--load-state", dir + "foreign.state", in, out }, 4, "not a Tessock state" },
        { "state too large", { "--load-state", dir + "huge.state", in, out }, 1, "larger than 1 MB" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        std::vector<std::string> command { renderer };
        command.insert (command.end(), c.args.begin(), c.args.end());
        const auto r = run (command);

        EXPECT_NE (r.exitCode, 0);
        if (c.status != 0)
        {
            EXPECT_EQ (r.exitCode, c.status);
        }
        // Errors belong on stderr only, so a caller that reads the report from stdout gets nothing
        // instead of half a report.
        EXPECT_TRUE (r.out.empty()) << r.out;
        ASSERT_FALSE (r.err.empty());
        EXPECT_EQ (std::count (r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // rfind with position 0 tries only the start of the text, so this means "begins with".
        EXPECT_EQ (r.err.rfind ("tessock-render: ", 0), 0u) << r.err;
        if (c.says != nullptr)
        {
            EXPECT_NE (r.err.find (c.says), std::string::npos) << r.err;
        }

        EXPECT_EQ (input.loadFileAsString().hashCode64(), inputHash);
        EXPECT_FALSE (folder.getChildFile ("out.wav").exists());
        EXPECT_FALSE (folder.getChildFile ("out.mp3").exists());
        EXPECT_FALSE (folder.getChildFile ("out.flac").exists());
        // No temporary file is left behind, nothing else is written.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), filesBefore);
        EXPECT_FALSE (folder.getChildFile ("x.png").exists());
    }
}

// parse returns something that counts as false on success, hence EXPECT_FALSE on good command
// lines.
TEST (RenderCommandLine, OptionParsingKeepsValues)
{
    RenderOptions o;
    EXPECT_FALSE (o.parse ({ "--squeeze", "0", "--block", "1", "--json", "--float", "--plot", "p.png", "--allow-short",
                             "--load-state", "a", "--save-state", "b", "--ignore-bad-state", "in.flac", "out.wav" }));
    // 0 is a real setting and must not be confused with an option that was not given, which is why
    // squeeze is optional.
    EXPECT_EQ (*o.squeeze, 0.0);
    EXPECT_TRUE (o.allowShort && o.ignoreBadState);
    EXPECT_EQ (o.blockSize, 1);
    EXPECT_TRUE (o.json && o.floatOutput);
    EXPECT_EQ (o.plot, "p.png");
    EXPECT_EQ (o.loadState, "a");
    EXPECT_EQ (o.saveState, "b");
    EXPECT_EQ (o.input, "in.flac");
    EXPECT_EQ (o.output, "out.wav");

    RenderOptions d;
    EXPECT_FALSE (d.parse ({ "a.wav", "b.wav" }));
    // Left empty instead of filled with a default, so that a squeeze from a loaded state can
    // apply.
    EXPECT_FALSE (d.squeeze.has_value());
    EXPECT_EQ (d.blockSize, 512);
    EXPECT_FALSE (d.allowShort || d.ignoreBadState);

    // Plain decimals are numbers however they are written.
    for (const char* text : { "62.5", ".5", "7.", "+40", "040" })
    {
        RenderOptions n;
        EXPECT_FALSE (n.parse ({ "--squeeze", text, "a.wav", "b.wav" })) << text;
    }
}

TEST (RenderOutput, KeepsRateAndChannelsAndReports)
{
    const auto folder = freshFolder ("render-output");
    juce::AudioBuffer<float> mono = burstSignal (1, 48000, 3, -14, 7);
    ASSERT_TRUE (writeWav (folder.getChildFile ("mono.wav"), mono, 48000, 16));

    struct Case
    {
        std::string input, output;
        std::vector<std::string> extra;
        int channels;
        double rate;
        int bits;
        bool isFloat;
    };
    // The order of the rows counts: the FLAC and AIFF files written by the earlier ones are the
    // inputs of the last ones. Without --float the output has 24 bits whatever the input has;
    // mono.wav has 16.
    const std::vector<Case> cases {
        { demoLoopFile().getFullPathName().toStdString(), "stereo.wav", {}, 2, 44100, 24, false },
        { folder.getChildFile ("mono.wav").getFullPathName().toStdString(), "mono-out.wav", { "--float" }, 1, 48000, 32, true },
#if TESSOCK_RENDER_FLAC
        { folder.getChildFile ("mono.wav").getFullPathName().toStdString(), "mono-out.flac", {}, 1, 48000, 24, false },
#endif
        { folder.getChildFile ("mono.wav").getFullPathName().toStdString(), "mono-out.aiff", {}, 1, 48000, 24, false },
    // FLAC and AIFF in, from the cases above.
#if TESSOCK_RENDER_FLAC
        { folder.getChildFile ("mono-out.flac").getFullPathName().toStdString(), "from-flac.wav", {}, 1, 48000, 24, false },
#endif
        { folder.getChildFile ("mono-out.aiff").getFullPathName().toStdString(), "from-aiff.wav", {}, 1, 48000, 24, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.output);
        const auto output = folder.getChildFile (c.output);
        // The name is added to the whole output name, as in "stereo.wav.png", so that rows do not
        // overwrite each other's plots.
        const auto plot = folder.getChildFile (c.output + ".png");
        std::vector<std::string> command { renderer, "--json", "--squeeze", "55", "--plot", plot.getFullPathName().toStdString() };
        command.insert (command.end(), c.extra.begin(), c.extra.end());
        command.push_back (c.input);
        command.push_back (output.getFullPathName().toStdString());
        const auto r = run (command);
        ASSERT_EQ (r.exitCode, 0) << r.err;

        Audio in, out;
        ASSERT_TRUE (readAudio (juce::File (c.input), in));
        ASSERT_TRUE (readAudio (output, out));
        EXPECT_EQ (out.samples.getNumChannels(), c.channels);
        EXPECT_EQ (out.sampleRate, c.rate);
        // The output is as long as the input: no tail is added and no delay is cut off or left
        // over.
        EXPECT_EQ (out.samples.getNumSamples(), in.samples.getNumSamples());
        EXPECT_EQ (out.bitsPerSample, c.bits);
        EXPECT_EQ (out.isFloat, c.isFloat);
        EXPECT_TRUE (allFinite (out.samples));

        const auto json = parseJson (r.out);
        // Checked before the members are read, because text that does not parse would give zeros
        // and misleading failures below.
        ASSERT_TRUE (json.isObject()) << r.out;
        EXPECT_DOUBLE_EQ ((double) json["squeeze"], 55.0);
        EXPECT_EQ ((int) json["channels"], c.channels);
        // The reported figures are compared with a separate measurement of the files, not merely
        // checked for plausibility.
        EXPECT_NEAR ((double) json["inputLufs"], integratedLufs (in), 0.01);
        // Integer files clip what goes above full scale; float keeps it.
        EXPECT_NEAR ((double) json["outputLufs"], integratedLufs (out), c.isFloat ? 0.01 : 0.1);
        EXPECT_GE ((double) json["largestReductionDb"], 0.0);
        // Holds for equal values as well, when the highest point falls on a sample.
        EXPECT_GE ((double) json["outputTruePeakDb"], (double) json["outputSamplePeakDb"]);

        // The plot shows the output level and, where there was any, the gain reduction.
        const auto image = juce::ImageFileFormat::loadFrom (plot);
        ASSERT_TRUE (image.isValid());
        // The colour must match the one used for drawing exactly; a change to the plot's palette
        // has to be made here too. More than 200 pixels means a curve and not a stray dot.
        EXPECT_GT (countColour (image, juce::Colour (0xffff7a3d)), 200);
        // Material that is hardly reduced may leave too little of this curve to count.
        if ((double) json["largestReductionDb"] > 1.0)
        {
            EXPECT_GT (countColour (image, juce::Colour (0xffffc857)), 200);
        }
    }

    // Plain text goes to stdout; nothing on stderr when not on a terminal.
    const auto r = run ({ renderer, demoLoopFile().getFullPathName().toStdString(), folder.getChildFile ("text.wav").getFullPathName().toStdString(), "--squeeze", "0" });
    ASSERT_EQ (r.exitCode, 0);
    EXPECT_TRUE (r.err.empty()) << r.err;
    EXPECT_NE (r.out.find ("LUFS"), std::string::npos);
    EXPECT_NE (r.out.find ("largest gain reduction"), std::string::npos);
}

// One saved state is rendered with several block sizes and must give the same bits each time;
// renders without it must differ in their hiss but not in their loudness.
TEST (RenderOutput, StateFixesTheHissWhateverTheBlockSize)
{
    const auto folder = freshFolder ("render-state");
    const auto input = demoLoopFile().getFullPathName().toStdString();
    const auto path = [&] (const char* name) { return folder.getChildFile (name).getFullPathName().toStdString(); };

    // Supplies the state for the runs below, with 70 as its squeeze so that it can be told from
    // the default of 40.
    ASSERT_EQ (run ({ renderer, "--squeeze", "70", "--save-state", path ("a.state"), input, path ("a.wav") }).exitCode, 0);

    // The saved squeeze is used when none is given.
    for (const char* block : { "1", "64", "4096" })
    {
        SCOPED_TRACE (block);
        // The temporary string behind c_str() lives until the whole call is done, so path can
        // still read it.
        const auto r = run ({ renderer, "--float", "--json", "--block", block, "--load-state", path ("a.state"), input,
                              path ((std::string ("b") + block + ".wav").c_str()) });
        ASSERT_EQ (r.exitCode, 0) << r.err;
        EXPECT_DOUBLE_EQ ((double) parseJson (r.out)["squeeze"], 70.0);
    }

    Audio b1, b64, b4096;
    ASSERT_TRUE (readAudio (folder.getChildFile ("b1.wav"), b1));
    ASSERT_TRUE (readAudio (folder.getChildFile ("b64.wav"), b64));
    ASSERT_TRUE (readAudio (folder.getChildFile ("b4096.wav"), b4096));
    // Two comparisons cover all three files, since equality of bits carries over from the first to
    // the last.
    EXPECT_TRUE (sameSamples (b1, b64));
    EXPECT_TRUE (sameSamples (b64, b4096));

    // The state alone fixes the result; two fresh instances draw their own seeds: other hiss,
    // same loudness.
    ASSERT_EQ (run ({ renderer, "--float", "--squeeze", "70", "--load-state", path ("a.state"), input, path ("c.wav") }).exitCode, 0);
    ASSERT_EQ (run ({ renderer, "--float", "--squeeze", "70", input, path ("d.wav") }).exitCode, 0);
    ASSERT_EQ (run ({ renderer, "--float", "--squeeze", "70", input, path ("e.wav") }).exitCode, 0);
    Audio c, d, e;
    ASSERT_TRUE (readAudio (folder.getChildFile ("c.wav"), c));
    ASSERT_TRUE (readAudio (folder.getChildFile ("d.wav"), d));
    ASSERT_TRUE (readAudio (folder.getChildFile ("e.wav"), e));
    EXPECT_TRUE (sameSamples (c, b64));
    // Had both runs used one fixed seed, they would match and this would fail.
    EXPECT_FALSE (sameSamples (d, e));
    EXPECT_NEAR (integratedLufs (d), integratedLufs (e), 0.1);
}

TEST (RenderOutput, ProgressBarOnlyOnATerminal)
{
#ifdef _WIN32
    GTEST_SKIP() << "no script(1) to provide a terminal on Windows";
#endif
    // Asks the shell, because script may be absent; skipping here ends the test before any file is
    // made.
    if (run ({ "sh", "-c", "command -v script" }).exitCode != 0)
        GTEST_SKIP() << "no script(1) to provide a terminal";

    const auto folder = freshFolder ("render-progress");
    const auto out = folder.getChildFile ("o.wav").getFullPathName().toStdString();
    const auto line = renderer + " '" + demoLoopFile().getFullPathName().toStdString() + "' '" + out + "'";
    // script runs the command on a pseudo-terminal, so the renderer believes it has a screen. -e
    // passes the command's exit status on, without which the check below would say nothing about
    // the renderer, and the typescript goes to /dev/null.
    const auto r = run ({ "script", "-qec", line, "/dev/null" });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    EXPECT_NE (r.out.find ("100%"), std::string::npos);

    const auto quiet = run ({ "script", "-qec", line + " --quiet", "/dev/null" });
    // "%]" is looked for as well, so a bar that stopped short of 100% would still be noticed.
    EXPECT_EQ (quiet.out.find ("%]"), std::string::npos);
    EXPECT_EQ (quiet.out.find ("100%"), std::string::npos);
}

// Uses the processor directly, without the renderer. Both instances are prepared for 512 samples,
// and one of them then gets blocks eight times as long.
TEST (RenderProcessor, TakesBlocksLongerThanPrepared)
{
    // A careless host may pass more samples than it prepared for; the result must not change.
    Audio loop;
    ASSERT_TRUE (readAudio (demoLoopFile(), loop));
    // Cuts the loop to 48000 frames; the last argument keeps the samples that remain.
    loop.samples.setSize (2, 48000, true);

    // Serves only to draw one state. Both instances below load it, as two fresh ones would each
    // have their own hiss and could not be compared bit for bit.
    std::unique_ptr<juce::AudioProcessor> first (createPluginFilter());
    juce::MemoryBlock state;
    first->getStateInformation (state);

    std::vector<juce::AudioBuffer<float>> outputs;
    for (int block : { 512, 4096 })
    {
        std::unique_ptr<juce::AudioProcessor> p (createPluginFilter());
        p->setStateInformation (state.getData(), (int) state.getSize());
        p->prepareToPlay (44100, 512);
        // A copy for each run, because processing is done in place and the second run needs the
        // untouched loop.
        juce::AudioBuffer<float> out (loop.samples);
        juce::MidiBuffer midi;
        for (int pos = 0; pos < out.getNumSamples(); pos += block)
        {
            // The view points into out and copies nothing, so the result lands there directly. The
            // last block is shorter: 48000 leaves 384 samples after 93 blocks of 512, and 2944
            // after 11 of 4096.
            juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), 2, pos, std::min (block, out.getNumSamples() - pos));
            p->processBlock (view, midi);
        }
        // Needed besides the comparison below, which two outputs with the same NaNs would pass.
        EXPECT_TRUE (allFinite (out));
        outputs.push_back (out);
    }

    for (int c = 0; c < 2; ++c)
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit for bit on purpose, signed zeros and NaNs included
        EXPECT_EQ (std::memcmp (outputs[0].getReadPointer (c), outputs[1].getReadPointer (c), sizeof (float) * 48000), 0);
}
