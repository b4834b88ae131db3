// Helpers for the host suites: running the command-line tools, reading audio back, and the
// demo drum loop as a shared fixture.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <string>
#include <vector>

namespace hosttest
{
struct CommandResult
{
    int exitCode = -1;
    std::string out, err;
};

// Runs a program with arguments (no shell interpretation of them), capturing both streams.
// env holds extra NAME=VALUE assignments.
CommandResult run (const std::vector<std::string>& command, const std::vector<std::string>& env = {});

// A fresh, empty folder for one test.
juce::File freshFolder (const juce::String& name);

struct Audio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0;
    int bitsPerSample = 0;
    bool isFloat = false;
};

bool readAudio (const juce::File&, Audio&);
bool writeWav (const juce::File&, const juce::AudioBuffer<float>&, double sampleRate, int bits = 24);

// The demo groove from the Hydrogen kit, written once per process into the test folder.
juce::File demoLoopFile();

double integratedLufs (const Audio&);
bool allFinite (const juce::AudioBuffer<float>&);
} // namespace hosttest
