// tessock-snapshot: renders a kit component or an editor into a PNG at a chosen size and display scale.
#include "SnapshotSubject.h"
#include <iostream>

namespace
{
void printUsage()
{
    std::cout << "usage: tessock-snapshot --component NAME [--size WxH] [--scale S] --out FILE.png [--KEY VALUE ...]\n"
                 "       tessock-snapshot --editor [options]   (the same as --component editor)\n"
                 "       tessock-snapshot --list\n\nsubjects:\n";
    // The registry is an ordered map, so subjects are listed alphabetically whatever order they
    // registered in.
    for (const auto& [name, subject] : snapshot::SnapshotSubject::all())
        std::cout << "  " << name << "  " << subject->help << "\n";
}

// Parses the arguments, builds and sizes the scene, paints it and writes the PNG. Returns 0 on
// success or after printing help, 1 when the file can't be written and 2 for unusable arguments.
int run (const juce::StringArray& args)
{
    snapshot::Request request;
    juce::String subjectName, outPath;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto arg = args[i];
        // Takes the following argument as a value and moves the loop index past it, whatever that
        // argument looks like. At the end of the list it yields an empty string, so a trailing
        // "--scale" becomes 0 and is refused further down.
        const auto next = [&]() -> juce::String { return i + 1 < args.size() ? args[++i] : juce::String(); };

        if (arg == "--help" || arg == "-h")
        {
            printUsage();
            return 0;
        }
        if (arg == "--list")
        {
            printUsage();
            return 0;
        }
        if (arg == "--editor")
        {
            subjectName = "editor";
            continue;
        }
        if (arg == "--component")
        {
            subjectName = next();
            continue;
        }
        if (arg == "--out")
        {
            outPath = next();
            continue;
        }
        if (arg == "--scale")
        {
            request.scale = (float) next().getDoubleValue();
            continue;
        }

        if (arg == "--size")
        {
            const auto size = next();
            // The "x" is matched in either case, so "640X480" works. A lone "640" leaves the
            // height empty, which reads as 0 and is refused.
            request.width = size.upToFirstOccurrenceOf ("x", false, true).getIntValue();
            request.height = size.fromFirstOccurrenceOf ("x", false, true).getIntValue();
            if (request.width <= 0 || request.height <= 0)
            {
                std::cerr << "tessock-snapshot: --size wants WIDTHxHEIGHT, got \"" << size << "\"\n";
                return 2;
            }
            continue;
        }

        if (arg.startsWith ("--"))
        {
            // Has to follow the named options, as it accepts any other "--" word: "--value 25" is
            // stored as "value" with "25". A repeated key keeps its last value.
            request.options[arg.substring (2)] = next();
            continue;
        }

        std::cerr << "tessock-snapshot: unexpected argument \"" << arg << "\"\n";
        return 2;
    }

    const auto& subjects = snapshot::SnapshotSubject::all();
    const auto found = subjects.find (subjectName.toStdString());

    if (found == subjects.end())
    {
        std::cerr << "tessock-snapshot: unknown subject \"" << subjectName << "\"\n";
        printUsage();
        return 2;
    }

    // The range is tested as a negated condition so that NaN fails as well. Exactly 8 is allowed,
    // 0 is not.
    if (outPath.isEmpty() || ! (request.scale > 0.0f && request.scale <= 8.0f))
    {
        std::cerr << "tessock-snapshot: needs --out FILE.png and a --scale between 0 and 8\n";
        return 2;
    }

    auto scene = found->second->factory (request);
    auto& component = scene->component();
    const auto fallback = scene->defaultSize();
    // Sizing comes before prepare because scenes lay out their children there from the component's
    // bounds.
    component.setSize (request.width > 0 ? request.width : fallback.x, request.height > 0 ? request.height : fallback.y);
    scene->prepare (request);

    // A 160 x 180 component at scale 1.5 gives 240 x 270 pixels. The minimum of 1 below keeps a
    // tiny scale from asking for an empty image.
    const auto w = juce::roundToInt ((float) component.getWidth() * request.scale);
    const auto h = juce::roundToInt ((float) component.getHeight() * request.scale);
    juce::Image image (juce::Image::ARGB, std::max (1, w), std::max (1, h), true);
    {
        // The inner scope ends the drawing context before the image is read for the PNG.
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (request.scale));
        component.paintEntireComponent (g, true);
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (outPath);
    // FileOutputStream appends to an existing file, so an old picture has to go first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
    {
        std::cerr << "tessock-snapshot: cannot write " << file.getFullPathName() << "\n";
        return 1;
    }

    std::cout << file.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    // Must exist before any component is made and outlive them; the scene is local to run and so
    // is gone before this is.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    return run (args);
}
