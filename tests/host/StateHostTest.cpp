// State as hosts handle it: saved and restored at any moment of playback and from any thread,
// carried from one instance into another, and kept loadable from one version to the next.

#include "HostedAudio.h"
#include "HostedBundle.h"
#include "HostedState.h"
#include "../support/StateFixture.h"

#include <thread>

namespace
{
    using HostedStates = HostedBundle;
    using hosted::pluginState;

    // A round trip gives this many VARY attributes too: 17 depths, because ftype takes none, plus
    // zt_rate.
    constexpr int parameterCount = 18;

    /** Runs the host's message loop until the plug-in's sources read as expected (they are set on
        the plug-in's own message thread a moment after a restore), or a second has passed. */
    std::unique_ptr<juce::XmlElement> stateOnceSourcesAre (juce::AudioPluginInstance& p, const juce::String& a, const juce::String& b)
    {
        // Reads once before any waiting, so a state that already matches comes back at once. Call
        // this on the message thread: the loop below runs its queue.
        auto state = pluginState (p);
        for (int attempt = 0; attempt < 50; ++attempt)
        {
            const auto* extra = state != nullptr ? state->getChildByName ("EXTRA") : nullptr;
            if (extra != nullptr && extra->getStringAttribute ("layerA") == a && extra->getStringAttribute ("layerB") == b)
                break;
            // Sleeping here instead would hold up the very thread that sets the sources, and they
            // would never change. 50 turns of 20 ms make up the second.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            state = pluginState (p);
        }
        // After a timeout this is the last state read, with the wrong sources or even null, so
        // callers check it for null and compare the contents themselves.
        return state;
    }

    /** Every PARAM value of a plug-in state by ID. */
    std::map<juce::String, double> values (const juce::XmlElement& state)
    {
        // An ID that appears twice keeps its last value and counts once, so the size of the map is
        // the number of distinct IDs.
        std::map<juce::String, double> result;
        for (auto* child : state.getChildWithTagNameIterator ("PARAM"))
            result[child->getStringAttribute ("id")] = child->getDoubleAttribute ("value");
        return result;
    }

    // Compares parameters as numbers and the rest as text. A failed ASSERT leaves only this
    // function, and the calling test carries on.
    void expectSameSound (const juce::XmlElement& expected, const juce::XmlElement& actual)
    {
        const auto want = values (expected), got = values (actual);
        ASSERT_EQ (want.size(), (size_t) parameterCount);
        ASSERT_EQ (got.size(), want.size());
        // The tolerance is relative with a small absolute floor: 1000 may differ by 0.01001, and 0
        // by 0.00001. An ID missing from the actual state makes at() throw.
        for (const auto& [id, value] : want)
            EXPECT_NEAR (got.at (id), value, std::abs (value) * 1.0e-5 + 1.0e-5) << id;

        for (const auto* node : { "EXTRA", "VARY" })
        {
            ASSERT_NE (expected.getChildByName (node), nullptr) << node;
            ASSERT_NE (actual.getChildByName (node), nullptr) << node;
            // With false, the order of the attributes counts as well as their text, so both trees
            // should have been written by the plug-in itself. A hand-edited tree could hold the
            // same numbers and still differ.
            EXPECT_TRUE (actual.getChildByName (node)->isEquivalentTo (expected.getChildByName (node), false))
                << expected.getChildByName (node)->toString() << " vs " << actual.getChildByName (node)->toString();
        }

        for (const auto* attribute : { "randomAmount", "preset", "presetName" })
            EXPECT_EQ (actual.getStringAttribute (attribute), expected.getStringAttribute (attribute)) << attribute;
    }

