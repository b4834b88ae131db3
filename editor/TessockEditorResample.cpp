// TessockEditor's own resampler for the plumes: the software renderer's bilinear taps and
// weights, worked out only where a tap touches a pixel that is not fully transparent.
#include "editor/TessockEditor.h"

#include "audio/kernels/CpuDispatch.h"
#include "editor/TessockEditorLanes.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

// Eight sample points at a time where the processor has the wider vectors, chosen when running.
#if defined(__GNUC__) && defined(__x86_64__)
 #define TESSOCK_WIDE_TAPS 1
 #include <immintrin.h>
#else
 #define TESSOCK_WIDE_TAPS 0
#endif

namespace
{
template <typename T>
const T* addBytesToPointer (const T* p, int bytes) noexcept
{
    return reinterpret_cast<const T*> (reinterpret_cast<const juce::uint8*> (p) + bytes);
}

// The premultiplied pixel a weight leaves of p, as the renderer blends it over clear pixels.
juce::uint32 weighted (juce::uint32 p, juce::uint32 weight)
{
    if (weight >= 256)
        return p;
    return ((((p & 0x00ff00ffu) * weight) >> 8) & 0x00ff00ffu) | (((((p >> 8) & 0x00ff00ffu) * weight) >> 8) & 0x00ff00ffu) << 8;
}

// Four taps weighted (256 - fx)(256 - fy), fx (256 - fy), fx fy and (256 - fx) fy, rounded, per channel.
juce::uint32 fourTaps (const juce::uint32* top, const juce::uint32* bottom, int fx, int fy, juce::uint32 weight)
{
#if defined(__SSE2__)
    // Across each pair of columns in 32-bit lanes, then down in floats: every sum stays below 2^24,
    // so the floats hold the renderer's integers exactly.
    const __m128i zero = _mm_setzero_si128();
    const __m128i wx = _mm_set1_epi32 ((fx << 16) | (256 - fx));
    const __m128i t = _mm_unpacklo_epi8 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (top)), zero);
    const __m128i b = _mm_unpacklo_epi8 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (bottom)), zero);
    const __m128i across0 = _mm_madd_epi16 (_mm_unpacklo_epi16 (t, _mm_srli_si128 (t, 8)), wx);
    const __m128i across1 = _mm_madd_epi16 (_mm_unpacklo_epi16 (b, _mm_srli_si128 (b, 8)), wx);
    const __m128 sum = _mm_add_ps (_mm_add_ps (_mm_mul_ps (_mm_cvtepi32_ps (across0), _mm_set1_ps ((float) (256 - fy))),
                                               _mm_mul_ps (_mm_cvtepi32_ps (across1), _mm_set1_ps ((float) fy))),
                                   _mm_set1_ps (32768.0f));
    const __m128i c = _mm_srli_epi32 (_mm_cvttps_epi32 (sum), 16);
    __m128i packed = _mm_packs_epi32 (c, zero);
    if (weight < 256)
        packed = _mm_srli_epi16 (_mm_mullo_epi16 (packed, _mm_set1_epi16 ((short) weight)), 8);
    return (juce::uint32) _mm_cvtsi128_si32 (_mm_packus_epi16 (packed, zero));
#else
    const juce::uint32 w00 = (juce::uint32) ((256 - fx) * (256 - fy)), w01 = (juce::uint32) (fx * (256 - fy));
    const juce::uint32 w11 = (juce::uint32) (fx * fy), w10 = (juce::uint32) ((256 - fx) * fy);
    juce::uint32 result = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const juce::uint32 c = 0x8000u + w00 * ((top[0] >> shift) & 0xffu) + w01 * ((top[1] >> shift) & 0xffu)
                               + w11 * ((bottom[1] >> shift) & 0xffu) + w10 * ((bottom[0] >> shift) & 0xffu);
        result |= (c >> 16) << shift;
    }
    return weighted (result, weight);
#endif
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

