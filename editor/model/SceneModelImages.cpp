// The scene's single-channel images: the equalised dissolve noise with its calm zone, the cheek
// field, and the two clip masks computed from them.
#include "editor/model/SceneModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace tessock::editor
{
namespace
{
// Normalised elliptical distance of p from the centre of the ellipse inscribed in r.
float ellipseDistance (juce::Point<float> p, juce::Rectangle<float> r)
{
    const float u = (p.x - r.getCentreX()) / (r.getWidth() * 0.5f);
    const float v = (p.y - r.getCentreY()) / (r.getHeight() * 0.5f);
    return std::sqrt (u * u + v * v);
}

juce::uint8 toByte (float value)
{
    return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (value));
}

template <typename Fn>
void forEachCell (juce::Image& image, Fn&& fn)
{
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < data.height; ++y)
    {
        auto* line = data.getLinePointer (y);
        for (int x = 0; x < data.width; ++x)
            fn (x, y, line[x * data.pixelStride]);
    }
}
// The mask cells over the "box" rectangle, each standing for the design point at its centre.
struct CellGrid
{
    juce::Rectangle<float> box;
    int w, h;

    juce::Point<float> point (int x, int y) const
    {
        return { box.getX() + ((float) x + 0.5f) * box.getWidth() / (float) w,
                 box.getY() + ((float) y + 0.5f) * box.getHeight() / (float) h };
    }
};

// The masks' cells: half the design resolution of the box, at least 8 x 8.
CellGrid cellsOver (juce::Rectangle<float> box)
{
    return { box, juce::jmax (8, (int) std::nearbyint (box.getWidth() / 2.0f)),
             juce::jmax (8, (int) std::nearbyint (box.getHeight() / 2.0f)) };
}

// Three octaves of value noise, one sum per cell, row after row.
std::vector<float> valueNoise (int w, int h)
{
    std::vector<float> sums ((size_t) (w * h), 0.0f);
    juce::Random noiseRandom (0x4E4F4953);
    for (int octave = 0; octave < 3; ++octave)
    {
        const int gx = 5 << octave;
        const int gy = juce::jmax (2, (gx * h) / w);
        std::vector<float> grid ((size_t) ((gx + 1) * (gy + 1)));
        for (auto& value : grid)
            value = noiseRandom.nextFloat();

        auto at = [&grid, gx] (int ix, int iy) { return grid[(size_t) (iy * (gx + 1) + ix)]; };
        auto s = [] (float u) { return u * u * (3.0f - 2.0f * u); };
        const float weight = 1.0f / (float) (1 << octave);

        for (int y = 0; y < h; ++y)
        {
            const float fy = (float) y / (float) h * (float) gy;
            const int iy = (int) fy;
            const float sy = s (fy - (float) iy);
            for (int x = 0; x < w; ++x)
            {
                const float fx = (float) x / (float) w * (float) gx;
                const int ix = (int) fx;
                const float sx = s (fx - (float) ix);
                const float top = juce::jmap (sx, at (ix, iy), at (ix + 1, iy));
                const float bottom = juce::jmap (sx, at (ix, iy + 1), at (ix + 1, iy + 1));
                sums[(size_t) (y * w + x)] += juce::jmap (sy, top, bottom) * weight;
            }
        }
    }
    return sums;
}

// The value noise equalised to an even spread over 0..255, flat mid-grey over the calm ellipse.
juce::Image dissolveNoiseOver (const CellGrid& cells, juce::Rectangle<float> calm)
{
    const int w = cells.w, h = cells.h;
    const auto sums = valueNoise (w, h);
    std::vector<float> sorted (sums);
    std::sort (sorted.begin(), sorted.end());
    const float spread = 255.0f / (float) juce::jmax (w * h - 1, 1);
    const bool hasCalm = calm.getWidth() > 0.0f && calm.getHeight() > 0.0f;

    juce::Image noise (juce::Image::SingleChannel, w, h, false);
    forEachCell (noise, [&] (int x, int y, juce::uint8& cell) {
        const float sum = sums[(size_t) (y * w + x)];
        const auto k = std::lower_bound (sorted.begin(), sorted.end(), sum) - sorted.begin();
        float n = (float) juce::roundToInt ((float) k * spread);

        // Flat mid-grey over the cigarettes, so they swap all at once mid-dissolve.
        if (hasCalm)
        {
            const float u = 1.0f - SceneModel::smoothstep ((ellipseDistance (cells.point (x, y), calm) - 0.75f) * 2.0f);
            n = (float) juce::roundToInt (n + (128.0f - n) * u);
        }
        cell = toByte (n);
    });
    return noise;
}