    //==============================================================================
    TEST_F (HostedStates, AnotherInstanceReproducesEveryParameterSourceAndVaryDepth)
    {
        // The fixed seed repeats the same edits on each run, so a failing round can be reproduced.
        juce::Random random (1301);

        for (int round = 0; round < 3; ++round)
        {
            SCOPED_TRACE (round);
            auto a = create();
            ASSERT_NE (a, nullptr);

            // Everything a project holds, at random: the parameters as plain values in range,
            // a Vary depth on every parameter, the Vary rate, both sources and the texts.
            juce::MemoryBlock hostState;
            // The edits start from a state the instance wrote, so the parameter IDs come from the
            // plug-in and not from a list kept here.
            a->getStateInformation (hostState);
            hosted::ComponentState edited (hostState);
            ASSERT_NE (edited.ours, nullptr);

            auto* vary = edited.ours->getChildByName ("VARY");
            ASSERT_NE (vary, nullptr);
            // Clears the depths and rate already there, so that the attributes set below are the
            // complete expected set.
            vary->removeAllAttributes();
            for (auto* param : edited.ours->getChildWithTagNameIterator ("PARAM"))
            {
                // A value that isn't zero keeps its sign and is scaled by 0.5 to 1: 100 lands
                // between 50 and 100, -12 between -12 and -6. Scaling would leave zero unchanged,
                // so it gets a fresh value from 0 to 1.
                const auto plain = param->getDoubleAttribute ("value");
                // Moved within a band around the current value, never out of range.
                param->setAttribute ("value", plain == 0.0 ? random.nextDouble() : plain * (0.5 + random.nextDouble() * 0.5));
                // The filter type is a choice, which takes no Vary depth.
                if (param->getStringAttribute ("id") != "ftype")
                    vary->setAttribute (param->getStringAttribute ("id"), 0.01 + random.nextDouble() * 0.49);
            }
            // Must follow the loop, which has scaled the choice to a fraction. This puts back a
            // whole index: 0, 1 or 2.
            edited.ours->getChildByAttribute ("id", "ftype")->setAttribute ("value", random.nextInt (3));
            // Any rate but the default one, which a state leaves out.
            const auto rate = random.nextInt (16);
            // Skips 13 without a second draw: 12 stays 12, 13 becomes 14 and 15 becomes 16. Were
            // 13 let through, the attribute count at the end of the round would be one short.
            vary->setAttribute ("zt_rate", rate < 13 ? rate : rate + 1);
            edited.ours->getChildByName ("EXTRA")->setAttribute ("layerA", "builtin:" + juce::String (random.nextInt (8)));
            edited.ours->getChildByName ("EXTRA")->setAttribute ("layerB", "builtin:" + juce::String (random.nextInt (8)));
            edited.ours->setAttribute ("randomAmount", random.nextDouble());
            edited.ours->setAttribute ("preset", 1 + random.nextInt (7));
            edited.ours->setAttribute ("presetName", "Project Sound " + juce::String (round));

            const auto modified = edited.rebuild();
            a->setStateInformation (modified.getData(), (int) modified.getSize());
            // This pointer, like vary, points into the tree that edited holds and is used until
            // the end of the round, so edited has to live that long.
            const auto* extra = edited.ours->getChildByName ("EXTRA");
            const auto fromA = stateOnceSourcesAre (*a, extra->getStringAttribute ("layerA"), extra->getStringAttribute ("layerB"));
            ASSERT_NE (fromA, nullptr);

            // The restore took everything as edited...
            for (const auto& [id, value] : values (*edited.ours))
                EXPECT_NEAR (values (*fromA)[id], value, std::abs (value) * 1.0e-5 + 1.0e-5) << id;
            // Covers zt_rate as well as the depths. A depth that got lost reads as 0.0 and fails,
            // since each one set was at least 0.01.
            for (int i = 0; i < vary->getNumAttributes(); ++i)
                EXPECT_NEAR (fromA->getChildByName ("VARY")->getDoubleAttribute (vary->getAttributeName (i)),
                             vary->getAttributeValue (i).getDoubleValue(), 1.0e-6) << vary->getAttributeName (i);
            EXPECT_EQ (fromA->getStringAttribute ("presetName"), edited.ours->getStringAttribute ("presetName"));

            // ...and another instance, at another rate, takes it all from the first.
            juce::MemoryBlock saved;
            a->getStateInformation (saved);
            // The first instance is gone before the second exists, so the saved bytes are the only
            // way the sound can get across.
            a.reset();

            auto b = create (96000.0, 128);
            ASSERT_NE (b, nullptr);
            b->setStateInformation (saved.getData(), (int) saved.getSize());
            const auto fromB = stateOnceSourcesAre (*b, extra->getStringAttribute ("layerA"), extra->getStringAttribute ("layerB"));
            ASSERT_NE (fromB, nullptr);

            // Compared with what the first instance wrote, not with the edited tree: the nodes are
            // matched as exact text, and both sides here come from the plug-in's own writer.
            expectSameSound (*fromA, *fromB);
            EXPECT_EQ (fromB->getChildByName ("VARY")->getNumAttributes(), parameterCount) << "a depth for every float parameter, and the rate";
        }
    }