#if defined(__SSE2__)
// fourTaps for four sample points stepping from (px, py) by (dx, dy), in 16-bit lanes as the
// eight-point rows below; pixels whose taps are all clear keep what they held. Returns how many
// pixels were done, a multiple of four.
int fourTapsAtATime (juce::uint32* line, int count, int px, int py, int dx, int dy, const juce::uint8* base, int stride,
                     juce::uint32 weight) noexcept
{
    const __m128i zero = _mm_setzero_si128(), whole = _mm_set1_epi16 (256), scale = _mm_set1_epi16 ((short) weight);
    auto pair = [] (const juce::uint8* p) { return _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p)); };
    auto columns = [] (__m128i near, __m128i far, __m128i& left, __m128i& right)
    {
        left = _mm_castps_si128 (_mm_shuffle_ps (_mm_castsi128_ps (near), _mm_castsi128_ps (far), 0x88));
        right = _mm_castps_si128 (_mm_shuffle_ps (_mm_castsi128_ps (near), _mm_castsi128_ps (far), 0xdd));
    };
    auto across = [] (__m128i left, __m128i right, __m128i g, __m128i f)
    { return _mm_add_epi16 (_mm_mullo_epi16 (left, g), _mm_mullo_epi16 (right, f)); };

    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const juce::uint8* at[4];
        int fx[4], fy[4];
        for (int k = 0; k < 4; ++k, px += dx, py += dy)
        {
            const int hx = (px >> 8) - 128, hy = (py >> 8) - 128;
            at[k] = base + (hy >> 8) * stride + (hx >> 8) * 4;
            fx[k] = (hx & 255) * 0x10001;
            fy[k] = (hy & 255) * 0x10001;
        }
        __m128i t0, t1, b0, b1;
        columns (_mm_unpacklo_epi64 (pair (at[0]), pair (at[1])), _mm_unpacklo_epi64 (pair (at[2]), pair (at[3])), t0, t1);
        columns (_mm_unpacklo_epi64 (pair (at[0] + stride), pair (at[1] + stride)),
                 _mm_unpacklo_epi64 (pair (at[2] + stride), pair (at[3] + stride)), b0, b1);
        const __m128i any = _mm_or_si128 (_mm_or_si128 (t0, t1), _mm_or_si128 (b0, b1));
        const __m128i clear = _mm_cmpeq_epi32 (any, zero);
        if (_mm_movemask_epi8 (clear) == 0xffff)
            continue;

        const __m128i wx = _mm_setr_epi32 (fx[0], fx[1], fx[2], fx[3]), wy = _mm_setr_epi32 (fy[0], fy[1], fy[2], fy[3]);
        const __m128i fxLo = _mm_unpacklo_epi32 (wx, wx), fxHi = _mm_unpackhi_epi32 (wx, wx);
        const __m128i fyLo = _mm_unpacklo_epi32 (wy, wy), fyHi = _mm_unpackhi_epi32 (wy, wy);
        const __m128i gxLo = _mm_sub_epi16 (whole, fxLo), gxHi = _mm_sub_epi16 (whole, fxHi);
        const __m128i topLo = across (_mm_unpacklo_epi8 (t0, zero), _mm_unpacklo_epi8 (t1, zero), gxLo, fxLo);
        const __m128i topHi = across (_mm_unpackhi_epi8 (t0, zero), _mm_unpackhi_epi8 (t1, zero), gxHi, fxHi);
        const __m128i bottomLo = across (_mm_unpacklo_epi8 (b0, zero), _mm_unpacklo_epi8 (b1, zero), gxLo, fxLo);
        const __m128i bottomHi = across (_mm_unpackhi_epi8 (b0, zero), _mm_unpackhi_epi8 (b1, zero), gxHi, fxHi);
        __m128i lo = tessocklanes::roundedSum (topLo, bottomLo, _mm_sub_epi16 (whole, fyLo), fyLo);
        __m128i hi = tessocklanes::roundedSum (topHi, bottomHi, _mm_sub_epi16 (whole, fyHi), fyHi);
        if (weight < 256)
        {
            lo = _mm_srli_epi16 (_mm_mullo_epi16 (lo, scale), 8);
            hi = _mm_srli_epi16 (_mm_mullo_epi16 (hi, scale), 8);
        }
        auto* out = reinterpret_cast<__m128i*> (line + i);
        const __m128i kept = _mm_loadu_si128 (out);
        _mm_storeu_si128 (out, _mm_or_si128 (_mm_and_si128 (clear, kept), _mm_andnot_si128 (clear, _mm_packus_epi16 (lo, hi))));
    }
    return i;
}
#endif