// Per cell the distance from the cheek centres (0 there, 255 at the rims and beyond), and 255 in
// and close round the keep rectangles.
juce::Image cheekFieldOver (const CellGrid& cells, std::initializer_list<juce::Rectangle<float>> cheeks,
                            const std::vector<juce::Rectangle<float>>& keeps)
{
    juce::Image field (juce::Image::SingleChannel, cells.w, cells.h, false);
    forEachCell (field, [&] (int x, int y, juce::uint8& cell) {
        const auto p = cells.point (x, y);
        float d = 1.0f;
        for (const auto& cheek : cheeks)
            if (cheek.getWidth() > 0.0f && cheek.getHeight() > 0.0f)
                d = juce::jmin (d, ellipseDistance (p, cheek));

        for (const auto& keep : keeps)
        {
            const float g = juce::jmax (juce::jmax (p.y - keep.getBottom(), keep.getY() - p.y),
                                        juce::jmax (p.x - keep.getRight(), keep.getX() - p.x))
                            / 6.0f;
            d = juce::jmax (d, 1.0f - SceneModel::smoothstep (g));
        }
        cell = toByte (juce::jlimit (0.0f, 1.0f, d) * 255.0f);
    });
    return field;
}
} // namespace

void SceneModel::buildSceneImages()
{
    const auto cells = cellsOver (entry ("box"));
    dissolveNoise = dissolveNoiseOver (cells, entry ("cigarettes"));
    dissolveMask = juce::Image (juce::Image::SingleChannel, cells.w, cells.h, true);
    buildCheekField (shownLevel);
    puffMask = juce::Image (juce::Image::SingleChannel, cells.w, cells.h, true);
}

juce::Rectangle<float> SceneModel::cheekEntry (const char* side, int level) const
{
    // Each level's face has its cheeks in its own place.
    const auto own = entry ("puffCheek" + juce::String (side) + juce::String (20 * level));
    return own.isEmpty() ? entry ("puffCheek" + juce::String (side)) : own;
}

bool SceneModel::buildCheekField (int level)
{
    const juce::Rectangle<float> cheeks[] = { cheekEntry ("L", level), cheekEntry ("R", level) };
    if (cheekField.isValid() && cheeks[0] == cheekFieldCheeks[0] && cheeks[1] == cheekFieldCheeks[1])
        return false;
    cheekFieldCheeks[0] = cheeks[0];
    cheekFieldCheeks[1] = cheeks[1];

    std::vector<juce::Rectangle<float>> keeps;
    for (int i = 0;; ++i)
    {
        const auto keep = entry ("puffKeep" + juce::String (i));
        if (keep.getWidth() <= 0.0f || keep.getHeight() <= 0.0f)
            break;
        keeps.push_back (keep);
    }
    cheekField = cheekFieldOver (cellsOver (entry ("box")), { cheeks[0], cheeks[1] }, keeps);
    return true;
}

void SceneModel::releaseImages()
{
    dissolveNoise = {};
    dissolveMask = {};
    cheekField = {};
    puffMask = {};
}