    // Guards projects already saved: a change to the state format that fails here would lose
    // users' sounds. The expected values come from the fixture, not from the current defaults.
    TEST_F (HostedStates, AStateSavedByVersionOneStillRestores)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (state_fixture::file().loadFileAsData (bytes)) << state_fixture::file().getFullPathName();

        auto p = create();
        ASSERT_NE (p, nullptr);
        juce::MemoryBlock hostState;
        p->getStateInformation (hostState);
        // The fixture holds the component's bytes alone, while setStateInformation takes a whole
        // host state. A fresh one from this instance serves as the wrapping.
        const auto projectState = hosted::ComponentState (hostState).withComponentBytes (bytes);
        p->setStateInformation (projectState.getData(), (int) projectState.getSize());

        const auto state = stateOnceSourcesAre (*p, state_fixture::layerA(), state_fixture::layerB());
        ASSERT_NE (state, nullptr);
        const auto restored = values (*state);
        ASSERT_EQ (restored.size(), state_fixture::parameters().size());
        for (const auto& [id, plain] : state_fixture::parameters())
            EXPECT_NEAR (restored.at (id), plain, std::abs (plain) * 1.0e-5 + 1.0e-5) << id;

        const auto* vary = state->getChildByName ("VARY");
        ASSERT_NE (vary, nullptr);
        // The one extra attribute is zt_rate, checked separately below.
        EXPECT_EQ (vary->getNumAttributes(), (int) state_fixture::varyDepths().size() + 1);
        for (const auto& [id, depth] : state_fixture::varyDepths())
            EXPECT_NEAR (vary->getDoubleAttribute (id), depth, 1.0e-6) << id;
        EXPECT_EQ (vary->getIntAttribute ("zt_rate"), state_fixture::varyRate);

        EXPECT_EQ (state->getChildByName ("EXTRA")->getStringAttribute ("layerA"), juce::String (state_fixture::layerA()));
        EXPECT_EQ (state->getChildByName ("EXTRA")->getStringAttribute ("layerB"), juce::String (state_fixture::layerB()));
        EXPECT_EQ (state->getIntAttribute ("preset"), state_fixture::program);
        EXPECT_EQ (state->getStringAttribute ("presetName"), juce::String (state_fixture::presetName()));
        EXPECT_NEAR (state->getDoubleAttribute ("randomAmount"), state_fixture::randomAmount, 1.0e-6);
        // The state's preset attribute and the program the host is told are read by different
        // routes, so both are checked.
        EXPECT_EQ (p->getCurrentProgram(), state_fixture::program);

