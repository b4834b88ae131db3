// One table of what users do with the scene editor, run through the X server's own pointer and
// keys against any window that shows it: the editor in a window of its own as the Standalone
// shows it, and the plug-in's editor inside JUCE's host, on Linux and on Windows under Wine.
#pragma once

#include "support/XDriver.h"

#include <functional>

namespace testsupport
{
struct EditorOnScreen
{
    /** The editor's bounds on the screen. */
    std::function<juce::Rectangle<int>()> screenBounds;
    /** Squeeze, normalised, as the processor has it; and setting it as a host would. */
    std::function<float()> value;
    std::function<void (float)> setValue;
};

/** Runs every case of the table, each under its own trace. */
void runEditorByHand (XDriver&, const EditorOnScreen&);

/** Design pixels of the 560 x 420 scene to the screen, as the editor centres and scales it. */
juce::Point<int> onScreen (juce::Rectangle<int> editorOnScreen, juce::Point<float> design);
juce::Rectangle<int> onScreen (juce::Rectangle<int> editorOnScreen, juce::Rectangle<float> design);
} // namespace testsupport
