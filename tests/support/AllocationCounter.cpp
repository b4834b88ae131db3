// The replacements behind AllocationCounter.h. The real functions are glibc's __libc_* entry
// points on Linux and the C runtime's functions reached as __real_* through --wrap on Windows.
#include "AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define TESSOCK_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  // __has_feature gets a nested #if of its own because a compiler without it could not parse the
  // call, even behind a defined() test on the same line.
  #define TESSOCK_COUNT_ALLOCATIONS 0
 #endif
#endif
#ifndef TESSOCK_COUNT_ALLOCATIONS
 // Reached with the macro still undefined in two cases: the compiler has no __has_feature, or it
 // has it and reports none of the sanitizers.
 #define TESSOCK_COUNT_ALLOCATIONS 1
#endif

namespace
{
// Constant-initialised, so these three are ready before any constructor runs; malloc can be called
// that early.
std::atomic<bool> armed { false };
std::atomic<int> allocationCount { 0 };
std::atomic<int> freeCount { 0 };

void noteAllocation() noexcept
{
    // Relaxed order is enough: the counters are plain tallies and no other data is published
    // through them.
    if (armed.load (std::memory_order_relaxed))
        allocationCount.fetch_add (1, std::memory_order_relaxed);
}

void noteFree (void* p) noexcept
{
    if (p != nullptr && armed.load (std::memory_order_relaxed))
        freeCount.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

namespace allocationcounter
{
bool counting() noexcept { return TESSOCK_COUNT_ALLOCATIONS != 0; }
bool countsCFunctions() noexcept { return counting(); }

void arm() noexcept
{
    // Both counts are zeroed before the flag goes up, so a call counted after arming is not wiped
    // by the reset.
    allocationCount = 0;
    freeCount = 0;
    armed = true;
}

// The counts stay as they are, so a test can disarm first and read them afterwards.
void disarm() noexcept { armed = false; }
int allocations() noexcept { return allocationCount.load(); }
int frees() noexcept { return freeCount.load(); }
} // namespace allocationcounter

#if TESSOCK_COUNT_ALLOCATIONS

 #ifdef _WIN32
// Linked with -Wl,--wrap=malloc,... (see the test's CMake): calls to malloc land in __wrap_malloc.
extern "C" void* __real_malloc (size_t);
extern "C" void* __real_calloc (size_t, size_t);
extern "C" void* __real_realloc (void*, size_t);
extern "C" void __real_free (void*);
  // Pastes the prefix on, so the definitions below serve both platforms: malloc becomes
  // __wrap_malloc here and stays malloc in the other branch.
  #define TESSOCK_C_FUNCTION(name) __wrap_##name
  #define realMalloc __real_malloc
  #define realCalloc __real_calloc
  #define realRealloc __real_realloc
  #define realFree __real_free
 #else
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void* __libc_memalign (size_t, size_t);
extern "C" void __libc_free (void*);
  #define TESSOCK_C_FUNCTION(name) name
  #define realMalloc __libc_malloc
  #define realCalloc __libc_calloc
  #define realRealloc __libc_realloc
  #define realFree __libc_free
 #endif

// C linkage keeps the names unmangled; otherwise they would not take the place of the C functions.
extern "C"
{
void* TESSOCK_C_FUNCTION (malloc) (size_t size)
{
    noteAllocation();
    return realMalloc (size);
}

void* TESSOCK_C_FUNCTION (calloc) (size_t count, size_t size)
{
    noteAllocation();
    return realCalloc (count, size);
}

// Adds one to the allocations whatever the sizes are, and nothing to the frees, even when the
// block moves.
void* TESSOCK_C_FUNCTION (realloc) (void* p, size_t size)
{
    noteAllocation();
    return realRealloc (p, size);
}

void TESSOCK_C_FUNCTION (free) (void* p)
{
    noteFree (p);
    realFree (p);
}

 #ifndef _WIN32
void* aligned_alloc (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    noteAllocation();
    *result = __libc_memalign (alignment, size);
    // The error is the return value, as POSIX has it for this function; callers do not look in
    // errno.
    return *result != nullptr ? 0 : ENOMEM;
}
 #endif
}

namespace
{
// Goes to realMalloc and not to malloc, which is replaced as well: through malloc one operator new
// would count twice.
void* allocate (size_t size)
{
    noteAllocation();
    // malloc may answer a size of 0 with null, which would read as a failure here, so 0 asks for 1
    // byte.
    if (void* p = realMalloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void release (void* p) noexcept
{
    noteFree (p);
    realFree (p);
}
} // namespace

void* operator new (size_t size) { return allocate (size); }
void* operator new[] (size_t size) { return allocate (size); }
// Repeats the body of allocate without the throw, since this form reports failure by returning
// null.
void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return realMalloc (size == 0 ? 1 : size);
}
// The scalar form it forwards to does the counting, so nothing is noted here.
void* operator new[] (size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
// The size is dropped: the C allocator finds a block's size from its pointer.
void operator delete (void* p, size_t) noexcept { release (p); }
void operator delete[] (void* p, size_t) noexcept { release (p); }

#endif