#if TESSOCK_WIDE_TAPS
// (u a + v b + 0x8000) >> 16 in each 16-bit lane, for a + b = 256: the 32-bit sum's high half
// from the products' high halves plus the carries out of their low halves.
__attribute__ ((target ("avx2"))) inline __m256i roundedSum (__m256i u, __m256i v, __m256i a, __m256i b) noexcept
{
    const __m256i lowU = _mm256_mullo_epi16 (u, a), lowV = _mm256_mullo_epi16 (v, b);
    const __m256i low = _mm256_add_epi16 (lowU, lowV);
    // -1 where the low halves' sum did not wrap, 0 where it carried one.
    const __m256i unwrapped = _mm256_cmpeq_epi16 (_mm256_max_epu16 (low, lowU), low);
    const __m256i high = _mm256_add_epi16 (_mm256_mulhi_epu16 (u, a), _mm256_mulhi_epu16 (v, b));
    return _mm256_add_epi16 (_mm256_add_epi16 (high, _mm256_srli_epi16 (low, 15)),
                             _mm256_add_epi16 (unwrapped, _mm256_set1_epi16 (1)));
}

__attribute__ ((target ("avx2"))) inline __m256i across (__m256i left, __m256i right, __m256i g, __m256i f) noexcept
{
    return _mm256_add_epi16 (_mm256_mullo_epi16 (left, g), _mm256_mullo_epi16 (right, f));
}

// The pixel pairs at row + offsets[0..7]: their left pixels into `left`, right ones into `right`.
__attribute__ ((target ("avx2"))) inline void taps (const juce::uint8* row, const int* offsets, __m256i& left, __m256i& right) noexcept
{
    auto pair = [row, offsets] (int k) { return _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (row + offsets[k])); };
    // Pixels 0, 1 | 4, 5 and 2, 3 | 6, 7, as the 128-bit halves shuffle.
    const __m256i near = _mm256_inserti128_si256 (_mm256_castsi128_si256 (_mm_unpacklo_epi64 (pair (0), pair (1))),
                                                  _mm_unpacklo_epi64 (pair (4), pair (5)), 1);
    const __m256i far = _mm256_inserti128_si256 (_mm256_castsi128_si256 (_mm_unpacklo_epi64 (pair (2), pair (3))),
                                                 _mm_unpacklo_epi64 (pair (6), pair (7)), 1);
    left = _mm256_castps_si256 (_mm256_shuffle_ps (_mm256_castsi256_ps (near), _mm256_castsi256_ps (far), 0x88));
    right = _mm256_castps_si256 (_mm256_shuffle_ps (_mm256_castsi256_ps (near), _mm256_castsi256_ps (far), 0xdd));
}

