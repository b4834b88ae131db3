// Runs an audio file through the plug-in's processor block by block, as a host would,
// and writes the result; collects loudness, peaks and a level history for the plot.
#pragma once

#include "tools/render/RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <string>
#include <vector>

struct LevelPoint
{
    double seconds = 0;
    float inputPeak = 0, outputPeak = 0; // linear
    float reductionDb = 0;
};

struct RenderReport
{
    double sampleRate = 0;
    int numChannels = 0;
    juce::int64 numFrames = 0;     // what the input held and was rendered
    juce::int64 claimedFrames = 0; // what its header said
    double squeeze = 0;
    double inputLufs = 0, outputLufs = 0;
    double inputSamplePeak = 0, outputSamplePeak = 0;
    double inputTruePeak = 0, outputTruePeak = 0;
    float largestReductionDb = 0;
    std::vector<LevelPoint> history;   // about every 10 ms
    std::vector<std::string> warnings; // one line each, for stderr
    int failureStatus = 1;             // the exit status when run() fails

    juce::String toJson() const;
    juce::String toText() const;
};

class OfflineRender
{
public:
    using Progress = std::function<void (double fraction)>;

    // Renders options.input into options.output. On failure returns one line saying what
    // went wrong (and sets report.failureStatus); the input is never touched, no partial
    // output is left behind and earlier outputs stay as they were.
    static std::optional<std::string> run (const RenderOptions& options, RenderReport& report,
                                           const Progress& progress = {});

    // Whether two spellings name the same file (links and relative paths included).
    static bool sameFile (const juce::File& a, const juce::File& b);
};
