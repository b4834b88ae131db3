// Saved state: layout of the XML, seed text, learned part, and what bad data must not do.
#include "ProcessorTestSupport.h"
#include "support/ExpectedJuceAssertions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <limits>
#include <vector>

using tessock::TessockProcessor;
using tessock::engine::SqueezeEngine;

using namespace tessock_test;

namespace
{
// hissOf and hissOfSeed must run at the same rate, or their buffers could not be compared sample
// by sample.
constexpr double sampleRate = 44100.0;

// A block of no samples hands a pending part to the engine without measuring anything.
void handOverWithoutMeasuring (TessockProcessor& processor)
{
    // Two channels but zero samples: processBlock still runs, so the hand-over happens, yet no
    // audio can move the restored values before a test saves them.
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    processor.processBlock (empty, midi);
}

// Returns the raw bytes, so that one equality check covers the whole state: seed, part, parameter
// and any extra attributes.
juce::MemoryBlock savedBlock (TessockProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// The hiss of one block at squeeze 0 depends only on the seed the engine holds.
juce::AudioBuffer<float> hissOf (TessockProcessor& processor)
{
    processor.setPlayHead (nullptr);
    setSqueeze (processor, 0.0f);
    processor.prepareToPlay (sampleRate, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    // AudioBuffer does not zero its memory when given only a size, and leftover data would mix
    // with the hiss.
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    return buffer;
}

// The reference for hissOf: a bare engine with the same squeeze, rate, block length and silent
// input. The seed is the only thing that can differ, so equal buffers prove which seed the
// processor handed over.
juce::AudioBuffer<float> hissOfSeed (uint64_t seed)
{
    SqueezeEngine engine;
    engine.setSqueeze (0.0);
    engine.prepare (sampleRate, seed);
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    engine.process (buffer.getArrayOfWritePointers(), 2, 256, 0);
    return buffer;
}

// An exact comparison with no tolerance. It looks at channels 0 and 1 over the length of a, so b
// must be at least as long. A NaN in either buffer counts as a difference, because NaN never
// equals itself.
bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (ch, i) != b.getSample (ch, i))
                return false;

    return true;
}
} // namespace

TEST (TessockState, NewInstanceSavesItsSeedAndTheParameterOnly)
{
    TessockProcessor processor;
    auto xml = savedXml (processor);
    ASSERT_NE (xml, nullptr);

    EXPECT_TRUE (xml->hasTagName ("STATE"));
    // Only readability is checked, since the seed is drawn anew for each instance and no fixed
    // value can be expected.
    EXPECT_TRUE (TessockProcessor::seedFromText (xml->getStringAttribute ("noiseSeed")).has_value());
    EXPECT_FALSE (xml->hasAttribute ("partLevelDb"));
    EXPECT_FALSE (xml->hasAttribute ("partSeconds"));
    EXPECT_FALSE (xml->hasAttribute ("partMatchDb"));

    // A fatal check, because getChildElement (0) gives a null pointer when there are no children
    // and the lines below use it.
    ASSERT_EQ (xml->getNumChildElements(), 1);
    auto* param = xml->getChildElement (0);
    EXPECT_TRUE (param->hasTagName ("PARAM"));
    EXPECT_EQ (param->getStringAttribute ("id"), "squeeze");
    // Nothing has set squeeze yet, so this is its default. The non-finite cases further down
    // expect the same 40.
    EXPECT_DOUBLE_EQ (param->getDoubleAttribute ("value"), 40.0);

    // Silence teaches the engine nothing, so still no part after playing it.
    processor.prepareToPlay (sampleRate, 512);
    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    juce::MidiBuffer midi;
    processor.processBlock (silence, midi);
    // The tests use partSeconds as the sign that a part was saved.
    EXPECT_FALSE (savedXml (processor)->hasAttribute ("partSeconds"));

    // The engine plays the seed the state carries.
    TessockProcessor other;
    // The seed is read before hissOf prepares the processor, so a prepare that drew another seed
    // would make the comparison fail.
    const auto seed = savedSeed (other);
    EXPECT_TRUE (sameSamples (hissOf (other), hissOfSeed (seed)));
    EXPECT_NE (seed, savedSeed (processor));
}

