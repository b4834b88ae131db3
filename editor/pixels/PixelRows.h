// Each pixel kernel written once over a lanes type L (PlainLanes, Sse2Lanes, Avx2Lanes): the
// whole steps of L::width pixels of a row, and the kernel set that hands what is left to the next
// narrower set. Include it from one unit per lanes type, compiled with that type's flags.
#pragma once

#include "editor/pixels/PixelKernels.h"

#include <cstdint>

// The step kernels are inlined into their row loops, whatever the compiler's own estimate.
#if defined(__GNUC__)
 #define TESSOCK_PIXELS_STEP inline __attribute__ ((always_inline))
#else
 #define TESSOCK_PIXELS_STEP inline
#endif

namespace tessock::pixels::rows
{
// (u a + v b + 0x8000) >> 16 in each 16-bit lane, for unsigned u, v and a + b = 256: the 32-bit
// sum's high half from the products' high halves plus the carries out of their low halves.
template <class L>
TESSOCK_PIXELS_STEP typename L::Words roundedSum (typename L::Words u, typename L::Words v, typename L::Words a, typename L::Words b) noexcept
{
    const auto lowU = L::mulLow (u, a);
    const auto low = L::add (lowU, L::mulLow (v, b));
    const auto high = L::add (L::mulHigh (u, a), L::mulHigh (v, b));
    return L::addCarryOf (L::add (high, L::template shiftRight<15> (low)), low, lowU);
}

// Weights channels as the renderer weights a picture by an opacity (weight 1..256).
template <class L>
TESSOCK_PIXELS_STEP typename L::Words weighted (typename L::Words w, std::uint32_t weight) noexcept
{
    if (weight < 256)
        w = L::template shiftRight<8> (L::mulLow (w, L::splat ((int) weight)));
    return w;
}

// Premultiplied pixels s over d: the renderer's products, shifts and clamps.
template <class L>
TESSOCK_PIXELS_STEP typename L::Pixels blend (typename L::Pixels s, typename L::Pixels d, std::uint32_t weight) noexcept
{
    if (L::allClear (s))
        return d; // blends to the pixels as they were
    const auto source = weighted<L> (L::widen (s), weight);
    const auto keep = L::sub (L::splat (256), L::alphas (source));
    const auto under = L::template shiftRight<8> (L::mulLow (L::widen (d), keep));
    return L::narrow (L::add (source, under));
}

// Each row kernel does the whole steps it can and returns how many pixels (or values) it did.
template <class L>
int blendRow (std::uint32_t* dest, const std::uint32_t* under, const std::uint32_t* source, int count,
              std::uint32_t weight) noexcept
{
    int i = 0;
    for (; i + L::width <= count; i += L::width)
        L::store (dest + i, blend<L> (L::load (source + i), L::load (under + i), weight));
    return i;
}

// Packs whole steps, spilling into the next pixel's bytes while enough pixels follow.
template <class L, class PixelsOf>
TESSOCK_PIXELS_STEP int packSteps (std::uint8_t* rgb, int count, PixelsOf&& pixelsAt) noexcept
{
    int i = 0;
    for (; i + L::width + L::spill <= count; i += L::width, rgb += 3 * L::width)
        L::packSpilling (rgb, pixelsAt (i));
    for (; i + L::width <= count; i += L::width, rgb += 3 * L::width)
        L::pack (rgb, pixelsAt (i));
    return i;
}

template <class L>
int blendPackRow (std::uint8_t* rgb, const std::uint32_t* under, const std::uint32_t* source, int count,
                  std::uint32_t weight) noexcept
{
    return packSteps<L> (rgb, count, [=] (int i) { return blend<L> (L::load (source + i), L::load (under + i), weight); });
}

template <class L>
int packRow (std::uint8_t* rgb, const std::uint32_t* argb, int count) noexcept
{
    return packSteps<L> (rgb, count, [=] (int i) { return L::load (argb + i); });
}

template <class L>
int maskRow (std::uint32_t* out, const std::uint32_t* in, const std::uint8_t* levels, int count, int& first, int& last) noexcept
{
    int i = 0;
    for (; i + L::width <= count; i += L::width)
    {
        // A level of 255 taken as 256, so it keeps the pixel as it is.
        auto k = L::levelsPerPixel (levels + i);
        k = L::add (k, L::template shiftRight<15> (L::equal (k, L::splat (255))));
        const auto result = L::narrow (L::template shiftRight<8> (L::mulLow (L::widen (L::load (in + i)), k)));
        L::store (out + i, result);
        const unsigned shown = ~L::clearPixels (result) & ((1u << L::width) - 1u);
        if (shown != 0)
        {
            const int lowest = i + __builtin_ctz (shown);
            first = first < lowest ? first : lowest;
            last = i + 31 - __builtin_clz (shown);
        }
    }
    return i;
}

template <class L>
int stretchRow (std::uint8_t* out, const std::uint16_t* upper, const std::uint16_t* lower, int count, int f) noexcept
{
    constexpr int step = 4 * L::width; // values per step: a 16-bit lane each
    const auto a = L::splat (256 - f), b = L::splat (f);
    int i = 0;
    for (; i + step <= count; i += step)
        L::storeBytes (out + i, L::narrow (roundedSum<L> (L::loadWords (upper + i), L::loadWords (lower + i), a, b)));
    return i;
}

// The renderer's bilinear taps of L::width sample points from their left and right pixels in the
// rows above and below, weighted (1..256).
template <class L>
TESSOCK_PIXELS_STEP typename L::Pixels taps (typename L::Pixels t0, typename L::Pixels t1, typename L::Pixels b0, typename L::Pixels b1,
                                             const int* fx, const int* fy, std::uint32_t weight) noexcept
{
    // Across each pair of columns: at most 255 x 256, so the 16-bit sums never wrap.
    const auto whole = L::splat (256);
    const auto wx = L::perPixel (fx), wy = L::perPixel (fy);
    const auto gx = L::sub (whole, wx);
    const auto top = L::add (L::mulLow (L::widen (t0), gx), L::mulLow (L::widen (t1), wx));
    const auto bottom = L::add (L::mulLow (L::widen (b0), gx), L::mulLow (L::widen (b1), wx));
    return L::narrow (weighted<L> (roundedSum<L> (top, bottom, L::sub (whole, wy), wy), weight));
}

template <class L>
int tapsRow (std::uint32_t* line, int count, int px, int py, int dx, int dy, const std::uint8_t* base, int stride,
             std::uint32_t weight) noexcept
{
    typename L::Points points (px, py, dx, dy);
    int i = 0;
    for (; i + L::width <= count; i += L::width)
    {
        alignas (32) int offsets[L::width], fx[L::width], fy[L::width];
        points.next (stride, offsets, fx, fy);
        typename L::Pixels t0, t1, b0, b1;
        L::pairs (base, offsets, t0, t1);
        L::pairs (base + stride, offsets, b0, b1);
        const auto any = L::either (L::either (t0, t1), L::either (b0, b1));
        if (! L::allClear (any))
            L::store (line + i, L::keepWhereClear (any, L::load (line + i), taps<L> (t0, t1, b0, b1, fx, fy, weight)));
    }
    return i;
}

// The kernel set of L: each row's whole steps, then the rest. Kernels that may write a pixel twice
// with the same result finish a row of at least one step with a last step that ends at the row's
// end, overlapping the one before; the others hand the rest to the `narrower` set (none for the
// plain one, whose steps are single pixels).
template <class L, const PixelKernels& (*narrower)() noexcept>
struct KernelSet
{
    // Where the last step starts when it is to end at the row's end, or -1 for none.
    static int lastStep (int done, int count) noexcept
    {
        return done < count && count >= L::width ? count - L::width : -1;
    }

