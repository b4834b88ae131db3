// Proves that the engine's audio path never allocates or frees: the global allocation
// functions are replaced here and count calls while armed.
#include "audio/engine/SqueezeEngine.h"
#include "DrumSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

// Sanitizers bring their own allocator; the counting replacement would fight it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TESSOCK_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TESSOCK_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef TESSOCK_COUNT_ALLOCATIONS
#define TESSOCK_COUNT_ALLOCATIONS 1
#endif

#if TESSOCK_COUNT_ALLOCATIONS

extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void __libc_free (void*);

namespace
{
std::atomic<bool> armed { false };
std::atomic<int> calls { 0 };

void note()
{
    if (armed.load (std::memory_order_relaxed))
        calls.fetch_add (1, std::memory_order_relaxed);
}

void* allocate (size_t size)
{
    note();
    if (void* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

extern "C" void* malloc (size_t size)
{
    note();
    return __libc_malloc (size);
}
extern "C" void* calloc (size_t count, size_t size)
{
    note();
    return __libc_calloc (count, size);
}
extern "C" void* realloc (void* p, size_t size)
{
    note();
    return __libc_realloc (p, size);
}
extern "C" void free (void* p)
{
    if (p != nullptr)
        note();
    __libc_free (p);
}

void* operator new (size_t size) { return allocate (size); }
void* operator new[] (size_t size) { return allocate (size); }
void* operator new (size_t size, const std::nothrow_t&) noexcept { note(); return __libc_malloc (size == 0 ? 1 : size); }
void* operator new[] (size_t size, const std::nothrow_t&) noexcept { note(); return __libc_malloc (size == 0 ? 1 : size); }
void operator delete (void* p) noexcept { free (p); }
void operator delete[] (void* p) noexcept { free (p); }
void operator delete (void* p, size_t) noexcept { free (p); }
void operator delete[] (void* p, size_t) noexcept { free (p); }
#else
namespace
{
std::atomic<bool> armed { false };
std::atomic<int> calls { 0 };
} // namespace
#endif

TEST (EngineAllocation, CounterSeesAllocations)
{
    if (! TESSOCK_COUNT_ALLOCATIONS)
        GTEST_SKIP() << "allocation counting is off under sanitizers";
    calls = 0;
    armed = true;
    auto* p = new int (3);
    void* q = std::malloc (16);
    armed = false;
    std::free (q);
    delete p;
    EXPECT_EQ (calls.load(), 2);
}

TEST (EngineAllocation, ProcessNeitherAllocatesNorFrees)
{
    if (! TESSOCK_COUNT_ALLOCATIONS)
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

    calls = 0;
    int64_t position = 0;
    const int total = static_cast<int> (left.size());
    const int sizes[] = { 512, 0, 1, 333, 4096 };
    for (int i = 0, done = 0; done < total; ++i)
    {
        const int n = std::min (sizes[i % 5], total - done);
        float* channels[2] = { left.data() + done, right.data() + done };
        if (i == 7)
            engine.reseed (99);        // a sync on the audio path
        if (i == 9)
            position += 48000;         // a jump of the timeline
        engine.setSqueeze (i % 3 == 0 ? 0.2 : 0.9);
        armed = true;
        engine.process (channels, i % 4 == 3 ? 1 : 2, n, position);
        armed = false;
        done += n;
        position += n;
    }
    EXPECT_EQ (calls.load(), 0);
}
