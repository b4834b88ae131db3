// Builds the AAX description from the processor and the plug-in settings.
#include "plugin/TessockAaxDescription.h"

namespace tessock
{
namespace
{
using Set = juce::AudioChannelSet;
using Stem = TessockAaxDescription::Stem;
using Format = TessockAaxDescription::StemFormat;

// AAX's meter parameter categories share this upper half.
constexpr int meterCategoryGroup = 2;

// Tries a pair of main layouts on a copy of the processor's current layout, so the processor
// itself is not changed and its other buses count as they stand now. A direction with no bus has
// nothing to replace, and its set is then ignored.
bool acceptsMainBuses (const juce::AudioProcessor& processor, const Set& input, const Set& output)
{
    auto layout = processor.getBusesLayout();

    if (! layout.inputBuses.isEmpty())
        layout.inputBuses.getReference (0) = input;

    if (! layout.outputBuses.isEmpty())
        layout.outputBuses.getReference (0) = output;

    return processor.checkBusesLayoutSupported (layout);
}
} // namespace

// The table is built on first use and then shared. describe() walks it for both inputs and
// outputs, so its order is also the order of the components.
const std::vector<Stem>& TessockAaxDescription::stemFormats()
{
    static const std::vector<Stem> formats {
        { Format::mono, "mono", Set::mono() },
        { Format::stereo, "stereo", Set::stereo() },
        { Format::lcr, "LCR", Set::createLCR() },
        { Format::lcrs, "LCRS", Set::createLCRS() },
        { Format::quad, "quad", Set::quadraphonic() },
        { Format::fivePointZero, "5.0", Set::create5point0() },
        { Format::fivePointOne, "5.1", Set::create5point1() },
        { Format::sixPointZero, "6.0", Set::create6point0() },
        { Format::sixPointOne, "6.1", Set::create6point1() },
        { Format::sevenPointZeroSdds, "7.0 SDDS", Set::create7point0SDDS() },
        { Format::sevenPointOneSdds, "7.1 SDDS", Set::create7point1SDDS() },
        { Format::sevenPointZeroDts, "7.0 DTS", Set::create7point0() },
        { Format::sevenPointOneDts, "7.1 DTS", Set::create7point1() },
        { Format::sevenPointZeroPointTwo, "7.0.2", Set::create7point0point2() },
        { Format::sevenPointOnePointTwo, "7.1.2", Set::create7point1point2() },
        { Format::ambisonic1, "ambisonics 1st order", Set::ambisonic (1) },
        { Format::ambisonic2, "ambisonics 2nd order", Set::ambisonic (2) },
        { Format::ambisonic3, "ambisonics 3rd order", Set::ambisonic (3) },
        { Format::none, "none", Set::disabled() },
    };

    return formats;
}

// Returns a string literal that callers need not free, and an empty string rather than null for a
// format not in the table.
const char* TessockAaxDescription::nameOf (StemFormat format)
{
    for (const auto& stem : stemFormats())
        if (stem.format == format)
            return stem.name;

    return "";
}

// Fills the description by asking the processor for its names, parameters and buses, then testing
// stem pairs against it. The build settings supply the rest.
TessockAaxDescription TessockAaxDescription::describe (juce::AudioProcessor& processor)
{
    TessockAaxDescription description;

    description.effectNames = processor.getAlternateDisplayNames();
    description.effectNames.insert (0, JucePlugin_Name);
    // The plug-in's own name was put first and the first of equal names is kept, so alternates A
    // and B with the name A give A, B. Case counts: names differing only in case both stay.
    description.effectNames.removeDuplicates (false);

    description.category = dynamicsCategory;

    // The upper 16 bits of a category hold its group: JUCE's outputMeter is (2 << 16) | 1, which
    // shifts down to 2 and is listed, while inputGain is (1 << 16) and is not.
    for (auto* parameter : processor.getParameters())
        if ((((int) parameter->getCategory() >> 16) & 0xffff) == meterCategoryGroup)
            description.hostMeters.add (parameter->getName (1024));

    const auto hasInputs = processor.getBusCount (true) > 0;
    const auto hasOutputs = processor.getBusCount (false) > 0;

    for (const auto& in : stemFormats())
    {
        // acceptsMainBuses() ignores the input set when there is no input bus, so without this
        // check the same output would be accepted once for each of the 19 formats. The output
        // check below does the same for its side.
        if (! hasInputs && in.format != Format::none)
            continue;

        for (const auto& out : stemFormats())
        {
            if (! hasOutputs && out.format != Format::none)
                continue;

            if (! acceptsMainBuses (processor, in.channels, out.channels))
                continue;

            Component component;
            component.input = in.format;
            component.output = out.format;
            component.midiInput = JucePlugin_WantsMidiInput || JucePlugin_IsMidiEffect;
            component.midiOutput = JucePlugin_ProducesMidiOutput || JucePlugin_IsSynth || JucePlugin_IsMidiEffect;
            // Reads the current layout of the second input bus, not the pair being tried. A
            // missing bus yields an empty set, which is not mono, so the flag stays false.
            component.sideChainInput = processor.getChannelLayoutOfBus (true, 1) == Set::mono();

            // Starts at 1 because bus 0 is the main output. With three output buses of which the
            // last is disabled, the count is 1.
            for (int bus = 1; bus < processor.getBusCount (false); ++bus)
                if (! processor.getChannelLayoutOfBus (false, bus).isDisabled())
                    ++component.auxiliaryOutputs;

            component.manufacturerId = (juce::uint32) JucePlugin_ManufacturerCode;
            component.productId = (juce::uint32) JucePlugin_PluginCode;
            component.canBypass = ! JucePlugin_AAXDisableBypass;
            component.hostGenericGui = ! processor.hasEditor();
            // The processor derives the ID from the pair of layouts. The last argument chooses
            // between the real-time ID and the AudioSuite one below.
            component.nativePluginId = processor.getAAXPluginIDForMainBusConfig (in.channels, out.channels, false);
#if ! JucePlugin_AAXDisableAudioSuite
            // The flag tells a real ID from the default 0 that remains when AudioSuite is
            // disabled.
            component.hasAudioSuitePluginId = true;
            component.audioSuitePluginId = processor.getAAXPluginIDForMainBusConfig (in.channels, out.channels, true);
#endif
            component.multiMono = ! JucePlugin_AAXDisableMultiMono;
            component.observesTransportState = true;
            description.components.push_back (component);
        }
    }

    description.effectIdentifier = JUCE_STRINGIFY (JucePlugin_AAXIdentifier);
    description.manufacturerName = JucePlugin_Manufacturer;
    description.packageNames.add (JucePlugin_Desc);
    description.packageNames.add (JucePlugin_Name);
    description.packageVersion = JucePlugin_VersionCode;

    if (auto* own = processor.getBypassParameter())
    {
        // Only hosted parameters carry an ID, so another kind of bypass parameter leaves it empty.
        // The default is normalised to 0..1, and 0.5 or more counts as on.
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (own);
        description.bypass = { own->getName (1024), hosted != nullptr ? hosted->getParameterID() : juce::String(),
                               own->getDefaultValue() >= 0.5f };
    }
    else
        description.bypass = { "Master Bypass", "MasterBypassID", false };

    return description;
}

} // namespace tessock
