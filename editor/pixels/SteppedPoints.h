// Sample points stepping along a row in 16.16 fixed point, as the renderer places its bilinear
// taps: each point's byte offset of its top-left tap and its fractions across and down (0..255).
#pragma once

namespace tessock::pixels
{
template <int count>
struct SteppedPoints
{
    SteppedPoints (int px, int py, int dx, int dy) noexcept : x (px), y (py), stepX (dx), stepY (dy) {}

    void next (int stride, int* offsets, int* fx, int* fy) noexcept
    {
        for (int k = 0; k < count; ++k, x += stepX, y += stepY)
        {
            const int hx = (x >> 8) - 128, hy = (y >> 8) - 128;
            offsets[k] = (hy >> 8) * stride + (hx >> 8) * 4;
            fx[k] = hx & 255;
            fy[k] = hy & 255;
        }
    }

    int x, y, stepX, stepY;
};
} // namespace tessock::pixels
