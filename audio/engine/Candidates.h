// The loudness match's candidate thresholds: candidate i stands for -2 i dB.
#pragma once

namespace candidates
{
inline constexpr int count = 19;
/** The per-sample arrays carry one spare lane so candidates go through in groups of four. */
inline constexpr int padded = 20;
inline constexpr int top = count - 1;
/** Samples per step of the slow averages (a power of two: the step's mean divides exactly). */
inline constexpr int stepLength = 32;

/** 2 i for each candidate: its target reduction is 0.75 max (level + 2 i, 0). */
alignas (32) inline constexpr double twiceIndex[padded] = { 0, 2, 4, 6, 8, 10, 12, 14, 16, 18,
                                                           20, 22, 24, 26, 28, 30, 32, 34, 36, 38 };
inline constexpr double dbToNeper = 0.23025850929940458; // ln(10) / 10: 10^(-R/10) = exp(-R dbToNeper)
} // namespace candidates
