// tessock-render: renders an audio file through Tessock offline and reports its loudness.
#include "tools/render/OfflineRender.h"
#include "tools/render/SafeOutputFile.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace
{
// A one-line bar on stderr, redrawn in place; only when stderr is a terminal.
class ProgressBar
{
public:
    explicit ProgressBar (bool enabled) : active (enabled) {}

    // Starts with a carriage return and prints no newline, so each call overwrites the one before.
    // A fraction of 0.5 draws 20 marks, 20 spaces and 50%.
    void update (double fraction)
    {
        if (! active)
            return;
        const int width = 40;
        // Kept within the bar: a fill past its end would size the padding string from a negative count.
        const double done = std::clamp (fraction, 0.0, 1.0);
        const int filled = (int) std::lround (done * width);
        std::fprintf (stderr, "\r[%s%s] %3d%%", std::string ((size_t) filled, '#').c_str(),
                      std::string ((size_t) (width - filled), ' ').c_str(), (int) std::lround (done * 100.0));
        std::fflush (stderr);
        drawn = true;
    }

    void finish()
    {
        // The bar is 47 characters wide, so 48 spaces cover it. Nothing is printed when no bar was
        // drawn.
        if (drawn)
            std::fprintf (stderr, "\r%*s\r", 48, "");
        drawn = false;
    }

private:
    bool active, drawn = false;
};
} // namespace

int main (int argc, char** argv)
{
    RenderOptions options;
    const std::vector<std::string> args (argv + 1, argv + argc);

    if (auto error = options.parse (args))
    {
        std::cerr << "tessock-render: " << *error << '\n';
        return RenderOptions::badCommandLine;
    }

    if (options.help)
    {
        std::cout << RenderOptions::usage();
        return 0;
    }

    SafeOutputFile::removeTemporaryFilesOnSignals();
    // Lives until main returns, so JUCE is set up for the whole render and for the processor's
    // destruction inside it.
    juce::ScopedJuceInitialiser_GUI juce;

    ProgressBar bar (! options.quiet && ::isatty (STDERR_FILENO) != 0);
    RenderReport report;
    const auto error = OfflineRender::run (options, report, [&] (double f) { bar.update (f); });
    // Comes before any message, or the text would start on the line the bar still occupies.
    bar.finish();

    if (error)
    {
        std::cerr << "tessock-render: " << *error << '\n';
        // The status comes from the report, so different failures can exit differently; an
        // unusable state file sets its own.
        return report.failureStatus;
    }

    for (const auto& warning : report.warnings)
        std::cerr << "tessock-render: warning: " << warning << '\n';

    if (! options.floatOutput && report.outputSamplePeak > 1.0)
        std::cerr << "tessock-render: note: the output peaks above full scale and is clipped in the 24-bit file; --float keeps it\n";

    // The report alone goes to stdout, while warnings and notes use stderr, so piped JSON stays
    // parseable.
    std::cout << (options.json ? report.toJson() + "\n" : report.toText()) << std::flush;
    // A short input still leaves finished files and a printed report; only the exit status tells
    // it apart, unless short input was allowed.
    return report.numFrames < report.claimedFrames && ! options.allowShort ? RenderOptions::inputEndedEarly : 0;
}