TEST (TessockState, SeedsRoundTripOverTheWholeRange)
{
    // The values sit on the edges where a narrower or signed path would break: 0 and the largest
    // 64-bit value, both sides of 2^32 (4294967296) and both sides of 2^63 (9223372036854775808).
    const std::vector<uint64_t> seeds { 0, 1, 4294967295ull, 4294967296ull, 9223372036854775807ull,
                                        9223372036854775808ull, 9223372036854775809ull,
                                        12345678901234567890ull, 18446744073709551615ull };

    for (const auto seed : seeds)
    {
        SCOPED_TRACE (seed);
        const auto text = TessockProcessor::seedToText (seed);
        // The optional is compared with the plain value, so an empty result fails the check
        // instead of being dereferenced.
        EXPECT_EQ (TessockProcessor::seedFromText (text), seed);

        TessockProcessor first;
        restoreXml (first, *stateWith ("noiseSeed=\"" + text + "\""));
        EXPECT_EQ (savedSeedText (first), text);

        // The second pass reads what the first processor wrote itself, so its own output must be
        // readable, and the seed must reach the engine as well as the saved text.
        TessockProcessor second;
        restoreXml (second, *savedXml (first));
        EXPECT_EQ (savedSeedText (second), text);
        EXPECT_TRUE (sameSamples (hissOf (second), hissOfSeed (seed)));
    }
}

TEST (TessockState, UnreadableSeedTextCountsAsMissing)
{
    // Only plain decimal digits within range count. 18446744073709551616 is one above the largest
    // 64-bit value, so it must be refused and not wrap to 0. The long zero-padded 1 is refused
    // too, although its value would fit.
    const std::vector<juce::String> texts { "", "abc", "-1", "+5", " 5", "5 ", "12a", "1e5", "0x10", "5.0",
                                            "18446744073709551616", "99999999999999999999",
                                            "000000000000000000000001", juce::CharPointer_UTF8 ("\xd9\xa1\xd9\xa2") };

    for (const auto& text : texts)
    {
        SCOPED_TRACE (text);
        TessockProcessor processor;
        // The constructor has already drawn a seed. Keeping its text shows later that the restore
        // drew another one and did not just leave the old one in place.
        const auto before = savedSeedText (processor);
        restoreXml (processor, *stateWith ("noiseSeed=\"" + text + "\""));

        // A new seed is drawn, written as plain decimal text, and it is the one that plays.
        const auto after = savedSeedText (processor);
        const auto parsed = TessockProcessor::seedFromText (after);
        ASSERT_TRUE (parsed.has_value()) << after;
        EXPECT_NE (after, text);
        EXPECT_NE (after, before);
        // Converting the parsed number back must give the same text, which rules out signs, spaces
        // and padding in what is saved.
        EXPECT_EQ (after, TessockProcessor::seedToText (*parsed));
        EXPECT_TRUE (sameSamples (hissOf (processor), hissOfSeed (*parsed)));
    }

    // Leading zeros are still a plain decimal of the same value.
    EXPECT_EQ (TessockProcessor::seedFromText ("007"), 7u);
}

TEST (TessockState, MissingSeedGetsANewOneThatIsSaved)
{
    TessockProcessor processor;
    const auto before = savedSeedText (processor);
    restoreXml (processor, *stateWith (""));
    const auto after = savedSeedText (processor);
    EXPECT_TRUE (TessockProcessor::seedFromText (after).has_value());
    EXPECT_NE (after, before);
    // 55 comes from the restored state and not from the default of 40, so a missing seed does not
    // stop the rest of the state from being read.
    EXPECT_DOUBLE_EQ (processor.parameters.getRawParameterValue ("squeeze")->load(), 55.0);
}

