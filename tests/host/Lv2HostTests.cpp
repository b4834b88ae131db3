// The built LV2 bundle in real LV2 tooling: lilv's lv2info, and our lilv host, which sets the
// parameter by patch:Set on the atom port and saves and restores state through a dictionary.
#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace hosttest;

namespace
{
const std::string host = TESSOCK_LV2HOST_EXE;
const std::string renderer = TESSOCK_RENDER_EXE;
const std::string bundle = TESSOCK_LV2_BUNDLE;
const std::string uri = TESSOCK_LV2_URI;

std::string bundleParent()
{
    return juce::File (bundle).getParentDirectory().getFullPathName().toStdString();
}

std::string pathIn (const juce::File& folder, const char* name)
{
    return folder.getChildFile (name).getFullPathName().toStdString();
}

bool sameSamples (const Audio& a, const Audio& b, int fromFrame = 0)
{
    if (a.samples.getNumChannels() != b.samples.getNumChannels() || a.samples.getNumSamples() != b.samples.getNumSamples())
        return false;
    for (int c = 0; c < a.samples.getNumChannels(); ++c)
        for (int i = fromFrame; i < a.samples.getNumSamples(); ++i)
            if (a.samples.getSample (c, i) != b.samples.getSample (c, i))
                return false;
    return true;
}
} // namespace

TEST (Lv2Bundle, Lv2infoShowsItCleanly)
{
    // The built bundle first, then the system's specifications (the class names live there).
    const auto r = run ({ "lv2info", uri }, { "LV2_PATH=" + bundleParent() + ":/usr/lib/lv2" });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    EXPECT_TRUE (r.err.empty()) << r.err;

    const std::vector<std::string> expectations { "Name:              Tessock", "Author:            Wendlecraft",
                                                  "Class:             Compressor Plugin",
                                                  "Bundle:            file://" + bundle + "/",
                                                  "http://lv2plug.in/ns/ext/urid#map", "http://lv2plug.in/ns/ext/options#options",
                                                  "http://lv2plug.in/ns/ext/state#interface",
                                                  "Symbol:      audio_in_1", "Symbol:      audio_in_2",
                                                  "Symbol:      audio_out_1", "Symbol:      audio_out_2" };
    for (const auto& expected : expectations)
        EXPECT_NE (r.out.find (expected), std::string::npos) << expected << '\n'
                                                             << r.out;
}

// The plug-in's own state bytes inside the lilv host's dictionary (JUCE keeps them as its
// base-64 text), as a file the offline renderer can load.
bool renderStateFromDictionary (const juce::File& dictionary, const juce::File& state)
{
    for (const auto& line : juce::StringArray::fromLines (dictionary.loadFileAsString()))
    {
        const auto text = line.fromFirstOccurrenceOf ("\ttext:", false, false);
        juce::MemoryBlock bytes;
        if (text.isNotEmpty() && bytes.fromBase64Encoding (text.trim()))
            return state.replaceWithData (bytes.getData(), bytes.getSize());
    }
    return false;
}

