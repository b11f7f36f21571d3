#pragma once

// Counts the heap and lock calls of the threads that ask for it. The C allocator and the
// pthread mutex calls are replaced in the unit-test program (RealtimeCounters.cpp), so
// operator new, JUCE's HeapBlock, plain malloc and free, std::mutex and JUCE's
// CriticalSection are all seen. In sanitizer builds the sanitizer owns the allocator and the
// locks: nothing is counted there (RealtimeCountersSanitized.cpp), and countsCalls() says so.

namespace realtime_counters
{

/** Counts the calls of the current thread while it exists; use it around rendering only. */
class ScopedCounting
{
public:
    ScopedCounting() noexcept;
    ~ScopedCounting();

    ScopedCounting (const ScopedCounting&) = delete;
    ScopedCounting& operator= (const ScopedCounting&) = delete;
};

/** Heap calls (allocations and releases) made so far by counted threads. */
long heapCalls() noexcept;

/** Mutex locks (and attempts) made so far by counted threads. */
long lockCalls() noexcept;

/** Whether this build counts at all; heapCalls() and lockCalls() mean nothing without it. */
bool countsCalls() noexcept;

/** Bytes of heap the program holds right now, from whichever allocator the build has. */
double heapBytesInUse() noexcept;

} // namespace realtime_counters
