// processBlock must neither allocate nor lock. This binary replaces the global allocation
// functions and pthread's locking calls with counting versions that are armed around the call.
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <new>
#include <pthread.h>

extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void* __libc_memalign (size_t, size_t);
extern "C" void __libc_free (void*);

namespace
{
std::atomic<bool> armed { false };
std::atomic<int> allocations { 0 };
std::atomic<int> locks { 0 };

void noteAllocation() noexcept
{
    if (armed.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);
}

void noteLock() noexcept
{
    if (armed.load (std::memory_order_relaxed))
        locks.fetch_add (1, std::memory_order_relaxed);
}

template <typename Fn>
Fn nextSymbol (const char* name)
{
    return reinterpret_cast<Fn> (dlsym (RTLD_NEXT, name));
}

using MutexFn = int (*) (pthread_mutex_t*);
using RwFn = int (*) (pthread_rwlock_t*);
using SpinFn = int (*) (pthread_spinlock_t*);

// Resolved while the program starts, long before anything is armed.
const MutexFn realMutexLock = nextSymbol<MutexFn> ("pthread_mutex_lock");
const MutexFn realMutexTryLock = nextSymbol<MutexFn> ("pthread_mutex_trylock");
const RwFn realReadLock = nextSymbol<RwFn> ("pthread_rwlock_rdlock");
const RwFn realWriteLock = nextSymbol<RwFn> ("pthread_rwlock_wrlock");
const SpinFn realSpinLock = nextSymbol<SpinFn> ("pthread_spin_lock");

struct Armed
{
    Armed()
    {
        allocations = 0;
        locks = 0;
        armed = true;
    }

    ~Armed() { armed = false; }
};
} // namespace

extern "C"
{
void* malloc (size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, size_t size)
{
    noteAllocation();
    return __libc_realloc (pointer, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    noteAllocation();
    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : ENOMEM;
}

void free (void* pointer)
{
    __libc_free (pointer);
}

int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    noteLock();
    return realMutexLock (mutex);
}

int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    noteLock();
    return realMutexTryLock (mutex);
}

int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
{
    noteLock();
    return realReadLock (lock);
}

int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
{
    noteLock();
    return realWriteLock (lock);
}

int pthread_spin_lock (pthread_spinlock_t* lock)
{
    noteLock();
    return realSpinLock (lock);
}
}

void* operator new (size_t size)
{
    noteAllocation();
    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (size_t size) { return operator new (size); }
void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}
void* operator new[] (size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, size_t) noexcept { __libc_free (p); }

using namespace tessock_test;

TEST (TessockRealtime, TheCountersSeeAllocationsAndLocks)
{
    std::mutex mutex;
    juce::CriticalSection section;
    int* value = nullptr;
    void* block = nullptr;

    {
        Armed arm;
        value = new int (3);
        block = std::malloc (100);
        mutex.lock();
        mutex.unlock();
        const juce::ScopedLock lock (section);
    }

    EXPECT_GE (allocations.load(), 2);
    EXPECT_GE (locks.load(), 2);
    delete value;
    std::free (block);
}

TEST (TessockRealtime, ProcessBlockNeitherAllocatesNorLocks)
{
    TessockProcessor processor;
    ScriptedPlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    auto* squeeze = processor.parameters.getParameter ("squeeze");

    // A state with a new seed and a learned part, so the reseed and the hand-over run armed.
    auto saved = savedXml (processor);
    saved->setAttribute ("noiseSeed", "18446744073709551557");
    saved->setAttribute ("partLevelDb", -14.0);
    saved->setAttribute ("partSeconds", 6.0);
    saved->setAttribute ("partMatchDb", 0.5);
    const auto state = binaryOf (*saved);

    for (int block = 0; block < 64; ++block)
    {
        squeeze->setValueNotifyingHost ((float) ((block * 7) % 11) / 10.0f);
        playHead.playing = block % 5 != 4;
        playHead.timeInSamples = block % 9 == 3 ? (juce::int64) 96000 : (juce::int64) block * 512;

        if (block == 20 || block == 41)
            processor.setStateInformation (state.getData(), (int) state.getSize());

        for (int i = 0; i < 512; ++i)
        {
            const auto x = (float) std::sin ((block * 512 + i) * 0.031) * (block % 3 == 0 ? 0.9f : 0.01f);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, -x);
        }

        {
            Armed arm;
            processor.processBlock (buffer, midi);
        }

        ASSERT_EQ (allocations.load(), 0) << "block " << block;
        ASSERT_EQ (locks.load(), 0) << "block " << block;
    }

    EXPECT_EQ (processor.blockCounter.load(), 64);
}