TEST (TessockState, LearnedPartRoundTripsWithTheEnginesClamps)
{
    // Level and match are expected as float and seconds as double: -17.123456789 may come back as
    // the nearest float, but 0.001 seconds must keep its double precision.
    struct Case
    {
        double level, seconds, match;
        float expectLevel;
        double expectSeconds;
        float expectMatch;
    };
    // The limits that show here are -80 to 6 for the level, 10 for the seconds and -12 to 12 for
    // the match, so 20, 50 and 30 become 6, 10 and 12. 1e300 is too large for a float but finite
    // as a double, and it is clamped, not refused.
    const std::vector<Case> cases {
        { -20.5, 5.25, 1.5, -20.5f, 5.25, 1.5f },
        { 20.0, 50.0, 30.0, 6.0f, 10.0, 12.0f },
        { -200.0, 3.0, -30.0, -80.0f, 3.0, -12.0f },
        { 1.0e300, 1.0e300, -1.0e300, 6.0f, 10.0, -12.0f },
        { -17.123456789, 0.001, 0.333333333, -17.123456789f, 0.001, 0.333333333f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.level);
        auto xml = stateWith ("noiseSeed=\"42\"");
        xml->setAttribute ("partLevelDb", c.level);
        xml->setAttribute ("partSeconds", c.seconds);
        xml->setAttribute ("partMatchDb", c.match);

        TessockProcessor first;
        restoreXml (first, *xml);
        first.prepareToPlay (sampleRate, 512);
        handOverWithoutMeasuring (first);

        // The second instance starts from values that are already clamped. Going through the
        // engine again must not change them, so repeated saving and loading causes no drift.
        TessockProcessor second;
        restoreXml (second, *savedXml (first));
        second.prepareToPlay (sampleRate, 512);
        handOverWithoutMeasuring (second);

        auto saved = savedXml (second);
        EXPECT_EQ ((float) saved->getDoubleAttribute ("partLevelDb"), c.expectLevel);
        EXPECT_DOUBLE_EQ (saved->getDoubleAttribute ("partSeconds"), c.expectSeconds);
        EXPECT_EQ ((float) saved->getDoubleAttribute ("partMatchDb"), c.expectMatch);
        EXPECT_EQ (saved->getStringAttribute ("noiseSeed"), "42");
    }
}

TEST (TessockState, SavingBeforeAnyBlockKeepsTheRestoredPart)
{
    // All three numbers are exact in binary, even as float, so the checks can ask for equality
    // whichever type they pass through.
    auto xml = stateWith ("noiseSeed=\"7\" partLevelDb=\"-23.25\" partSeconds=\"4.5\" partMatchDb=\"-2.125\"");
    TessockProcessor processor;
    restoreXml (processor, *xml);

    // Neither prepareToPlay nor a block has run, so these values can only come from the part that
    // is still waiting.
    auto saved = savedXml (processor);
    EXPECT_DOUBLE_EQ (saved->getDoubleAttribute ("partLevelDb"), -23.25);
    EXPECT_DOUBLE_EQ (saved->getDoubleAttribute ("partSeconds"), 4.5);
    EXPECT_DOUBLE_EQ (saved->getDoubleAttribute ("partMatchDb"), -2.125);

    // Once handed over, the engine's values are saved; here the same ones.
    processor.prepareToPlay (sampleRate, 512);
    saved = savedXml (processor);
    EXPECT_DOUBLE_EQ (saved->getDoubleAttribute ("partLevelDb"), -23.25);
    EXPECT_DOUBLE_EQ (saved->getDoubleAttribute ("partSeconds"), 4.5);
}

TEST (TessockState, SavingBeforeAnyBlockWritesOnlyUsableValues)
{
    // A level the engine would refuse is not kept at all.
    TessockProcessor refused;
    restoreXml (refused, *stateWith ("noiseSeed=\"7\" partLevelDb=\"nan\" partSeconds=\"4.5\" partMatchDb=\"1\""));
    // One unusable level drops the whole part, including the valid 4.5 seconds.
    EXPECT_FALSE (savedXml (refused)->hasAttribute ("partSeconds"));

    // A match the engine would skip is saved as the match it keeps.
    TessockProcessor skipped;
    restoreXml (skipped, *stateWith ("noiseSeed=\"7\" partLevelDb=\"-20\" partSeconds=\"4.5\" partMatchDb=\"nan\""));
    auto saved = savedXml (skipped);
    EXPECT_DOUBLE_EQ (saved->getDoubleAttribute ("partLevelDb"), -20.0);
    // Compared as text, because a numeric read would also give 0 for a missing attribute or for
    // text that is not a number.
    EXPECT_EQ (saved->getStringAttribute ("partMatchDb"), "0.0");

    TessockProcessor again;
    restoreXml (again, *saved);
    // Saving, restoring and saving again must give the same document, so the replaced match is
    // stable from the first save on.
    EXPECT_EQ (savedXml (again)->toString(), saved->toString());
}