void SceneModel::updateDissolveMask (float progress)
{
    if (! dissolveMask.isValid() || ! dissolveNoise.isValid())
        return;

    ++dissolveMaskVersion;
    // A cell's level depends on its noise byte alone, so each of the 256 is worked out once.
    const float b = progress * 1.2f * 255.0f - 25.5f;
    juce::uint8 levels[256];
    for (int n = 0; n < 256; ++n)
        levels[n] = toByte ((b - (float) n) * 6.0f + 128.0f);
    // Row by row through plain pointers: this runs on every step of a dissolve.
    const juce::Image::BitmapData noise (dissolveNoise, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData cells (dissolveMask, juce::Image::BitmapData::readWrite);
    const int w = juce::jmin (noise.width, cells.width), h = juce::jmin (noise.height, cells.height);
    const int noiseStride = noise.pixelStride, cellStride = cells.pixelStride;
    for (int y = 0; y < h; ++y)
    {
        const auto* from = noise.getLinePointer (y);
        auto* to = cells.getLinePointer (y);
        for (int x = 0; x < w; ++x)
            to[x * cellStride] = levels[from[x * noiseStride]];
    }
}

void SceneModel::updatePuffMask (float amount)
{
    if (! puffMask.isValid() || ! cheekField.isValid())
        return;

    ++puffMaskVersion;
    puffAreas[0] = puffAreas[1] = {};
    puffCells = {};
    if (amount <= 0.0f)
    {
        puffMask.clear (puffMask.getBounds());
        return;
    }

    const float lo = 0.5f * amount;
    const float width = (lo + 0.3f) - lo;
    // A cell's level depends on its field byte alone, so each of the 256 is worked out once.
    juce::uint8 levels[256];
    for (int v = 0; v < 256; ++v)
        levels[v] = toByte (juce::jlimit (0.0f, 1.0f, 1.0f - smoothstep (((float) v / 255.0f - lo) / width)) * 255.0f);
    const juce::Image::BitmapData field (cheekField, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData puffCellData (puffMask, juce::Image::BitmapData::readWrite);
    const int w = puffMask.getWidth(), h = puffMask.getHeight();
    int x0[2] = { w, w }, x1[2] = { -1, -1 }, y0[2] = { h, h }, y1[2] = { -1, -1 };
    // Row by row through plain pointers, each half of a row (a cheek's side) keeping just its
    // first and last shown cell: this runs on every step of a puff.
    const int fieldStride = field.pixelStride, cellStride = puffCellData.pixelStride;
    const int half = (w + 1) / 2; // cells left of it have 2 x < w
    for (int y = 0; y < juce::jmin (h, field.height); ++y)
    {
        const auto* from = field.getLinePointer (y);
        auto* to = puffCellData.getLinePointer (y);
        for (int side = 0; side < 2; ++side)
        {
            const int begin = side == 0 ? 0 : half, end = side == 0 ? half : juce::jmin (w, field.width);
            int first = end, last = -1;
            for (int x = begin; x < end; ++x)
            {
                const auto cell = levels[from[x * fieldStride]];
                to[x * cellStride] = cell;
                if (cell != 0)
                {
                    first = juce::jmin (first, x);
                    last = x;
                }
            }
            if (last >= 0)
            {
                x0[side] = juce::jmin (x0[side], first);
                x1[side] = juce::jmax (x1[side], last);
                y0[side] = juce::jmin (y0[side], y);
                y1[side] = y;
            }
        }
    }
    juce::Rectangle<int> shown[2];
    for (int i = 0; i < 2; ++i)
        if (x1[i] >= 0)
            shown[i] = { x0[i], y0[i], x1[i] + 1 - x0[i], y1[i] + 1 - y0[i] };

    // Each cheek's cells that show, widened by the cell either side the stretched mask blends in.
    const auto box = entry ("box");
    for (int i = 0; i < 2; ++i)
        if (! shown[i].isEmpty())
        {
            const auto cells = shown[i].expanded (1);
            puffCells = puffCells.isEmpty() ? cells : puffCells.getUnion (cells);
            puffAreas[i] = { box.getX() + (float) cells.getX() * box.getWidth() / (float) w,
                             box.getY() + (float) cells.getY() * box.getHeight() / (float) h,
                             (float) cells.getWidth() * box.getWidth() / (float) w,
                             (float) cells.getHeight() * box.getHeight() / (float) h };
            puffAreas[i] = puffAreas[i].getIntersection (box);
        }
}

} // namespace tessock::editor