    static void blendRowAll (std::uint32_t* dest, const std::uint32_t* under, const std::uint32_t* source, int count,
                             std::uint32_t weight) noexcept
    {
        // In place a pixel must not be blended twice: the rest goes to the narrower set.
        const int done = blendRow<L> (dest, under, source, count, weight);
        if constexpr (narrower != nullptr)
            if (done < count)
                narrower().blendRow (dest + done, under + done, source + done, count - done, weight);
    }

    static void blendPackRowAll (std::uint8_t* rgb, const std::uint32_t* under, const std::uint32_t* source, int count,
                                 std::uint32_t weight) noexcept
    {
        const int done = blendPackRow<L> (rgb, under, source, count, weight);
        if (const int at = lastStep (done, count); at >= 0)
            L::pack (rgb + 3 * at, blend<L> (L::load (source + at), L::load (under + at), weight));
        else if constexpr (narrower != nullptr)
            if (done < count)
                narrower().blendPackRow (rgb + 3 * done, under + done, source + done, count - done, weight);
    }

    static void packRowAll (std::uint8_t* rgb, const std::uint32_t* argb, int count) noexcept
    {
        const int done = packRow<L> (rgb, argb, count);
        if (const int at = lastStep (done, count); at >= 0)
            L::pack (rgb + 3 * at, L::load (argb + at));
        else if constexpr (narrower != nullptr)
            if (done < count)
                narrower().packRow (rgb + 3 * done, argb + done, count - done);
    }

