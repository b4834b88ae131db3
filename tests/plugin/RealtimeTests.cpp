// processBlock must neither allocate nor lock. This binary links the allocation counter and
// replaces pthread's locking calls with counting versions; both are armed around the call.
#include "ProcessorTestSupport.h"
#include "CpuDispatch.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>

// The lock counter wraps pthread's locking calls, found with dlsym; Windows locks go through
// kernel32 (critical sections, SRW locks), which a program cannot interpose portably, so there
// only allocations are counted.
#if defined(__linux__)
 #define TESSOCK_COUNT_LOCKS 1
 #include <dlfcn.h>
 #include <pthread.h>
#else
 #define TESSOCK_COUNT_LOCKS 0
#endif

using tessock::TessockProcessor;

namespace
{
std::atomic<bool> locksArmed { false };
std::atomic<int> locks { 0 };

struct Armed
{
    Armed()
    {
        locks = 0;
        locksArmed = true;
        allocationcounter::arm();
    }

    ~Armed()
    {
        allocationcounter::disarm();
        locksArmed = false;
    }
};

void* volatile escaped = nullptr; // keeps the compiler from eliding counted allocations

int allocations() { return allocationcounter::allocations(); }
int frees() { return allocationcounter::frees(); }

#if TESSOCK_COUNT_LOCKS
void noteLock() noexcept
{
    if (locksArmed.load (std::memory_order_relaxed))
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
#endif
} // namespace

#if TESSOCK_COUNT_LOCKS
extern "C"
{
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
#endif

using namespace tessock_test;

TEST (TessockRealtime, TheAllocationCounterSeesAllocations)
{
    int* value = nullptr;
    void* block = nullptr;

    {
        Armed arm;
        value = new int (3);
        block = std::malloc (100);
        escaped = value;
        escaped = block;
    }

    EXPECT_GE (allocations(), 2);
    delete value;
    std::free (block);
}

TEST (TessockRealtime, TheLockCounterSeesLocks)
{
    if (! TESSOCK_COUNT_LOCKS)
        GTEST_SKIP() << "locks are counted on Linux only: Windows has no portable hook for its locking calls";

    std::mutex mutex;
    juce::CriticalSection section;

    {
        Armed arm;
        mutex.lock();
        mutex.unlock();
        const juce::ScopedLock lock (section);
    }

    EXPECT_GE (locks.load(), 2);
}

// On every kernel set the processor has (each engine picks its set when prepared).
class TessockRealtimeKernels : public testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        tessock::kernels::cpudispatch::limitLaneWidth (4);
        if (tessock::kernels::cpudispatch::laneWidth() < GetParam())
            GTEST_SKIP() << "this processor has no " << GetParam() << "-lane kernels";
        tessock::kernels::cpudispatch::limitLaneWidth (GetParam());
    }

    void TearDown() override { tessock::kernels::cpudispatch::limitLaneWidth (4); }
};

INSTANTIATE_TEST_SUITE_P (LaneWidths, TessockRealtimeKernels, testing::Values (1, 2, 4),
                          [] (const testing::TestParamInfo<int>& width) { return "lanes" + std::to_string (width.param); });

TEST_P (TessockRealtimeKernels, ProcessBlockNeitherAllocatesNorLocks)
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

        ASSERT_EQ (allocations(), 0) << "block " << block;
        ASSERT_EQ (frees(), 0) << "block " << block;
        ASSERT_EQ (locks.load(), 0) << "block " << block;
    }

    EXPECT_EQ (processor.blockCounter.load(), 64);
}