// fourTaps for eight sample points stepping from (px, py) by (dx, dy) in 16.16 fixed point, the
// same integers as one at a time. Pixels whose four taps are all clear keep what they held.
// Returns how many pixels were done, a multiple of eight.
__attribute__ ((target ("avx2"))) int eightTapsAtATime (juce::uint32* line, int count, int px, int py, int dx, int dy,
                                                        const juce::uint8* base, int stride, juce::uint32 weight) noexcept
{
    const __m256i lanes = _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7);
    __m256i x = _mm256_add_epi32 (_mm256_set1_epi32 (px), _mm256_mullo_epi32 (lanes, _mm256_set1_epi32 (dx)));
    __m256i y = _mm256_add_epi32 (_mm256_set1_epi32 (py), _mm256_mullo_epi32 (lanes, _mm256_set1_epi32 (dy)));
    const __m256i stepX = _mm256_set1_epi32 (8 * dx), stepY = _mm256_set1_epi32 (8 * dy);
    const __m256i half = _mm256_set1_epi32 (128), fraction = _mm256_set1_epi32 (255), rowBytes = _mm256_set1_epi32 (stride);
    const __m256i zero = _mm256_setzero_si256(), whole = _mm256_set1_epi16 (256), scale = _mm256_set1_epi16 ((short) weight);
    const auto* top = base;
    const auto* bottom = base + stride;

    int i = 0;
    for (; i + 8 <= count; i += 8, x = _mm256_add_epi32 (x, stepX), y = _mm256_add_epi32 (y, stepY))
    {
        const __m256i hx = _mm256_sub_epi32 (_mm256_srai_epi32 (x, 8), half);
        const __m256i hy = _mm256_sub_epi32 (_mm256_srai_epi32 (y, 8), half);
        const __m256i at = _mm256_add_epi32 (_mm256_mullo_epi32 (_mm256_srai_epi32 (hy, 8), rowBytes),
                                             _mm256_slli_epi32 (_mm256_srai_epi32 (hx, 8), 2));
        // Each pixel's two columns in one eight-byte load per row, sorted into the left and right
        // taps of all eight: faster than gathers where those are slow, and the same bytes.
        alignas (32) int offsets[8];
        _mm256_store_si256 (reinterpret_cast<__m256i*> (offsets), at);
        __m256i t0, t1, b0, b1;
        taps (top, offsets, t0, t1);
        taps (bottom, offsets, b0, b1);
        const __m256i any = _mm256_or_si256 (_mm256_or_si256 (t0, t1), _mm256_or_si256 (b0, b1));
        if (_mm256_testz_si256 (any, any))
            continue;

        // Each pixel's weights in the 16-bit lanes of its four channels, laid out as the bytes
        // unpack: pixels 0, 1, 4, 5 in the low halves, 2, 3, 6, 7 in the high ones.
        __m256i fx = _mm256_and_si256 (hx, fraction), fy = _mm256_and_si256 (hy, fraction);
        fx = _mm256_or_si256 (fx, _mm256_slli_epi32 (fx, 16));
        fy = _mm256_or_si256 (fy, _mm256_slli_epi32 (fy, 16));
        const __m256i fxLo = _mm256_unpacklo_epi32 (fx, fx), fxHi = _mm256_unpackhi_epi32 (fx, fx);
        const __m256i fyLo = _mm256_unpacklo_epi32 (fy, fy), fyHi = _mm256_unpackhi_epi32 (fy, fy);
        const __m256i gxLo = _mm256_sub_epi16 (whole, fxLo), gxHi = _mm256_sub_epi16 (whole, fxHi);
        const __m256i gyLo = _mm256_sub_epi16 (whole, fyLo), gyHi = _mm256_sub_epi16 (whole, fyHi);

        // Across each pair of columns: at most 255 x 256, so the 16-bit sums never wrap.
        const __m256i topLo = across (_mm256_unpacklo_epi8 (t0, zero), _mm256_unpacklo_epi8 (t1, zero), gxLo, fxLo);
        const __m256i topHi = across (_mm256_unpackhi_epi8 (t0, zero), _mm256_unpackhi_epi8 (t1, zero), gxHi, fxHi);
        const __m256i bottomLo = across (_mm256_unpacklo_epi8 (b0, zero), _mm256_unpacklo_epi8 (b1, zero), gxLo, fxLo);
        const __m256i bottomHi = across (_mm256_unpackhi_epi8 (b0, zero), _mm256_unpackhi_epi8 (b1, zero), gxHi, fxHi);
        __m256i lo = roundedSum (topLo, bottomLo, gyLo, fyLo), hi = roundedSum (topHi, bottomHi, gyHi, fyHi);
        if (weight < 256)
        {
            lo = _mm256_srli_epi16 (_mm256_mullo_epi16 (lo, scale), 8);
            hi = _mm256_srli_epi16 (_mm256_mullo_epi16 (hi, scale), 8);
        }
        const __m256i kept = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (line + i));
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (line + i),
                             _mm256_blendv_epi8 (_mm256_packus_epi16 (lo, hi), kept, _mm256_cmpeq_epi32 (any, zero)));
    }
    return i;
}
#endif
} // namespace

