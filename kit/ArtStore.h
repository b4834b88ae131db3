// All pictures and layout documents of one resource table, and the resource naming rule.
#pragma once

#include "kit/ArtImage.h"
#include "kit/ArtLayout.h"
#include "kit/ArtSource.h"
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace zell
{
/** An identifier split by the naming rule: "knob2x_png" is base "knob", scale 2, extension "png". */
struct ArtResourceName
{
    std::string base;
    int scale = 1;
    juce::String extension;
};

/** Parses a resource identifier; empty when the identifier does not follow the rule. */
std::optional<ArtResourceName> parseArtResourceName (const char* identifier);

class ArtStore
{
public:
    /** Registers the documents "common" then "art", then every PNG. Nothing is decoded here. */
    explicit ArtStore (const ArtSource& source);

    /** The picture of that base name, null when absent or without any resolution. */
    const ArtImage* find (const juce::String& name) const;

    /** Drops every decoded image of every picture; returns the bytes released. */
    juce::int64 releaseDecoded();

    std::map<std::string, std::unique_ptr<ArtImage>> images;
    ArtLayout layout;

    JUCE_DECLARE_NON_COPYABLE (ArtStore)
};
} // namespace zell
