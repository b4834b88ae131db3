// Fixed workload for instruction counts: learns the part on loud drums at full squeeze, then runs
// measuredBlocks(), the function to collect under callgrind (--toggle-collect=measuredBlocks*).
// Arguments: block count (1000), and "baseline" to turn the 256-bit loops off or "plain" for the
// plain kernels.
#include "audio/kernels/CpuDispatch.h"
#include "audio/engine/SqueezeEngine.h"
#include "audio/DrumSignal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <xmmintrin.h>

using tessock::engine::SqueezeEngine;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

struct Runner
{
    drumsignal::Stereo source = drumsignal::make (rate, 8.0, 0.0, 5);
    int length = static_cast<int> (source.left.size()) / blockSize * blockSize;
    std::vector<float> left = std::vector<float> (blockSize), right = std::vector<float> (blockSize);
    SqueezeEngine engine;
    int64_t position = 0;
    float sink = 0.0f;

    void block()
    {
        const auto offset = static_cast<size_t> (position % length);
        std::copy_n (source.left.begin() + offset, blockSize, left.begin());
        std::copy_n (source.right.begin() + offset, blockSize, right.begin());
        float* channels[2] = { left.data(), right.data() };
        engine.process (channels, 2, blockSize, position);
        sink += left[0];
        position += blockSize;
    }
};
} // namespace

__attribute__ ((noinline)) void measuredBlocks (Runner& r, int blocks)
{
    for (int i = 0; i < blocks; ++i)
        r.block();
}

int main (int argc, char** argv)
{
    _mm_setcsr (_mm_getcsr() | 0x8040);
    const int blocks = argc > 1 ? std::atoi (argv[1]) : 1000;
    const char mode = argc > 2 ? argv[2][0] : 'w';
    tessock::kernels::cpudispatch::limitLaneWidth (mode == 'b' ? 2 : (mode == 'p' ? 1 : 4));
    Runner r;
    r.engine.setSqueeze (1.0);
    r.engine.prepare (rate, 1);
    for (int i = 0; i < static_cast<int> (12 * rate / blockSize); ++i)
        r.block();
    measuredBlocks (r, blocks);
    std::printf ("frames %d sink %g\n", blocks * blockSize, static_cast<double> (r.sink));
}
