// What the suites that load the built bundles through JUCE's hosting classes share: loading a
// format's instance, its Squeeze parameter, and the fixture whose parameter is the format.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace juceHost
{
/** The built bundle of a format ("VST3" or "LV2") as an instance, or null. */
std::unique_ptr<juce::AudioPluginInstance> load (const std::string& format, double rate, int block);

/** The instance's "Squeeze" parameter, or null. */
juce::AudioProcessorParameter* squeezeOf (juce::AudioPluginInstance&);

/** The suites run once per format; the instantiation lives with the main suite. */
class JuceHost : public ::testing::TestWithParam<std::string>
{
};
} // namespace juceHost
