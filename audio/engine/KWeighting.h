// The two stages of loudness K-weighting (ITU-R BS.1770), designed for any sample rate from their
// analogue prototypes. Shared by the engine's loudness match and the renderer's meter.
#pragma once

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
