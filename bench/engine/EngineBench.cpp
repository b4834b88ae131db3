// Throughput of SqueezeEngine::process, stereo 48 kHz, blocks of 512, after the engine has
// learned the part (steady state), on each kernel set: four lanes (AVX2), two (SSE2) and the plain
// one that processors without vector units run. Counters: frames per second and the realtime factor.
#include "audio/kernels/CpuDispatch.h"
#include "audio/engine/SqueezeEngine.h"
#include "audio/DrumSignal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>
#include <xmmintrin.h>
#include <pmmintrin.h>

using tessock::engine::SqueezeEngine;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// The host processes with denormals flushed; so does the benchmark.
struct FlushDenormals
{
    unsigned int saved = _mm_getcsr();
    FlushDenormals() { _mm_setcsr (saved | 0x8040); }
    ~FlushDenormals() { _mm_setcsr (saved); }
};

void run (benchmark::State& state, double squeeze, bool silent, int laneWidth = 4)
{
    tessock::kernels::cpudispatch::limitLaneWidth (laneWidth);
    FlushDenormals flush;
    const auto source = silent ? drumsignal::Stereo { std::vector<float> (static_cast<size_t> (rate * 8), 0.0f),
                                                      std::vector<float> (static_cast<size_t> (rate * 8), 0.0f) }
                               : drumsignal::make (rate, 8.0, 0.0, 5);
    const int length = static_cast<int> (source.left.size()) / blockSize * blockSize;
    std::vector<float> left (blockSize), right (blockSize);
    float* channels[2] = { left.data(), right.data() };

    SqueezeEngine engine;
    engine.setSqueeze (squeeze);
    engine.prepare (rate, 1);
    int64_t position = 0;
    auto block = [&] {
        const auto offset = static_cast<size_t> (position % length);
        std::copy_n (source.left.begin() + offset, blockSize, left.begin());
        std::copy_n (source.right.begin() + offset, blockSize, right.begin());
        engine.process (channels, 2, blockSize, position);
        position += blockSize;
    };
    // Learn the part and fill the loudness analysis first.
    for (int i = 0; i < static_cast<int> (12 * rate / blockSize); ++i)
        block();

    for (auto _ : state)
    {
        block();
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
    }
    const double frames = static_cast<double> (state.iterations()) * blockSize;
    state.SetItemsProcessed (static_cast<int64_t> (frames));
    state.counters["ns_per_frame"] = benchmark::Counter (frames * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter (frames / rate, benchmark::Counter::kIsRate);
    tessock::kernels::cpudispatch::limitLaneWidth (4);
}

void BM_EngineSilence (benchmark::State& state) { run (state, 0.4, true); }
void BM_EngineDrumsSqueeze40 (benchmark::State& state) { run (state, 0.4, false); }
void BM_EngineDrumsSqueeze100 (benchmark::State& state) { run (state, 1.0, false); }
// The same with the 256-bit loops off, as on a processor without AVX2.
void BM_EngineDrumsSqueeze100Baseline (benchmark::State& state) { run (state, 1.0, false, 2); }
// The plain kernels, as on a processor without SSE2 or AVX2.
void BM_EngineDrumsSqueeze100Plain (benchmark::State& state) { run (state, 1.0, false, 1); }
} // namespace

BENCHMARK (BM_EngineSilence);
BENCHMARK (BM_EngineDrumsSqueeze40);
BENCHMARK (BM_EngineDrumsSqueeze100);
BENCHMARK (BM_EngineDrumsSqueeze100Baseline);
BENCHMARK (BM_EngineDrumsSqueeze100Plain);
BENCHMARK_MAIN();
