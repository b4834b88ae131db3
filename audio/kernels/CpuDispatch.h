// Which lane width the fast loops may use: the widest the processor has (4 with AVX2, 2 with SSE2,
// else 1), capped for tests and measurements. Read when an engine or editor is prepared, not per block.
#pragma once

namespace tessock::kernels::cpudispatch
{
/** 4, 2 or 1: the widest lanes the processor runs, within the cap. */
int laneWidth() noexcept;

/** True when the 256-bit loops may run (laneWidth() is 4). */
bool wideVectors() noexcept;

/** Caps the lane width (1, 2 or 4) from the next prepare on; tests use it to run the plain kernels
    on any processor. */
void limitLaneWidth (int widest) noexcept;

/** The cap last set (4 when none). */
int laneWidthLimit() noexcept;

/** Caps the width at 2 (the baseline x86-64 path) or lifts the cap. */
void forceBaseline (bool force) noexcept;
} // namespace tessock::kernels::cpudispatch
