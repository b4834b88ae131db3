// The squeeze's per-sample passes again, compiled with -mavx2 and run only where the processor has
// it: VEX encoding, and with -ffp-contract=off no fused multiply-adds, so every sample rounds as
// in the baseline passes.
#include "SqueezeEnginePasses.h"

namespace tessock::engine
{
TESSOCK_DEFINE_PASSES (widePasses);

} // namespace tessock::engine
