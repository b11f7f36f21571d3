// The life of an instance as the strictest hosts drive it: many instances, calls from other
// threads, every common sample rate and block size, odd blocks, offline rendering and
// re-preparation, bus layouts and the reported latency.

#include "HostedAudio.h"
#include "HostedBundle.h"

#include <thread>

namespace
{
    using HostedLifecycle = HostedBundle;
    using hosted::chordOn;
    using hosted::play;

    // Both checks are non-fatal, so one bad case is recorded and the caller goes on to the next.
    // Silence passes here, which is why callers that need sound test a lower bound on the peak
    // themselves.
    void expectSane (const hosted::Level& level, const juce::String& what)
    {
        EXPECT_TRUE (level.finite) << what;
        EXPECT_LT (level.peak, hosted::runawayPeak) << what;
    }

    TEST_F (HostedLifecycle, ManyInstancesOneAfterAnotherAndSeveralAliveAtOnce)
    {
        // Each pass destroys its instance before the next one is created, so this half covers
        // repeated loading and unloading, not coexistence.
        for (int i = 0; i < 6; ++i)
        {
            auto p = create();
            ASSERT_NE (p, nullptr) << i;
            const auto level = play (*p, 4800, 480, chordOn());
            expectSane (level, "instance " + juce::String (i));
            EXPECT_GT (level.peak, 1.0e-3f) << "instance " << i << " sounds";
        }

        std::vector<std::unique_ptr<juce::AudioPluginInstance>> alive;
        for (int i = 0; i < 8; ++i)
        {
            // Rates run from 44100 to 51100 Hz and block sizes cycle through 64, 128, 256 and 512;
            // i = 5 gives 49100 Hz and 128 samples. State shared between instances that depends on
            // either value would therefore be disturbed by its neighbours.
            alive.push_back (create (44100.0 + 1000.0 * i, 64 << (i % 4)));
            ASSERT_NE (alive.back(), nullptr) << i;
        }

        // Interleaved, as a host renders one track after another within a cycle.
        std::vector<hosted::Level> levels (alive.size());
        // 64 samples is the smallest size announced above, so no instance is handed a longer block
        // than it was prepared for.
        juce::AudioBuffer<float> buffer (2, 64);
        for (int cycle = 0; cycle < 160; ++cycle)
            for (size_t i = 0; i < alive.size(); ++i)
            {
                // All instances render into this one buffer, so it is cleared to keep the previous
                // instance's output out of the next one's.
                buffer.clear();
                // Only the first cycle carries a note, a different one for each instance (40 for i
                // = 0, 61 for i = 7). No note-off follows, so it stays held through the remaining
                // cycles.
                auto midi = cycle == 0 ? chordOn ({ 40 + (int) i * 3 }) : juce::MidiBuffer();
                alive[i]->processBlock (buffer, midi);
                levels[i].add (buffer, 64);
            }

        for (size_t i = 0; i < alive.size(); ++i)
        {
            expectSane (levels[i], "alive " + juce::String ((int) i));
            EXPECT_GT (levels[i].peak, 1.0e-3f) << i;
        }

        // Destroyed in another order than made.
        for (size_t i = 0; i < alive.size(); i += 2)
            alive[i].reset();
        // The loop above has reset indices 0, 2, 4 and 6, leaving null pointers; the odd-numbered
        // instances are destroyed here, after having outlived their neighbours.
        alive.clear();
    }

