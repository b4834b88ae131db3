// Every kernel set gives the plain set's bytes, row lengths round each set's step included, and
// writes nothing past the row it was given.
#include "editor/pixels/PixelKernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace
{
using tessock::pixels::PixelKernels;

// A set accessor returns null where that set isn't offered, so only the sets present are
// collected. With neither present the result is empty, and the loops over it compare nothing.
std::vector<const PixelKernels*> wideSets()
{
    std::vector<const PixelKernels*> sets;
    for (const auto* set : { PixelKernels::sse2(), PixelKernels::avx2() })
        if (set != nullptr)
            sets.push_back (set);
    return sets;
}

// Premultiplied pixels: clear, opaque and in between in turn, so every branch of a blend is taken.
std::vector<std::uint32_t> premultiplied (std::mt19937& random, int count)
{
    std::vector<std::uint32_t> pixels ((size_t) count);
    for (int x = 0; x < count; ++x)
    {
        // Alpha cycles through 0, 255 and a random value.
        const std::uint32_t a = x % 3 == 0 ? 0u : (x % 3 == 1 ? 255u : random() % 256u);
        // A channel is drawn from 0 to a, which keeps the pixel premultiplied. Where a is 0 the
        // modulus is 1, so a clear pixel is zero in all four bytes.
        auto c = [&] { return (std::uint32_t) (random() % (a + 1)); };
        pixels[(size_t) x] = (a << 24) | (c() << 16) | (c() << 8) | c();
    }
    return pixels;
}

// Lengths sit on and beside multiples of 4, 8, 16 and 32, so a row may end with a full step, with
// a remainder, or before one step is filled.
constexpr int lengths[] = { 1, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 31, 32, 33, 40, 63, 70 };
constexpr std::uint32_t weights[] = { 256u, 255u, 128u, 3u, 1u };
constexpr std::uint8_t guard = 0xa5; // the bytes after each row, which no kernel may touch

// Appends eight guard elements to a row of count elements. The guard is converted to T, so in a
// row of 32-bit pixels each one reads 0x000000a5. Comparing two such vectors whole compares their
// guards too.
template <typename T>
std::vector<T> guarded (int count, T fill)
{
    std::vector<T> row ((size_t) count, fill);
    row.resize ((size_t) count + 8, (T) guard);
    return row;
}
} // namespace

TEST (PixelKernels, RowsOfEverySetMatchThePlainSet)
{
    std::mt19937 random (7);
    for (const auto* wide : wideSets())
        for (int length : lengths)
            for (std::uint32_t weight : weights)
            {
                const auto source = premultiplied (random, length), under = premultiplied (random, length);
                const auto* plain = &PixelKernels::plain();
                std::vector<std::uint32_t> blended[2];
                std::vector<std::uint8_t> packed[2], blendPacked[2];
                // Index 0 holds the plain set's output and index 1 the wide set's; both get the
                // same input rows.
                int set = 0;
                for (const auto* kernels : { plain, wide })
                {
                    blended[set] = guarded<std::uint32_t> (length, 0u);
                    packed[set] = guarded<std::uint8_t> (3 * length, 0);
                    blendPacked[set] = guarded<std::uint8_t> (3 * length, 0);
                    kernels->blendRow (blended[set].data(), under.data(), source.data(), length, weight);
                    kernels->packRow (packed[set].data(), under.data(), length);
                    kernels->blendPackRow (blendPacked[set].data(), under.data(), source.data(), length, weight);
                    ++set;
                }
                EXPECT_EQ (blended[0], blended[1]) << wide->name << ", length " << length << ", weight " << weight;
                EXPECT_EQ (packed[0], packed[1]) << wide->name << ", length " << length;
                EXPECT_EQ (blendPacked[0], blendPacked[1]) << wide->name << ", length " << length << ", weight " << weight;
                // Equality with the plain row would still hold if both sets overran with the same
                // bytes, so the guard is also checked by value. Packed rows take three bytes a
                // pixel: for length 5 the row fills bytes 0 to 14 and the guard starts at 15.
                EXPECT_EQ (blended[1][(size_t) length], guard) << wide->name << ": nothing past the row";
                EXPECT_EQ (packed[1][(size_t) (3 * length)], guard) << wide->name << ": nothing past the row";
                EXPECT_EQ (blendPacked[1][(size_t) (3 * length)], guard) << wide->name << ": nothing past the row";
            }
}