TEST (TessockState, AStateWithoutAPartDropsAnEarlierPendingOne)
{
    TessockProcessor processor;
    restoreXml (processor, *stateWith ("noiseSeed=\"7\" partLevelDb=\"-20\" partSeconds=\"4.5\" partMatchDb=\"1\""));
    // If the first part survived this call, the state with seed 8 would be saved with a level that
    // belongs to seed 7.
    restoreXml (processor, *stateWith ("noiseSeed=\"8\""));
    EXPECT_FALSE (savedXml (processor)->hasAttribute ("partSeconds"));

    // Checked again after a hand-over, because a part left waiting could still reach the engine
    // and show up only in a later save.
    processor.prepareToPlay (sampleRate, 512);
    handOverWithoutMeasuring (processor);
    EXPECT_FALSE (savedXml (processor)->hasAttribute ("partSeconds"));
}

TEST (TessockState, PartAttributesNeverEnterTheTree)
{
    TessockProcessor processor;
    restoreXml (processor, *stateWith ("noiseSeed=\"9\" partLevelDb=\"-20\" partSeconds=\"2\" partMatchDb=\"1\" extra=\"kept\""));

    const auto& tree = processor.parameters.state;
    EXPECT_FALSE (tree.hasProperty ("partLevelDb"));
    EXPECT_FALSE (tree.hasProperty ("partSeconds"));
    EXPECT_FALSE (tree.hasProperty ("partMatchDb"));
    // An unknown attribute stays, so just the part attributes are kept out and not everything
    // unfamiliar.
    EXPECT_EQ (tree.getProperty ("extra").toString(), "kept");
}

TEST (TessockState, UnusablePartValuesRestoreNothing)
{
    struct Case
    {
        const char* attributes;
        bool partKept;
    };
    // Seconds that are missing, "abc", zero or negative leave no positive length, so there is no
    // part. Exponents too large for a double count as non-finite. A bad match alone does not cost
    // the part. "junk" as a level is kept where "nan" is refused, since JUCE reads text without a
    // number as 0, which is a usable level.
    const std::vector<Case> cases {
        { "partLevelDb=\"-20\" partMatchDb=\"1\"", false },
        { "partLevelDb=\"-20\" partSeconds=\"abc\" partMatchDb=\"1\"", false },
        { "partLevelDb=\"-20\" partSeconds=\"nan\" partMatchDb=\"1\"", false },
        { "partLevelDb=\"-20\" partSeconds=\"-3\" partMatchDb=\"1\"", false },
        { "partLevelDb=\"-20\" partSeconds=\"0\" partMatchDb=\"1\"", false },
        { "partLevelDb=\"nan\" partSeconds=\"3\" partMatchDb=\"1\"", false },
        { "partLevelDb=\"inf\" partSeconds=\"3\" partMatchDb=\"1\"", false },
        { "partLevelDb=\"-20\" partSeconds=\"1e99999999999\" partMatchDb=\"1\"", false },
        { "partLevelDb=\"-1e99999999999\" partSeconds=\"3\" partMatchDb=\"1\"", false },
        { "partLevelDb=\"-20\" partSeconds=\"3\" partMatchDb=\"nan\"", true },
        { "partLevelDb=\"-20\" partSeconds=\"3\" partMatchDb=\"2e-99999999999\"", true },
        { "partLevelDb=\"junk\" partSeconds=\"3\" partMatchDb=\"junk\"", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        TessockProcessor processor;
        // The juce::String is needed to start the joining, since two plain char pointers cannot be
        // added.
        restoreXml (processor, *stateWith (juce::String ("noiseSeed=\"5\" ") + c.attributes));
        processor.prepareToPlay (sampleRate, 512);
        handOverWithoutMeasuring (processor);

        auto saved = savedXml (processor);
        EXPECT_EQ (saved->hasAttribute ("partSeconds"), c.partKept);

        if (c.partKept)
        {
            EXPECT_TRUE (std::isfinite (saved->getDoubleAttribute ("partLevelDb")));
            EXPECT_TRUE (std::isfinite (saved->getDoubleAttribute ("partMatchDb")));
        }

        // The processor still plays finite audio afterwards.
        setSqueeze (processor, 80.0f);
        // The left channel gets a sine and the right a constant 0.4, so both carry signal and a
        // bad restored value could spread into either output.
        juce::AudioBuffer<float> buffer (2, 512);
        for (int i = 0; i < 512; ++i)
            buffer.setSample (0, i, 0.5f * (float) std::sin (i * 0.1)), buffer.setSample (1, i, 0.4f);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        // A fatal check in the loop: the first bad sample ends the whole test, so it does not
        // report hundreds of failures.
        for (int i = 0; i < 512; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)) && std::isfinite (buffer.getSample (1, i)));
    }
}

