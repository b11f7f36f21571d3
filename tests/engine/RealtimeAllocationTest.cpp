#include "tests/support/TestHelpers.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

// Counts heap allocations made by the thread that is rendering.
namespace
{
    thread_local bool countingThisThread = false;
    std::atomic<long> allocationsWhileRendering { 0 };

    void* allocate (std::size_t size)
    {
        if (countingThisThread)
            allocationsWhileRendering.fetch_add (1);

        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }
}

void* operator new (std::size_t size)                                  { return allocate (size); }
void* operator new[] (std::size_t size)                                { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept  { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void operator delete (void* p) noexcept                                { std::free (p); }
void operator delete[] (void* p) noexcept                              { std::free (p); }
void operator delete (void* p, std::size_t) noexcept                   { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept                 { std::free (p); }

using namespace testing_support;

namespace
{
    TEST (Realtime, RenderingNeverAllocates)
    {
        velunde::VelundeProcessor p;
        p.prepareToPlay (48000.0, 512);
        p.getVaryModel().setDepth (p.getVaryModel().indexOf ("tune"), 0.2f);
        p.getVaryModel().setDepth (p.getVaryModel().indexOf ("cutoff"), 0.3f);

        const auto before = allocationsWhileRendering.load();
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
        midi.ensureSize (1024);
        long blocks = 0;

        for (int b = 0; b < 3000; ++b)
        {
            const auto n = sizes[b % 5];
            midi.clear();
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
        EXPECT_EQ (allocationsWhileRendering.load() - before, 0);
    }

    TEST (Realtime, TheCounterSeesAllocations)
    {
        const auto before = allocationsWhileRendering.load();
        countingThisThread = true;
        auto* sample = new std::vector<float> (16);
        countingThisThread = false;
        delete sample;
        EXPECT_GT (allocationsWhileRendering.load(), before);
    }
}