TEST (PixelKernels, BlendsInPlaceAsIntoAnotherRow)
{
    std::mt19937 random (3);
    for (const auto* kernels : { &PixelKernels::plain(), PixelKernels::sse2(), PixelKernels::avx2() })
    {
        if (kernels == nullptr)
            continue;
        const auto source = premultiplied (random, 37), under = premultiplied (random, 37);
        // The second row starts as a copy of the pixels underneath, because it serves as both
        // destination and background. A kernel that read a background pixel again after writing it
        // would differ from the first row. The length 37 leaves a remainder after steps of 4 or 8.
        std::vector<std::uint32_t> apart (37), inPlace (under);
        kernels->blendRow (apart.data(), under.data(), source.data(), 37, 200u);
        kernels->blendRow (inPlace.data(), inPlace.data(), source.data(), 37, 200u);
        EXPECT_EQ (apart, inPlace) << kernels->name;
    }
}

TEST (PixelKernels, MaskedRowsAndTheirShownSpanMatchThePlainSet)
{
    std::mt19937 random (9);
    for (const auto* wide : wideSets())
        for (int length : lengths)
        {
            const auto in = premultiplied (random, length);
            std::vector<std::uint8_t> levels ((size_t) length + 8);
            // Levels repeat every 4 values and pixels every 3, so within 12 pixels each kind of
            // level meets each kind of pixel. The eight spare levels stay zero and keep a short
            // read past the row inside the vector.
            for (int x = 0; x < length; ++x)
                levels[(size_t) x] = (std::uint8_t) (x % 4 == 0 ? 0 : (x % 4 == 1 ? 255 : random() % 256));
            std::vector<std::uint32_t> out[2];
            // The span starts empty, with first beyond last. At length 1 the only level is 0, so
            // the sets must also agree on the span of a row that shows nothing.
            int first[2] = { length, length }, last[2] = { -1, -1 };
            int set = 0;
            for (const auto* kernels : { &PixelKernels::plain(), wide })
            {
                // The fill is a recognisable pixel rather than zero, so a pixel left unwritten by
                // one set but cleared by the other makes the rows differ.
                out[set] = guarded<std::uint32_t> (length, 0x12345678u);
                kernels->maskRow (out[set].data(), in.data(), levels.data(), length, first[set], last[set]);
                ++set;
            }
            EXPECT_EQ (out[0], out[1]) << wide->name << ", length " << length;
            EXPECT_EQ (first[0], first[1]) << wide->name << ", length " << length;
            EXPECT_EQ (last[0], last[1]) << wide->name << ", length " << length;
        }
}

TEST (PixelKernels, StretchedMaskRowsMatchThePlainSetAndTheExactSum)
{
    std::mt19937 random (4);
    for (int length : lengths)
        for (int f : { 0, 1, 100, 255 })
        {
            std::vector<std::uint16_t> upper ((size_t) length + 32), lower ((size_t) length + 32);
            for (int x = 0; x < length; ++x)
            {
                upper[(size_t) x] = (std::uint16_t) (random() % (255 * 256 + 1));
                // Inputs are levels scaled by 256, up to 65280. Every fifth lower value is that
                // maximum, which doesn't fit a signed 16-bit number.
                lower[(size_t) x] = (std::uint16_t) (x % 5 == 0 ? 255 * 256 : random() % (255 * 256 + 1));
            }
            auto plain = guarded<std::uint8_t> (length, 0);
            PixelKernels::plain().stretchRow (plain.data(), upper.data(), lower.data(), length, f);
            for (int x = 0; x < length; ++x)
                ASSERT_EQ (plain[(size_t) x], (upper[(size_t) x] * (256 - f) + lower[(size_t) x] * f + 0x8000) >> 16)
                    << "length " << length << ", value " << x;
            EXPECT_EQ (plain[(size_t) length], guard);
            for (const auto* wide : wideSets())
            {
                auto row = guarded<std::uint8_t> (length, 0);
                wide->stretchRow (row.data(), upper.data(), lower.data(), length, f);
                EXPECT_EQ (row, plain) << wide->name << ", length " << length << ", f " << f;
            }
        }
}