    // The test thread acts as the message thread and must keep dispatching while the workers run:
    // creation and every MessageManagerLock wait for it. Joining the workers straight away would
    // deadlock.
    TEST_F (HostedLifecycle, InstancesMadeAndPlayedFromHostThreadsWhileTheMessageThreadRuns)
    {
        constexpr int threads = 3, instancesPerThread = 2;
        // Written by the workers and read by the test thread, hence atomic. The workers only
        // count; the expectations are made after they have been joined.
        std::atomic<int> sounding { 0 }, insane { 0 }, finished { 0 };
        std::vector<std::thread> hostThreads;

        for (int t = 0; t < threads; ++t)
            hostThreads.emplace_back ([&, t]
            {
                for (int i = 0; i < instancesPerThread; ++i)
                {
                    // From a thread other than the message thread, JUCE's host creates the
                    // instance on the message thread and hands it over.
                    juce::String error;
                    auto p = format.createInstanceFromDescription (*types[0], 48000.0, 256, error);
                    if (p == nullptr)
                    {
                        // A failed creation counts as insane and also leaves the sounding total
                        // short. The continue still lets the thread reach its finished count, so
                        // the dispatch loop can end.
                        ++insane;
                        continue;
                    }

                    p->enableAllBuses();
                    {
                        // Set-up belongs to the message thread; a host takes the lock for it.
                        const juce::MessageManagerLock lock;
                        // The inner scope gives the lock back before rendering. Held any longer,
                        // it would stall the message thread, and with it the other workers'
                        // creations, while this one plays.
                        p->prepareToPlay (48000.0, 256);
                    }

                    // The six instances get different notes: 50 and 51, 54 and 55, 58 and 59.
                    const auto level = play (*p, 9600, 256, chordOn ({ 50 + t * 4 + i }));
                    if (! level.finite || level.peak >= hosted::runawayPeak)
                        ++insane;
                    if (level.peak > 1.0e-3f)
                        ++sounding;

                    // The explicit reset matters: this lock is declared after p, so it is released
                    // before p's own destructor runs. Without the reset the instance would be
                    // destroyed outside the lock.
                    const juce::MessageManagerLock lock;
                    p.reset();
                }
                // Counted only after the last lock has been released, so a finished worker needs
                // nothing more from the message thread.
                ++finished;
            });

        const auto deadline = juce::Time::getMillisecondCounter() + 60000;
        while (finished.load() < threads && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        for (auto& t : hostThreads)
            t.join();

        EXPECT_EQ (insane.load(), 0);
        EXPECT_EQ (sounding.load(), threads * instancesPerThread);
    }

    //==============================================================================
    constexpr double allRates[] = { 8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0 };
    // Sizes that are not powers of two (100, 1000) and the single-sample block reach code that
    // assumes aligned or sizeable blocks. With ten rates this makes 70 preparations.
    constexpr int allBlockSizes[] = { 1, 16, 100, 512, 1000, 4096, 8192 };

    /** One preparation: blocks as announced, a shorter one and an empty one. A VST3 host may
        not exceed the size it announced (JUCE's plug-in wrapper renders into scratch memory of
        that size), so longer blocks are tested on the processor itself (tests/engine). */
    void playAtRateAndBlockSize (juce::AudioPluginInstance& p, double rate, int block)
    {
        const auto what = juce::String (rate) + " Hz, block " + juce::String (block);
        p.prepareToPlay (rate, block);
        // Asked after preparing, because a processor may change its latency when the rate or block
        // size changes.
        EXPECT_EQ (p.getLatencySamples(), 0) << what;

        // At least three blocks and at least 40 ms, so that tiny blocks still run long enough to
        // be heard. At 384000 Hz with block 1 the time wins (15360 samples against 3); at 8000 Hz
        // with block 8192 the blocks win (24576 against 320).
        const auto announced = juce::jmax ((juce::int64) block * 3, (juce::int64) (rate * 0.04));
        const auto level = play (p, announced, block, chordOn());
        expectSane (level, what + ", as announced");
        EXPECT_GT (level.peak, 1.0e-4f) << what << ": the chord sounds";

        // A third of the announced size, so 100 becomes 33; the lower limit keeps block 1 from
        // becoming 0.
        expectSane (play (p, juce::jmax (1, block / 3), block), what + ", shorter");

        // The event arrives with no samples to place it in. Whether that note sounds is left open;
        // what is asserted is that the following block stays finite and bounded.
        juce::AudioBuffer<float> empty (2, 0);
        juce::MidiBuffer midi = chordOn ({ 72 });
        p.processBlock (empty, midi);
        expectSane (play (p, block, block, hosted::chordOff()), what + ", after an empty block");

        p.releaseResources();
    }

    TEST_F (HostedLifecycle, EveryRateWithEveryBlockSizeAndOddBlocks)
    {
        auto p = create();
        ASSERT_NE (p, nullptr);
        // create() returns an instance already prepared, so it is released first to let each call
        // below make its own prepare and release pair. One instance serves all combinations, so
        // leftovers from one size or rate can show up in the next.
        p->releaseResources();

        for (const auto rate : allRates)
            for (const auto block : allBlockSizes)
                playAtRateAndBlockSize (*p, rate, block);
    }

    TEST_F (HostedLifecycle, OfflineRenderingAtEveryRate)
    {
        auto p = create();
        ASSERT_NE (p, nullptr);
        p->releaseResources();
        // Set while released, before the first preparation, and kept for all the rates.
        p->setNonRealtime (true);

        for (const auto rate : allRates)
        {
            p->prepareToPlay (rate, 2048);
            // A tenth of a second: 800 samples at 8000 Hz, less than one block, and 38400 at
            // 384000 Hz.
            const auto level = play (*p, (juce::int64) (rate * 0.1), 2048, chordOn());
            expectSane (level, "offline at " + juce::String (rate));
            EXPECT_GT (level.peak, 1.0e-4f) << rate;
            p->releaseResources();
        }
    }

    TEST_F (HostedLifecycle, ReleaseThenPrepareAgainPlaysOnAndPrepareWhilePlayingSilencesCleanly)
    {
        auto p = create (48000.0, 512);
        ASSERT_NE (p, nullptr);
        expectSane (play (*p, 24000, 512, chordOn()), "first run");

        struct Step { double rate; int block; bool release; };
        // The steps without release re-prepare while the chord of the previous pass is still held,
        // since nothing sends its note-offs. The last step returns to the settings the instance
        // was created with.
        const Step steps[] = { { 96000.0, 256, true }, { 44100.0, 1024, true }, { 48000.0, 64, false },
                               { 22050.0, 8192, false }, { 192000.0, 33, true }, { 48000.0, 512, true } };

        for (const auto& step : steps)
        {
            const auto what = juce::String (step.rate) + "/" + juce::String (step.block) + (step.release ? " after release" : " without release");
            if (step.release)
                p->releaseResources();
            p->prepareToPlay (step.rate, step.block);

            // Preparation stops whatever was sounding.
            const auto after = play (*p, step.block, step.block);
            expectSane (after, what);

            const auto level = play (*p, (juce::int64) (step.rate * 0.2), step.block, chordOn());
            expectSane (level, what);
            EXPECT_GT (level.peak, 1.0e-3f) << what;
        }
    }

    //==============================================================================
    TEST_F (HostedLifecycle, OnlyOneStereoOutputIsAccepted)
    {
        auto p = create();
        ASSERT_NE (p, nullptr);
        // VST3 negotiates bus arrangements on an inactive component, so the instance is released
        // before the layouts are tried.
        p->releaseResources();

        struct LayoutCase { const char* name; juce::AudioChannelSet output; bool accepted; };
        const LayoutCase cases[] = {
            { "stereo", juce::AudioChannelSet::stereo(), true },
            { "mono", juce::AudioChannelSet::mono(), false },
            { "LCR", juce::AudioChannelSet::createLCR(), false },
            { "quadraphonic", juce::AudioChannelSet::quadraphonic(), false },
            { "5.1", juce::AudioChannelSet::create5point1(), false },
            { "7.1", juce::AudioChannelSet::create7point1(), false },
        };
        // (Switching the output off is not a layout: VST3 lets a host do it to any bus.)

        for (const auto& c : cases)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.outputBuses.add (c.output);
            // This only asks about a layout and changes nothing; the two setBusesLayout calls
            // further down really try to apply one.
            EXPECT_EQ (p->checkBusesLayoutSupported (layout), c.accepted) << c.name;
        }

        juce::AudioProcessor::BusesLayout withInput;
        withInput.inputBuses.add (juce::AudioChannelSet::stereo());
        withInput.outputBuses.add (juce::AudioChannelSet::stereo());
        EXPECT_FALSE (p->setBusesLayout (withInput)) << "an instrument without an input bus gets none";

        juce::AudioProcessor::BusesLayout twoOutputs;
        twoOutputs.outputBuses.add (juce::AudioChannelSet::stereo());
        twoOutputs.outputBuses.add (juce::AudioChannelSet::stereo());
        EXPECT_FALSE (p->setBusesLayout (twoOutputs));

        // After the refusals the instance still has its one stereo output and plays.
        EXPECT_EQ (p->getBusCount (false), 1);
        EXPECT_EQ (p->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
        // Needed again because of the release at the start of the test.
        p->prepareToPlay (48000.0, 512);
        const auto level = play (*p, 9600, 512, chordOn());
        expectSane (level, "after refused layouts");
        EXPECT_GT (level.peak, 1.0e-3f);
    }

    TEST_F (HostedLifecycle, NoLatencyReportedAndNoneInTheSound)
    {
        for (const auto rate : { 44100.0, 96000.0 })
        {
            auto p = create (rate, 256);
            ASSERT_NE (p, nullptr);
            EXPECT_EQ (p->getLatencySamples(), 0);

            // A note at sample 100 of a block is heard from that sample on, not later.
            juce::AudioBuffer<float> buffer (2, 256);
            buffer.clear();
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 100);
            p->processBlock (buffer, midi);

            // Covers samples 0 to 99. The comparison with zero is exact, so even faint noise or a
            // note started at the block's beginning fails.
            EXPECT_EQ (buffer.getMagnitude (0, 100), 0.0f) << rate << ": nothing before the note";
            // Samples 100 to 107, about 0.18 ms at 44100 Hz. Anything above zero is enough, so a
            // gradual attack passes but a delayed start does not.
            EXPECT_GT (buffer.getMagnitude (100, 8), 0.0f) << rate << ": sound within 8 samples of the note";
        }
    }
}
