// Shared helpers for the processor suites: a scriptable play head and state round trips.
#pragma once

#include "audio/TessockProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

namespace tessock_test
{
// A play head whose answer the test sets; no position at all when `available` is false.
class ScriptedPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! available)
            return {};

        PositionInfo info;
        info.setIsPlaying (playing);

        if (timeInSamples.has_value())
            info.setTimeInSamples (*timeInSamples);

        return info;
    }

    bool available = true;
    bool playing = true;
    std::optional<juce::int64> timeInSamples;
};

inline std::unique_ptr<juce::XmlElement> savedXml (tessock::TessockProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

inline juce::MemoryBlock binaryOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

inline void restoreXml (tessock::TessockProcessor& processor, const juce::XmlElement& xml)
{
    const auto block = binaryOf (xml);
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

inline std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text)
{
    return juce::parseXML (text);
}

// A saved state as XML text with the parameter at 55 plus the given attributes and children.
inline std::unique_ptr<juce::XmlElement> stateWith (const juce::String& attributes, const juce::String& children = {})
{
    return parseXml ("<STATE " + attributes + "><PARAM id=\"squeeze\" value=\"55\"/>" + children + "</STATE>");
}

inline juce::String savedSeedText (tessock::TessockProcessor& processor)
{
    auto xml = savedXml (processor);
    return xml != nullptr ? xml->getStringAttribute ("noiseSeed") : juce::String();
}

inline uint64_t savedSeed (tessock::TessockProcessor& processor)
{
    return tessock::TessockProcessor::seedFromText (savedSeedText (processor)).value_or (0);
}

inline void setSqueeze (tessock::TessockProcessor& processor, float value)
{
    auto* parameter = processor.parameters.getParameter ("squeeze");
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Runs one block through the processor and returns a copy of what came out.
inline juce::AudioBuffer<float> runBlock (tessock::TessockProcessor& processor, const juce::AudioBuffer<float>& input)
{
    juce::AudioBuffer<float> buffer (input);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    return buffer;
}
} // namespace tessock_test
