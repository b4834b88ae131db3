// What the plug-in declares to an AAX host, worked out from the processor itself the way the
// AAX client describes it, so the description can be checked without Avid's library.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace tessock
{
struct TessockAaxDescription
{
    // AAX's stem formats, in the order the client offers them to the processor.
    enum class StemFormat
    {
        mono,
        stereo,
        lcr,
        lcrs,
        quad,
        fivePointZero,
        fivePointOne,
        sixPointZero,
        sixPointOne,
        sevenPointZeroSdds,
        sevenPointOneSdds,
        sevenPointZeroDts,
        sevenPointOneDts,
        sevenPointZeroPointTwo,
        sevenPointOnePointTwo,
        ambisonic1,
        ambisonic2,
        ambisonic3,
        none
    };

    struct Stem
    {
        StemFormat format;
        const char* name;
        juce::AudioChannelSet channels;
    };

    static const std::vector<Stem>& stemFormats();
    static const char* nameOf (StemFormat);

    struct Component
    {
        StemFormat input = StemFormat::none;
        StemFormat output = StemFormat::none;

        // Ports of the component's algorithm.
        bool audioInput = true;
        bool audioOutput = true;
        bool bufferLength = true;
        bool bypassInput = true;
        bool midiInput = false;
        bool midiOutput = false;
        bool sideChainInput = false; // when false a placeholder field keeps the context gap-free
        int auxiliaryOutputs = 0;

        // Properties.
        juce::uint32 manufacturerId = 0;
        juce::uint32 productId = 0;
        bool canBypass = false;
        bool hostGenericGui = false;
        juce::int32 nativePluginId = 0;
        bool hasAudioSuitePluginId = false;
        juce::int32 audioSuitePluginId = 0;
        bool multiMono = false;
        bool observesTransportState = false;
    };

    struct BypassParameter
    {
        juce::String name;
        juce::String id;
        bool defaultOn = false;
    };

    juce::StringArray effectNames;
    int category = 0;
    juce::StringArray hostMeters;
    std::vector<Component> components;

    juce::String effectIdentifier;
    juce::String manufacturerName;
    juce::StringArray packageNames;
    int packageVersion = 0;

    BypassParameter bypass;

    static constexpr int dynamicsCategory = 2;

    static TessockAaxDescription describe (juce::AudioProcessor& processor);
};

} // namespace tessock
