// What hosts are told: the plug-in settings compiled into the client and the AAX description
// that follows from them and from the processor.
#include "audio/TessockProcessor.h"
#include "plugin/TessockAaxDescription.h"
#include "tools/support/StubProcessor.h"

#include <gtest/gtest.h>

#include <cstring>

using tessock::TessockAaxDescription;
using tessock::TessockProcessor;
using tessock::toolsupport::StubProcessor;

namespace
{
// Pins what a host learns about the plug-in, first from the settings macros compiled into the
// client and then from the description built out of a live processor. The tests that need a
// description build their own processor, hand it to describe and inspect the value that comes
// back. The codes, the version and the names are expected in both places, so changing one of them
// means changing both. A stub with a looser layout rule shows which answers come from the
// processor.
#define TESSOCK_FLAG(name) ((name) + 0)
// Packs four characters into one number with the first in the top byte, so "Wndl" becomes
// 0x576e646c. The array size of 5 counts the terminator, which makes a literal of any other length
// a compile error.
constexpr juce::uint32 fourCharacters (const char (&code)[5])
{
    // Each character goes through unsigned char before widening: where char is signed, a value
    // above 0x7f would otherwise spread ones over the higher bytes.
    return ((juce::uint32) (unsigned char) code[0] << 24) | ((juce::uint32) (unsigned char) code[1] << 16)
           | ((juce::uint32) (unsigned char) code[2] << 8) | (juce::uint32) (unsigned char) code[3];
}
} // namespace

TEST (TessockSettings, ClientSettingsAreTheProductsIdentity)
{
    EXPECT_STREQ (JucePlugin_Name, "Tessock");
    EXPECT_STREQ (JucePlugin_Desc, "A cheap drum-bus squeeze that pumps, and hisses in the gaps.");
    EXPECT_STREQ (JucePlugin_Manufacturer, "Wendlecraft");
    EXPECT_STREQ (JucePlugin_ManufacturerWebsite, "https://wendlecraft.com");
    // The identifier is defined as bare tokens, so it is expanded and turned into text before
    // comparing; a quoted definition would carry its quotes into the text and fail.
    EXPECT_STREQ (JUCE_STRINGIFY (JucePlugin_AAXIdentifier), "com.wendlecraft.tessock");
    EXPECT_EQ ((juce::uint32) JucePlugin_AAXManufacturerCode, fourCharacters ("Wndl"));
    EXPECT_EQ ((juce::uint32) JucePlugin_AAXProductId, fourCharacters ("Tsck"));
    EXPECT_STREQ (JUCE_STRINGIFY (JucePlugin_AAXCategory), "AAX_ePlugInCategory_Dynamics");
    EXPECT_STREQ (JucePlugin_VersionString, "0.1.2");
    // Each version part takes one byte, so 0.1.2 gives 0 * 65536 + 1 * 256 + 2 = 258, the same
    // value the next check spells in decimal.
    EXPECT_EQ (JucePlugin_VersionCode, 0x000102);
    EXPECT_EQ (JucePlugin_VersionCode, 258);
    EXPECT_STREQ (JucePlugin_Vst3Category, "Fx|Dynamics");
    EXPECT_STREQ (JucePlugin_LV2URI, "https://wendlecraft.com/plugins/tessock");

    EXPECT_EQ (JucePlugin_IsSynth, 0);
    EXPECT_EQ (JucePlugin_WantsMidiInput, 0);
    EXPECT_EQ (JucePlugin_ProducesMidiOutput, 0);
    EXPECT_EQ (JucePlugin_IsMidiEffect, 0);

    // Settings the client reads with #if: absent means 0.
#if ! defined(JucePlugin_AAXDisableAudioSuite)
 #define JucePlugin_AAXDisableAudioSuite 0
#endif
#if ! defined(JucePlugin_AAXDisableDynamicProcessing)
 #define JucePlugin_AAXDisableDynamicProcessing 0
#endif
#if ! defined(JucePlugin_AAXDisableSaveRestore)
 #define JucePlugin_AAXDisableSaveRestore 0
#endif
#if ! defined(JucePlugin_AAXDisableDefaultSettingsChunks)
 #define JucePlugin_AAXDisableDefaultSettingsChunks 0
#endif
    // This flag and the next have no fallback above, so a build that leaves them undefined stops
    // compiling here instead of passing as 0.
    EXPECT_EQ (TESSOCK_FLAG (JucePlugin_AAXDisableBypass), 0);
    EXPECT_EQ (TESSOCK_FLAG (JucePlugin_AAXDisableMultiMono), 0);
    EXPECT_EQ (TESSOCK_FLAG (JucePlugin_AAXDisableAudioSuite), 0);
    EXPECT_EQ (TESSOCK_FLAG (JucePlugin_AAXDisableDynamicProcessing), 0);
    EXPECT_EQ (TESSOCK_FLAG (JucePlugin_AAXDisableSaveRestore), 0);
    EXPECT_EQ (TESSOCK_FLAG (JucePlugin_AAXDisableDefaultSettingsChunks), 0);
}

