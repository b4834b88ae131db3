// Digits and the decimal point lettered as with a felt pen, to match the scene's hand-drawn
// labels: each glyph a few strokes, each a little turned and lifted as a hand would leave it.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tessock::editor::handlettering
{
/** The text's ink as a filled outline, its top at y = 0 and its baseline at y = capHeight,
    starting at x = 0. Characters other than digits and "." leave a gap. */
juce::Path letter (const juce::String& text, float capHeight);

/** The width letter() gives the text. */
float widthOf (const juce::String& text, float capHeight);
} // namespace tessock::editor::handlettering
