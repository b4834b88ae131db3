// The renderer's command line: what to render, how, and what to report.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct RenderOptions
{
    std::string input, output;
    std::optional<double> squeeze; // parameter units 0..100; unset keeps the state's value
    int blockSize = 512;
    std::string loadState, saveState, plot;
    bool json = false;
    bool floatOutput = false;    // 32-bit float WAV instead of 24-bit
    bool quiet = false;          // no progress bar even on a terminal
    bool allowShort = false;     // an input that ends before its header says is no failure
    bool ignoreBadState = false; // a --load-state file that is not a state renders the defaults
    bool help = false;

    // Fills the options from argv (without the program name); on a bad command line
    // returns a one-line message and leaves the options partly filled.
    std::optional<std::string> parse (const std::vector<std::string>& args);

    static const char* usage();

    // Exit statuses besides 0 (done) and 1 (failed).
    static constexpr int badCommandLine = 2;
    static constexpr int inputEndedEarly = 3;
    static constexpr int stateNotUsable = 4;
};