TEST (TessockState, SideChainChildrenAreDroppedOthersKept)
{
    TessockProcessor processor;
    // The id decides, not the tag: two PARAM elements and one SC with the id "sc" must go. "scx"
    // only begins with the same letters and must stay.
    restoreXml (processor, *stateWith ("noiseSeed=\"3\"",
                                       "<PARAM id=\"sc\" value=\"1\"/><OTHER id=\"keep\"/><PARAM id=\"sc\" value=\"2\"/>"
                                       "<SC id=\"sc\"/><PARAM id=\"scx\" value=\"3\"/>"));

    const auto& tree = processor.parameters.state;
    int kept = 0;

    for (const auto& child : tree)
    {
        EXPECT_NE (child.getProperty ("id").toString(), "sc");
        ++kept;
    }

    // The three are the squeeze parameter that stateWith brings along, "keep" and "scx".
    EXPECT_EQ (kept, 3);
    EXPECT_TRUE (tree.getChildWithProperty ("id", "keep").isValid());
    EXPECT_TRUE (tree.getChildWithProperty ("id", "scx").isValid());
    EXPECT_DOUBLE_EQ (processor.parameters.getRawParameterValue ("squeeze")->load(), 55.0);
}

TEST (TessockState, ForeignOrBrokenDataChangesNothing)
{
    TessockProcessor processor;
    setSqueeze (processor, 12.3f);
    // The baseline differs from the bad inputs in seed, squeeze and part, so even a partly applied
    // input would change the saved bytes.
    restoreXml (processor, *stateWith ("noiseSeed=\"99\" partLevelDb=\"-20\" partSeconds=\"2\" partMatchDb=\"1\""));
    const auto before = savedBlock (processor);

    const auto good = binaryOf (*stateWith ("noiseSeed=\"1234\""));
    // Half the bytes are gone, but the header still promises the full length.
    auto truncated = good;
    truncated.setSize (good.getSize() / 2);
    auto shortLength = good;
    // The second 32-bit word of the header is the text length. With 20 the reader stops long
    // before the root element is closed, although all the bytes are there.
    static_cast<juce::uint32*> (shortLength.getData())[1] = 20;

    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    juce::Random random (77);
    juce::MemoryBlock noise (3000);
    random.fillBitsRandomly (noise.getData(), noise.getSize());

    // JUCE's binary wrapping around raw text, for text JUCE itself would never write.
    const auto wrapped = [] (const char* text, int length) {
        juce::MemoryBlock block;
        // The length counts the terminating zero, which the last append below adds as one byte.
        const juce::uint32 header[] { 0x21324356, (juce::uint32) length + 1 };
        block.append (header, sizeof (header));
        block.append (text, (size_t) length);
        block.append ("", 1);
        return block;
    };

    // These are arrays and not pointers, so sizeof gives the text size. It includes the
    // terminator, hence the "- 1" where they are wrapped below.
    const char badBytes[] = "<STATE noiseSeed=\"1\"\xff\xfe><PARAM id=\"squeeze\" value=\"90\"/></STATE>";
    const char cutSequence[] = "<STATE noiseSeed=\"1\" x=\"\xe2\x82";
    const char repeated[] = "<STATE noiseSeed=\"1\" partSeconds=\"2\" partSeconds=\"3\"/>";
    const char repeatedInChild[] = "<STATE noiseSeed=\"1\"><PARAM id=\"squeeze\" value=\"90\" value=\"nan\"/></STATE>";

    juce::MemoryBlock plainText;
    // 22 is the length of the text without its terminator. The document is valid but lacks JUCE's
    // header.
    plainText.append ("<STATE noiseSeed=\"1\"/>", 22);

    // Many inputs hold a believable seed of 1 or a squeeze of 90, so taking them by mistake would
    // show. The lower-case tag fixes that the root name is case-sensitive, and the last block has
    // the size of the header but holds only zeros.
    const std::vector<std::pair<const char*, juce::MemoryBlock>> inputs {
        { "other tag", binaryOf (*parseXml ("<OTHER noiseSeed=\"1\"><PARAM id=\"squeeze\" value=\"90\"/></OTHER>")) },
        { "lower-case tag", binaryOf (*parseXml ("<state noiseSeed=\"1\"/>")) },
        { "truncated", truncated },
        { "length cutting the text", shortLength },
        { "random bytes", noise },
        { "plain XML text", plainText },
        { "invalid UTF-8", wrapped (badBytes, (int) sizeof (badBytes) - 1) },
        { "UTF-8 sequence cut by the end", wrapped (cutSequence, (int) sizeof (cutSequence) - 1) },
        { "repeated attribute", wrapped (repeated, (int) sizeof (repeated) - 1) },
        { "repeated attribute in a child", wrapped (repeatedInChild, (int) sizeof (repeatedInChild) - 1) },
        { "empty", juce::MemoryBlock() },
        { "eight bytes", juce::MemoryBlock (8, true) },
    };

    // All inputs go to the same processor and are compared with the one baseline, so after a first
    // failure the later ones may fail as well.
    for (const auto& [name, data] : inputs)
    {
        SCOPED_TRACE (name);
        processor.setStateInformation (data.getData(), (int) data.getSize());
        EXPECT_EQ (savedBlock (processor), before);
    }

    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (savedBlock (processor), before);
    EXPECT_EQ (savedSeedText (processor), "99");
}

