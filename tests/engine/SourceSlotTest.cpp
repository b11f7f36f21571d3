// Sample data and the source slot: the 2048-bin waveform overview, and the hand-over of
// a layer's data to the audio thread, whose replaced data may be freed only after both
// 3001 ms and two audio blocks.

#include "engine/SourceSlot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

using ambient::SampleData;
using ambient::SourceSlot;

namespace
{
    // Builds small stereo buffers with known samples and uses them in two groups of tests. The
    // overview tests compute the bins and compare them with values worked out from the same sample
    // functions. The slot tests hand data over with set, let pickUp stand for one audio block,
    // move a fake clock, and then try a release through purge or a later set. A weak pointer tells
    // whether the data was freed, so a test must give up its own strong reference first, by move
    // or reset.
    std::shared_ptr<SampleData> makeData (int length, const std::function<float (int)>& left = {},
                                          const std::function<float (int)>& right = {})
    {
        auto d = std::make_shared<SampleData>();
        d->buffer.setSize (2, length);
        // Resizing does not promise zeroed samples, and a channel without a function must be
        // silent.
        d->buffer.clear();
        for (int i = 0; i < length; ++i)
        {
            if (left)
                d->buffer.setSample (0, i, left (i));
            if (right)
                d->buffer.setSample (1, i, right (i));
        }
        return d;
    }

    //==============================================================================
    // Overview

    TEST (SampleDataOverview, ShortBuffersStillGive2048BinsOfOneSampleEach)
    {
        for (const int n : { 1, 2, 3, 7, 100, 2047 })
        {
            SCOPED_TRACE (n);
            // Mono values of both signs, all different: (left + right) / 2.
            const auto mono = [] (int i) { return (i % 2 == 0 ? 1.0f : -1.0f) * (0.1f + 0.001f * (float) i); };
            // The offsets of +0.3 and -0.3 cancel in the mono mix: sample 0 is 0.4 left and -0.2
            // right, which gives 0.1. Reading one channel only would fail.
            auto d = makeData (n, [&] (int i) { return mono (i) + 0.3f; }, [&] (int i) { return mono (i) - 0.3f; });
            d->computeOverview();
            ASSERT_EQ (d->overview.size(), 2048u);

            std::vector<bool> seen ((size_t) n, false);
            for (int bin = 0; bin < 2048; ++bin)
            {
                // With n = 3, bins 0 to 682 show sample 0 and bin 683 is the first to show sample
                // 1 (3 * 683 / 2048 = 1). The product is taken in 64 bits.
                const auto k = (int) ((long long) n * bin / 2048);   // the one sample this bin covers
                seen[(size_t) k] = true;
                const auto m = mono (k);
                // A bin's range also takes in zero, so one sample of 0.1 gives (0, 0.1) and one of
                // -0.101 gives (-0.101, 0).
                EXPECT_FLOAT_EQ (d->overview[(size_t) bin].first, std::min (0.0f, m)) << "bin " << bin;
                EXPECT_FLOAT_EQ (d->overview[(size_t) bin].second, std::max (0.0f, m)) << "bin " << bin;
            }

            EXPECT_TRUE (std::all_of (seen.begin(), seen.end(), [] (bool b) { return b; })) << "every sample shows";
        }
    }

    TEST (SampleDataOverview, EmptyBufferGivesZeroBins)
    {
        // With no samples there is nothing for a bin to cover, yet readers still get the full
        // number of bins.
        auto d = makeData (0);
        d->computeOverview();
        ASSERT_EQ (d->overview.size(), 2048u);
        for (const auto& [lo, hi] : d->overview)
        {
            EXPECT_EQ (lo, 0.0f);
            EXPECT_EQ (hi, 0.0f);
        }
    }

    TEST (SampleDataOverview, MinAndMaxIncludeZero)
    {
        auto positive = makeData (4096, [] (int) { return 0.5f; }, [] (int) { return 0.75f; });
        auto negative = makeData (4096, [] (int) { return -0.5f; }, [] (int) { return -0.25f; });
        positive->computeOverview();
        negative->computeOverview();

        for (size_t bin = 0; bin < 2048; ++bin)
        {
            // The mono values are (0.5 + 0.75) / 2 = 0.625 and (-0.5 - 0.25) / 2 = -0.375. Floats
            // hold these exactly, so plain equality is enough.
            EXPECT_EQ (positive->overview[bin], std::make_pair (0.0f, 0.625f)) << bin;
            EXPECT_EQ (negative->overview[bin], std::make_pair (-0.375f, 0.0f)) << bin;
        }
    }

    struct LongCase
    {
        const char* name;
        int length;
    };

