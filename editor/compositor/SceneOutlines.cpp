// Where a decoded picture is not fully transparent: its opaque outline, worked out once per picture
// and used to skip the clear parts of sparse layers.
#include "editor/compositor/SceneCompositor.h"

namespace tessock::editor
{
const juce::Path& SceneCompositor::opaqueOutline (const juce::Image& image)
{
    return outlineFor (image).outline;
}

const SceneCompositor::OpaqueOutline& SceneCompositor::outlineFor (const juce::Image& image)
{
    for (const auto& known : outlines)
        if (known.source == image)
            return known;

    constexpr int margin = 4, band = 8;
    const int w = image.getWidth(), h = image.getHeight();
    std::vector<int> left ((size_t) h, w), right ((size_t) h, -1);
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        const bool hasAlpha = image.hasAlphaChannel();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (! hasAlpha || data.getPixelColour (x, y).getAlpha() != 0)
                {
                    left[(size_t) y] = juce::jmin (left[(size_t) y], x);
                    right[(size_t) y] = x;
                }
    }

    // One staircase polygon down the left edges of the bands and back up the right ones: far fewer
    // edges per scan line than a rectangle per band. Empty bands inside take their neighbour's span.
    struct Span
    {
        int top, bottom, x0, x1;
    };
    std::vector<Span> spans;
    for (int y0 = 0; y0 < h; y0 += band)
    {
        int x0 = w, x1 = -1;
        for (int y = juce::jmax (0, y0 - margin); y < juce::jmin (h, y0 + band + margin); ++y)
        {
            x0 = juce::jmin (x0, left[(size_t) y]);
            x1 = juce::jmax (x1, right[(size_t) y]);
        }
        if (x1 >= x0)
            spans.push_back ({ y0, juce::jmin (h, y0 + band), x0 - margin, x1 + 1 + margin });
        else if (! spans.empty())
            spans.push_back ({ y0, juce::jmin (h, y0 + band), w, -1 });
    }
    while (! spans.empty() && spans.back().x1 < 0)
        spans.pop_back();
    // Past the picture's own edges, so the outline never trims the edge pixels the picture's
    // outline smooths.
    if (! spans.empty())
    {
        spans.front().top -= margin;
        spans.back().bottom += margin;
    }
    for (size_t i = 1; i < spans.size(); ++i)
        if (spans[i].x1 < 0)
        {
            spans[i].x0 = spans[i - 1].x0;
            spans[i].x1 = spans[i - 1].x1;
        }

    std::vector<juce::Point<float>> corners;
    for (const auto& span : spans)
    {
        corners.push_back ({ (float) span.x0, (float) span.top });
        corners.push_back ({ (float) span.x0, (float) span.bottom });
    }
    for (auto span = spans.rbegin(); span != spans.rend(); ++span)
    {
        corners.push_back ({ (float) span->x1, (float) span->bottom });
        corners.push_back ({ (float) span->x1, (float) span->top });
    }
    juce::Path outline;
    if (! corners.empty())
    {
        outline.startNewSubPath (corners.front());
        for (const auto& c : corners)
            outline.lineTo (c);
        outline.closeSubPath();
    }

    for (auto& column : right)
        if (column < 0)
            column = -2; // below any pair of columns
    outlines.push_back ({ image, outline, left, right, corners });
    return outlines.back();
}

} // namespace tessock::editor
