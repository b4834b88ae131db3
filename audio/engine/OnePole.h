// One-pole smoothing coefficient for a time constant: y += (x - y) x coefficient.
#pragma once

#include <cmath>

namespace tessock::engine
{
inline double onePoleCoefficient (double seconds, double sampleRate)
{
    return -std::expm1 (-1.0 / (seconds * sampleRate));
}

} // namespace tessock::engine
