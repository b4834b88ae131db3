// Whether the engine's hot loops may use the 256-bit variants; they give bit-identical results.
#pragma once

namespace cpudispatch
{
/** True when the processor has AVX2 and the baseline path is not forced. */
bool wideVectors() noexcept;

/** Forces the baseline path (for comparisons and measurements); takes effect at the next prepare. */
void forceBaseline (bool force) noexcept;
} // namespace cpudispatch
