// The kit's fonts.
#include "kit/Fonts.h"

namespace zell
{
juce::Font plainFont (float height)
{
    return juce::Font (height);
}

juce::Font boldFont (float height)
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), "Bold", height);
}
} // namespace zell
