// The part of Google Benchmark's interface the engine benchmark uses, for builds that have no
// Google Benchmark (the mingw-w64 cross build, run under Wine). Each benchmark runs in rounds of
// doubling iterations until one round takes at least half a second of wall time, as the library
// does; the last round's figures are printed in the library's console layout.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace benchmark
{
struct Counter
{
    enum Flags
    {
        kDefaults = 0,
        kIsRate = 1,
        kInvert = 2
    };
    Counter (double v = 0, int f = kDefaults) : value (v), flags (f) {}
    double value;
    int flags;
};

class State
{
public:
    explicit State (int64_t n) : wanted (n) {}

    struct Iterator
    {
        State* state;
        int64_t left;
        bool operator!= (const Iterator&) const
        {
            if (left > 0)
                return true;
            state->stop = std::chrono::steady_clock::now();
            return false;
        }
        void operator++() { --left; }
        int operator*() const { return 0; }
    };

    Iterator begin()
    {
        start = std::chrono::steady_clock::now();
        return { this, wanted };
    }
    Iterator end() { return { this, 0 }; }

    int64_t iterations() const { return wanted; }
    void SetItemsProcessed (int64_t n) { items = n; }
    double seconds() const { return std::chrono::duration<double> (stop - start).count(); }

    std::map<std::string, Counter> counters;
    int64_t items = 0;

private:
    int64_t wanted;
    std::chrono::steady_clock::time_point start, stop;
};

template <typename T>
inline void DoNotOptimize (T const& value) { asm volatile ("" : : "r,m"(value) : "memory"); }
inline void ClobberMemory() { asm volatile ("" : : : "memory"); }

namespace internal
{
struct Entry
{
    const char* name;
    void (*fn) (State&);
};

inline std::vector<Entry>& registry()
{
    static std::vector<Entry> entries;
    return entries;
}

inline int add (const char* name, void (*fn) (State&))
{
    registry().push_back ({ name, fn });
    return 0;
}

inline int runAll()
{
    std::printf ("%-40s %13s %12s  %s\n", "Benchmark", "Time", "Iterations", "UserCounters...");
    for (const auto& entry : registry())
    {
        for (int64_t n = 1;; n *= 2)
        {
            State state (n);
            entry.fn (state);
            const double s = state.seconds();
            if (s < 0.5 && n < (int64_t (1) << 40))
                continue;
            std::printf ("%-40s %10.0f ns %12lld ", entry.name, s * 1e9 / (double) n, (long long) n);
            for (const auto& [key, counter] : state.counters)
            {
                double v = counter.value;
                if (counter.flags & Counter::kIsRate)
                    v /= s;
                if (counter.flags & Counter::kInvert)
                    v = 1.0 / v;
                std::printf (" %s=%.4g", key.c_str(), v);
            }
            std::printf ("\n");
            break;
        }
    }
    return 0;
}
} // namespace internal
} // namespace benchmark

#define TESSOCK_BENCH_CONCAT2(a, b) a##b
#define TESSOCK_BENCH_CONCAT(a, b) TESSOCK_BENCH_CONCAT2 (a, b)
#define BENCHMARK(fn) static const int TESSOCK_BENCH_CONCAT (registered_, __LINE__) = ::benchmark::internal::add (#fn, fn)
#define BENCHMARK_MAIN() \
    int main() { return ::benchmark::internal::runAll(); }
