// The Squeeze parameter as the processor declares it and the editors show it: its id, name,
// range, step, default and the knob's sweep. Free of JUCE so the scene model may use it too.
#pragma once

namespace tessock
{
struct SqueezeParameterInfo
{
    static constexpr const char* id = "squeeze";
    static constexpr int version = 1;
    static constexpr const char* name = "Squeeze";
    static constexpr float minimum = 0.0f, maximum = 100.0f, step = 0.1f, defaultValue = 40.0f;

    /** The knob turns through sweepDegrees, its middle straight up: the minimum sits
        halfSweepDegrees to the left of it, the maximum as far to the right. */
    static constexpr float sweepDegrees = 270.0f;
    static constexpr float halfSweepDegrees = sweepDegrees / 2.0f;
    /** The same sweep as a rotary slider takes it: angles clockwise from straight up, in units
        of pi, the start one turn on so the end lies beyond it. */
    static constexpr float sweepStartInPi = 2.0f - halfSweepDegrees / 180.0f;
    static constexpr float sweepEndInPi = 2.0f + halfSweepDegrees / 180.0f;
};

static_assert (SqueezeParameterInfo::halfSweepDegrees == 135.0f && SqueezeParameterInfo::sweepStartInPi == 1.25f
               && SqueezeParameterInfo::sweepEndInPi == 2.75f);

} // namespace tessock
