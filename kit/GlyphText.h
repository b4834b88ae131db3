// Text drawn from the hand-drawn "glyphs" strip, with the kit font as fallback.
#pragma once

#include "kit/ArtSet.h"

namespace zell
{
/** Draws text from the glyph strip (or with plainFont when there is none); returns the width used. */
float drawGlyphText (juce::Graphics& g, const ArtSet& art, const juce::String& text,
                     const juce::Rectangle<float>& area, int justificationFlags, float displayScale,
                     juce::Colour fallbackColour);
} // namespace zell