    static void maskRowAll (std::uint32_t* out, const std::uint32_t* in, const std::uint8_t* levels, int count, int& first,
                            int& last) noexcept
    {
        const int done = maskRow<L> (out, in, levels, count, first, last);
        if (const int at = lastStep (done, count); at >= 0)
        {
            int stepFirst = count, stepLast = -1;
            maskRow<L> (out + at, in + at, levels + at, L::width, stepFirst, stepLast);
            if (stepLast >= 0)
            {
                first = first < at + stepFirst ? first : at + stepFirst;
                last = last > at + stepLast ? last : at + stepLast;
            }
        }
        else if constexpr (narrower != nullptr)
            if (done < count)
            {
                int restFirst = count, restLast = -1;
                narrower().maskRow (out + done, in + done, levels + done, count - done, restFirst, restLast);
                if (restLast >= 0)
                {
                    first = first < done + restFirst ? first : done + restFirst;
                    last = done + restLast;
                }
            }
    }

    static void stretchRowAll (std::uint8_t* out, const std::uint16_t* upper, const std::uint16_t* lower, int count,
                               int f) noexcept
    {
        constexpr int step = 4 * L::width;
        const int done = stretchRow<L> (out, upper, lower, count, f);
        if (done >= count)
            return;
        if (count >= step)
            stretchRow<L> (out + count - step, upper + count - step, lower + count - step, step, f);
        else if constexpr (narrower != nullptr)
            narrower().stretchRow (out + done, upper + done, lower + done, count - done, f);
        else
        {
            // Fewer values than one step: run the step over a padded copy.
            std::uint16_t u[4 * L::width] = {}, v[4 * L::width] = {};
            std::uint8_t bytes[4 * L::width];
            for (int i = done; i < count; ++i)
            {
                u[i - done] = upper[i];
                v[i - done] = lower[i];
            }
            stretchRow<L> (bytes, u, v, 4 * L::width, f);
            for (int i = done; i < count; ++i)
                out[i] = bytes[i - done];
        }
    }

    static void tapsRowAll (std::uint32_t* line, int count, int px, int py, int dx, int dy, const std::uint8_t* base,
                            int stride, std::uint32_t weight) noexcept
    {
        const int done = tapsRow<L> (line, count, px, py, dx, dy, base, stride, weight);
        if (const int at = lastStep (done, count); at >= 0)
            tapsRow<L> (line + at, L::width, px + at * dx, py + at * dy, dx, dy, base, stride, weight);
        else if constexpr (narrower != nullptr)
            if (done < count)
                narrower().tapsRow (line + done, count - done, px + done * dx, py + done * dy, dx, dy, base, stride, weight);
    }

    static constexpr PixelKernels make (const char* name) noexcept
    {
        return { &blendRowAll, &blendPackRowAll, &packRowAll, &maskRowAll, &stretchRowAll, &tapsRowAll, name };
    }
};
} // namespace tessock::pixels::rows
