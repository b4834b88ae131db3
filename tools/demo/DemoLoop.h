// Assembles a few bars of a drum groove from one-shot samples (kick, snare, hats, crash).
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>
#include <string>

struct DemoLoop
{
    juce::File kit; // folder with the one-shots
    double bpm = 100.0;
    int bars = 4;

    // The samples the groove is made of, by role; found in the kit by these file names.
    static constexpr const char* kick = "bd1.flac";
    static constexpr const char* snare = "snare1.flac";
    static constexpr const char* closedHat = "closehihat3.flac";
    static constexpr const char* openHat = "openhat2.flac";
    static constexpr const char* crash = "crash.flac";

    // The default kit from Debian's Hydrogen drum kits.
    static juce::File defaultKit();

    // The stereo groove at the kit's sample rate, peaking at -1 dBFS; on failure a message.
    std::optional<std::string> assemble (juce::AudioBuffer<float>& out, double& sampleRate) const;
};
