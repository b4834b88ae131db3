/*
 * Turns each request into a small shell script in a temporary folder, starts it and runs the
 * caller's message loop until the script's status file appears. xdotool and capture each build one
 * command line and hand it to shell; capture then loads the picture the command wrote. Scripts
 * hold Linux paths, while localFile gives the spelling this program opens. The private constructor
 * leaves open as the way to a driver, and the destructor removes the folder open made.
 */
#include "support/XDriver.h"

namespace testsupport
{
namespace
{
const char* const xdotoolProgram = "/usr/bin/xdotool";
const char* const importProgram = "/usr/bin/import";

// A Linux path as this program's file system shows it.
juce::File localFile (const juce::String& unixPath)
{
#if JUCE_WINDOWS
    // For example /tmp/a becomes Z:\tmp\a.
    return juce::File ("Z:" + unixPath.replaceCharacter ('/', '\\'));
#else
    return juce::File (unixPath);
#endif
}

juce::String shellProgram()
{
#if JUCE_WINDOWS
    return "Z:\\bin\\sh";
#else
    return "/bin/sh";
#endif
}
} // namespace

juce::String XDriver::whyNot()
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        return "no X display";
    for (auto* program : { xdotoolProgram, importProgram })
        if (! localFile (program).existsAsFile())
            return juce::String ("no ") + program;
    return {};
}

std::unique_ptr<XDriver> XDriver::open (std::function<void (int)> settle)
{
    if (whyNot().isNotEmpty())
        return nullptr;
    // The random name keeps test programs running side by side out of each other's files.
    const auto folder = "/tmp/tessock-xdriver-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
    if (! localFile (folder).createDirectory())
        return nullptr;
    // std::make_unique could not reach the private constructor.
    return std::unique_ptr<XDriver> (new XDriver (std::move (settle), folder));
}

XDriver::XDriver (std::function<void (int)> s, juce::String folder) : settle (std::move (s)), unixFolder (std::move (folder)) {}

XDriver::~XDriver()
{
    localFile (unixFolder).deleteRecursively();
}

juce::File XDriver::local (const juce::String& name) const
{
    return localFile (unixFolder + "/" + name);
}

bool XDriver::shell (const juce::String& lines)
{
    // The step reports its status in a file of its own: under Wine a Linux child cannot be waited on.
    const auto step = juce::String (++runs);
    // The status is written under a .part name and then renamed, so a file called `done` is
    // complete as soon as it exists.
    const auto done = unixFolder + "/done" + step;
    const auto script = unixFolder + "/step" + step + ".sh";
    // Plain line feeds: JUCE writes text files with CR LF by default, which a shell reads as part of the names.
    localFile (script).replaceWithText (lines + "\necho $? > " + done + ".part && mv " + done + ".part " + done + "\n",
                                        false, false, "\n");

    juce::ChildProcess child;
    if (! child.start (juce::StringArray { shellProgram(), script }, 0))
        return false;
    const auto doneFile = localFile (done);
    // Gives up after 10000 ms worth of settle calls.
    for (int waited = 0; ! doneFile.existsAsFile() && waited < 10000; waited += 5)
        settle (5);
    // After a timeout there is no file to read, the text is empty and the result is false.
    const bool ok = doneFile.loadFileAsString().trim() == "0";
    doneFile.deleteFile();
    localFile (script).deleteFile();
    return ok;
}

void XDriver::xdotool (const juce::String& arguments)
{
    shell (juce::String (xdotoolProgram) + " " + arguments);
}

juce::Image XDriver::capture (juce::Rectangle<int> area)
{
    const auto shot = unixFolder + "/shot.png";
    // The geometry reads WIDTHxHEIGHT+X+Y, for example 62x36+34+222.
    const auto crop = juce::String (area.getWidth()) + "x" + juce::String (area.getHeight()) + "+" + juce::String (area.getX())
                      + "+" + juce::String (area.getY());
    if (! shell (juce::String (importProgram) + " -window root -crop " + crop + " +repage " + shot))
        return {};
    auto image = juce::ImageFileFormat::loadFrom (localFile (shot));
    // Removed at once, so a later capture cannot pick up this picture.
    localFile (shot).deleteFile();
    return image;
}
} // namespace testsupport