TEST (PixelKernels, BilinearTapsMatchThePlainSetAndTheRenderersSum)
{
    // A picture of 40 x 30 premultiplied pixels, walked along rows at slopes and steps that turn,
    // shrink and enlarge it; every tap stays inside.
    std::mt19937 random (12);
    const int w = 40, h = 30, stride = 4 * w;
    auto picture = premultiplied (random, w * h);
    for (int y = 10; y < 14; ++y)
        for (int x = 0; x < w; ++x)
            picture[(size_t) (y * w + x)] = 0; // a clear band, skipped by the taps
    const auto* base = reinterpret_cast<const std::uint8_t*> (picture.data());

    struct Walk
    {
        float x, y, dx, dy;
    };
    const Walk walks[] = { { 1.3f, 1.7f, 0.61f, 0.2f }, { 2.0f, 20.5f, 0.93f, -0.31f }, { 1.01f, 9.0f, 0.4f, 0.05f }, { 38.2f, 2.2f, -0.8f, 0.7f } };
    for (const auto& walk : walks)
        for (int count : { 1, 5, 8, 13, 24, 33 })
            for (std::uint32_t weight : { 256u, 97u })
            {
                // Positions and steps are 16.16 fixed point. The kernels and the check below use
                // the same integers, so truncation of the floats can't make them disagree.
                const int px = (int) (walk.x * 65536.0f), py = (int) (walk.y * 65536.0f);
                const int dx = (int) (walk.dx * 65536.0f), dy = (int) (walk.dy * 65536.0f);
                auto plain = guarded<std::uint32_t> (count, 0x01020304u);
                PixelKernels::plain().tapsRow (plain.data(), count, px, py, dx, dy, base, stride, weight);
                for (int i = 0; i < count; ++i)
                {
                    // Positions drop to 1/256 pixel, and subtracting 128 moves them half a pixel,
                    // to measure from pixel centres. The first walk starts at x 1.3: 85196 >> 8 is
                    // 332, less 128 is 204, so column 0 with fraction 204.
                    const int hx = ((px + i * dx) >> 8) - 128, hy = ((py + i * dy) >> 8) - 128;
                    const auto* top = picture.data() + (hy >> 8) * w + (hx >> 8);
                    // Where all four neighbours are clear the destination must keep its fill;
                    // otherwise it takes the tap's result.
                    const std::uint32_t expected = (top[0] | top[1] | top[w] | top[w + 1]) == 0
                                                       ? 0x01020304u
                                                       : PixelKernels::taps (top, top + w, hx & 255, hy & 255, weight);
                    ASSERT_EQ (plain[(size_t) i], expected) << "point " << i;
                }
                for (const auto* wide : wideSets())
                {
                    auto row = guarded<std::uint32_t> (count, 0x01020304u);
                    wide->tapsRow (row.data(), count, px, py, dx, dy, base, stride, weight);
                    EXPECT_EQ (row, plain) << wide->name << ", " << count << " points, weight " << weight;
                }
            }
}

TEST (PixelKernels, OneTapRoundsAsTheRenderer)
{
    // (256 - fx)(256 - fy) a + fx (256 - fy) b + fx fy d + (256 - fx) fy c, plus 0x8000, >> 16, per channel.
    const std::uint32_t top[] = { 0xff102030u, 0x80402010u }, bottom[] = { 0x00000000u, 0xfffefdfcu };
    for (int fx : { 0, 1, 128, 255 })
        for (int fy : { 0, 77, 255 })
        {
            // Each channel is summed on its own in 32 bits, and weight 256 leaves the sum
            // unscaled. For alpha with fx 128 and fy 0, 255 and 128 average 191.5, and the added
            // half makes it 192.
            std::uint32_t expected = 0;
            for (int shift = 0; shift < 32; shift += 8)
            {
                auto c = [shift] (std::uint32_t p) { return (p >> shift) & 0xffu; };
                const std::uint32_t sum = 0x8000u + (std::uint32_t) ((256 - fx) * (256 - fy)) * c (top[0])
                                          + (std::uint32_t) (fx * (256 - fy)) * c (top[1])
                                          + (std::uint32_t) (fx * fy) * c (bottom[1]) + (std::uint32_t) ((256 - fx) * fy) * c (bottom[0]);
                expected |= (sum >> 16) << shift;
            }
            EXPECT_EQ (PixelKernels::taps (top, bottom, fx, fy, 256u), expected) << fx << ", " << fy;
        }
}

TEST (PixelKernels, TheWidestSetIsChosenUnlessTheBaselineIsAsked)
{
    const auto* avx2 = PixelKernels::avx2();
    EXPECT_EQ (&PixelKernels::widest(), avx2 != nullptr ? avx2 : (PixelKernels::sse2() != nullptr ? PixelKernels::sse2() : &PixelKernels::plain()));
    // Asking for the baseline must not give the AVX2 set; which other set comes back is left open.
    // Without AVX2 the comparison is with null, which the address of a returned set never equals.
    EXPECT_NE (&PixelKernels::widest (true), avx2 != nullptr ? avx2 : nullptr);
}
