// Hosts on Linux call program changes and state from their own threads, often several at once,
// while the audio thread renders and the message thread loads and releases sources.

#include "engine/BuiltinLibrary.h"
#include "engine/FactoryPresets.h"
#include "tests/support/TestHelpers.h"

#include <atomic>
#include <functional>
#include <thread>

using namespace testing_support;
using velunde::SourceId;
using velunde::VelundeProcessor;

namespace
{
    // Calls one processor from host threads while the test's own thread plays the message thread,
    // then checks what the processor holds once they are joined. A program change shows in the
    // source IDs at once, but the slots' data follows only when pumpMessages runs, so a check for
    // new data pumps first. Looping workers poll a shared done flag once per round and are joined
    // before the locals they capture go. stateWithSources supplies states with two chosen built-in
    // sets, and ProgramNews counts the announcements the last test expects not to see.
    juce::MemoryBlock stateWithSources (int a, int b)
    {
        VelundeProcessor source;
        source.setSourceInternal (0, SourceId::builtin (a));
        source.setSourceInternal (1, SourceId::builtin (b));
        juce::MemoryBlock state;
        source.getStateInformation (state);
        return state;
    }

    TEST (HostThreads, ProgramsAndStateFromSeveralThreadsWhileAudioRuns)
    {
        VelundeProcessor p;
        p.prepareToPlay (48000.0, 256);
        const juce::MemoryBlock states[] = { stateWithSources (1, 3), stateWithSources (4, 5), stateWithSources (6, 7) };

        std::atomic<bool> done { false };
        std::atomic<int> badStates { 0 };

        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            for (int b = 0; ! done.load(); ++b)
            {
                juce::MidiBuffer midi;
                // Every eighth block starts a note and the fourth block after it ends the same
                // one: block 8 starts 48 + 8 = 56, and block 12 stops 48 + (12 - 4) % 24, again
                // 56.
                if (b % 8 == 0)
                    midi.addEvent (noteOn (48 + b % 24), 0);
                if (b % 8 == 4)
                    midi.addEvent (noteOff (48 + (b - 4) % 24), 10);
                buffer.clear();
                p.processBlock (buffer, midi);
            }
        });

        std::thread programs ([&]
        {
            for (int i = 0; ! done.load(); ++i)
            {
                p.setCurrentProgram (i % p.getNumPrograms());
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        });

        std::thread stateCalls ([&]
        {
            for (int i = 0; ! done.load(); ++i)
            {
                juce::MemoryBlock saved;
                p.getStateInformation (saved);
                const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
                // Unreadable XML and a missing EXTRA both end as a null pointer here, counted as a
                // bad state instead of crashing the thread.
                const auto* extra = xml != nullptr ? xml->getChildByName ("EXTRA") : nullptr;
                // The restored states and the factory presets all choose built-in sets, so the
                // prefix must be there whichever change came last.
                if (extra == nullptr || ! extra->getStringAttribute ("layerA").startsWith ("builtin:"))
                    ++badStates;

                p.setStateInformation (states[i % 3].getData(), (int) states[i % 3].getSize());
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        });

        // This thread is the message thread: it applies the posted source changes and purges.
        const auto end = juce::Time::getMillisecondCounter() + 1500;
        while (juce::Time::getMillisecondCounter() < end)
            pumpMessages (10);

        done = true;
        audio.join();
        programs.join();
        stateCalls.join();
        // With the workers joined they can post nothing new, so this pump handles what they left
        // and the next check starts from rest.
        pumpMessages (50);

        EXPECT_EQ (badStates.load(), 0) << "every saved state names its sources";

        // Afterwards the instrument answers as if nothing had happened.
        p.setCurrentProgram (3);
        pumpMessages (50);
        // Program numbers run one ahead of the preset list: program 3 is entry 2, as program 5 is
        // entry 4 in a later test.
        const auto& preset = velunde::factoryPresets()[2];
        EXPECT_EQ (p.getSources().getSourceId (0), SourceId::builtin (preset.sourceA));
        EXPECT_EQ (p.getSources().getSourceId (1), SourceId::builtin (preset.sourceB));
        EXPECT_EQ (p.getSources().getSourceData (0), velunde::makeBuiltin (preset.sourceA));
        EXPECT_EQ (p.getSources().getSourceData (1), velunde::makeBuiltin (preset.sourceB));
    }

    TEST (HostThreads, RestoresOnAHostThreadWhileTheUserSetsTheRandomAmount)
    {
        // The restore replaces the tree whose Random amount the message thread reads and writes.
        VelundeProcessor p;
        std::vector<juce::MemoryBlock> states;
        for (const auto amount : { 0.1f, 0.9f })
        {
            VelundeProcessor source;
            source.setRandomAmount (amount);
            states.emplace_back();
            source.getStateInformation (states.back());
        }

        std::atomic<bool> done { false };
        std::thread host ([&]
        {
            for (int i = 0; ! done.load(); ++i)
            {
                p.setStateInformation (states[(size_t) i % 2].getData(), (int) states[(size_t) i % 2].getSize());
                std::this_thread::sleep_for (std::chrono::microseconds (100));
            }
        });

        // Every amount read back is one somebody wrote: the user's, or a restored state's. A
        // read from a tree half replaced would give the default or nothing at all.
        juce::Random random (5);
        int strangers = 0;
        for (const auto end = juce::Time::getMillisecondCounter() + 500; juce::Time::getMillisecondCounter() < end;)
        {
            // Lies between 0.2 and 0.8, so it cannot be mistaken for either restored amount, 0.1
            // or 0.9.
            const auto set = 0.2f + 0.6f * random.nextFloat();
            p.setRandomAmount (set);
            const auto amount = p.getRandomAmount();
            const std::equal_to<float> same;
            // A restore may land between the set and the read, so 0.1 and 0.9 count as well as the
            // value just set. The comparison has no tolerance, and the conditional binds last: 1
            // is added only when none of the three matches.
            strangers += same (amount, set) || same (amount, 0.1f) || same (amount, 0.9f) ? 0 : 1;
            // The snapshot is thrown away; taking it adds another read of the state while the host
            // thread is replacing it.
            p.captureState();
            pumpMessages (1);
        }

        done = true;
        host.join();
        pumpMessages (20);

        EXPECT_EQ (strangers, 0);
        p.setStateInformation (states[1].getData(), (int) states[1].getSize());
        EXPECT_FLOAT_EQ (p.getRandomAmount(), 0.9f) << "the last restore's amount holds";
    }

    TEST (HostThreads, AProgramChangeOffTheMessageThreadReachesTheSlotsThroughIt)
    {
        VelundeProcessor p;
        const auto& preset = velunde::factoryPresets()[4];

        std::thread host ([&p] { p.setCurrentProgram (5); });
        host.join();

        EXPECT_EQ (p.getSources().getSourceId (0), SourceId::builtin (preset.sourceA)) << "the host sees the new IDs at once";
        // No message has been pumped since the program change, so layer 0 still holds set 0, the
        // one a new processor starts with.
        EXPECT_EQ (p.getSources().getSourceData (0), velunde::makeBuiltin (0)) << "the slot is only touched on the message thread";

        pumpMessages (50);
        EXPECT_EQ (p.getSources().getSourceData (0), velunde::makeBuiltin (preset.sourceA));
        EXPECT_EQ (p.getSources().getSourceData (1), velunde::makeBuiltin (preset.sourceB));
    }

    /** Program changes announced to the host. A program the host chose through JUCE's VST3
        controller is not: announced while the controller's program parameter lags, which it
        does until the host's call returns, the controller asks the host to reread every value
        from it, values it has not been given from the host's thread. */
    struct ProgramNews : juce::AudioProcessorListener
    {
        // Split by the thread the call arrives on, and atomic because a host thread may raise a
        // counter that the test's thread reads.
        std::atomic<int> onMessageThread { 0 }, elsewhere { 0 };

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.programChanged)
                ++(juce::MessageManager::existsAndIsCurrentThread() ? onMessageThread : elsewhere);
        }
    };

    TEST (HostThreads, AProgramChosenOnAHostThreadIsOneUndoableStepNotAnnouncedBackToTheHost)
    {
        VelundeProcessor p;
        p.getParameters()[0]->setValueNotifyingHost (0.1f);
        p.pushUndoState();
        // The same sound that was just pushed, kept as the yardstick for the undo below.
        const auto before = p.captureState();
        const auto nameBefore = p.getPresetName();

        ProgramNews news;
        p.addListener (&news);
        std::thread host ([&p] { p.setCurrentProgram (1); });
        host.join();

        const auto& preset = velunde::factoryPresets()[0];
        EXPECT_EQ (p.getPresetName(), preset.name) << "the sound changes at once";
        pumpMessages (50);
        // Removed only after the pump, so that an announcement posted to the message thread would
        // still be counted, and before news is destroyed, which happens ahead of p.
        p.removeListener (&news);
        EXPECT_EQ (news.elsewhere.load(), 0);
        EXPECT_EQ (news.onMessageThread.load(), 0);

        EXPECT_EQ (p.getUndoHistory().size(), 2) << "the sound before and the program, recorded by the change itself";
        // Captured after the pump, once the slots have caught up, so redo is measured against the
        // finished change.
        const auto programSound = p.captureState();
        p.undo();
        EXPECT_TRUE (ambient::snapshotsEqual (p.captureState(), before)) << "one undo returns to the sound before the program";
        EXPECT_EQ (p.getPresetName(), nameBefore) << "and names it";
        p.redo();
        EXPECT_TRUE (ambient::snapshotsEqual (p.captureState(), programSound));
        EXPECT_EQ (p.getPresetName(), preset.name);
        // Redo has to bring back the choice of sources along with the parameters and the name.
        EXPECT_EQ (p.getSources().getSourceId (1), SourceId::builtin (preset.sourceB));
    }
}
