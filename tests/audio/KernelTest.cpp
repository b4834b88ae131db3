// The fast exponentials and logarithms against the standard library within their stated bounds, at
// every lane width the processor runs, and every width bit for bit the same as the plain one.
#include "KernelWidths.h"
#include "LaneWidths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using kerneltest::KernelsAtWidth;

std::vector<const KernelsAtWidth*> availableWidths()
{
    std::vector<const KernelsAtWidth*> widths;
    for (int width : lanewidths::available())
    {
#if defined(__x86_64__)
        widths.push_back (width == 4 ? &kerneltest::quadWidth : (width == 2 ? &kerneltest::pairWidth : &kerneltest::plainWidth));
#else
        widths.push_back (&kerneltest::plainWidth);
        (void) width;
#endif
    }
    return widths;
}

std::vector<double> evenlySpread (double low, double high, int count)
{
    std::vector<double> x;
    x.reserve ((size_t) count + 9); // the specials and the padding to four
    for (int i = 0; i < count; ++i)
        x.push_back (low + (high - low) * (i + 0.5) / count);
    for (double special : { 0.0, -0.0, low, high, 1e-300, -1e-300 })
        if (special >= low && special <= high)
            x.push_back (special);
    while (x.size() % 4 != 0)
        x.push_back (0.0);
    return x;
}

std::vector<double> positiveNormals (int count)
{
    std::vector<double> x;
    x.reserve ((size_t) count + 9); // the specials and the padding to four
    for (int i = 0; i < count; ++i)
        x.push_back (std::ldexp (1.0 + (i * 0.618033988749895 - std::floor (i * 0.618033988749895)), -1021 + (i * 2045) / count));
    for (double special : { 1.0, 2.0, 0.5, std::numeric_limits<double>::min(), std::numeric_limits<double>::max(), 1.0 + 1e-16 })
        x.push_back (special);
    while (x.size() % 4 != 0)
        x.push_back (1.0);
    return x;
}

std::vector<double> run (kerneltest::Apply kernel, const std::vector<double>& in)
{
    std::vector<double> out (in.size());
    kernel (in.data(), out.data(), static_cast<int> (in.size()));
    return out;
}

double softPlusReference (double z)
{
    return std::max (z, 0.0) + std::log1p (std::exp (-std::abs (z)));
}

struct BoundCase
{
    const char* name;
    kerneltest::Apply KernelsAtWidth::* kernel;
    std::vector<double> inputs;
    double (*reference) (double);
    double relative, absolute; // |error| <= absolute + relative x |reference|
};

std::vector<BoundCase> boundCases()
{
    auto exp = [] (double x) { return std::exp (x); };
    auto log = [] (double x) { return std::log (x); };
    auto decibels = [] (double x) { return 10.0 * std::log10 (x); };
    return {
        { "expCoarse", &KernelsAtWidth::expCoarse, evenlySpread (-708.0, 700.0, 20000), exp, 1e-13, 0.0 },
        { "expFine", &KernelsAtWidth::expFine, evenlySpread (-708.0, 700.0, 20000), exp, 2.2e-13, 0.0 },
        // Below -708 the library's own value, to the last bit.
        { "expFineAnywhere", &KernelsAtWidth::expFineAnywhere, evenlySpread (-745.0, 700.0, 20000), exp, 2.2e-13, 0.0 },
        // The absolute bound of the series and table; the result's own rounding comes on top.
        { "logPositive", &KernelsAtWidth::logPositive, positiveNormals (20000), log, 2.3e-16, 1e-15 },
        { "decibelsOf", &KernelsAtWidth::decibelsOf, positiveNormals (20000), decibels, 1e-15, 4.5e-15 },
        { "softPlus", &KernelsAtWidth::softPlus, evenlySpread (-750.0, 750.0, 20000), softPlusReference, 2.3e-16, 1e-15 },
    };
}
} // namespace

