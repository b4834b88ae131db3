// Dotted-path lookups into the layout documents; later documents override earlier ones path by path.
#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>
#include <utility>
#include <vector>

namespace zell
{
class ArtLayout
{
public:
    /** Parses UTF-8 JSON text and appends it when it is an object. */
    void addDocument (const void* text, int size);

    /** The value at a dotted path in the highest-priority document that has one; void otherwise. */
    juce::var lookup (const juce::String& dottedPath) const;

    juce::Rectangle<float> getRect (const juce::String& name, juce::Rectangle<float> defaultRect) const;
    bool hasRect (const juce::String& name) const;
    int getFrameCount (const juce::String& name, int defaultCount) const;
    juce::String getGlyphOrder (const juce::String& defaultOrder) const;
    /** (start, end) in radians. */
    std::pair<float, float> getKnobSweep (std::pair<float, float> defaultSweep) const;
    std::pair<int, int> getDesignSize (std::pair<int, int> defaultSize) const;

    /** Parsed JSON objects, lowest priority first. */
    std::vector<juce::var> documents;
};
} // namespace zell
