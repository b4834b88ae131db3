// Proves that the engine's audio path never allocates or frees: the program links the
// allocation counter, which replaces the global allocation functions.
#include "audio/engine/SqueezeEngine.h"
#include "DrumSignal.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

using tessock::engine::SqueezeEngine;

namespace counter = allocationcounter;

namespace
{
void* volatile escaped = nullptr; // keeps the compiler from eliding the counted pairs
}

TEST (EngineAllocation, CounterSeesAllocations)
{
    if (! counter::counting())
        GTEST_SKIP() << "allocation counting is off under sanitizers";
    counter::arm();
    auto* p = new int (3);
    void* q = std::malloc (16);
    escaped = p;
    escaped = q;
    std::free (q);
    delete p;
    counter::disarm();
    EXPECT_EQ (counter::allocations(), 2);
    EXPECT_EQ (counter::frees(), 2);
}

TEST (EngineAllocation, ProcessNeitherAllocatesNorFrees)
{
    if (! counter::counting())
        GTEST_SKIP() << "allocation counting is off under sanitizers";
    constexpr double rate = 48000.0;
    const auto drums = drumsignal::make (rate, 4.0, 0.0, 21);
    std::vector<float> left = drums.left, right = drums.right;
    left[5000] = std::numeric_limits<float>::quiet_NaN();
    right[9000] = std::numeric_limits<float>::infinity();

    SqueezeEngine engine;
    engine.setSqueeze (1.0);
    engine.prepare (rate, 1234);
    engine.restorePart (-12.0f, 3.0, 1.5f);

    int calls = 0;
    int64_t position = 0;
    const int total = static_cast<int> (left.size());
    const int sizes[] = { 512, 0, 1, 333, 4096 };
    for (int i = 0, done = 0; done < total; ++i)
    {
        const int n = std::min (sizes[i % 5], total - done);
        float* channels[2] = { left.data() + done, right.data() + done };
        if (i == 7)
            engine.reseed (99); // a sync on the audio path
        if (i == 9)
            position += 48000; // a jump of the timeline
        engine.setSqueeze (i % 3 == 0 ? 0.2 : 0.9);
        counter::arm();
        engine.process (channels, i % 4 == 3 ? 1 : 2, n, position);
        counter::disarm();
        calls += counter::allocations() + counter::frees();
        done += n;
        position += n;
    }
    EXPECT_EQ (calls, 0);
}
