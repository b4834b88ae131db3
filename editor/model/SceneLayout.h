// The scene's layout entries in design pixels, looked up once each: the documents never change,
// and every tick and paint reads many entries.
#pragma once

#include "kit/ArtLayout.h"

#include <map>

namespace tessock::editor
{
class SceneLayout
{
public:
    explicit SceneLayout (const zell::ArtLayout& documents) : layout (documents) {}

    /** The entry's rectangle; a missing entry reads as the empty rectangle at the origin. */
    juce::Rectangle<float> entry (const juce::String& name) const
    {
        if (const auto found = entries.find (name); found != entries.end())
            return found->second;
        return entries[name] = layout.getRect (name, {});
    }

    /** A point entry, stored as [x, y, 0, 0]. */
    juce::Point<float> point (const juce::String& name) const { return entry (name).getPosition(); }

private:
    const zell::ArtLayout& layout;
    mutable std::map<juce::String, juce::Rectangle<float>> entries;
};

} // namespace tessock::editor
