// K-weighting coefficients for the actual sample rate, and the filter's design.
#include "KWeighting.h"

#include <cmath>

namespace tessock::engine
{
namespace kweighting
{
// Turns a sample rate into the two K-weighting biquads by the bilinear transform, with a0 divided
// out of the feedback terms. KWeighting::design() stores both and clears the delays, so
// redesigning drops the filter history.
BiquadCoefficients shelf (double rate)
{
    const double k = std::tan (5284.078578647628 / rate);   // pi x 1681.974450955533 Hz
    const double vh = std::pow (10.0, 0.19999219269866736); // +3.999843853973347 dB
    const double vb = std::pow (vh, 0.4996667741545416);
    const double q = 0.7071752369554196;
    const double a0 = 1.0 + k / q + k * k;
    BiquadCoefficients c;
    // These numerators give a gain of exactly 1 at DC and vh, about 1.585, at Nyquist.
    c.b0 = (vh + vb * k / q + k * k) / a0;
    c.b1 = 2.0 * (k * k - vh) / a0;
    c.b2 = (vh - vb * k / q + k * k) / a0;
    c.a1 = 2.0 * (k * k - 1.0) / a0;
    c.a2 = (1.0 - k / q + k * k) / a0;
    return c;
}

BiquadCoefficients highPass (double rate)
{
    const double k = std::tan (119.8061151453059 / rate); // pi x 38.13547087602444 Hz
    const double q = 0.5003270373238773;
    const double d = 1.0 + k / q + k * k;
    BiquadCoefficients c;
    // Left undivided by d, as in BS.1770's own table, so the gain at Nyquist is d, about 1.005 at
    // 48 kHz.
    c.b0 = 1.0;
    c.b1 = -2.0;
    c.b2 = 1.0;
    c.a1 = 2.0 * (k * k - 1.0) / d;
    c.a2 = (1.0 - k / q + k * k) / d;
    return c;
}
} // namespace kweighting

void KWeighting::design (double rate)
{
    stage1 = kweighting::shelf (rate);
    stage2 = kweighting::highPass (rate);
    for (auto& channel : filterState)
        for (auto& value : channel)
            value = 0.0;
}

} // namespace tessock::engine
