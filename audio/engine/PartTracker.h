// Learns the level of the current musical part from 50 ms windows and declares new parts.
#pragma once

#include <cmath>

namespace tessock::engine
{
class PartTracker
{
public:
    /** Smoothing and window length for a rate; what was learned stays. */
    void prepare (double sampleRate);

    /** One sample of the channel-averaged mean square; returns true when a new part begins. */
    bool addSample (double meanSquare) noexcept
    {
        Running running = begin();
        const bool newPart = add (running, meanSquare);
        end (running);
        return newPart;
    }

    /** What changes every sample, held by a caller between begin() and end() so that a loop of
        add() calls keeps it in registers. */
    struct Running
    {
        double windowSum, smoothedPartDb, partDb;
        int windowCount;
    };

    Running begin() const noexcept { return { windowSum, smoothedPartDb, partDb, windowCount }; }
    void end (const Running& r) noexcept { windowSum = r.windowSum, smoothedPartDb = r.smoothedPartDb, windowCount = r.windowCount; }

    /** addSample on the running state; a caller that knows the value is finite can leave out
        the test. */
    template <bool mayBeNonFinite = true>
    bool add (Running& r, double meanSquare) noexcept
    {
        bool newPart = false;

        if constexpr (mayBeNonFinite)
            r.windowSum += std::isfinite (meanSquare) ? meanSquare : 0.0;
        else
            r.windowSum += meanSquare;
        if (++r.windowCount >= windowLength)
        {
            windowSum = r.windowSum, windowCount = r.windowCount;
            newPart = completeWindow();
            r.windowSum = windowSum, r.windowCount = windowCount, r.partDb = partDb;
        }

        if (! (r.smoothedPartDb == r.partDb))
        {
            if (std::abs (r.smoothedPartDb - r.partDb) < 0.001)
                r.smoothedPartDb = r.partDb;
            else
                r.smoothedPartDb += (r.partDb - r.smoothedPartDb) * smoothCoef;
        }
        return newPart;
    }

    /** Adopts a saved part (level clamped to -80..6 dB, seconds to at most 10). */
    void restore (float levelDb, double seconds) noexcept;

    double partDb = -18.0;
    double smoothedPartDb = -18.0;
    double smoothCoef = 0.0;
    double partPower = 0.015848931924611134;
    double partSeconds = 0.0;
    double windowSum = 0.0;
    double fastPower = 0.0;
    double changeEvidence = 0.0;
    int windowLength = 2205;
    int windowCount = 0;

private:
    bool completeWindow() noexcept;
};

} // namespace tessock::engine
