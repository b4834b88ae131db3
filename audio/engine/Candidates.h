// The loudness match's candidate thresholds: candidate i stands for -curve::gridDb i dB.
#pragma once

#include <array>
#include <cstddef>

#include "SqueezeCurve.h"

namespace tessock::engine::candidates
{
inline constexpr int count = 19;
/** The per-sample arrays carry one spare lane so candidates go through in groups of four. */
inline constexpr int padded = 20;
inline constexpr int top = count - 1;
/** Samples per step of the slow averages (a power of two: the step's mean divides exactly). */
inline constexpr int stepLength = 32;

/** How far below 0 dB each candidate's threshold lies: its target reduction is
    curve::reductionSlope max (level + offsetDb[i], 0). */
alignas (32) inline constexpr std::array<double, padded> offsetTable = [] {
    std::array<double, padded> offsets {};
    for (std::size_t i = 0; i < offsets.size(); ++i)
        offsets[i] = curve::gridDb * static_cast<double> (i);
    return offsets;
}();
inline constexpr const double* offsetDb = offsetTable.data();
inline constexpr double dbToNeper = 0.23025850929940458; // ln(10) / 10: 10^(-R/10) = exp(-R dbToNeper)
} // namespace tessock::engine::candidates
