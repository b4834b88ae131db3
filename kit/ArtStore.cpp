// Building a store from a resource table: the naming rule, the documents in priority order, the pictures.
#include "kit/ArtStore.h"
#include <cstring>

namespace zell
{
namespace
{
// Turns a flat table of resource identifiers into pictures and layout documents.
// parseArtResourceName splits each identifier, and the constructor uses the parts to add JSON
// documents in a fixed order and to gather PNGs of the same base name into one ArtImage. Entries
// that don't parse, or that yield no bytes, are skipped. Drawing code then reaches the pictures
// through find.
bool isScaleDigit (char c) noexcept { return c >= '1' && c <= '3'; }
} // namespace

std::optional<ArtResourceName> parseArtResourceName (const char* identifier)
{
    if (identifier == nullptr)
        return std::nullopt;

    const std::string id (identifier);
    // The last underscore starts the extension, so "big_logo_png" has the stem "big_logo".
    const auto underscore = id.rfind ('_');

    if (underscore == std::string::npos || underscore == 0)
        return std::nullopt;

    ArtResourceName result;
    result.extension = juce::String::fromUTF8 (id.c_str() + underscore + 1).toLowerCase();
    const auto stem = id.substr (0, underscore);
    const auto n = stem.size();

    // Tested before the form without an underscore, which would turn "knob_2x" into the base
    // "knob_".
    if (n >= 3 && stem[n - 3] == '_' && isScaleDigit (stem[n - 2]) && stem[n - 1] == 'x')
    {
        result.scale = stem[n - 2] - '0';
        result.base = stem.substr (0, n - 3);
    }
    else if (n > 2 && isScaleDigit (stem[n - 2]) && stem[n - 1] == 'x')
    {
        result.scale = stem[n - 2] - '0';
        result.base = stem.substr (0, n - 2);
    }
    else
    {
        // A stem of just "2x" also ends up here, as a base name at scale 1.
        result.base = stem;
    }

    // Reached by "_2x_png", whose stem holds a scale suffix and nothing else.
    if (result.base.empty())
        return std::nullopt;

    return result;
}

ArtStore::ArtStore (const ArtSource& source)
{
    if (source.names == nullptr || source.count <= 0 || source.getResource == nullptr)
        return;

    // The kit's defaults first, so that the product's document overrides them.
    for (const char* documentName : { "common", "art" })
    {
        // One pass over the table per document name, so the priority doesn't depend on the order
        // of the table.
        for (int i = 0; i < source.count; ++i)
        {
            const auto parsed = parseArtResourceName (source.names[i]);

            if (! parsed || parsed->extension != "json" || parsed->base != documentName)
                continue;

            int size = 0;

            if (const auto* bytes = source.getResource (source.names[i], size); bytes != nullptr && size > 0)
                layout.addDocument (bytes, size);
        }
    }

    for (int i = 0; i < source.count; ++i)
    {
        const auto parsed = parseArtResourceName (source.names[i]);

        if (! parsed || parsed->extension != "png")
            continue;

        int size = 0;
        const auto* bytes = source.getResource (source.names[i], size);

        if (bytes == nullptr || size <= 0)
            continue;

        // Creates the entry on first sight; "knob_png" and "knob2x_png" then share the picture
        // "knob".
        auto& image = images[parsed->base];

        if (image == nullptr)
            image = std::make_unique<ArtImage>();

        // If two identifiers give the same base and scale, such as "knob2x_png" and "knob_2x_png",
        // the later one in the table replaces the earlier.
        image->addResolution (parsed->scale, bytes, size);
    }
}

const ArtImage* ArtStore::find (const juce::String& name) const
{
    const auto found = images.find (name.toStdString());

    if (found == images.end() || found->second == nullptr || found->second->getMaxScale() == 0)
        return nullptr;

    return found->second.get();
}

juce::int64 ArtStore::releaseDecoded()
{
    juce::int64 released = 0;

    for (auto& [name, image] : images)
        if (image != nullptr)
            released += image->releaseDecoded();

    return released;
}
} // namespace zell
