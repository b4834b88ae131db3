// The compositor's own resampler for the plumes: the software renderer's bilinear taps and
// weights, worked out only where a tap touches a pixel that is not fully transparent.
#include "editor/compositor/SceneCompositor.h"

#include <cmath>
#include <cstring>

namespace tessock::editor
{
namespace
{
// The premultiplied pixel a weight leaves of p, as the renderer blends it over clear pixels.
juce::uint32 weighted (juce::uint32 p, juce::uint32 weight)
{
    if (weight >= 256)
        return p;
    return ((((p & 0x00ff00ffu) * weight) >> 8) & 0x00ff00ffu) | (((((p >> 8) & 0x00ff00ffu) * weight) >> 8) & 0x00ff00ffu) << 8;
}

// A straight edge across the output's pixels: the larger and smaller part of its unit normal.
struct Edge
{
    float a, b;
};

Edge edgeOf (float nx, float ny)
{
    const float length = std::sqrt (nx * nx + ny * ny);
    const float u = length > 0.0f ? std::abs (nx) / length : 1.0f, v = length > 0.0f ? std::abs (ny) / length : 0.0f;
    return { juce::jmax (u, v), juce::jmin (u, v) };
}

juce::uint32 twoTaps (juce::uint32 a, juce::uint32 b, int f)
{
    juce::uint32 result = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const juce::uint32 c = 128u + (juce::uint32) (256 - f) * ((a >> shift) & 0xffu) + (juce::uint32) f * ((b >> shift) & 0xffu);
        result |= (c >> 8) << shift;
    }
    return result;
}

// Widens the spans first..end of the rows the edge p..q crosses to the pixels it passes through,
// within an output `width` wide: a polygon's part of a row reaches as far as its edges do there.
void addEdgeSpans (juce::Point<float> p, juce::Point<float> q, int width, std::vector<int>& first, std::vector<int>& end)
{
    if (p.y > q.y)
        std::swap (p, q);
    const int height = (int) first.size();
    const int y0 = juce::jmax (0, (int) std::floor (p.y)), y1 = juce::jmin (height - 1, (int) std::floor (q.y));
    const float dy = q.y - p.y, slope = dy > 0.0f ? (q.x - p.x) / dy : 0.0f;
    constexpr float slack = 1.0f / 64.0f; // past the renderer's sub-pixel steps and rounding
    for (int y = y0; y <= y1; ++y)
    {
        float a = p.x, b = q.x;
        if (dy > 0.0f)
        {
            a = p.x + (juce::jmax (p.y, (float) y) - p.y) * slope;
            b = p.x + (juce::jmin (q.y, (float) y + 1.0f) - p.y) * slope;
        }
        const int x0 = juce::jmax (0, (int) std::floor (juce::jmin (a, b) - slack));
        const int x1 = juce::jmin (width, (int) std::floor (juce::jmax (a, b) + slack) + 1);
        first[(size_t) y] = juce::jmin (first[(size_t) y], x0);
        end[(size_t) y] = juce::jmax (end[(size_t) y], x1);
    }
}
// One resampling of a picture into an output image: its set-up, and each row's span split into
// the pixels well inside the picture (fixed-point taps by the kernels) and those near its edges.
class Resampling
{
public:
    Resampling (const pixels::PixelKernels& k, juce::Image& out, const juce::Image& picture,
                const SceneCompositor::OpaqueOutline& outline, const juce::AffineTransform& pictureToOut, float opacity)
        : kernels (k), shown (outline), inverse (pictureToOut.inverted()), pw (picture.getWidth()), ph (picture.getHeight()),
          maxX (pw - 1), maxY (ph - 1), runWeight (SceneCompositor::weightFor (opacity)),
          source (picture, juce::Image::BitmapData::readOnly), dest (out, juce::Image::BitmapData::readWrite),
          mx (inverse.mat00), my (inverse.mat10)
    {
        const float outPerPicture = std::sqrt (std::abs (pictureToOut.getDeterminant()));
        // The slopes of the picture's vertical and horizontal edges across the output's pixels.
        const Edge edgeX = edgeOf (inverse.mat00, inverse.mat01), edgeY = edgeOf (inverse.mat10, inverse.mat11);
        // Within this far of the picture's edges (in its pixels) an output pixel is cut by them.
        nearX = 0.5f * (edgeX.a + edgeX.b) / outPerPicture;
        nearY = 0.5f * (edgeY.a + edgeY.b) / outPerPicture;
        // Sample points this far inside keep all four taps inside and their pixels clear of the edges.
        safeLeft = juce::jmax (nearX, 0.5f) + 0.01f;
        safeRight = juce::jmax (nearX, 1.0f) + 0.01f;
        safeTop = juce::jmax (nearY, 0.5f) + 0.01f;
        safeBottom = juce::jmax (nearY, 1.0f) + 0.01f;
        bandLeft.assign ((size_t) (dest.height / band + 1), dest.width);
        bandRight.assign ((size_t) (dest.height / band + 1), 0);
    }

