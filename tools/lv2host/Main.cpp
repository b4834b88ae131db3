// tessock-lv2host: runs an audio file through an LV2 plug-in, sets its controls and parameters,
// and saves, restores or prints its state.
#include "tools/lv2host/Lv2Host.h"

#include <sndfile.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace
{
const char* usage =
    "usage: tessock-lv2host (--bundle DIR | --plugin URI) [options] [INPUT [OUTPUT]]\n"
    "  --bundle DIR        load the plug-in from this bundle (the first one in it, or --plugin)\n"
    "  --plugin URI        the plug-in's URI (searched on LV2_PATH without --bundle)\n"
    "  --set NAME=VALUE    a control port by symbol, or a parameter (patch:Set) by URI or last part\n"
    "  --block N           block length, 1 to 65536 (default 512)\n"
    "  --load-state FILE   restore a state dictionary before running\n"
    "  --save-state FILE   save the state dictionary after running\n"
    "  --print-state       print the state dictionary after running\n"
    "  --print-reported    print the parameter values the plug-in reported, one per line:\n"
    "                      'reported URI VALUE'\n"
    "  --repeat N          run the input N times (for timing); the output holds the last pass\n"
    "  --time              print the time spent in the plug-in and the realtime factor\n"
    "OUTPUT is written as 32-bit float WAV.\n";

// Gives back the code it was passed, so a caller can report and leave main in one statement. Code
// 2 marks a command line error, and the default 1 a failure while loading, running or writing.
int fail (const std::string& message, int code = 1)
{
    std::cerr << "tessock-lv2host: " << message << '\n';
    return code;
}

// The whole text has to be a decimal number in the range: "12x" leaves end at the 'x' and fails,
// and an empty text is refused on its own because end would then already sit on the terminator. A
// number too big for long is clamped by strtol, so the range test turns it down. out is
// overwritten even when the result is false.
bool parseInt (const std::string& text, long low, long high, long& out)
{
    char* end = nullptr;
    out = std::strtol (text.c_str(), &end, 10);
    return ! text.empty() && *end == 0 && out >= low && out <= high;
}
} // namespace