    TEST (SampleDataOverview, LongBuffersSplitEvenlyUpToTheLastSample)
    {
        // 24 s at 48 kHz makes length × bin overflow 32 bits past bin 1864.
        const LongCase cases[] = { { "2048 samples", 2048 }, { "2049 samples", 2049 }, { "10 s at 44.1 kHz", 441000 },
                                   { "24 s at 48 kHz", 24 * 48000 }, { "24 s at 96 kHz", 24 * 96000 } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            const auto n = c.length;
            // A rising ramp, so that each bin's maximum tells which samples it covered.
            const auto ramp = [n] (int i) { return (float) ((double) i / n); };
            // Both channels carry the same ramp, so the mono mix equals it.
            auto d = makeData (n, ramp, ramp);
            d->computeOverview();
            ASSERT_EQ (d->overview.size(), 2048u);

            for (int bin = 0; bin < 2048; ++bin)
            {
                // A bin ends one sample before the next begins. For 2049 samples, bin 0 ends at
                // 2049 / 2048 - 1 = 0 and bin 2047 at 2049 - 1 = 2048, the very last sample.
                const auto lastSample = (long long) n * (bin + 1) / 2048 - 1;
                ASSERT_EQ (d->overview[(size_t) bin].first, 0.0f) << "bin " << bin;
                // The tolerance is 4 float steps, about 2.4e-7 near 1. The longest ramp climbs
                // about 4.3e-7 a sample, so a bin that ends one sample off is still caught.
                ASSERT_FLOAT_EQ (d->overview[(size_t) bin].second, ramp ((int) lastSample)) << "bin " << bin;
            }
        }
    }

    TEST (SampleDataOverview, RecomputingKeepsTheSize)
    {
        auto d = makeData (5000, [] (int i) { return (float) (i % 7) * 0.1f; });
        d->computeOverview();
        const auto first = d->overview;
        // A second run must replace the bins and not append to them or widen their old ranges.
        d->computeOverview();
        EXPECT_EQ (d->overview, first);
    }

    //==============================================================================
    // Slot

    /** A slot driven by a hand-moved clock. */
    struct SlotRig : ::testing::Test
    {
        juce::uint32 now = 50000;
        // The slot reads the clock through this lambda, so changing now moves its time. now is
        // declared first and therefore has its value before the slot is constructed.
        SourceSlot slot { [this] { return now; } };

        void ticks (int n)
        {
            for (int i = 0; i < n; ++i)
                slot.pickUp();
        }
    };

    struct RetireCase
    {
        juce::uint32 milliseconds;
        int blocks;
        bool released;
    };

    TEST_F (SlotRig, ReplacedDataIsFreedOnlyAfter3001msAndTwoBlocks)
    {
        // Time and blocks cannot stand in for each other: 60000 ms with one block keeps the data,
        // and so do 100 blocks within 2999 ms. The smallest pair that releases is 3001 ms with 2
        // blocks.
        const RetireCase cases[] = {
            {     0, 0, false }, {  3000,   2, false }, { 3001, 1, false }, { 3001, 2, true },
            {  3001, 9, true  }, { 60000,   0, false }, { 60000, 1, false }, { 2999, 100, false },
            {  5000, 2, true  },
        };

        for (const bool purgeBySet : { false, true })
            for (const auto& c : cases)
            {
                SCOPED_TRACE (std::to_string (c.milliseconds) + " ms, " + std::to_string (c.blocks) + " blocks"
                              + (purgeBySet ? ", purged by a later set" : ", purged by the timer"));
                // A fresh slot for each case starts with nothing retired. The clock runs on
                // between cases, which is harmless as only the time since the swap counts.
                SourceSlot s ([this] { return now; });
                auto old = makeData (16);
                std::weak_ptr<SampleData> watch = old;
                s.set (std::move (old));
                for (int i = 0; i < 5; ++i)
                    s.pickUp();                    // blocks before the swap do not count

                s.set (makeData (16));
                now += c.milliseconds;
                for (int i = 0; i < c.blocks; ++i)
                    s.pickUp();

                // A later set must release what is due as well. The data it replaces itself
                // retires only now, while the weak pointer follows the first one.
                if (purgeBySet)
                    s.set (makeData (16));
                else
                    s.purge();

                EXPECT_EQ (watch.expired(), c.released);
            }
    }

    TEST_F (SlotRig, BothConditionsAreWaitedForInEitherOrder)
    {
        auto a = makeData (16);
        std::weak_ptr<SampleData> watchA = a;
        slot.set (std::move (a));
        // This second set is what retires a, so its time and blocks count from here.
        slot.set (makeData (16));

        now += 3001;
        slot.purge();
        EXPECT_FALSE (watchA.expired()) << "a stalled audio thread keeps the data alive";
        ticks (1);
        slot.purge();
        EXPECT_FALSE (watchA.expired());
        ticks (1);
        slot.purge();
        EXPECT_TRUE (watchA.expired());
        EXPECT_EQ (slot.retiredCount(), 0);

        auto b = makeData (16);
        std::weak_ptr<SampleData> watchB = b;
        slot.set (std::move (b));
        slot.set (makeData (16));
        // Now the other order: the blocks are done at once and only the time is missing.
        ticks (2);
        slot.purge();
        EXPECT_FALSE (watchB.expired());
        now += 3000;
        slot.purge();
        EXPECT_FALSE (watchB.expired()) << "3000 ms is not enough";
        now += 1;
        slot.purge();
        EXPECT_TRUE (watchB.expired());
    }

