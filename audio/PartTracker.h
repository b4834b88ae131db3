// Learns the level of the current musical part from 50 ms windows and declares new parts.
#pragma once

#include <cmath>

class PartTracker
{
public:
    /** Smoothing and window length for a rate; what was learned stays. */
    void prepare (double sampleRate);

    /** One sample of the channel-averaged mean square; returns true when a new part begins. */
    bool addSample (double meanSquare) noexcept
    {
        bool newPart = false;

        windowSum += std::isfinite (meanSquare) ? meanSquare : 0.0;
        if (++windowCount >= windowLength)
            newPart = completeWindow();

        if (! (smoothedPartDb == partDb))
        {
            if (std::abs (smoothedPartDb - partDb) < 0.001)
                smoothedPartDb = partDb;
            else
                smoothedPartDb += (partDb - smoothedPartDb) * smoothCoef;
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