// Order matters here: options are parsed first, then the audio is read because its sample rate is
// needed to load the plug-in, then state and settings go in before activation, and files and
// printed results come after the last block.
int main (int argc, char** argv)
{
    std::string bundle, pluginUri, input, output, loadState, saveState;
    std::vector<std::pair<std::string, float>> settings;
    long block = 512, repeat = 1;
    bool printState = false, printReported = false, timing = false;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Takes the next argument as the option's value and moves i past it, so the loop doesn't
        // read it again as an option or a file name. With nothing left it ends the program with
        // code 2.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
            {
                std::cerr << "tessock-lv2host: " << arg << " needs a value\n";
                std::exit (2);
            }
            return argv[++i];
        };

        if (arg == "--help")
        {
            std::cout << usage;
            return 0;
        }
        else if (arg == "--bundle") bundle = value();
        else if (arg == "--plugin") pluginUri = value();
        else if (arg == "--load-state") loadState = value();
        else if (arg == "--save-state") saveState = value();
        else if (arg == "--print-state") printState = true;
        else if (arg == "--print-reported") printReported = true;
        else if (arg == "--time") timing = true;
        else if (arg == "--block")
        {
            const auto text = value();
            if (! parseInt (text, 1, 65536, block))
                return fail ("bad --block value '" + text + "'", 2);
        }
        else if (arg == "--repeat")
        {
            const auto text = value();
            if (! parseInt (text, 1, 100000, repeat))
                return fail ("bad --repeat value '" + text + "'", 2);
        }
        else if (arg == "--set")
        {
            const auto text = value();
            const auto eq = text.find ('=');
            char* end = nullptr;
            // The name ends at the first '=', so "gain=0.5" gives eq = 4 and the number is read
            // from index 5. Without '=' end stays null, and the test below stops at its first
            // condition before it could dereference it. "gain=" fails because end hasn't moved,
            // "gain=1x" because text is left over.
            const float v = eq == std::string::npos ? 0.0f : std::strtof (text.c_str() + eq + 1, &end);
            if (eq == std::string::npos || eq == 0 || end == text.c_str() + eq + 1 || *end != 0)
                return fail ("bad --set '" + text + "': expected NAME=NUMBER", 2);
            settings.emplace_back (text.substr (0, eq), v);
        }
        else if (arg.size() > 1 && arg[0] == '-') return fail ("unknown option '" + arg + "'", 2);
        else if (input.empty()) input = arg;
        else if (output.empty()) output = arg;
        else return fail ("too many arguments", 2);
    }

    if (bundle.empty() && pluginUri.empty())
        return fail ("give --bundle or --plugin (see --help)", 2);

    // The audio, read whole; without an input the plug-in runs one empty block so that settings
    // and a restored state reach it before its state is saved or printed.
    std::vector<float> interleaved;
    // These values stand when there is no input: the rate goes to the plug-in, and the nonzero
    // channel count keeps the frame division below valid. sf_open replaces them with the file's
    // own.
    SF_INFO info {};
    info.samplerate = 48000;
    info.channels = 2;
    if (! input.empty())
    {
        SNDFILE* file = sf_open (input.c_str(), SFM_READ, &info);
        if (file == nullptr)
            return fail ("cannot read '" + input + "': " + sf_strerror (nullptr));
        interleaved.resize ((size_t) info.frames * (size_t) info.channels);
        sf_readf_float (file, interleaved.data(), info.frames);
        sf_close (file);
    }

    Lv2Host host;
    if (auto error = host.load (bundle, pluginUri, info.samplerate, (int) block))
        return fail (*error);

    if (! loadState.empty())
    {
        std::ifstream in (loadState);
        std::stringstream text;
        text << in.rdbuf();
        const auto dictionary = Lv2Host::stateFromText (text.str());
        // The stream is tested as well as the parse result, so a file that can't be opened is an
        // error even if its empty text would parse as a dictionary.
        if (! in || ! dictionary)
            return fail ("cannot read state file '" + loadState + "'");
        if (auto error = host.restoreState (*dictionary))
            return fail (*error);
    }

    // Settings come after the restored state, in command line order, so a repeated name is set
    // last to its last value.
    for (const auto& [name, v] : settings)
        if (auto error = host.setControl (name, v))
            return fail (*error);

    const int ins = host.getNumAudioInputs(), outs = host.getNumAudioOutputs();
    const auto frames = (long) (interleaved.size() / (size_t) info.channels);
    // Each buffer holds one full block, the same length given to load as the maximum. The pointers
    // taken below stay valid because these vectors are never resized afterwards.
    std::vector<std::vector<float>> inBuffers ((size_t) ins, std::vector<float> ((size_t) block)),
        outBuffers ((size_t) outs, std::vector<float> ((size_t) block));
    std::vector<const float*> inPointers;
    std::vector<float*> outPointers;
    inPointers.reserve (inBuffers.size());
    outPointers.reserve (outBuffers.size());
    for (auto& b : inBuffers) inPointers.push_back (b.data());
    for (auto& b : outBuffers) outPointers.push_back (b.data());
    std::vector<float> result ((size_t) frames * (size_t) outs);

    host.activate();
    std::chrono::steady_clock::duration spent {};

    if (frames == 0)
        host.run (inPointers.data(), outPointers.data(), 0);

    // The plug-in stays active between passes, so whatever it still holds from the end of one pass
    // carries into the next. Each pass writes result from the start again.
    for (long pass = 0; pass < repeat; ++pass)
        for (long pos = 0; pos < frames; pos += block)
        {
            // The last block may be short: 1000 frames with a block of 512 run as 512 and then
            // 488.
            const int n = (int) std::min (block, frames - pos);
            // A mono file feeds every input; otherwise channel c feeds input c (the last repeats).
            for (int c = 0; c < ins; ++c)
            {
                const int from = std::min (c, info.channels - 1);
                // Picks one channel out of the interleaved audio: in a stereo file, pos 512, s 3
                // and from 1 read sample 515 * 2 + 1 = 1031.
                for (int s = 0; s < n; ++s)
                    inBuffers[(size_t) c][(size_t) s] = interleaved[(size_t) (pos + s) * (size_t) info.channels + (size_t) from];
            }

            // Only run is timed; copying samples in and out stays outside the measurement.
            const auto start = std::chrono::steady_clock::now();
            host.run (inPointers.data(), outPointers.data(), n);
            spent += std::chrono::steady_clock::now() - start;

            for (int c = 0; c < outs; ++c)
                for (int s = 0; s < n; ++s)
                    result[(size_t) (pos + s) * (size_t) outs + (size_t) c] = outBuffers[(size_t) c][(size_t) s];
        }

    host.deactivate();

    if (! output.empty())
    {
        if (input.empty())
            return fail ("an output needs an input", 2);
        SF_INFO outInfo {};
        outInfo.samplerate = info.samplerate;
        outInfo.channels = outs;
        outInfo.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        // The audio goes to a temporary name and takes the real one only once it is completely
        // written and closed, so a failed write leaves an existing output alone.
        const std::string temp = output + ".part";
        SNDFILE* file = sf_open (temp.c_str(), SFM_WRITE, &outInfo);
        if (file == nullptr)
            return fail ("cannot write '" + output + "': " + sf_strerror (nullptr));
        const auto written = sf_writef_float (file, result.data(), frames);
        sf_close (file);
        if (written != frames || std::rename (temp.c_str(), output.c_str()) != 0)
        {
            std::remove (temp.c_str());
            return fail ("cannot write '" + output + "'");
        }
    }

    // One snapshot serves both the file and the printout, so the two agree.
    const auto state = (printState || ! saveState.empty()) ? host.saveState() : Lv2Host::StateDictionary {};

    if (! saveState.empty())
    {
        const std::string temp = saveState + ".part";
        {
            // The inner scope closes the stream, flushing its buffer, before the file is renamed.
            std::ofstream out (temp);
            out << Lv2Host::stateToText (state);
            if (! out)
                return fail ("cannot write '" + saveState + "'");
        }
        if (std::rename (temp.c_str(), saveState.c_str()) != 0)
            return fail ("cannot write '" + saveState + "'");
    }

    if (printReported)
        for (const auto& [uri, v] : host.getReportedValues())
            std::cout << "reported " << uri << ' ' << v << '\n';

    if (printState)
        std::cout << Lv2Host::stateToText (state);

    if (timing)
    {
        const double seconds = std::chrono::duration<double> (spent).count();
        // Counts all passes: 480000 frames at 48000 Hz run twice are 20 seconds of audio, and if
        // the plug-in took 0.5 seconds the factor is 40.
        const double audio = (double) frames * (double) repeat / info.samplerate;
        std::cout << "plugin " << host.getPluginUri() << "\nrun_seconds " << seconds << "\naudio_seconds " << audio
                  << "\nrealtime_factor " << (seconds > 0 ? audio / seconds : 0.0) << '\n';
    }

    return 0;
}
