// Reads a saved state from the host's bytes without trusting them: JUCE's binary wrapping,
// valid UTF-8, a plain element-and-attribute document of bounded size and depth, no repeated
// attributes; and numbers read in a well-defined way.
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tessock
{
struct TessockStateReader
{
    // The document inside the wrapping of copyXmlToBinary, or nothing when the bytes are not
    // one this processor could have written.
    static std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes);

    // True when the text is only elements with quoted attributes and whitespace, at most
    // maximumDepth deep, optionally after an XML declaration.
    static bool isPlainDocument (const char* text, int length);

    // An attribute as a number: `fallback` when missing, 0 for text that is no number (as
    // JUCE reads it), NaN for a number beyond double's range.
    static double number (const juce::XmlElement& element, const juce::Identifier& name, double fallback);

    static constexpr int maximumTextBytes = 64 * 1024;
    static constexpr int maximumDepth = 32;
};

} // namespace tessock
