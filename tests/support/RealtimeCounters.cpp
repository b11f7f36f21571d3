/*
 * Replaces the C allocator and pthread mutex entry points with versions that count a call and then
 * pass it to glibc. A call counts only on a thread whose flag ScopedCounting has set. The two
 * totals are shared by the whole process and never reset, so a caller compares readings taken
 * before and after the work.
 */
#include "tests/support/RealtimeCounters.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <malloc.h>
#include <pthread.h>

extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);
    // glibc's own entry points, under the version they are exported with, so the replacements
    // below can hand over to them.
    int glibcMutexLock (pthread_mutex_t*);
    int glibcMutexTrylock (pthread_mutex_t*);
}

// Ties the local name to glibc's own symbol; calling pthread_mutex_lock from its replacement would
// recurse without end.
__asm__ (".symver glibcMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");
__asm__ (".symver glibcMutexTrylock, __pthread_mutex_trylock@GLIBC_2.2.5");

namespace
{
    // Constant-initialised, so malloc can read it before any constructor has run.
    thread_local bool countingThisThread = false;
    std::atomic<long> heap { 0 }, locks { 0 };

    void countHeap() noexcept
    {
        if (countingThisThread)
            heap.fetch_add (1, std::memory_order_relaxed);
    }

    void countLock() noexcept
    {
        if (countingThisThread)
            locks.fetch_add (1, std::memory_order_relaxed);
    }
}

extern "C"
{
    void* malloc (std::size_t size)                       { countHeap(); return __libc_malloc (size); }
    void* calloc (std::size_t n, std::size_t size)        { countHeap(); return __libc_calloc (n, size); }
    void* realloc (void* p, std::size_t size)             { countHeap(); return __libc_realloc (p, size); }
    void* memalign (std::size_t alignment, std::size_t n) { countHeap(); return __libc_memalign (alignment, n); }
    void* aligned_alloc (std::size_t alignment, std::size_t n) { countHeap(); return __libc_memalign (alignment, n); }

    int posix_memalign (void** result, std::size_t alignment, std::size_t n)
    {
        countHeap();
        *result = __libc_memalign (alignment, n);
        // The error is the return value, as POSIX has it, and *result is then null.
        return *result != nullptr ? 0 : ENOMEM;
    }

    void free (void* p)
    {
        // Freeing null releases nothing, so it does not count.
        if (p != nullptr)
            countHeap();
        __libc_free (p);
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex)    { countLock(); return glibcMutexLock (mutex); }
    int pthread_mutex_trylock (pthread_mutex_t* mutex) { countLock(); return glibcMutexTrylock (mutex); }
}

namespace realtime_counters
{

// A flag, not a depth: an inner scope's end stops counting for the outer one too, so scopes on one
// thread must not nest.
ScopedCounting::ScopedCounting() noexcept   { countingThisThread = true; }
ScopedCounting::~ScopedCounting()           { countingThisThread = false; }

long heapCalls() noexcept   { return heap.load(); }
long lockCalls() noexcept   { return locks.load(); }
bool countsCalls() noexcept { return true; }

double heapBytesInUse() noexcept
{
    // In use in the arenas plus the blocks mapped on their own.
    const auto info = mallinfo2();
    return (double) info.uordblks + (double) info.hblkhd;
}

} // namespace realtime_counters