TEST (Lv2Host, SoundsExactlyAsTheOfflineRendererWithTheSameState)
{
    const auto folder = freshFolder ("lv2-loudness");
    const auto input = demoLoopFile().getFullPathName().toStdString();
    Audio in;
    ASSERT_TRUE (readAudio (juce::File (input), in));

    std::vector<double> loudness;
    for (const char* squeeze : { "0", "40", "100" })
    {
        SCOPED_TRACE (squeeze);
        // One seed for both: the LV2 instance's state, handed to the renderer as well.
        ASSERT_EQ (run ({ host, "--bundle", bundle, "--set", std::string ("squeeze=") + squeeze, "--save-state", pathIn (folder, "lv2.state") }).exitCode, 0);
        ASSERT_TRUE (renderStateFromDictionary (folder.getChildFile ("lv2.state"), folder.getChildFile ("render.state")));

        const auto viaHost = run ({ host, "--bundle", bundle, "--load-state", pathIn (folder, "lv2.state"), input, pathIn (folder, "lv2.wav") });
        ASSERT_EQ (viaHost.exitCode, 0) << viaHost.err;
        const auto viaRenderer = run ({ renderer, "--float", "--json", "--load-state", pathIn (folder, "render.state"), input, pathIn (folder, "render.wav") });
        ASSERT_EQ (viaRenderer.exitCode, 0) << viaRenderer.err;
        EXPECT_DOUBLE_EQ ((double) juce::JSON::parse (juce::String (viaRenderer.out))["squeeze"], std::atof (squeeze));

        Audio lv2, rendered;
        ASSERT_TRUE (readAudio (folder.getChildFile ("lv2.wav"), lv2));
        ASSERT_TRUE (readAudio (folder.getChildFile ("render.wav"), rendered));
        ASSERT_EQ (lv2.samples.getNumSamples(), in.samples.getNumSamples());
        // JUCE's LV2 wrapper prepares the processor when the plug-in is made, at the default 40,
        // and the restored squeeze reaches the engine with the first block, which glides to it:
        // at 40 every sample agrees, elsewhere every sample once the glide has long settled.
        EXPECT_TRUE (sameSamples (lv2, rendered, std::string (squeeze) == "40" ? 0 : 2 * (int) in.sampleRate));
        EXPECT_FALSE (sameSamples (lv2, in));
        loudness.push_back (integratedLufs (lv2));
    }

    // The squeeze changes the sound while the make-up keeps the loudness near where it was.
    EXPECT_NEAR (loudness[0], integratedLufs (in), 0.2);
    EXPECT_NEAR (loudness[2], loudness[0], 2.0);
}

TEST (Lv2Host, StateSavedByOneInstanceRestoresInAnother)
{
    const auto folder = freshFolder ("lv2-state");
    const auto input = demoLoopFile().getFullPathName().toStdString();

    // Instance A: set the parameter and save, without audio.
    const auto a = run ({ host, "--bundle", bundle, "--set", "squeeze=80", "--save-state", pathIn (folder, "a.state"), "--print-state" });
    ASSERT_EQ (a.exitCode, 0) << a.err;
    EXPECT_EQ (a.out, folder.getChildFile ("a.state").loadFileAsString().toStdString());
    EXPECT_NE (a.out.find (uri), std::string::npos);

    // Instances B and C restore it and run the same audio: the same seed gives the same output.
    const auto b = run ({ host, "--bundle", bundle, "--load-state", pathIn (folder, "a.state"), "--print-state", input, pathIn (folder, "b.wav") });
    ASSERT_EQ (b.exitCode, 0) << b.err;
    const auto c = run ({ host, "--bundle", bundle, "--block", "100", "--load-state", pathIn (folder, "a.state"), input, pathIn (folder, "c.wav") });
    ASSERT_EQ (c.exitCode, 0) << c.err;
    const auto d = run ({ host, "--bundle", bundle, "--set", "squeeze=80", input, pathIn (folder, "d.wav") });
    ASSERT_EQ (d.exitCode, 0) << d.err;

    Audio ab, ac, ad;
    ASSERT_TRUE (readAudio (folder.getChildFile ("b.wav"), ab));
    ASSERT_TRUE (readAudio (folder.getChildFile ("c.wav"), ac));
    ASSERT_TRUE (readAudio (folder.getChildFile ("d.wav"), ad));
    EXPECT_TRUE (sameSamples (ab, ac));
    EXPECT_FALSE (sameSamples (ab, ad)); // a fresh instance hisses with its own seed
    EXPECT_NEAR (integratedLufs (ab), integratedLufs (ad), 0.1);

    // The state the plug-in gives back after restoring is the one it was given.
    const auto e = run ({ host, "--bundle", bundle, "--load-state", pathIn (folder, "a.state"), "--print-state" });
    ASSERT_EQ (e.exitCode, 0) << e.err;
    EXPECT_EQ (e.out, a.out);
}

