#include "tests/support/TestHelpers.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <thread>

// Counts every use of the heap by the thread that is rendering: the C allocator itself is
// replaced in this test program, so operator new, JUCE's HeapBlock and plain malloc and free
// are all seen.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);
}

namespace
{
    thread_local bool countingThisThread = false;
    std::atomic<long> heapCallsWhileRendering { 0 };

    void count() noexcept
    {
        if (countingThisThread)
            heapCallsWhileRendering.fetch_add (1, std::memory_order_relaxed);
    }
}

extern "C"
{
    void* malloc (std::size_t size)                       { count(); return __libc_malloc (size); }
    void* calloc (std::size_t n, std::size_t size)        { count(); return __libc_calloc (n, size); }
    void* realloc (void* p, std::size_t size)             { count(); return __libc_realloc (p, size); }
    void* memalign (std::size_t alignment, std::size_t n) { count(); return __libc_memalign (alignment, n); }
    void* aligned_alloc (std::size_t alignment, std::size_t n) { count(); return __libc_memalign (alignment, n); }

    int posix_memalign (void** result, std::size_t alignment, std::size_t n)
    {
        count();
        *result = __libc_memalign (alignment, n);
        return *result != nullptr ? 0 : ENOMEM;
    }

    void free (void* p)
    {
        if (p != nullptr)
            count();
        __libc_free (p);
    }
}

using namespace testing_support;

namespace
{
    TEST (Realtime, RenderingNeverAllocates)
    {
        velunde::VelundeProcessor p;
        p.prepareToPlay (48000.0, 512);
        p.getVaryModel().setDepth (p.getVaryModel().indexOf ("tune"), 0.2f);
        p.getVaryModel().setDepth (p.getVaryModel().indexOf ("cutoff"), 0.3f);

        const auto before = heapCallsWhileRendering.load();
        std::atomic<bool> done { false };
        std::thread automation ([&]
        {
            juce::Random random (7);
            while (! done.load())
            {
                for (const auto* id : { "cutoff", "l1vol", "abyss", "size", "mix", "width", "ftype", "reso", "tune" })
                    setPlain (p, id, getPlain (p, id) * 0.5f + random.nextFloat() * 10.0f);
                std::this_thread::yield();
            }
        });

        const int sizes[] = { 512, 1, 4096, 17, 333 };
        juce::AudioBuffer<float> buffer (2, 4096);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        long blocks = 0;

        std::vector<juce::uint8> sysex (200, 0x11);
        const auto longSysex = juce::MidiMessage::createSysExMessage (sysex.data(), (int) sysex.size());

        juce::MemoryBlock savedState;
        p.getStateInformation (savedState);

        for (int b = 0; b < 3000; ++b)
        {
            // Between blocks, the message thread swaps sources, changes programs and restores
            // state, as a user and a host would while the sound plays.
            if (b % 211 == 7)
                p.setSourceInternal (b % 2, velunde::VelundeProcessor::builtinId ((b / 211) % 8));
            if (b % 307 == 11)
                p.setCurrentProgram ((b / 307) % p.getNumPrograms());
            if (b % 401 == 13)
                p.setStateInformation (savedState.getData(), (int) savedState.getSize());
            if (b % 50 == 0)
                pumpMessages (1);

            const auto n = sizes[b % 5];
            midi.clear();
            if (b % 7 == 0)
                midi.addEvent (longSysex, n / 3);
            if (b % 3 == 0)
                midi.addEvent (noteOn (36 + (b * 7) % 60, 1 + b % 127), n / 2);
            if (b % 5 == 0)
                midi.addEvent (noteOff (36 + (b * 11) % 60), n - 1);
            if (b % 97 == 0)
                midi.addEvent (controller (64, b % 2 == 0 ? 127 : 0), 0);

            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
            countingThisThread = true;
            p.processBlock (view, midi);
            countingThisThread = false;
            ++blocks;
        }

        done = true;
        automation.join();

        EXPECT_EQ (blocks, 3000);
        EXPECT_EQ (heapCallsWhileRendering.load() - before, 0);
    }

    TEST (Realtime, TheCounterSeesEveryKindOfHeapUse)
    {
        std::vector<juce::uint8> sysex (64, 0x22);
        const std::function<void()> uses[] = {
            [] { delete new std::vector<float> (16); },
            [] { std::free (std::malloc (32)); },
            [&sysex] { juce::MidiMessage::createSysExMessage (sysex.data(), (int) sysex.size()); },
        };

        for (const auto& use : uses)
        {
            const auto before = heapCallsWhileRendering.load();
            countingThisThread = true;
            use();
            countingThisThread = false;
            EXPECT_GE (heapCallsWhileRendering.load() - before, 2) << "an allocation and its release";
        }
    }
}
