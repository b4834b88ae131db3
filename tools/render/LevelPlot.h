// Draws a render's level history: input and output peak level and the gain reduction over time.
#pragma once

#include "tools/render/OfflineRender.h"

#include <juce_graphics/juce_graphics.h>

class LevelPlot
{
public:
    struct Picture
    {
        juce::Image image;
        bool writeTo (juce::OutputStream& out) const;
    };

    static Picture draw (const RenderReport& report, const juce::String& title);
};