    TEST_F (SlotRig, ClockWrapAroundDoesNotDelayOrHurryTheRelease)
    {
        // Starts 1000 ms short of the largest 32-bit value, so the grace period spans the wrap.
        now = 0xFFFFFFFFu - 1000u;
        auto a = makeData (16);
        std::weak_ptr<SampleData> watch = a;
        slot.set (std::move (a));
        slot.set (makeData (16));
        ticks (2);

        // The clock now reads 1999, and unsigned subtraction of the start still gives 3000 ms
        // elapsed, one short of the limit.
        now += 3000;   // wraps past zero
        slot.purge();
        EXPECT_FALSE (watch.expired());
        now += 1;
        slot.purge();
        EXPECT_TRUE (watch.expired());
    }

    TEST_F (SlotRig, EachRetiredEntryKeepsItsOwnTime)
    {
        auto a = makeData (16), b = makeData (16);
        std::weak_ptr<SampleData> watchA = a, watchB = b;
        slot.set (std::move (a));
        slot.set (std::move (b));      // a retires at 50000
        now += 2000;
        ticks (3);
        slot.set (makeData (16));      // b retires at 52000
        // Gives b its two blocks, so that only its time can hold it back below.
        ticks (2);

        // At 53001, a has waited 3001 ms and b only 1001 ms, so one purge must free the first and
        // keep the second.
        now += 1001;
        slot.purge();
        EXPECT_TRUE (watchA.expired());
        EXPECT_FALSE (watchB.expired());
        EXPECT_EQ (slot.retiredCount(), 1);

        // At 55001, b reaches 3001 ms of its own.
        now += 2000;
        slot.purge();
        EXPECT_TRUE (watchB.expired());
        EXPECT_EQ (slot.retiredCount(), 0);
    }

    TEST_F (SlotRig, AudioThreadSeesEachNewPointerAtItsNextBlock)
    {
        EXPECT_EQ (slot.pickUp(), nullptr) << "a new slot is empty";

        auto a = makeData (16), b = makeData (32);
        // Passed as a copy, so the test can still compare pointers after the slot has let go of
        // its reference.
        slot.set (a);
        EXPECT_EQ (slot.pickUp(), a.get());
        EXPECT_EQ (slot.current(), a);
        slot.set (b);
        EXPECT_EQ (slot.pickUp(), b.get());
        EXPECT_EQ (slot.current(), b);
    }

    TEST_F (SlotRig, SettingNothingPublishesNullAndKeepsTheOldDataForItsGracePeriod)
    {
        auto a = makeData (16);
        std::weak_ptr<SampleData> watch = a;
        slot.set (std::move (a));
        ASSERT_NE (slot.pickUp(), nullptr);

        // Null is a normal value to publish: the audio thread gets it at its next pickUp, while
        // the old data goes through the same retirement as in any swap.
        slot.set (nullptr);
        EXPECT_EQ (slot.pickUp(), nullptr);
        EXPECT_EQ (slot.current(), nullptr);
        EXPECT_EQ (slot.retiredCount(), 1);
        EXPECT_FALSE (watch.expired()) << "a block may still be reading it";

        now += 3001;
        ticks (2);
        slot.purge();
        EXPECT_TRUE (watch.expired());

        slot.set (nullptr);
        EXPECT_EQ (slot.retiredCount(), 0) << "an empty slot retires nothing";
    }

    TEST_F (SlotRig, SettingTheSameDataTwiceKeepsItAlive)
    {
        auto a = makeData (16);
        std::weak_ptr<SampleData> watch = a;
        const auto* raw = a.get();
        slot.set (a);
        // The slot now holds two references to one object, one current and one retired.
        slot.set (a);
        // Without this the test's own reference would keep the data alive and the check below
        // would prove nothing.
        a.reset();
        EXPECT_EQ (slot.retiredCount(), 1) << "the earlier reference is retired";

        now += 10000;
        ticks (5);
        slot.purge();
        EXPECT_EQ (slot.retiredCount(), 0);
        // The purge drops just the retired reference. Freeing the object itself would leave the
        // audio thread with a dangling pointer.
        EXPECT_FALSE (watch.expired()) << "the slot's own reference keeps it";
        EXPECT_EQ (slot.pickUp(), raw);
        EXPECT_EQ (slot.current().get(), raw);
    }
}