TEST (TessockAaxDescription, EffectCollectionAndBypass)
{
    TessockProcessor processor;
    const auto description = TessockAaxDescription::describe (processor);

    EXPECT_EQ (description.effectNames, juce::StringArray ("Tessock"));
    EXPECT_EQ (description.category, 2);
    EXPECT_TRUE (description.hostMeters.isEmpty());
    EXPECT_EQ (description.effectIdentifier, "com.wendlecraft.tessock");
    EXPECT_EQ (description.manufacturerName, "Wendlecraft");
    EXPECT_EQ (description.packageNames,
               juce::StringArray ("A cheap drum-bus squeeze that pumps, and hisses in the gaps.", "Tessock"));
    EXPECT_EQ (description.packageVersion, 0x000102);

    EXPECT_EQ (description.bypass.name, "Master Bypass");
    EXPECT_EQ (description.bypass.id, "MasterBypassID");
    EXPECT_FALSE (description.bypass.defaultOn);
}

TEST (TessockAaxDescription, OneComponentForMonoAndOneForStereo)
{
    using Format = TessockAaxDescription::StemFormat;
    TessockProcessor processor;
    const auto description = TessockAaxDescription::describe (processor);

    // Stops the test on a wrong count, since the checks below index both entries.
    ASSERT_EQ (description.components.size(), 2u);
    EXPECT_EQ (description.components[0].input, Format::mono);
    EXPECT_EQ (description.components[0].output, Format::mono);
    EXPECT_EQ (description.components[1].input, Format::stereo);
    EXPECT_EQ (description.components[1].output, Format::stereo);

    // JUCE's default identifiers: 'jcaa' or 'jyaa' plus the two bus format indices.
    EXPECT_EQ (description.components[0].nativePluginId, 0x6a636161 + 0x0101);
    // The sum raises the last two letters together: index 1 turns 'jyaa' into 'jybb', and index 2
    // turns 'jcaa' into 'jccc' below. Distinct prefixes keep the native and AudioSuite identifiers
    // apart for the same format.
    EXPECT_EQ (description.components[0].audioSuitePluginId, 0x6a796161 + 0x0101);
    EXPECT_EQ (description.components[1].nativePluginId, 0x6a636161 + 0x0202);
    EXPECT_EQ (description.components[1].audioSuitePluginId, 0x6a796161 + 0x0202);

    for (const auto& component : description.components)
    {
        SCOPED_TRACE (TessockAaxDescription::nameOf (component.input));
        EXPECT_TRUE (component.audioInput);
        EXPECT_TRUE (component.audioOutput);
        EXPECT_TRUE (component.bufferLength);
        EXPECT_TRUE (component.bypassInput);
        EXPECT_FALSE (component.midiInput);
        EXPECT_FALSE (component.midiOutput);
        EXPECT_FALSE (component.sideChainInput);
        EXPECT_EQ (component.auxiliaryOutputs, 0);
        EXPECT_EQ (component.manufacturerId, fourCharacters ("Wndl"));
        EXPECT_EQ (component.productId, fourCharacters ("Tsck"));
        EXPECT_TRUE (component.canBypass);
        EXPECT_FALSE (component.hostGenericGui);
        EXPECT_TRUE (component.hasAudioSuitePluginId);
        EXPECT_TRUE (component.multiMono);
        EXPECT_TRUE (component.observesTransportState);
    }
}

TEST (TessockAaxDescription, StemFormatTableCoversTheHostsList)
{
    const auto& formats = TessockAaxDescription::stemFormats();
    ASSERT_EQ (formats.size(), 19u);

    juce::Array<juce::AudioChannelSet> seen;

    for (const auto& stem : formats)
    {
        EXPECT_FALSE (seen.contains (stem.channels)) << stem.name;
        seen.add (stem.channels);
    }

    EXPECT_EQ (formats.front().channels, juce::AudioChannelSet::mono());
    EXPECT_EQ (formats.back().channels, juce::AudioChannelSet::disabled());
    // These two rows pin the order as well as the contents: a row inserted or dropped earlier in
    // the table would shift them.
    EXPECT_EQ (formats[11].channels.size(), 7);
    EXPECT_EQ (formats[17].channels.size(), 16);
}

// The components follow the processor's own layout check, not a list of their own.
TEST (TessockAaxDescription, ComponentsFollowTheLayoutCheck)
{
    // Accepts every layout whose input and output match, where the real processor stops at stereo,
    // so the number of components shows whether describe asks the processor.
    struct AnyMatching : StubProcessor
    {
        AnyMatching() : StubProcessor (BusesProperties().withInput ("In", juce::AudioChannelSet::stereo()).withOutput ("Out", juce::AudioChannelSet::stereo())) {}
        bool isBusesLayoutSupported (const BusesLayout& l) const override
        {
            // Disabled has to be ruled out by itself, because two disabled sides also match each
            // other and would pass the comparison.
            return ! l.getMainOutputChannelSet().isDisabled() && l.getMainInputChannelSet() == l.getMainOutputChannelSet();
        }
        juce::StringArray getAlternateDisplayNames() const override { return { "Tessock", "Tsk" }; }
        const juce::String getName() const override { return "x"; }
    } processor;

    const auto description = TessockAaxDescription::describe (processor);
    // The table has 19 formats and the disabled one is refused, which leaves 18 with the same
    // format on both sides.
    EXPECT_EQ (description.components.size(), 18u);
    // Both names come from the alternate display names; getName returns "x", which does not turn
    // up here.
    EXPECT_EQ (description.effectNames, juce::StringArray ("Tessock", "Tsk"));
    EXPECT_TRUE (description.components.front().hostGenericGui);
}