        // The host sees the restored values too.
        const auto* cutoff = find (*p, "Cutoff");
        ASSERT_NE (cutoff, nullptr);
        // Going through the text checks the host's normalised value and its conversion to a
        // frequency in one step.
        EXPECT_EQ (cutoff->getText (cutoff->getValue(), 64), juce::String ("1.23 kHz"));
    }

    //==============================================================================
    TEST_F (HostedStates, SavedRestoredAndProgramsChangedAtRandomMomentsOfPlaybackFromSeveralThreads)
    {
        auto p = create (48000.0, 256);
        ASSERT_NE (p, nullptr);

        // Three sounds to move between, saved from the instance itself.
        std::vector<juce::MemoryBlock> sounds;
        // The order matters at the end of the test, which restores sounds[1] and expects program
        // 3.
        for (const auto program : { 2, 3, 7 })
        {
            p->setCurrentProgram (program);
            // Audio and the message loop both get a turn before the save, so work that a program
            // change leaves to either one is not missed.
            hosted::play (*p, 1024, 256);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
            sounds.emplace_back();
            p->getStateInformation (sounds.back());
        }

        std::atomic<bool> done { false };
        // Set to 3 before the threads start, so the wait at the end can't see zero too early. The
        // threads count their results here, and the checks follow after they have joined.
        std::atomic<int> saves { 0 }, restores { 0 }, programChanges { 0 }, unreadable { 0 }, running { 3 };
        // Written by the audio thread alone and read only after its join, so it needs no lock.
        hosted::Level level;

        // No ASSERT may stand between here and the joins: leaving the test with a thread still
        // joinable would terminate the whole program.
        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::Random notes (1302);
            for (int b = 0; ! done.load(); ++b)
            {
                // Notes go on in blocks 0, 5, 10 and off in blocks 2, 7, 12. The note let go is
                // drawn independently of those played, so keys can stay held and voices pile up.
                juce::MidiBuffer midi;
                if (b % 5 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 36 + notes.nextInt (60), (juce::uint8) (1 + notes.nextInt (127))), notes.nextInt (256));
                if (b % 5 == 2)
                    midi.addEvent (juce::MidiMessage::noteOff (1, 36 + notes.nextInt (60)), notes.nextInt (256));
                buffer.clear();
                // Nothing paces this loop to real time, so blocks follow one another as fast as
                // they are processed, giving the other threads more moments to collide with.
                p->processBlock (buffer, midi);
                level.add (buffer, 256);
            }
            --running;
        });

        std::thread stateThread ([&]
        {
            juce::Random random (1303);
            while (! done.load())
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (random.nextInt (15)));
                if (random.nextBool())
                {
                    juce::MemoryBlock saved;
                    p->getStateInformation (saved);
                    if (hosted::ComponentState (saved).ours == nullptr)
                        ++unreadable;
                    ++saves;
                }
                else
                {
                    // The vector is no longer changed once the threads run, so they and the
                    // message thread can read it without a lock.
                    const auto& sound = sounds[(size_t) random.nextInt ((int) sounds.size())];
                    p->setStateInformation (sound.getData(), (int) sound.getSize());
                    ++restores;
                }
            }
            --running;
        });

        std::thread programThread ([&]
        {
            juce::Random random (1304);
            while (! done.load())
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (random.nextInt (25)));
                p->setCurrentProgram (random.nextInt (p->getNumPrograms()));
                ++programChanges;
            }
            --running;
        });

        // The message thread also restores now and then, between running the host's loop.
        juce::Random random (1305);
        const auto end = juce::Time::getMillisecondCounter() + 3000;
        while (juce::Time::getMillisecondCounter() < end)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20 + random.nextInt (30));
            const auto& sound = sounds[(size_t) random.nextInt ((int) sounds.size())];
            p->setStateInformation (sound.getData(), (int) sound.getSize());
        }

        // Host calls that wait for the message thread still get it while the threads wind down.
        done = true;
        // Waits on the counter because join() would block without running the message loop.
        // Lowering it is the last thing each thread does, so the joins below return almost at
        // once.
        while (running.load() > 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        audio.join();
        stateThread.join();
        programThread.join();

        // The lower bounds show that the threads really overlapped with playback; without them,
        // stalled threads would pass unnoticed.
        EXPECT_GT (saves.load(), 10);
        EXPECT_GT (restores.load(), 10);
        EXPECT_GT (programChanges.load(), 10);
        EXPECT_EQ (unreadable.load(), 0);
        EXPECT_TRUE (level.finite);
        EXPECT_LT (level.peak, hosted::runawayPeak);
        // A plug-in gone silent would pass the finite and runaway checks, so some sound is
        // required too.
        EXPECT_GT (level.peak, 1.0e-3f);

        // Once the storm is over, a restore is a restore.
        p->setStateInformation (sounds[1].getData(), (int) sounds[1].getSize());
        const auto expected = hosted::ComponentState (sounds[1]).ours;
        ASSERT_NE (expected, nullptr);
        const auto* extra = expected->getChildByName ("EXTRA");
        // Also runs the message loop, so that changes still queued from the threads can finish
        // before the comparison.
        const auto state = stateOnceSourcesAre (*p, extra->getStringAttribute ("layerA"), extra->getStringAttribute ("layerB"));
        ASSERT_NE (state, nullptr);
        expectSameSound (*expected, *state);
        EXPECT_EQ (p->getCurrentProgram(), 3);
    }
}
