// Compiled on its own with only the engine's include roots (see CMakeLists.txt): the control must
// compile, each of the others must not.
#include "SqueezeEngine.h"

#if defined(INCLUDE_CHECK_juce)
 #include <juce_core/juce_core.h>
#elif defined(INCLUDE_CHECK_processor)
 #include "audio/TessockProcessor.h"
#endif

using tessock::engine::SqueezeEngine;

int main()
{
    SqueezeEngine engine;
    return engine.getBlockPeakReductionDb() == 0.0f ? 0 : 1;
}