TEST (TessockState, HugeOrDeepDocumentsDoNotCrash)
{
    TessockProcessor processor;
    restoreXml (processor, *stateWith ("noiseSeed=\"5\""));

    // 200000 nested elements that are never closed: a parser that recurses once per level could
    // run out of stack here.
    std::string deep ("<STATE noiseSeed=\"1\">");
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    deep += "</STATE>";

    // Flat and well formed, but with 100000 different attribute names, which gets slow if each new
    // name is checked against all earlier ones.
    std::string wide ("<STATE noiseSeed=\"1\"");
    for (int i = 0; i < 100000; ++i)
        wide += " a" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";
    wide += "/>";

    // Wide but within what a state may plausibly hold: read in reasonable time.
    std::string broad ("<STATE noiseSeed=\"1\"");
    for (int i = 0; i < 4000; ++i)
        broad += " b" + std::to_string (i) + "=\"x\"";
    broad += "><PARAM id=\"squeeze\" value=\"70\"/></STATE>";

    // The broad document must stay last, since the checks after the loop look at what it leaves
    // behind. For the other two, only returning from the call is tested.
    for (const auto& text : { deep, wide, broad })
    {
        juce::MemoryBlock block;
        const juce::uint32 header[] { 0x21324356, (juce::uint32) text.size() + 1 };
        block.append (header, sizeof (header));
        block.append (text.c_str(), text.size() + 1);
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }

    EXPECT_EQ (savedSeedText (processor), "1");
    // Only the broad document holds 70, so this proves it was read. The seed alone would not, as
    // all three carry 1.
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("squeeze")->load(), 70.0f);
}

// Values are limited to 0 to 100 and rounded to steps of 0.1: "1e30" gives 100, "-7" gives 0 and
// "33.333" gives 33.3. Text without a number reads as 0, while non-finite values, including an
// exponent that overflows, fall back to the default of 40.
TEST (TessockState, ParameterValuesAreClampedAndNonFiniteOnesDefault)
{
    struct Case
    {
        const char* value;
        float expected;
    };
    // clang-format off
    const std::vector<Case> cases { { "1e30", 100.0f }, { "-7", 0.0f }, { "40.04", 40.0f }, { "abc", 0.0f }, { "nan", 40.0f }, { "-inf", 40.0f },
                                    { "7e1234567890123", 40.0f }, { " +62.5", 62.5f }, { "30.0abc", 30.0f },
                                    { "33.333", 33.3f } };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        TessockProcessor processor;
        // Written by hand and not with stateWith, which would add a squeeze element of its own.
        restoreXml (processor, *parseXml (juce::String ("<STATE noiseSeed=\"1\"><PARAM id=\"squeeze\" value=\"") + c.value + "\"/></STATE>"));
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("squeeze")->load(), c.expected);
        // Saved back as the value in force.
        EXPECT_FLOAT_EQ ((float) savedXml (processor)->getChildByAttribute ("id", "squeeze")->getDoubleAttribute ("value", -1.0), c.expected);
    }
}

