// Part level from gated 50 ms windows, with a slow evidence count for part changes.
#include "PartTracker.h"
#include "OnePole.h"

#include <algorithm>
#include <cmath>

namespace tessock::engine
{
// Averages each 50 ms window's power, ignores it at or below -60 dB, and otherwise feeds a fast
// average and the part's running mean. When the fast average stays over 6 dB from the part level,
// evidence builds until it replaces that level.
void PartTracker::prepare (double sampleRate)
{
    smoothCoef = onePoleCoefficient (0.5, sampleRate);
    windowLength = std::max (1, static_cast<int> (std::lround (0.05 * sampleRate)));
    windowSum = 0.0;
    windowCount = 0;
}

bool PartTracker::completeWindow() noexcept
{
    const double w = windowSum / windowCount;
    windowSum = 0.0;
    windowCount = 0;
    const double wDb = 10.0 * std::log10 (w + 1e-30);
    if (! (wDb > -60.0))
        return false;

    bool newPart = false;
    fastPower = fastPower > 0.0 ? fastPower + (w - fastPower) * 0.05 : w;
    const double fastDb = 10.0 * std::log10 (fastPower + 1e-30);

    // Louder adds 0.15 per window and reaches 3 in about 1 s; quieter adds 0.01875 and takes about
    // 8 s.
    if (partSeconds > 0.0 && std::abs (fastDb - partDb) > 6.0)
        changeEvidence += fastDb > partDb ? 3.0 * 0.05 : 0.375 * 0.05;
    else
        changeEvidence = std::max (changeEvidence - 0.05, 0.0);

    if (changeEvidence >= 3.0)
    {
        partPower = fastPower;
        partSeconds = 0.05;
        partDb = fastDb;
        changeEvidence = 0.0;
        newPart = true;
    }

    if (! (partSeconds > 0.0) || wDb > partDb - 20.0)
    {
        partSeconds = std::min (10.0, partSeconds + 0.05);
        // The first window weighs 0.05 / 0.05 = 1 and replaces the default power; at the 10 s cap
        // the weight stays 0.005.
        partPower += (w - partPower) * (0.05 / partSeconds);
        partDb = 10.0 * std::log10 (partPower + 1e-30);
    }
    return newPart;
}

void PartTracker::restore (float levelDb, double seconds) noexcept
{
    const double level = std::clamp (static_cast<double> (levelDb), -80.0, 6.0);
    // Equal levels leave add() nothing to glide.
    partDb = smoothedPartDb = level;
    partPower = std::pow (10.0, level / 10.0);
    partSeconds = std::min (seconds, 10.0);
}

} // namespace tessock::engine