    int height() const noexcept { return dest.height; }
    int width() const noexcept { return dest.width; }

    void run (int y, int first, int end)
    {
        const auto rows = (size_t) (y / band);
        bandLeft[rows] = juce::jmin (bandLeft[rows], first);
        bandRight[rows] = juce::jmax (bandRight[rows], end);

        auto* line = reinterpret_cast<juce::uint32*> (dest.getLinePointer (y));
        // The sample point of each pixel's centre, as the renderer places them.
        const float sx0 = inverse.mat00 * ((float) first + 0.5f) + inverse.mat01 * ((float) y + 0.5f) + inverse.mat02;
        const float sy0 = inverse.mat10 * ((float) first + 0.5f) + inverse.mat11 * ((float) y + 0.5f) + inverse.mat12;

        int a = first, b = end;
        within (first, sx0, mx, safeLeft, (float) pw - safeRight, a, b);
        within (first, sy0, my, safeTop, (float) ph - safeBottom, a, b);
        if (b > a)
        {
            inner (line, a, b, sx0 + mx * (float) (a - first), sy0 + my * (float) (a - first));
            edged (line, y, first, a, sx0, sy0);
            edged (line, y, b, end, sx0 + mx * (float) (b - first), sy0 + my * (float) (b - first));
        }
        else
            edged (line, y, first, end, sx0, sy0);
    }

    // Every pixel written lies on one of the runs: their extent per band of rows.
    void addReached (juce::RectangleList<int>& reached) const
    {
        for (size_t b = 0; b < bandLeft.size(); ++b)
            if (bandRight[b] > bandLeft[b])
                reached.add ({ bandLeft[b], (int) b * band, bandRight[b] - bandLeft[b],
                               juce::jmin (band, dest.height - (int) b * band) });
    }

    // Pixels the picture's turned edges cut through, left to the renderer.
    const juce::Array<juce::Rectangle<int>>& cutPixels() const noexcept { return edgeRuns; }

private:
    static constexpr int band = 16;

    // Narrows first..end to the pixels whose sample points s + m (x - origin) stay within lo..hi,
    // a pixel short at either end for rounding.
    static void within (int origin, float s, float m, float lo, float hi, int& first, int& end)
    {
        if (std::abs (m) < 1.0e-6f)
        {
            if (! (s >= lo && s <= hi))
                end = first;
            return;
        }
        const float u = (lo - s) / m, v = (hi - s) / m;
        first = juce::jmax (first, origin + (int) std::ceil (juce::jmin (u, v)) + 1);
        end = juce::jmin (end, origin + (int) std::floor (juce::jmax (u, v)));
    }

    const juce::uint32* pixel (int x, int y) const
    {
        return reinterpret_cast<const juce::uint32*> (source.getPixelPointer (x, y));
    }

    // Whether any of the columns x0..x1 holds a pixel that shows in row y, both clamped to the
    // picture as the taps are.
    bool touches (int y, int x0, int x1) const
    {
        y = juce::jlimit (0, maxY, y);
        return juce::jlimit (0, maxX, x1) >= shown.rowLeft[(size_t) y] && juce::jlimit (0, maxX, x0) <= shown.rowRight[(size_t) y];
    }

    // Pixels whose sample points lie well inside the picture: their taps are all within it and
    // no edge cuts them, so they step in fixed point and skip pixels whose taps are all clear.
    void inner (juce::uint32* line, int first, int end, float sx, float sy) const
    {
        if (end > first)
            kernels.tapsRow (line + first, end - first, (int) (sx * 65536.0f), (int) (sy * 65536.0f), (int) (mx * 65536.0f),
                             (int) (my * 65536.0f), source.data, source.lineStride, runWeight);
    }

    // Pixels near or across the picture's edges, one by one.
    void edged (juce::uint32* line, int y, int first, int end, float sx, float sy)
    {
        for (int x = first; x < end; ++x, sx += mx, sy += my)
        {
            // The picture's own area is drawn, each pixel by how much of it lies inside, as the
            // renderer clips to the turned rectangle.
            const bool cut = ! (sx >= nearX && sx <= (float) pw - nearX && sy >= nearY && sy <= (float) ph - nearY);
            if (cut && (sx <= -nearX || sx >= (float) pw + nearX || sy <= -nearY || sy >= (float) ph + nearY))
                continue; // wholly outside the picture

            const int hx = (int) (sx * 256.0f) - 128, hy = (int) (sy * 256.0f) - 128;
            const int lx = hx >> 8, ly = hy >> 8;
            if (! touches (ly, lx, lx + 1) && ! touches (ly + 1, lx, lx + 1))
                continue;

            // Pixels the picture's turned edges cut through are left to the renderer, whose
            // coverage of them is its own.
            if (cut)
                addCut (x, y);
            else
                line[x] = weighted (edgeTaps (lx, ly, hx & 255, hy & 255), runWeight);
        }
    }

