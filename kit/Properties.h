// Component property keys shared by the kit's controls, its look and the editor base.
#pragma once

#include <juce_core/juce_core.h>

namespace zell
{
struct Properties
{
    /** int: index of the host parameter a control is attached to. */
    static const juce::Identifier controlParameterIndex;
    /** string: art name a rotary slider is drawn with (default "knob"). */
    static const juce::Identifier knobArt;
    /** number: inset of a rotary slider's drawing area (default 6). */
    static const juce::Identifier knobMargin;
};
} // namespace zell