TEST (TessockState, ANonFiniteValueFromTheHostKeepsTheLastFiniteOneHeardAndSaved)
{
    // Two instances with one seed: one gets a NaN after 70, the other only 70. They must sound
    // the same and save the same.
    const auto base = stateWith ("noiseSeed=\"5\"");
    TessockProcessor plain, hit;
    restoreXml (plain, *base);
    restoreXml (hit, *base);
    setSqueeze (plain, 70.0f);
    setSqueeze (hit, 70.0f);
    {
        // JUCE's range asserts on the NaN before the parameter sees it.
        const ExpectedJuceAssertions juceAsserts;
        hit.parameters.getParameter ("squeeze")->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    }

    EXPECT_FLOAT_EQ (hit.parameters.getRawParameterValue ("squeeze")->load(), 70.0f);
    // The host's view is normalised, 70 of 100 being 0.7. It must agree with the raw value above,
    // or host and engine would disagree.
    EXPECT_FLOAT_EQ (hit.parameters.getParameter ("squeeze")->getValue(), 0.7f);

    juce::AudioBuffer<float> drive (2, 4096);
    for (int i = 0; i < drive.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            drive.setSample (ch, i, 0.8f * std::sin (0.03f * (float) i));

    for (auto* p : { &plain, &hit })
        p->prepareToPlay (sampleRate, 4096);
    // Equal samples show that the NaN left no trace in the engine, which the parameter values
    // alone could not tell.
    EXPECT_TRUE (sameSamples (runBlock (plain, drive), runBlock (hit, drive)));

    const auto saved = savedXml (hit);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->toString(), savedXml (plain)->toString());
    EXPECT_EQ (saved->getChildByAttribute ("id", "squeeze")->getDoubleAttribute ("value", -1.0), 70.0);

    // A later finite value is taken as usual.
    setSqueeze (hit, 20.0f);
    EXPECT_FLOAT_EQ (hit.parameters.getRawParameterValue ("squeeze")->load(), 20.0f);
}

TEST (TessockState, EachParameterSavesBackAsOneElementHoldingTheValueInForce)
{
    struct Case
    {
        const char* children;
    };
    // Covers no element, one without a value, repeats in different orders, and a NaN followed by a
    // finite value. The test does not say which repeat wins, only that the saved value is the one
    // in force.
    const std::vector<Case> cases {
        { "" },
        { "<PARAM id=\"squeeze\"/>" },
        { "<PARAM id=\"squeeze\" value=\"10\"/><PARAM id=\"squeeze\" value=\"90\"/>" },
        { "<PARAM id=\"squeeze\" value=\"90\"/><PARAM id=\"squeeze\" value=\"10\"/><PARAM id=\"squeeze\" value=\"30\"/>" },
        { "<PARAM id=\"squeeze\" value=\"nan\"/><PARAM id=\"squeeze\" value=\"25\"/>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.children);
        TessockProcessor processor;
        setSqueeze (processor, 70.0f);
        // The extra OTHER element must survive when the parameter elements are reduced to one.
        restoreXml (processor, *parseXml (juce::String ("<STATE noiseSeed=\"1\">") + c.children + "<OTHER id=\"x\"/></STATE>"));
        const auto heard = processor.parameters.getRawParameterValue ("squeeze")->load();

        const auto saved = savedXml (processor);
        ASSERT_NE (saved, nullptr);
        // Counted by id and not by tag, so a duplicate under another element name would be found
        // too.
        int params = 0;
        for (const auto* child : saved->getChildIterator())
            if (child->getStringAttribute ("id") == "squeeze")
                ++params;
        EXPECT_EQ (params, 1) << saved->toString();
        EXPECT_NE (saved->getChildByAttribute ("id", "x"), nullptr);
        EXPECT_FLOAT_EQ ((float) saved->getChildByAttribute ("id", "squeeze")->getDoubleAttribute ("value"), heard);

        // And whoever reads it next hears the same.
        TessockProcessor next;
        restoreXml (next, *saved);
        EXPECT_FLOAT_EQ (next.parameters.getRawParameterValue ("squeeze")->load(), heard);
    }
}

namespace
{
// Drum-like hits at 120 bpm: a decaying 60 Hz thump every half second, a fainter click between.
juce::AudioBuffer<float> hits (double seconds, double startSeconds = 0.0)
{
    juce::AudioBuffer<float> b (2, (int) (seconds * sampleRate));
    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        const double t = startSeconds + i / sampleRate;
        // Both are times since the last hit, with the click shifted by a quarter second. At t =
        // 0.6, beat is 0.1 and off is 0.35.
        const double beat = std::fmod (t, 0.5), off = std::fmod (t + 0.25, 0.5);
        // The thump has fallen to e^-6, about 0.0025 of its start, when the next one begins, so
        // the restart makes no audible step.
        const auto x = (float) (0.9 * std::exp (-beat * 12.0) * std::sin (2.0 * juce::MathConstants<double>::pi * 60.0 * beat)
                                + 0.2 * std::exp (-off * 60.0) * std::sin (2.0 * juce::MathConstants<double>::pi * 3000.0 * off));
        b.setSample (0, i, x);
        b.setSample (1, i, x);
    }
    return b;
}

// Works on a copy, so the same input can be played through several processors.
juce::AudioBuffer<float> play (TessockProcessor& processor, const juce::AudioBuffer<float>& input)
{
    juce::AudioBuffer<float> out (input);
    juce::MidiBuffer midi;
    for (int pos = 0; pos < out.getNumSamples(); pos += 512)
    {
        // The view points into out and copies nothing, so processBlock writes the result in place.
        // The last block may be shorter: 8 seconds are 352800 samples, which leaves 32 after 689
        // full blocks.
        juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), 2, pos, std::min (512, out.getNumSamples() - pos));
        processor.processBlock (view, midi);
    }
    return out;
}
} // namespace

