// Layout documents: parsing, prioritised dotted-path lookup and the typed getters.
#include "kit/ArtLayout.h"

namespace zell
{
// Collects JSON objects and answers typed questions about them by dotted path. The getters go
// through lookup, which searches the documents from the last added to the first, so the order of
// addDocument calls decides which value wins. A missing value comes back void, and the getters
// then return the caller's default. Text that doesn't parse to an object is dropped silently.
void ArtLayout::addDocument (const void* text, int size)
{
    if (text == nullptr || size <= 0)
        return;

    auto parsed = juce::JSON::parse (juce::String::fromUTF8 (static_cast<const char*> (text), size));

    // Arrays count as objects to juce::var; only a real JSON object is a document.
    if (parsed.getDynamicObject() != nullptr)
        documents.push_back (std::move (parsed));
}

juce::var ArtLayout::lookup (const juce::String& dottedPath) const
{
    // Every "." splits, so empty tokens (from "", "a..b" or a trailing ".") reach nothing.
    juce::StringArray tokens;
    for (int start = 0;;)
    {
        const auto dot = dottedPath.indexOfChar (start, '.');
        tokens.add (dottedPath.substring (start, dot < 0 ? dottedPath.length() : dot));

        if (dot < 0)
            break;

        start = dot + 1;
    }

    // The whole path is tried in one document before moving to the next, so a later document can
    // override a single entry and leave its neighbours to earlier ones.
    for (auto doc = documents.rbegin(); doc != documents.rend(); ++doc)
    {
        juce::var value = *doc;
        bool reached = true;

        for (const auto& token : tokens)
        {
            auto* object = value.getDynamicObject();

            if (object == nullptr || token.isEmpty() || ! object->hasProperty (token))
            {
                reached = false;
                break;
            }

            value = object->getProperty (token);
        }

        // A JSON null reads as void and so counts as missing: the search goes on in the earlier
        // documents.
        if (reached && ! value.isVoid())
            return value;
    }

    return {};
}

juce::Rectangle<float> ArtLayout::getRect (const juce::String& name, juce::Rectangle<float> defaultRect) const
{
    const auto value = lookup ("layout." + name);

    // Four numbers are needed, read as x, y, width and height; further entries are ignored and a
    // shorter array gives the default.
    if (const auto* array = value.getArray(); array != nullptr && array->size() >= 4)
        return { (float) (*array)[0], (float) (*array)[1], (float) (*array)[2], (float) (*array)[3] };

    return defaultRect;
}

bool ArtLayout::hasRect (const juce::String& name) const
{
    const auto value = lookup ("layout." + name);
    const auto* array = value.getArray();
    return array != nullptr && array->size() >= 4;
}

int ArtLayout::getFrameCount (const juce::String& name, int defaultCount) const
{
    const auto value = lookup ("frames." + name);
    // Zero, negative and non-numeric values become 1, so callers can divide by the count. The
    // default is returned as it is.
    return value.isVoid() ? defaultCount : std::max (1, (int) value);
}

juce::String ArtLayout::getGlyphOrder (const juce::String& defaultOrder) const
{
    const auto value = lookup ("glyphs.order");
    return value.isVoid() ? defaultOrder : value.toString();
}

std::pair<float, float> ArtLayout::getKnobSweep (std::pair<float, float> defaultSweep) const
{
    const auto startDegrees = lookup ("knob.startDegrees");
    const auto endDegrees = lookup ("knob.endDegrees");

    // Both ends must be present; a lone start or end is not combined with half of the default.
    if (startDegrees.isVoid() || endDegrees.isVoid())
        return defaultSweep;

    constexpr float degreesToRadians = 0.017453292f;
    const auto start = (float) startDegrees * degreesToRadians;
    // The end never lies before the start: -135 and 135 give about -2.356 and 2.356, but 90 and 45
    // give 1.571 twice.
    return { start, std::max ((float) endDegrees * degreesToRadians, start) };
}

std::pair<int, int> ArtLayout::getDesignSize (std::pair<int, int> defaultSize) const
{
    const auto width = lookup ("design.width");
    const auto height = lookup ("design.height");

    // As with the sweep, a width without a height is ignored.
    if (width.isVoid() || height.isVoid())
        return defaultSize;

    return { (int) width, (int) height };
}
} // namespace zell
