// Counts calls to the global allocation functions while armed, for tests that prove a code path
// never allocates or frees. Linking AllocationCounter.cpp into a test program replaces
// operator new and delete everywhere, and the C allocation functions where the platform lets a
// program replace them (glibc: by defining them; Windows: through the linker's --wrap, which
// reaches every statically linked caller but not code inside system DLLs).
#pragma once

namespace allocationcounter
{
// False under sanitizers, which bring their own allocator.
bool counting() noexcept;

// Whether malloc, calloc, realloc and free are counted too, not only operator new and delete.
bool countsCFunctions() noexcept;

void arm() noexcept; // zeroes the counts and starts counting
void disarm() noexcept;

int allocations() noexcept; // allocations and reallocations since arm()
int frees() noexcept;       // frees of non-null pointers since arm()

struct Armed
{
    Armed() noexcept { arm(); }
    ~Armed() { disarm(); }
};
} // namespace allocationcounter
