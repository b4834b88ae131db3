// The kit's two fonts: the default typeface at a height in pixels, plain and bold.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zell
{
juce::Font plainFont (float height);
juce::Font boldFont (float height);
} // namespace zell
