// The X server's own pointer and keys, and pictures of its screen, driven through the display's
// own programs (xdotool, ImageMagick's import). A test program built for Windows and run under
// Wine starts them just the same: Wine runs a Linux program it is asked to start, and shows the
// Linux file system as drive Z:, so both kinds of test drive the X server in one way.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace testsupport
{
class XDriver
{
public:
    /** A driver whose waits run `settle` (milliseconds of the test's message loop), or null when
        there is no display or either program is missing. */
    static std::unique_ptr<XDriver> open (std::function<void (int ms)> settle);
    ~XDriver();

    /** Runs xdotool with these arguments (one command chain) and waits until it is done. */
    void xdotool (const juce::String& arguments);
    /** The screen's pixels in an area (screen coordinates). */
    juce::Image capture (juce::Rectangle<int> screenArea);

    /** Runs the test's message loop for a while. */
    void pause (int ms) { settle (ms); }

    void moveTo (juce::Point<int> at) { xdotool ("mousemove " + juce::String (at.x) + " " + juce::String (at.y)); }

    /** Why open gave null, for the skip message. */
    static juce::String whyNot();

private:
    XDriver (std::function<void (int)> settle, juce::String unixFolder);
    // Runs shell lines on the Linux side, waiting (running the message loop) until they are done.
    bool shell (const juce::String& lines);
    juce::File local (const juce::String& name) const;

    std::function<void (int)> settle;
    juce::String unixFolder;
    int runs = 0;
};
} // namespace testsupport