    void addCut (int x, int y)
    {
        if (! edgeRuns.isEmpty() && edgeRuns.getReference (edgeRuns.size() - 1).getRight() == x
            && edgeRuns.getReference (edgeRuns.size() - 1).getY() == y)
            edgeRuns.getReference (edgeRuns.size() - 1).setWidth (edgeRuns.getReference (edgeRuns.size() - 1).getWidth() + 1);
        else
            edgeRuns.add ({ x, y, 1, 1 });
    }

    // The taps of a sample point whose taps may fall off the picture: clamped to it, as the
    // renderer's edge cases do.
    juce::uint32 edgeTaps (int lx, int ly, int fx, int fy) const
    {
        const bool insideX = lx >= 0 && lx < maxX, insideY = ly >= 0 && ly < maxY;
        if (insideX && insideY)
            return pixels::PixelKernels::taps (pixel (lx, ly), pixel (lx, ly + 1), fx, fy, 256u);
        if (insideX)
        {
            const auto* row = pixel (lx, ly < 0 ? 0 : maxY);
            return twoTaps (row[0], row[1], fx);
        }
        if (insideY)
        {
            const int column = lx < 0 ? 0 : maxX;
            return twoTaps (*pixel (column, ly), *pixel (column, ly + 1), fy);
        }
        return *pixel (juce::jlimit (0, maxX, lx), juce::jlimit (0, maxY, ly));
    }

    const pixels::PixelKernels& kernels;
    const SceneCompositor::OpaqueOutline& shown;
    const juce::AffineTransform inverse;
    const int pw, ph, maxX, maxY;
    const juce::uint32 runWeight;
    const juce::Image::BitmapData source;
    juce::Image::BitmapData dest;
    const float mx, my;
    float nearX = 0.0f, nearY = 0.0f, safeLeft = 0.0f, safeRight = 0.0f, safeTop = 0.0f, safeBottom = 0.0f;
    std::vector<int> bandLeft, bandRight;
    juce::Array<juce::Rectangle<int>> edgeRuns;
};
} // namespace

void SceneCompositor::resample (const pixels::PixelKernels& kernels, juce::Image& out, const juce::Image& picture,
                                const OpaqueOutline& shown, const juce::AffineTransform& pictureToOut, float opacity,
                                juce::RectangleList<int>* reached)
{
    jassert (picture.getFormat() == juce::Image::ARGB && out.getFormat() == juce::Image::ARGB);
    if (picture.getWidth() < 1 || picture.getHeight() < 1 || pictureToOut.isSingularity() || shown.corners.empty())
        return;

    juce::Array<juce::Rectangle<int>> cut;
    {
        Resampling resampling (kernels, out, picture, shown, pictureToOut, opacity);
        // The output pixels the widened outline of the shown pixels reaches, one span per row from
        // the outline's edges turned into the output: a row's runs inside the outline would be
        // many short ones round its smoothed edges, and the pixels between them have only clear
        // taps, which the sampling skips anyway.
        const int w = resampling.width(), h = resampling.height();
        std::vector<int> spanFirst ((size_t) h, w), spanEnd ((size_t) h, 0);
        for (size_t i = 0; i < shown.corners.size(); ++i)
            addEdgeSpans (shown.corners[i].transformedBy (pictureToOut),
                          shown.corners[(i + 1) % shown.corners.size()].transformedBy (pictureToOut), w, spanFirst, spanEnd);
        for (int y = 0; y < h; ++y)
            if (spanEnd[(size_t) y] > spanFirst[(size_t) y])
                resampling.run (y, spanFirst[(size_t) y], spanEnd[(size_t) y]);
        if (reached != nullptr)
            resampling.addReached (*reached);
        cut = resampling.cutPixels();
    }
    if (cut.isEmpty())
        return;

    juce::RectangleList<int> edges;
    edges.ensureStorageAllocated (cut.size());
    for (const auto& r : cut)
        edges.addWithoutMerging (r);
    juce::Graphics g (out);
    g.reduceClipRegion (edges);
    g.setOpacity (opacity);
    g.drawImageTransformed (picture, pictureToOut);
}

} // namespace tessock::editor
