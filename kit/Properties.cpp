// Property keys, created once and shared by the code that sets and reads them.
#include "kit/Properties.h"

namespace zell
{
const juce::Identifier Properties::controlParameterIndex { "zellControlParameterIndex" };
const juce::Identifier Properties::knobArt { "zellKnobArt" };
const juce::Identifier Properties::knobMargin { "zellKnobMargin" };
} // namespace zell
