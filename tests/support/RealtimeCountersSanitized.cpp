#include "tests/support/RealtimeCounters.h"

#include <cstddef>

// Sanitizer builds: the sanitizer replaces the allocator and watches the locks itself, so the
// calls cannot be counted here; only the heap in use is known, from the sanitizer's allocator.

// Exported by every sanitizer runtime, gcc's and clang's (clang's <sanitizer/allocator_interface.h>).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();

namespace realtime_counters
{

ScopedCounting::ScopedCounting() noexcept = default;
ScopedCounting::~ScopedCounting() = default;

long heapCalls() noexcept   { return 0; }
long lockCalls() noexcept   { return 0; }
bool countsCalls() noexcept { return false; }

double heapBytesInUse() noexcept
{
    return (double) __sanitizer_get_current_allocated_bytes();
}

} // namespace realtime_counters
