// The two stages of loudness K-weighting (ITU-R BS.1770), designed for any sample rate from their
// analogue prototypes, and the filter that runs them on one or two channels. The design is shared
// by the engine's loudness match and the renderer's meter.
#pragma once

#include "Lanes.h"

namespace tessock::engine
{
struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

namespace kweighting
{
/** The high shelf: about +4 dB above 1.7 kHz. */
BiquadCoefficients shelf (double sampleRate);
/** The high-pass near 38 Hz. */
BiquadCoefficients highPass (double sampleRate);
} // namespace kweighting

/** The shelf and the high-pass in series, each a biquad in transposed direct form II in double
    precision, for channel 0 and 1. Until designed it passes samples unchanged. */
class KWeighting
{
public:
    /** The stages for a rate; the channels' delays start from 0. */
    void design (double sampleRate);

    /** The weighted sample of channel 0 or 1. */
    double weight (int channel, double x) noexcept
    {
        double* s = filterState[channel];
        return weighted (coefficientsAs<double>(), x, s[0], s[1], s[2], s[3]);
    }

    /** Both channels as the lanes of one pair, with the coefficients, held by a caller between
        beginStereo() and endStereo() so that a loop keeps it all in registers. */
    using Pair = kernels::Lanes<double, 2>;
    template <typename T>
    struct Coefficients
    {
        T b10, b11, b12, a11, a12, b20, b21, b22, a21, a22;
    };
    struct Stereo
    {
        Coefficients<Pair> c;
        Pair s0, s1, s2, s3;
    };

    Stereo beginStereo() const noexcept
    {
        const auto& f = filterState;
        return { coefficientsAs<Pair>(), Pair::pair (f[0][0], f[1][0]), Pair::pair (f[0][1], f[1][1]),
                 Pair::pair (f[0][2], f[1][2]), Pair::pair (f[0][3], f[1][3]) };
    }

    void endStereo (const Stereo& w) noexcept
    {
        const Pair* lanes[4] = { &w.s0, &w.s1, &w.s2, &w.s3 };
        for (int i = 0; i < 4; ++i)
            filterState[0][i] = lanes[i]->low(), filterState[1][i] = lanes[i]->high();
    }

    /** weight() of channel 0 and 1 in the two lanes, with exactly its operations in each. */
    static Pair weightStereo (Stereo& w, Pair x) noexcept { return weighted (w.c, x, w.s0, w.s1, w.s2, w.s3); }
    /** The same on delays a loop holds in its own variables. */
    static Pair weightStereo (const Coefficients<Pair>& c, Pair x, Pair& s0, Pair& s1, Pair& s2, Pair& s3) noexcept
    {
        return weighted (c, x, s0, s1, s2, s3);
    }

    /** One stage's output for x, its two delays d0 and d1 updated: every filter here is made of
        exactly these operations. */
    template <typename T>
    static T stage (T b0, T b1, T b2, T a1, T a2, T x, T& d0, T& d1) noexcept
    {
        const T y = b0 * x + d0;
        d0 = b1 * x - a1 * y + d1;
        d1 = b2 * x - a2 * y;
        return y;
    }

    const BiquadCoefficients& shelfStage() const noexcept { return stage1; }
    const BiquadCoefficients& highPassStage() const noexcept { return stage2; }
    /** The two delays of each stage, per channel. */
    const double (&state() const noexcept)[2][4] { return filterState; }

private:
    static double lanesOf (double x, double) noexcept { return x; }
    static Pair lanesOf (double x, Pair) noexcept { return Pair::broadcast (x); }

    template <typename T>
    Coefficients<T> coefficientsAs() const noexcept
    {
        auto c = [] (double v) { return lanesOf (v, T {}); };
        return { c (stage1.b0), c (stage1.b1), c (stage1.b2), c (stage1.a1), c (stage1.a2),
                 c (stage2.b0), c (stage2.b1), c (stage2.b2), c (stage2.a1), c (stage2.a2) };
    }

    /** Delays s0, s1 of the shelf and s2, s3 of the high-pass. */
    template <typename T>
    static T weighted (const Coefficients<T>& c, T x, T& s0, T& s1, T& s2, T& s3) noexcept
    {
        const T y1 = stage (c.b10, c.b11, c.b12, c.a11, c.a12, x, s0, s1);
        return stage (c.b20, c.b21, c.b22, c.a21, c.a22, y1, s2, s3);
    }

    BiquadCoefficients stage1;
    BiquadCoefficients stage2;
    double filterState[2][4] {};
};

} // namespace tessock::engine
