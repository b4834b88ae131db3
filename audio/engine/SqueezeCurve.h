// The squeeze's compressor curve: where its threshold goes and how hard the reduction bites.
#pragma once

namespace tessock::engine::curve
{
/** How far the threshold falls below 0 dB at full squeeze: at squeeze s it sits at -thresholdRangeDb s. */
inline constexpr double thresholdRangeDb = 36.0;
/** The compression ratio above the threshold. */
inline constexpr double ratio = 4.0;
/** dB of reduction for each dB above the threshold. */
inline constexpr double reductionSlope = 1.0 - 1.0 / ratio;
/** The loudness match's candidate thresholds lie this far apart: candidate i stands for -gridDb i. */
inline constexpr double gridDb = 2.0;
/** How much more reduction a candidate one grid step lower holds, well above both thresholds. */
inline constexpr double reductionPerStepDb = gridDb * reductionSlope;

static_assert (reductionSlope == 0.75 && reductionPerStepDb == 1.5);
} // namespace tessock::engine::curve