// A host that shows the squeeze learns it from the plug-in's notify output: the default of a new
// instance, a restored value, and what the host itself set (a host that sets a value then hears
// no other one back).
TEST (Lv2Host, ReportsItsSqueezeWhenMadeAndAfterARestore)
{
    const auto folder = freshFolder ("lv2-reported");
    ASSERT_EQ (run ({ host, "--bundle", bundle, "--set", "squeeze=80", "--save-state", pathIn (folder, "a.state") }).exitCode, 0);

    const struct
    {
        std::vector<std::string> options;
        const char* squeeze;
    } cases[] {
        { {}, "40" },
        { { "--load-state", pathIn (folder, "a.state") }, "80" },
        { { "--set", "squeeze=70" }, "70" },
        { { "--load-state", pathIn (folder, "a.state"), "--set", "squeeze=25.5" }, "25.5" },
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> command { host, "--bundle", bundle, "--print-reported" };
        command.insert (command.end(), c.options.begin(), c.options.end());
        const auto r = run (command);
        ASSERT_EQ (r.exitCode, 0) << r.err;
        EXPECT_EQ (r.out, "reported " + uri + ":squeeze " + c.squeeze + "\n") << c.squeeze;
    }
}

TEST (Lv2Host, ANonFiniteParameterValueCountsAsTheLastFiniteOne)
{
    const auto folder = freshFolder ("lv2-nan");
    const auto input = demoLoopFile().getFullPathName().toStdString();
    ASSERT_EQ (run ({ host, "--bundle", bundle, "--set", "squeeze=80", "--save-state", pathIn (folder, "a.state") }).exitCode, 0);

    // The same seed and squeeze; one of them is then sent a NaN by patch:Set.
    const auto kept = run ({ host, "--bundle", bundle, "--load-state", pathIn (folder, "a.state"), "--print-state", input, pathIn (folder, "kept.wav") });
    const auto hit = run ({ host, "--bundle", bundle, "--load-state", pathIn (folder, "a.state"), "--set", "squeeze=nan", "--print-state", input, pathIn (folder, "hit.wav") });
    ASSERT_EQ (kept.exitCode, 0) << kept.err;
    ASSERT_EQ (hit.exitCode, 0) << hit.err;

    Audio a, b;
    ASSERT_TRUE (readAudio (folder.getChildFile ("kept.wav"), a));
    ASSERT_TRUE (readAudio (folder.getChildFile ("hit.wav"), b));
    EXPECT_TRUE (sameSamples (a, b));
    EXPECT_EQ (hit.out, kept.out);
    EXPECT_EQ (hit.out.find ("nan"), std::string::npos) << hit.out;
}

TEST (Lv2Host, RefusesWhatItCannotDo)
{
    const auto folder = freshFolder ("lv2-bad");
    folder.getChildFile ("bad.state").replaceWithText ("just one field\n");
    const auto input = demoLoopFile().getFullPathName().toStdString();

    const std::vector<std::vector<std::string>> cases {
        { host, "--bundle", bundle, "--set", "loudness=3" },
        { host, "--bundle", bundle, "--set", "squeeze" },
        { host, "--bundle", bundle, "--block", "0" },
        { host, "--bundle", pathIn (folder, "none.lv2") },
        { host, "--bundle", bundle, "--load-state", pathIn (folder, "bad.state") },
        { host, "--bundle", bundle, pathIn (folder, "missing.wav") },
        { host },
    };

    for (const auto& command : cases)
    {
        const auto r = run (command);
        EXPECT_NE (r.exitCode, 0) << command.back();
        EXPECT_NE (r.err.find ("tessock-lv2host: "), std::string::npos) << command.back();
    }
}
