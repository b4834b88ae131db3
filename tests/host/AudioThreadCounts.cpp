// The counting replacements. Only calls whose return address lies in a watched module count, so
// the host's own work around the plug-in's process call is left out.
#include "AudioThreadCounts.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <new>
#include <pthread.h>

// Replaces the process-wide allocation and mutex functions with versions that do the real work
// and, on an armed thread, also count. Each counting replacement takes its own return address and
// asks whether it lies in a module segment recorded earlier by watchModulesNamed, so watching must
// come before arming. Armed switches the counting on for one thread through thread-local state,
// while the recorded ranges are shared by all threads. Allocation goes straight to the C library's
// __libc_ entry points; the mutex calls go to symbols looked up with dlsym.
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void* __libc_memalign (size_t, size_t);
extern "C" void __libc_free (void*);

namespace
{
struct Range
{
    uintptr_t start = 0, end = 0;
};

constexpr int maximumRanges = 64;
Range ranges[maximumRanges];
std::atomic<int> rangeCount { 0 };

thread_local bool armed = false;
thread_local int allocations = 0, locks = 0;

// Ranges are half-open: with start 0x1000 and end 0x2000, 0x1000 matches and 0x2000 does not.
// Before any module is watched the count is 0 and nothing matches. The acquire load pairs with the
// release store in watchModulesNamed, so a counted range is fully written.
bool fromWatched (const void* caller) noexcept
{
    const auto address = reinterpret_cast<uintptr_t> (caller);
    for (int i = 0, n = rangeCount.load (std::memory_order_acquire); i < n; ++i)
        if (address >= ranges[i].start && address < ranges[i].end)
            return true;
    return false;
}

template <typename Fn>
Fn nextSymbol (const char* name)
{
    // RTLD_NEXT skips the definition in this binary; a plain lookup could return the replacement
    // itself and recurse.
    return reinterpret_cast<Fn> (dlsym (RTLD_NEXT, name));
}

using MutexFn = int (*) (pthread_mutex_t*);

// Looked up on first use: other static initialisers (an X display opened early) lock before
// this file's would have run.
MutexFn realMutexLock()
{
    static const auto fn = nextSymbol<MutexFn> ("pthread_mutex_lock");
    return fn;
}

MutexFn realMutexTryLock()
{
    static const auto fn = nextSymbol<MutexFn> ("pthread_mutex_trylock");
    return fn;
}
} // namespace

// clang-format off
#define TESSOCK_NOTE_ALLOCATION() \
    do { if (armed && fromWatched (__builtin_return_address (0))) ++allocations; } while (false)
// Both checks are macros because __builtin_return_address (0) must be read in the replacement
// itself; inside a helper it would name the replacement, not its caller.
#define TESSOCK_NOTE_LOCK() \
    do { if (armed && fromWatched (__builtin_return_address (0))) ++locks; } while (false)
// clang-format on

namespace audiothread
{
void watchModulesNamed (const char* text)
{
    const auto noteModule = [] (dl_phdr_info* info, size_t, void* data) -> int {
        // Returning 0 tells dl_iterate_phdr to go on to the next module, here and after a match,
        // so several modules can be watched.
        if (info->dlpi_name == nullptr || std::strstr (info->dlpi_name, static_cast<const char*> (data)) == nullptr)
            return 0;
        for (int i = 0; i < info->dlpi_phnum; ++i)
        {
            const auto& header = info->dlpi_phdr[i];
            const auto n = rangeCount.load();
            if (header.p_type == PT_LOAD && n < maximumRanges)
            {
                // Segment addresses are relative to the load base: base 0x7f0000000000, p_vaddr
                // 0x1000 and p_memsz 0x500 give 0x7f0000001000 up to, not including,
                // 0x7f0000001500.
                ranges[n] = { info->dlpi_addr + header.p_vaddr, info->dlpi_addr + header.p_vaddr + header.p_memsz };
                rangeCount.store (n + 1, std::memory_order_release);
            }
        }
        return 0;
    };
    dl_iterate_phdr (noteModule, const_cast<char*> (text));
}

// The counters start from zero for each scope. One flag serves the whole thread, so scopes must
// not nest: the inner destructor would end the outer count too.
Armed::Armed()
{
    allocations = 0;
    locks = 0;
    armed = true;
}

Armed::~Armed() { armed = false; }

Counts Armed::counts() const { return { allocations, locks }; }
} // namespace audiothread

extern "C"
{
// noinline, here and below, keeps a real call frame, without which the return address would be
// that of the caller's caller.
__attribute__ ((noinline)) void* malloc (size_t size)
{
    TESSOCK_NOTE_ALLOCATION();
    return __libc_malloc (size);
}

__attribute__ ((noinline)) void* calloc (size_t count, size_t size)
{
    TESSOCK_NOTE_ALLOCATION();
    return __libc_calloc (count, size);
}

__attribute__ ((noinline)) void* realloc (void* pointer, size_t size)
{
    TESSOCK_NOTE_ALLOCATION();
    return __libc_realloc (pointer, size);
}

__attribute__ ((noinline)) int posix_memalign (void** result, size_t alignment, size_t size)
{
    TESSOCK_NOTE_ALLOCATION();
    *result = __libc_memalign (alignment, size);
    // posix_memalign reports failure through its return value, not through errno.
    return *result != nullptr ? 0 : ENOMEM;
}

void free (void* pointer) { __libc_free (pointer); }

__attribute__ ((noinline)) int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    TESSOCK_NOTE_LOCK();
    return realMutexLock() (mutex);
}

__attribute__ ((noinline)) int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    TESSOCK_NOTE_LOCK();
    return realMutexTryLock() (mutex);
}
}

// Counted here in its own right: the library's operator new would call malloc from its own module,
// and the plug-in's allocation would look like someone else's.
__attribute__ ((noinline)) void* operator new (size_t size)
{
    TESSOCK_NOTE_ALLOCATION();
    // operator new must give a non-null pointer even for size 0, which malloc need not do, so 0
    // becomes 1.
    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

__attribute__ ((noinline)) void* operator new[] (size_t size)
{
    TESSOCK_NOTE_ALLOCATION();
    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new (size_t size, const std::nothrow_t&) noexcept { return __libc_malloc (size == 0 ? 1 : size); }
void* operator new[] (size_t size, const std::nothrow_t&) noexcept { return __libc_malloc (size == 0 ? 1 : size); }
// Every form of new here takes its memory from __libc_malloc, so every delete has to return it to
// __libc_free.
void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, size_t) noexcept { __libc_free (p); }
