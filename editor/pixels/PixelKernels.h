// The editor's pixel kernels: rows of premultiplied ARGB pixels blended, packed into three-byte
// pixels, scaled by mask levels, and mask rows stretched, exactly as the software renderer does
// them. One set per lanes width, the same bytes from each; the set is chosen once.
#pragma once

#include <cstdint>

namespace tessock::pixels
{
struct PixelKernels
{
    /** Blends source over under into dest (which may be under) as the renderer blits an image
        with an opacity weight (1..256; 256 is unweighted). */
    void (*blendRow) (std::uint32_t* dest, const std::uint32_t* under, const std::uint32_t* source, int count,
                      std::uint32_t weight) noexcept;
    /** blendRow into a row of three-byte pixels (blue, green, red), the frame's format. */
    void (*blendPackRow) (std::uint8_t* rgb, const std::uint32_t* under, const std::uint32_t* source, int count,
                          std::uint32_t weight) noexcept;
    /** Pixels as three bytes each (blue, green, red). */
    void (*packRow) (std::uint8_t* rgb, const std::uint32_t* argb, int count) noexcept;
    /** Each pixel scaled by its level (0..255, 255 keeps it) as the renderer clips by a mask;
        widens first..last to the pixels left not fully clear (indices within the row). */
    void (*maskRow) (std::uint32_t* out, const std::uint32_t* in, const std::uint8_t* levels, int count, int& first,
                     int& last) noexcept;
    /** (upper (256 - f) + lower f + 0x8000) >> 16 per value, as bytes: two rows of a mask already
        stretched across (values up to 255 x 256) blended down. */
    void (*stretchRow) (std::uint8_t* out, const std::uint16_t* upper, const std::uint16_t* lower, int count,
                        int f) noexcept;
    /** The bilinear taps of `count` sample points stepping from (px, py) by (dx, dy) in 16.16
        fixed point over a picture at `base` (row `stride` bytes), weighted (1..256), into `line`;
        points whose four taps are all clear leave their pixel as it was. Every tap must lie
        inside the picture. */
    void (*tapsRow) (std::uint32_t* line, int count, int px, int py, int dx, int dy, const std::uint8_t* base, int stride,
                     std::uint32_t weight) noexcept;

    const char* name;

    /** One sample point's bilinear taps (fractions fx, fy 0..255 across and down from the pixels
        top[0], top[1], bottom[0], bottom[1]), weighted (1..256): the plain form of tapsRow. */
    static std::uint32_t taps (const std::uint32_t* top, const std::uint32_t* bottom, int fx, int fy,
                               std::uint32_t weight) noexcept;

    /** One pixel at a time in plain integers: the reference. */
    static const PixelKernels& plain() noexcept;
    /** Four at a time (SSE2), or null where the build has no SSE2. */
    static const PixelKernels* sse2() noexcept;
    /** Eight at a time (AVX2), or null where the build or the processor has none. */
    static const PixelKernels* avx2() noexcept;
    /** The widest set this processor runs, unless `baseline` asks for no wider than SSE2. */
    static const PixelKernels& widest (bool baseline = false) noexcept;
};
} // namespace tessock::pixels
