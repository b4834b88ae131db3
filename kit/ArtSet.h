// The per-editor bundle of art that looks and controls are handed: the well-known pictures,
// a copy of the layout and the current UI scale.
#pragma once

#include "kit/ArtStore.h"

namespace zell
{
struct ArtSet
{
    /** An empty set: no pictures, no documents, scale 1. */
    ArtSet() = default;
    explicit ArtSet (ArtStore& store);

    /** The store's picture of that name; null without a store. */
    const ArtImage* find (const juce::String& name) const;

    /** Physical pixel scale of the graphics context times the UI scale: the value every
        ArtImage operation is given. */
    float displayScale (juce::Graphics& g) const;

    const ArtImage* knob = nullptr;
    const ArtImage* toggle = nullptr;
    const ArtImage* button = nullptr;
    const ArtImage* lamp = nullptr;
    const ArtImage* bezel = nullptr;
    const ArtImage* glyphs = nullptr;
    const ArtImage* panel = nullptr;
    const ArtImage* lettering = nullptr;
    const ArtImage* selector = nullptr;
    ArtLayout layout;
    ArtStore* store = nullptr;
    float scale = 1.0f;
};
} // namespace zell