TEST (TessockState, WhatPlaybackLearnedIsSavedAndTheNextInstanceStartsFromIt)
{
    TessockProcessor first;
    restoreXml (first, *stateWith ("noiseSeed=\"9\""));
    setSqueeze (first, 80.0f);
    first.prepareToPlay (sampleRate, 512);
    // The output is not needed, only what the engine learns on the way.
    play (first, hits (8.0));

    const auto saved = savedXml (first);
    ASSERT_NE (saved, nullptr);
    const auto seconds = saved->getDoubleAttribute ("partSeconds");
    // 999 lies outside the limits checked below, so a missing attribute fails and cannot pass as a
    // plausible 0.
    const auto levelDb = saved->getDoubleAttribute ("partLevelDb", 999.0);
    const auto matchDb = saved->getDoubleAttribute ("partMatchDb", 999.0);
    EXPECT_GT (seconds, 4.0);
    EXPECT_LT (levelDb, -3.0);
    EXPECT_GT (levelDb, -30.0);
    EXPECT_NE (matchDb, 0.0);
    EXPECT_LT (std::abs (matchDb), 12.0);

    // Restored elsewhere, the part comes across as it was saved...
    TessockProcessor second;
    restoreXml (second, *saved);
    // No audio is played before the next save, so the numbers are compared before the second
    // instance can learn anything more.
    second.prepareToPlay (sampleRate, 512);
    const auto restored = savedXml (second);
    EXPECT_DOUBLE_EQ (restored->getDoubleAttribute ("partSeconds"), seconds);
    EXPECT_FLOAT_EQ ((float) restored->getDoubleAttribute ("partLevelDb"), (float) levelDb);
    EXPECT_FLOAT_EQ ((float) restored->getDoubleAttribute ("partMatchDb"), (float) matchDb);

    // ...and the make-up goes on from it: the next second sounds as the first instance's does,
    // not as an instance that has to learn the part again.
    auto unlearned = std::make_unique<juce::XmlElement> (*saved);
    for (const auto* name : { "partSeconds", "partLevelDb", "partMatchDb" })
        unlearned->removeAttribute (name);
    TessockProcessor fresh;
    restoreXml (fresh, *unlearned);
    fresh.prepareToPlay (sampleRate, 512);

    const auto next = hits (1.0, 8.0);
    const auto rmsDb = [] (const juce::AudioBuffer<float>& b) { return juce::Decibels::gainToDecibels (b.getRMSLevel (0, 0, b.getNumSamples())); };
    // Each instance plays the second exactly once, since playing also moves what it has learned.
    const auto goingOn = rmsDb (play (first, next)), fromSaved = rmsDb (play (second, next)), fromScratch = rmsDb (play (fresh, next));
    EXPECT_NEAR (fromSaved, goingOn, 0.6f) << fromScratch;
    // The control for the check above: without the part the level must be clearly off, or the 0.6
    // dB match would prove nothing about restoring.
    EXPECT_GT (std::abs (fromScratch - goingOn), 1.5f) << fromSaved;
}