TEST (Kernels, EachStaysWithinItsBoundAtEveryLaneWidth)
{
    for (const auto* width : availableWidths())
        for (const auto& c : boundCases())
        {
            const auto out = run (width->*c.kernel, c.inputs);
            double worst = 0.0;
            for (size_t k = 0; k < out.size(); ++k)
            {
                const double reference = c.reference (c.inputs[k]);
                const double error = std::abs (out[k] - reference);
                ASSERT_LE (error, c.absolute + c.relative * std::abs (reference))
                    << c.name << " at width " << width->width << ", x = " << c.inputs[k] << ": " << out[k] << " for " << reference;
                if (c.kernel == &KernelsAtWidth::expFineAnywhere && c.inputs[k] < -708.0)
                {
                    ASSERT_EQ (out[k], reference) << c.name << " x = " << c.inputs[k];
                }
                worst = std::max (worst, error / std::max (std::abs (reference), 1e-300));
            }
            RecordProperty (std::string (c.name) + "_width" + std::to_string (width->width), std::to_string (worst));
        }
}

TEST (Kernels, ExponentialOfZeroIsExactlyOne)
{
    const std::vector<double> zeros (4, 0.0);
    for (const auto* width : availableWidths())
        for (auto kernel : { &KernelsAtWidth::expCoarse, &KernelsAtWidth::expFine, &KernelsAtWidth::expFineAnywhere })
            for (double e : run (width->*kernel, zeros))
                EXPECT_EQ (e, 1.0) << "width " << width->width;
}

// Lanes never see each other, so any input, even outside a kernel's range (NaN, infinities,
// denormals, negative logarithms), gives the plain width's bits at every width.
TEST (Kernels, EveryWidthGivesThePlainBits)
{
    std::vector<double> in = evenlySpread (-800.0, 800.0, 4000);
    for (double x : positiveNormals (4000))
        in.push_back (x);
    for (double special : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min(), -1.0, 0.0,
                            std::numeric_limits<double>::max(), -std::numeric_limits<double>::max() })
        in.push_back (special);
    while (in.size() % 4 != 0)
        in.push_back (0.5);

    const auto widths = availableWidths();
    for (const auto& c : boundCases())
    {
        const auto plain = run (kerneltest::plainWidth.*c.kernel, in);
        for (const auto* width : widths)
        {
            const auto out = run (width->*c.kernel, in);
            for (size_t k = 0; k < in.size(); ++k)
                // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit for bit on purpose, signed zeros and NaNs included
                ASSERT_EQ (0, std::memcmp (&out[k], &plain[k], sizeof (double)))
                    << c.name << " at width " << width->width << ", x = " << in[k] << ": " << out[k] << " for " << plain[k];
        }
    }
}

#if defined(__x86_64__)
// The lane-by-lane pairs that processors without vector units run outside the kernel sets: every
// operation gives the SSE2 bits, NaNs, infinities, signed zeros and denormals included.
TEST (Kernels, PlainPairsGiveTheVectorBits)
{
    const double specials[] = { 0.0, -0.0, 1.0, -1.5, 1e-310, -1e-310, 3.0e38, -7.25, 1e300,
                                std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(), 0.1, 2.0 };
    std::vector<double> a, b;
    for (double x : specials)
        for (double y : specials)
            a.push_back (x), b.push_back (y);
    for (int i = 0; i < 400; ++i)
        a.push_back (std::sin (i * 0.7) * 100.0), b.push_back (std::cos (i * 1.3) * 100.0);
    if (a.size() % 2 != 0)
        a.push_back (0.5), b.push_back (-0.5);

    const int count = static_cast<int> (a.size());
    std::vector<double> plain (a.size() / 2 * kerneltest::pairOutputs, 0.0), vector = plain;
    kerneltest::plainPairOperations (a.data(), b.data(), count, plain.data());
    kerneltest::vectorPairOperations (a.data(), b.data(), count, vector.data());
    for (size_t k = 0; k < plain.size(); ++k)
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit for bit on purpose, signed zeros and NaNs included
        ASSERT_EQ (0, std::memcmp (&plain[k], &vector[k], sizeof (double)))
            << "output " << k % kerneltest::pairOutputs << " of pair " << k / kerneltest::pairOutputs << ": " << plain[k] << " for " << vector[k];
}
#endif
