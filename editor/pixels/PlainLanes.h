// One pixel at a time: its four channels in four 16-bit lanes, in plain integers. The reference
// every wider lanes type matches bit for bit, and the path for processors without vectors.
#pragma once

#include <cstdint>
#include <cstring>

#include "editor/pixels/SteppedPoints.h"

namespace tessock::pixels
{
struct PlainLanes
{
    static constexpr int width = 1; // pixels per step
    static constexpr int spill = 0; // pixels that must follow a packSpilling step

    using Points = SteppedPoints<width>;

    using Pixels = std::uint32_t;
    struct Words
    {
        std::uint16_t lane[4];
    };

    static Pixels load (const std::uint32_t* p) noexcept { return *p; }
    static void store (std::uint32_t* p, Pixels v) noexcept { *p = v; }
    static void storeBytes (std::uint8_t* p, Pixels v) noexcept { std::memcpy (p, &v, 4); }
    // Per pixel: kept where `any` is fully clear, fresh elsewhere.
    static Pixels keepWhereClear (Pixels any, Pixels kept, Pixels fresh) noexcept { return any == 0 ? kept : fresh; }
    // Bit k set where pixel k is fully clear (all four bytes zero).
    static unsigned clearPixels (Pixels v) noexcept { return v == 0 ? 1u : 0u; }
    static Pixels either (Pixels a, Pixels b) noexcept { return a | b; }
    static bool allClear (Pixels v) noexcept { return v == 0; }

    static Words widen (Pixels v) noexcept
    {
        return { { (std::uint16_t) (v & 0xffu), (std::uint16_t) ((v >> 8) & 0xffu), (std::uint16_t) ((v >> 16) & 0xffu),
                   (std::uint16_t) (v >> 24) } };
    }
    // Each lane taken as signed and saturated to 0..255, as the vector packs do.
    static Pixels narrow (Words w) noexcept
    {
        Pixels v = 0;
        for (int i = 0; i < 4; ++i)
        {
            const int s = (std::int16_t) w.lane[i];
            v |= (Pixels) (s < 0 ? 0 : (s > 255 ? 255 : s)) << (8 * i);
        }
        return v;
    }
    static Words loadWords (const std::uint16_t* p) noexcept
    {
        Words w;
        std::memcpy (w.lane, p, sizeof (w.lane));
        return w;
    }
    static Words splat (int v) noexcept
    {
        const auto s = (std::uint16_t) v;
        return { { s, s, s, s } };
    }
    // Each pixel's level (0..255) in all four of its lanes.
    static Words levelsPerPixel (const std::uint8_t* levels) noexcept { return splat (levels[0]); }
    // Each pixel's value from a table of int (one per pixel) in all four of its lanes.
    static Words perPixel (const int* values) noexcept { return splat (values[0]); }

    template <typename Op>
    static Words each (Words a, Words b, Op op) noexcept
    {
        Words r;
        for (int i = 0; i < 4; ++i)
            r.lane[i] = (std::uint16_t) op ((unsigned) a.lane[i], (unsigned) b.lane[i]);
        return r;
    }
    static Words add (Words a, Words b) noexcept
    {
        return each (a, b, [] (unsigned x, unsigned y) { return x + y; });
    }
    static Words sub (Words a, Words b) noexcept
    {
        return each (a, b, [] (unsigned x, unsigned y) { return x - y; });
    }
    static Words mulLow (Words a, Words b) noexcept
    {
        return each (a, b, [] (unsigned x, unsigned y) { return x * y; });
    }
    static Words mulHigh (Words a, Words b) noexcept
    {
        return each (a, b, [] (unsigned x, unsigned y) { return (x * y) >> 16; });
    }
    // x plus the carry out of the 16-bit sum = addend + something: 1 where sum < addend.
    static Words addCarryOf (Words x, Words sum, Words addend) noexcept
    {
        Words r;
        for (int i = 0; i < 4; ++i)
            r.lane[i] = (std::uint16_t) (x.lane[i] + (sum.lane[i] < addend.lane[i] ? 1 : 0));
        return r;
    }
    static Words equal (Words a, Words b) noexcept
    {
        return each (a, b, [] (unsigned x, unsigned y) { return x == y ? 0xffffu : 0u; });
    }
    template <int bits>
    static Words shiftRight (Words a) noexcept
    {
        return each (a, a, [] (unsigned x, unsigned) { return x >> bits; });
    }
    // Each pixel's alpha lane copied into its four lanes.
    static Words alphas (Words a) noexcept { return splat (a.lane[3]); }

    // The pixel as three bytes (blue, green, red).
    static void pack (std::uint8_t* rgb, Pixels v) noexcept
    {
        rgb[0] = (std::uint8_t) v;
        rgb[1] = (std::uint8_t) (v >> 8);
        rgb[2] = (std::uint8_t) (v >> 16);
    }
    static void packSpilling (std::uint8_t* rgb, Pixels v) noexcept { pack (rgb, v); }

    // The left and right pixels of the pairs at base + offsets[0..width).
    static void pairs (const std::uint8_t* base, const int* offsets, Pixels& left, Pixels& right) noexcept
    {
        std::memcpy (&left, base + offsets[0], 4);
        std::memcpy (&right, base + offsets[0] + 4, 4);
    }
};
} // namespace tessock::pixels
