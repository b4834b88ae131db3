// Strict parsing: every value is checked whole, so "40x" or "1e9" never slip through.
#include "tools/render/RenderOptions.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace
{
// Plain decimal only ("40", "-1", "62.5", ".5"): strtod alone would also take hexadecimal,
// exponents, "inf" and leading spaces.
std::optional<double> parseNumber (const std::string& text)
{
    // One leading sign is skipped, so the loop counts only what follows it. A second sign, as in
    // "--5", is refused by the loop.
    size_t at = (! text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    size_t digits = 0;

    for (bool point = false; at < text.size(); ++at)
    {
        if (std::isdigit ((unsigned char) text[at]))
            ++digits;
        else if (text[at] == '.' && ! point)
            point = true;
        else
            return std::nullopt;
    }

    // "-", "." and the empty string pass the loop without a digit and stop here.
    if (digits == 0)
        return std::nullopt;

    // errno is cleared first because strtod sets it on a range error but never resets it, so an
    // old value would refuse a good number. The end pointer must reach the last character, or only
    // part of the text was read.
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod (text.c_str(), &end);

    if (errno != 0 || end != text.c_str() + text.size() || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

// Base 10 is fixed, so "010" is 10 and not octal 8. The test of the first character keeps out
// leading blanks and "+", which strtol would accept; a lone "-" passes it but is refused below,
// since strtol then consumes nothing.
std::optional<long> parseInteger (const std::string& text)
{
    if (text.empty() || ! (std::isdigit ((unsigned char) text.front()) || text.front() == '-'))
        return std::nullopt;

    // On overflow strtol returns the nearest limit of long and reports it only through errno,
    // hence the reset before the call and the check after it. "512x" leaves end at the "x" and is
    // refused.
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol (text.c_str(), &end, 10);

    if (errno != 0 || end != text.c_str() + text.size())
        return std::nullopt;

    return value;
}
} // namespace

// The ranges, the default block size and the exit statuses are written out by hand here; change
// them together with the checks in parse() and the values in the header.
const char* RenderOptions::usage()
{
    return "usage: tessock-render [options] INPUT OUTPUT\n"
#if TESSOCK_RENDER_FLAC
           "  INPUT               a WAV, AIFF or FLAC file (mono or stereo)\n"
           "  OUTPUT              .wav (24-bit, or float with --float), .aif/.aiff or .flac (24-bit)\n"
#else
           "  INPUT               a WAV or AIFF file (mono or stereo; this build has no FLAC)\n"
           "  OUTPUT              .wav (24-bit, or float with --float) or .aif/.aiff (24-bit)\n"
#endif
           "  --squeeze N         Squeeze from 0 to 100 (default: the state's, else 40)\n"
           "  --block N           block size in samples, 1 to 65536 (default 512)\n"
           "  --load-state FILE   restore a saved plug-in state before rendering\n"
           "  --save-state FILE   save the plug-in state after rendering\n"
           "  --plot FILE.png     draw input level, output level and gain reduction over time\n"
           "  --json              print the figures as one JSON object\n"
           "  --float             write 32-bit float WAV\n"
           "  --quiet             no progress bar\n"
           "  --allow-short       exit 0 when the input holds less audio than its header claims\n"
           "  --ignore-bad-state  render with the defaults when --load-state is not a Tessock state\n"
           "  --help              this text\n"
           "exit status: 0 done; 1 failed (nothing written); 2 bad command line; 3 the input ended\n"
           "before its header said (the output holds what it had); 4 the state file is not a\n"
           "Tessock state (nothing rendered)\n";
}

// An empty result means either a complete command line or a request for help, so the caller must
// look at help before using input and output. When an option is repeated the last one wins.
std::optional<std::string> RenderOptions::parse (const std::vector<std::string>& args)
{
    std::vector<std::string> positional;

    for (size_t i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        // Takes the next argument and moves i past it, so the loop doesn't see it again: with
        // "--block 256 in.wav", i goes from 0 to 1 and the loop continues at "in.wav". The
        // argument is taken even if it starts with "-", so "--squeeze -1" gets the range message
        // and not "unknown option".
        const auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };

        if (arg == "--help" || arg == "-h")
        {
            help = true;
        }
        else if (arg == "--json")
        {
            json = true;
        }
        else if (arg == "--float")
        {
            floatOutput = true;
        }
        else if (arg == "--quiet")
        {
            quiet = true;
        }
        else if (arg == "--allow-short")
        {
            allowShort = true;
        }
        else if (arg == "--ignore-bad-state")
        {
            ignoreBadState = true;
        }
        else if (arg == "--squeeze")
        {
            const auto text = value();
            if (! text)
                return "--squeeze needs a value";
            const auto number = parseNumber (*text);
            if (! number || *number < 0.0 || *number > 100.0)
                return "bad --squeeze value '" + *text + "': expected a number from 0 to 100";
            squeeze = *number;
        }
        else if (arg == "--block")
        {
            const auto text = value();
            if (! text)
                return "--block needs a value";
            const auto number = parseInteger (*text);
            // The range is checked while the value is still a long, so the cast to int below can't
            // lose anything.
            if (! number || *number < 1 || *number > 65536)
                return "bad --block value '" + *text + "': expected a whole number from 1 to 65536";
            blockSize = (int) *number;
        }
        else if (arg == "--load-state" || arg == "--save-state" || arg == "--plot")
        {
            const auto text = value();
            // An empty name is refused because these fields are empty by default, and it would
            // look the same as an option not given.
            if (! text || text->empty())
                return arg + " needs a file name";
            (arg == "--load-state" ? loadState : (arg == "--save-state" ? saveState : plot)) = *text;
        }
        else if (arg.size() > 1 && arg[0] == '-')
        {
            // A lone "-" doesn't come here but counts as a file name. A file whose name starts
            // with a dash has to be given with a path, as "./-take.wav".
            return "unknown option '" + arg + "'";
        }
        else
        {
            positional.push_back (arg);
        }
    }

    // Checked before the file names are counted, so "--help" alone is enough. A bad option
    // elsewhere on the line has already returned its message from the loop.
    if (help)
        return std::nullopt;

    if (positional.size() != 2)
        return positional.size() < 2 ? "expected an input and an output file (see --help)"
                                     : "too many arguments: expected an input and an output file";

    input = positional[0];
    output = positional[1];

    if (input.empty() || output.empty())
        return "empty file name";

    return std::nullopt;
}