void TessockEditor::resample (juce::Image& out, const juce::Image& picture, const OpaqueOutline& shown,
                              const juce::AffineTransform& pictureToOut, float opacity, juce::RectangleList<int>* reached)
{
    jassert (picture.getFormat() == juce::Image::ARGB && out.getFormat() == juce::Image::ARGB);
    const int pw = picture.getWidth(), ph = picture.getHeight();
    const int maxX = pw - 1, maxY = ph - 1;
    if (pw < 1 || ph < 1 || pictureToOut.isSingularity())
        return;

    const auto inverse = pictureToOut.inverted();
    const float outPerPicture = std::sqrt (std::abs (pictureToOut.getDeterminant()));
    const auto runWeight = weightFor (opacity);
    juce::Array<juce::Rectangle<int>> edgeRuns;
    // The slopes of the picture's vertical and horizontal edges across the output's pixels.
    const Edge edgeX = edgeOf (inverse.mat00, inverse.mat01), edgeY = edgeOf (inverse.mat10, inverse.mat11);
    const juce::Image::BitmapData source (picture, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dest (out, juce::Image::BitmapData::readWrite);
    auto pixel = [&source] (int x, int y) { return reinterpret_cast<const juce::uint32*> (source.getPixelPointer (x, y)); };
    const auto& left = shown.rowLeft;
    const auto& right = shown.rowRight;

    // Whether any of the columns x0..x1 holds a pixel that shows in row y, both clamped to the
    // picture as the taps are.
    auto touches = [&] (int y, int x0, int x1)
    {
        y = juce::jlimit (0, maxY, y);
        return juce::jlimit (0, maxX, x1) >= left[(size_t) y] && juce::jlimit (0, maxX, x0) <= right[(size_t) y];
    };

    // Within this far of the picture's edges (in its pixels) an output pixel is cut by them.
    const float nearX = 0.5f * (edgeX.a + edgeX.b) / outPerPicture, nearY = 0.5f * (edgeY.a + edgeY.b) / outPerPicture;
    const float mx = inverse.mat00, my = inverse.mat10;
    // Sample points this far inside keep all four taps inside and their pixels clear of the edges.
    const float safeLeft = juce::jmax (nearX, 0.5f) + 0.01f, safeRight = juce::jmax (nearX, 1.0f) + 0.01f;
    const float safeTop = juce::jmax (nearY, 0.5f) + 0.01f, safeBottom = juce::jmax (nearY, 1.0f) + 0.01f;

    constexpr int band = 16;
    std::vector<int> bandLeft ((size_t) (dest.height / band + 1), dest.width), bandRight ((size_t) (dest.height / band + 1), 0);

    // Pixels near or across the picture's edges, one by one.
    auto edged = [&] (juce::uint32* line, int y, int first, int end, float sx, float sy)
    {
        for (int x = first; x < end; ++x, sx += mx, sy += my)
        {
            // The picture's own area is drawn, each pixel by how much of it lies inside, as the
            // renderer clips to the turned rectangle.
            const bool cut = ! (sx >= nearX && sx <= (float) pw - nearX && sy >= nearY && sy <= (float) ph - nearY);
            if (cut && (sx <= -nearX || sx >= (float) pw + nearX || sy <= -nearY || sy >= (float) ph + nearY))
                continue; // wholly outside the picture

            const int hx = (int) (sx * 256.0f) - 128, hy = (int) (sy * 256.0f) - 128;
            const int lx = hx >> 8, ly = hy >> 8, fx = hx & 255, fy = hy & 255;
            if (! touches (ly, lx, lx + 1) && ! touches (ly + 1, lx, lx + 1))
                continue;

            // Pixels the picture's turned edges cut through are left to the renderer, whose
            // coverage of them is its own.
            if (cut)
            {
                if (! edgeRuns.isEmpty() && edgeRuns.getReference (edgeRuns.size() - 1).getRight() == x
                    && edgeRuns.getReference (edgeRuns.size() - 1).getY() == y)
                    edgeRuns.getReference (edgeRuns.size() - 1).setWidth (edgeRuns.getReference (edgeRuns.size() - 1).getWidth() + 1);
                else
                    edgeRuns.add ({ x, y, 1, 1 });
                continue;
            }

            juce::uint32 p;
            const bool insideX = lx >= 0 && lx < maxX, insideY = ly >= 0 && ly < maxY;
            if (insideX && insideY)
                p = fourTaps (pixel (lx, ly), pixel (lx, ly + 1), fx, fy, 256u);
            else if (insideX)
            {
                const auto* row = pixel (lx, ly < 0 ? 0 : maxY);
                p = twoTaps (row[0], row[1], fx);
            }
            else if (insideY)
            {
                const int column = lx < 0 ? 0 : maxX;
                p = twoTaps (*pixel (column, ly), *pixel (column, ly + 1), fy);
            }
            else
                p = *pixel (juce::jlimit (0, maxX, lx), juce::jlimit (0, maxY, ly));

            line[x] = weighted (p, runWeight);
        }
    };

    // Pixels whose sample points lie well inside the picture: their taps are all within it and
    // no edge cuts them, so they step in fixed point and skip pixels whose taps are all clear.
    const auto* const sourceData = source.data;
    const int sourceStride = source.lineStride;
    auto inner = [sourceData, sourceStride, runWeight, mx, my] (juce::uint32* line, int first, int end, float sx, float sy)
    {
        // Everything in locals: the stores through `line` could otherwise alias them.
        const auto* const base = sourceData;
        const int stride = sourceStride;
        const juce::uint32 weight = runWeight;
        int px = (int) (sx * 65536.0f), py = (int) (sy * 65536.0f);
        const int dx = (int) (mx * 65536.0f), dy = (int) (my * 65536.0f);
#if TESSOCK_WIDE_TAPS
        if (cpudispatch::wideVectors() && end > first)
        {
            const int done = eightTapsAtATime (line + first, end - first, px, py, dx, dy, base, stride, weight);
            first += done;
            px += done * dx;
            py += done * dy;
        }
#endif
#if defined(__SSE2__)
        if (end > first)
        {
            const int done = fourTapsAtATime (line + first, end - first, px, py, dx, dy, base, stride, weight);
            first += done;
            px += done * dx;
            py += done * dy;
        }
#endif
        for (int x = first; x < end; ++x, px += dx, py += dy)
        {
            const int hx = (px >> 8) - 128, hy = (py >> 8) - 128;
            const auto* top = reinterpret_cast<const juce::uint32*> (base + (hy >> 8) * stride) + (hx >> 8);
            const auto* bottom = addBytesToPointer (top, stride);
            if ((top[0] | top[1] | bottom[0] | bottom[1]) == 0)
                continue;
            line[x] = fourTaps (top, bottom, hx & 255, hy & 255, weight);
        }
    };

    // Narrows first..end to the pixels whose sample points s + m (x - origin) stay within lo..hi,
    // a pixel short at either end for rounding.
    auto within = [] (int origin, float s, float m, float lo, float hi, int& first, int& end)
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
    };

    auto run = [&] (int y, int first, int end)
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
    };

    if (shown.corners.empty())
        return;
    {
        // The output pixels the widened outline of the shown pixels reaches, one span per row from
        // the outline's edges turned into the output: a row's runs inside the outline would be
        // many short ones round its smoothed edges, and the pixels between them have only clear
        // taps, which the sampling skips anyway.
        std::vector<int> spanFirst ((size_t) dest.height, dest.width), spanEnd ((size_t) dest.height, 0);
        for (size_t i = 0; i < shown.corners.size(); ++i)
            addEdgeSpans (shown.corners[i].transformedBy (pictureToOut),
                          shown.corners[(i + 1) % shown.corners.size()].transformedBy (pictureToOut), dest.width, spanFirst,
                          spanEnd);
        for (int y = 0; y < dest.height; ++y)
            if (spanEnd[(size_t) y] > spanFirst[(size_t) y])
                run (y, spanFirst[(size_t) y], spanEnd[(size_t) y]);
    }

    // Every pixel written lies on one of the runs: their extent per band of rows.
    if (reached != nullptr)
        for (size_t b = 0; b < bandLeft.size(); ++b)
            if (bandRight[b] > bandLeft[b])
                reached->add ({ bandLeft[b], (int) b * band, bandRight[b] - bandLeft[b],
                                juce::jmin (band, dest.height - (int) b * band) });

    if (edgeRuns.isEmpty())
        return;
    juce::RectangleList<int> edges;
    edges.ensureStorageAllocated (edgeRuns.size());
    for (const auto& r : edgeRuns)
        edges.addWithoutMerging (r);
    juce::Graphics g (out);
    g.reduceClipRegion (edges);
    g.setOpacity (opacity);
    g.drawImageTransformed (picture, pictureToOut);
}
