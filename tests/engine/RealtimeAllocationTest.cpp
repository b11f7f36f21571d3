/*
 * Renders 3000 blocks of varying length while parameters, sources, programs and states change, and
 * requires that processBlock makes no heap call and takes no lock. Counting is switched on by a
 * scope around the render call alone, so the setup, the automation thread and the message thread
 * work between blocks may allocate freely. The other two tests prove the counters themselves,
 * since a count of zero means nothing unless allocations and locks are known to raise it.
 */
#include "tests/support/TestHelpers.h"

#include "tests/support/RealtimeCounters.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

using namespace testing_support;

namespace
{
    TEST (Realtime, RenderingNeverAllocates)
    {
        velunde::VelundeProcessor p;
        p.prepareToPlay (48000.0, 512);
        p.getVaryModel().setDepth (p.getVaryModel().indexOf ("tune"), 0.2f);
        p.getVaryModel().setDepth (p.getVaryModel().indexOf ("cutoff"), 0.3f);

        // The totals are compared as differences from here, so whatever was counted earlier in the
        // test run does not matter.
        const auto before = realtime_counters::heapCalls();
        const auto locksBefore = realtime_counters::lockCalls();
        std::atomic<bool> done { false };
        std::thread automation ([&]
        {
            juce::Random random (7);
            while (! done.load())
            {
                // Halving the old value and adding 0 to 10 keeps every parameter moving. A value
                // of 100 goes to between 50 and 60, and repeated passes bring it below about 20
                // unless its range stops it sooner.
                for (const auto* id : { "cutoff", "l1vol", "abyss", "size", "mix", "width", "ftype", "reso", "tune" })
                    setPlain (p, id, getPlain (p, id) * 0.5f + random.nextFloat() * 10.0f);
                std::this_thread::yield();
            }
        });

        // Runs from a single sample to 4096, eight times the 512 the processor was prepared for,
        // so an oversized block must also get by with the memory it already has.
        const int sizes[] = { 512, 1, 4096, 17, 333 };
        juce::AudioBuffer<float> buffer (2, 4096);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        long blocks = 0;

        // Too long for the storage inside a juce::MidiMessage, which puts such data on the heap.
        // Building a MidiMessage from this event during the render would therefore show up in the
        // count.
        std::vector<juce::uint8> sysex (200, 0x11);
        const auto longSysex = juce::MidiMessage::createSysExMessage (sysex.data(), (int) sysex.size());

        juce::MemoryBlock savedState;
        p.getStateInformation (savedState);

        for (int b = 0; b < 3000; ++b)
        {
            // Between blocks, the message thread swaps sources, changes programs and restores
            // state, as a user and a host would while the sound plays.
            if (b % 211 == 7)
                p.setSourceInternal (b % 2, velunde::SourceId::builtin ((b / 211) % 8));
            // The periods 211, 307 and 401 share no factor with the cycle of five block sizes.
            // Over 3000 blocks each kind of change therefore comes just before a block of every
            // size.
            if (b % 307 == 11)
                p.setCurrentProgram ((b / 307) % p.getNumPrograms());
            if (b % 401 == 13)
                p.setStateInformation (savedState.getData(), (int) savedState.getSize());
            // Work posted to the message thread runs here, between two renders and outside the
            // counting scope.
            if (b % 50 == 0)
                pumpMessages (1);

            // Event positions derive from n and stay inside the block: n = 17 puts the sysex at 5
            // and the note-on at 8, and n = 1 puts both at 0. Note-offs share the period of five
            // with the sizes, so they always fall on sample 511 of a 512 block.
            const auto n = sizes[b % 5];
            midi.clear();
            if (b % 7 == 0)
                midi.addEvent (longSysex, n / 3);
            if (b % 3 == 0)
                midi.addEvent (noteOn (36 + (b * 7) % 60, 1 + b % 127), n / 2);
            if (b % 5 == 0)
                midi.addEvent (noteOff (36 + (b * 11) % 60), n - 1);
            // 97 is odd, so the multiples alternate between even and odd: the sustain pedal goes
            // down at block 0, up at 97, down at 194.
            if (b % 97 == 0)
                midi.addEvent (controller (64, b % 2 == 0 ? 127 : 0), 0);

            // Refers to the first n samples of the large buffer and owns none itself, so one
            // allocation before the loop serves every size.
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
            {
                // The braces end the counting before the next pass, where the changes and the
                // message pump are allowed to allocate.
                const realtime_counters::ScopedCounting counting;
                p.processBlock (view, midi);
            }
            ++blocks;
        }

        done = true;
        automation.join();

        EXPECT_EQ (blocks, 3000);
        EXPECT_EQ (realtime_counters::heapCalls() - before, 0);
        EXPECT_EQ (realtime_counters::lockCalls() - locksBefore, 0);
    }

    TEST (Realtime, TheCounterSeesEveryKindOfHeapUse)
    {
        std::vector<juce::uint8> sysex (64, 0x22);
        const std::function<void()> uses[] = {
            // Through volatile pointers, so the compiler cannot drop a pair it sees whole.
            [] { auto* volatile v = new std::vector<float> (16); delete v; },
            [] { void* volatile p = std::malloc (32); std::free (p); },
            [&sysex] { juce::MidiMessage::createSysExMessage (sysex.data(), (int) sysex.size()); },
        };

        for (const auto& use : uses)
        {
            // A fresh baseline for each use, so one that goes unseen cannot hide behind the count
            // of another.
            const auto before = realtime_counters::heapCalls();
            {
                const realtime_counters::ScopedCounting counting;
                use();
            }
            // Two is the least a use can cost. The vector costs more, since the object and its 16
            // floats are allocated and released separately.
            EXPECT_GE (realtime_counters::heapCalls() - before, 2) << "an allocation and its release";
        }
    }

    TEST (Realtime, TheCounterSeesEveryKindOfLock)
    {
        std::mutex mutex;
        juce::CriticalSection section;
        juce::WaitableEvent event;
        // The try_lock meets a free mutex and the wait has a zero timeout, so none of these can
        // block. They must be counted all the same, because the render may not even try.
        const std::function<void()> uses[] = {
            [&mutex] { const std::lock_guard<std::mutex> lock (mutex); },
            [&mutex] { if (mutex.try_lock()) mutex.unlock(); },
            [&section] { const juce::ScopedLock lock (section); },
            [&event] { event.wait (0); },
        };

        for (const auto& use : uses)
        {
            const auto before = realtime_counters::lockCalls();
            {
                const realtime_counters::ScopedCounting counting;
                use();
            }
            EXPECT_GE (realtime_counters::lockCalls() - before, 1);
        }

        // The same mutex as above, now with no counting scope alive on this thread, so the total
        // must stand still.
        const auto before = realtime_counters::lockCalls();
        mutex.lock();
        mutex.unlock();
        EXPECT_EQ (realtime_counters::lockCalls(), before) << "only counted threads count";
    }
}
