/*
 * Checks random moves, section dice, source dice and the undo history, first on a small test
 * processor and then on the full VelundeProcessor. Most tests follow one pattern: set known
 * values, trigger a step, then compare parameter values, source IDs, names and history size or
 * index with what the step should leave. Snapshots of normalised values are vectors in parameter
 * order, so an index means the same parameter before and after. Change broadcasts arrive through
 * the message queue, so tests that count them pump messages first. The last tests compare state
 * trees directly, because that comparison decides whether two sounds count as the same.
 */
#include "TestProcessor.h"
#include "engine/VelundeProcessor.h"
#include "framework/UndoHistory.h"
#include "kit/RandomizeParameter.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>
#include <functional>
#include <set>
#include <thread>

using namespace testing_support;

namespace
{
    // Throws for an unknown ID, so a mistyped ID in a test ends that test with the ID in the
    // message and callers can use the reference without a null check. Parameters that are not
    // ranged are skipped, as they carry no ID here.
    juce::RangedAudioParameter& parameter (juce::AudioProcessor& p, const juce::String& id)
    {
        for (auto* candidate : p.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (candidate); ranged != nullptr && ranged->getParameterID() == id)
                return *ranged;

        throw std::runtime_error ("no parameter " + id.toStdString());
    }

    // The order is that of getParameters(), which lets callers pair entry i with parameter i.
    std::vector<float> normalisedValues (juce::AudioProcessor& p)
    {
        std::vector<float> values;
        for (auto* candidate : p.getParameters())
            values.push_back (candidate->getValue());
        return values;
    }

    void expectSameValues (juce::AudioProcessor& p, const std::vector<float>& expected, const char* what)
    {
        const auto now = normalisedValues (p);
        // A failed size check returns from this helper before the loop can index past the shorter
        // vector, but the calling test carries on.
        ASSERT_EQ (now.size(), expected.size());
        for (size_t i = 0; i < now.size(); ++i)
            EXPECT_NEAR (now[i], expected[i], 1.0e-5f) << what << ": " << p.getParameters()[(int) i]->getName (64);
    }

    // A ChangeBroadcaster delivers sendChangeMessage() later, on the message thread, and may merge
    // several into one callback. The tests therefore pump messages before reading count and ask
    // for at least one, not an exact number.
    struct ChangeCounter : juce::ChangeListener
    {
        int count = 0;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    };

    // Begin and end are counted apart so that a gesture left open shows up as unequal numbers.
    struct GestureCounter : juce::AudioProcessorParameter::Listener
    {
        int begins = 0, ends = 0, changes = 0;
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
    };

    //==============================================================================
    // The move rule of one parameter, replayed with a twin generator of the same seed.

    struct MoveCase { const char* id; float start; float amount; };

    // The twin yields the same sequence as the generator passed in, so the expected value can be
    // worked out draw by draw. This fixes the order of draws too: one float first, then an integer
    // only when a choice is re-drawn. An extra or reordered draw in the move rule makes the two
    // diverge.
    TEST (RandomizeParameter, FollowsTheDrawsOfTheGeneratorItIsGiven)
    {
        const MoveCase cases[] = {
            { "level", 0.5f, 0.0f }, { "level", 0.5f, 0.25f }, { "level", 0.1f, 1.0f }, { "level", 0.95f, 0.6f },
            { "freq", 0.3f, 0.5f },  { "steps", 0.3f, 0.7f },  { "steps", 0.0f, 1.0f },
            { "mode", 0.0f, 0.0f },  { "mode", 0.5f, 0.4f },   { "mode", 1.0f, 1.0f },
            { "on", 0.0f, 0.0f },    { "on", 0.0f, 0.5f },     { "on", 1.0f, 1.0f },
        };

        for (const auto& c : cases)
        {
            for (juce::int64 seed = 1; seed <= 40; ++seed)
            {
                SCOPED_TRACE (juce::String (c.id) + " from " + juce::String (c.start) + " by " + juce::String (c.amount)
                              + ", seed " + juce::String (seed));
                TestProcessor p;
                auto& param = parameter (p, c.id);
                param.setValueNotifyingHost (c.start);
                // Read back instead of taken from the table, because a stepped parameter may
                // settle on a position other than the one requested, and the move counts from
                // where it really is.
                const auto start = param.getValue();

                juce::Random random (seed), twin (seed);
                GestureCounter gestures;
                // Attached only after the start value is set, so that the setup is not counted,
                // and detached before the counter goes out of scope, so that the parameter keeps
                // no pointer to it.
                param.addListener (&gestures);
                zt::randomizeParameter (param, c.amount, random);
                param.removeListener (&gestures);

                const auto u = twin.nextFloat();
                auto expected = start;

                if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&param))
                {
                    // nextFloat() lies in [0, 1), so amount 0 never re-draws and amount 1 always
                    // does. A re-draw may pick the choice already set: with three choices that
                    // happens one time in three.
                    if (c.amount > u)
                        expected = choice->convertTo0to1 ((float) twin.nextInt (choice->choices.size()));
                }
                else if (dynamic_cast<juce::AudioParameterBool*> (&param) != nullptr)
                {
                    // Half the amount is the flip probability: at amount 0.5 the switch flips for
                    // u below 0.25, at amount 1 for u below 0.5, and at amount 0 not at all.
                    if (u < c.amount * 0.5f)
                        expected = start > 0.5f ? 0.0f : 1.0f;
                }
                else
                {
                    // Integer parameters land on the nearest step of the moved position.
                    const auto moved = juce::jlimit (0.0f, 1.0f, start + (2.0f * u - 1.0f) * c.amount);
                    // The move is uniform within plus or minus amount and is clamped afterwards.
                    // From 0.1 with amount 1 and u = 0.2 it is 0.1 + (0.4 - 1) = -0.5, which
                    // becomes 0. Converting to the plain value and back applies the parameter's
                    // own rounding.
                    expected = param.convertTo0to1 (param.convertFrom0to1 (moved));
                }

                EXPECT_NEAR (param.getValue(), expected, 1.0e-5f);
                // Holds also when nothing moved: both counts may be zero, but a begun gesture has
                // to end.
                EXPECT_EQ (gestures.begins, gestures.ends);
                // A draw may end where it started, for instance a re-draw of the same choice, so
                // exactly one gesture is demanded only when a change was reported and the value
                // really differs.
                if (gestures.changes > 0 && std::abs (param.getValue() - start) > 1.0e-6f)
                {
                    EXPECT_EQ (gestures.begins, 1) << "a change sits inside one gesture";
                }
            }
        }
    }

    //==============================================================================
    // Random on the whole processor.

    TEST (Random, AmountZeroChangesNothingAndRecordsAtMostTheSoundAsItWas)
    {
        TestProcessor p;
        setPlain (p, "level", 37.0f);
        setPlain (p, "freq", 4000.0f);
        setPlain (p, "mode", 1.0f);
        setPlain (p, "on", 1.0f);
        p.setRandomAmount (0.0f);
        const auto before = normalisedValues (p);

        for (int i = 0; i < 20; ++i)
            p.randomize();

        expectSameValues (p, before, "amount 0");
        // The first press records the sound, and the other nineteen find it equal to the current
        // entry and add nothing. With one entry and no unrecorded change there is nowhere to go
        // back to.
        EXPECT_EQ (p.getUndoHistory().size(), 1);
        EXPECT_FALSE (p.canUndo());
    }

    TEST (Random, AmountIsClampedAndReadFromTheState)
    {
        TestProcessor p;
        const std::pair<float, float> cases[] = { { -0.5f, 0.0f }, { 0.0f, 0.0f }, { 0.42f, 0.42f }, { 1.0f, 1.0f }, { 7.0f, 1.0f } };

        for (const auto& [set, expected] : cases)
        {
            p.setRandomAmount (set);
            EXPECT_FLOAT_EQ (p.getRandomAmount(), expected) << set;
            // The expected float is widened to double, so the property has to hold 0.42f as it is,
            // about 0.41999999, and not the double 0.42.
            EXPECT_DOUBLE_EQ ((double) p.getParameterTree().state["randomAmount"], (double) expected) << set;
        }
    }

    /** Many presses from the same starting point: each press is one independent draw. */
    struct PressStatistics
    {
        // Counts are numbers of presses, and largestMove is a distance in normalised units.
        int levelAtBottom = 0, levelAtTop = 0, switchFlips = 0, choiceChanges = 0;
        float largestMove = 0.0f;
        std::set<int> choicesSeen;
    };

    PressStatistics pressRandom (float amount, int presses)
    {
        TestProcessor p;
        p.setRandomAmount (amount);
        PressStatistics s;

        for (int i = 0; i < presses; ++i)
        {
            // Resetting before every press keeps the draws independent. Without it the moves would
            // add up from press to press, and largestMove would no longer be bounded by the
            // amount.
            parameter (p, "level").setValueNotifyingHost (0.5f);
            parameter (p, "on").setValueNotifyingHost (0.0f);
            parameter (p, "mode").setValueNotifyingHost (0.0f);

            p.randomize();

            const auto level = parameter (p, "level").getValue();
            s.largestMove = std::max (s.largestMove, std::abs (level - 0.5f));
            // A clamped move lands exactly on 0 or 1, so these count the draws that went past an
            // end.
            s.levelAtBottom += level <= 0.0f ? 1 : 0;
            s.levelAtTop += level >= 1.0f ? 1 : 0;
            s.switchFlips += parameter (p, "on").getValue() > 0.5f ? 1 : 0;
            // The plain value of a choice is its index as a float. The reset put it on index 0, so
            // any other index is a change.
            const auto choice = juce::roundToInt (getPlain (p, "mode"));
            s.choiceChanges += choice != 0 ? 1 : 0;
            s.choicesSeen.insert (choice);
        }

        return s;
    }

    // The bounds below are many standard deviations wide: they cannot fail by chance, only by
    // a wrong probability.
    TEST (Random, AmountOneReachesBothEndsRedrawsChoicesAndFlipsSwitchesHalfTheTime)
    {
        // From 0.5 a move of 2u - 1 passes the bottom for u below 0.25 and the top for u above
        // 0.75, so about 100 of 400 presses end at each. About 267 choice changes and 200 switch
        // flips are expected, and the bounds lie well to both sides of these.
        const auto s = pressRandom (1.0f, 400);
        EXPECT_GT (s.levelAtBottom, 40) << "a quarter of the draws clamp to the bottom";
        EXPECT_GT (s.levelAtTop, 40);
        EXPECT_EQ (s.choicesSeen.size(), 3u);
        EXPECT_GT (s.choiceChanges, 200) << "two thirds of the re-draws land on another choice";
        EXPECT_LT (s.choiceChanges, 330);
        EXPECT_GT (s.switchFlips, 130) << "a switch flips with probability amount / 2";
        EXPECT_LT (s.switchFlips, 270);
    }

    TEST (Random, ASmallAmountMovesLittleAndRarely)
    {
        // From 0.5 the level can reach only 0.3 to 0.7, so neither end may be hit. A quarter of
        // the draws move it by more than 0.15, so 400 presses are bound to show one in practice.
        const auto s = pressRandom (0.2f, 400);
        EXPECT_LE (s.largestMove, 0.2f + 1.0e-5f);
        EXPECT_GT (s.largestMove, 0.15f);
        EXPECT_EQ (s.levelAtBottom + s.levelAtTop, 0);
        EXPECT_GT (s.switchFlips, 10) << "expected about 40 flips (probability 0.1)";
        EXPECT_LT (s.switchFlips, 85);
        EXPECT_GT (s.choiceChanges, 15) << "expected about 53 changes (0.2 x 2/3)";
        EXPECT_LT (s.choiceChanges, 100);
    }

    //==============================================================================
    // The product's exclusions hold under Random and section dice.

    class VelundeFixture : public ::testing::Test
    {
    protected:
        // Declared before the processor because members are built in this order and destroyed in
        // reverse: the temporary home is in place when the processor is constructed and outlasts
        // it.
        ScopedTemporaryHome home; // an empty library: sources dice among the built-ins
        velunde::VelundeProcessor v;
    };

    using Exclusions = VelundeFixture;

    // The question is answered by ID alone and needs no such parameter to exist: the next test
    // expects only volume, mix and tune to stay put on this processor.
    TEST_F (Exclusions, WhichIdsRandomSkips)
    {
        for (const auto* id : { "output", "gain", "volume", "mix", "tune" })
            EXPECT_FALSE (v.isRandomizable (id)) << id;

        for (const auto* id : { "l1vol", "l1pan", "attack", "ftype", "cutoff", "abyss", "size", "velsens", "width" })
            EXPECT_TRUE (v.isRandomizable (id)) << id;
    }

    TEST_F (Exclusions, VolumeMixAndTuneNeverMoveWhileEverythingElseDoes)
    {
        setPlain (v, "volume", -10.0f);
        setPlain (v, "mix", 77.0f);
        setPlain (v, "tune", 3.0f);
        v.setRandomAmount (1.0f);

        juce::StringArray allIds;
        for (auto* p : v.getParameters())
            allIds.add (dynamic_cast<juce::RangedAudioParameter*> (p)->getParameterID());

        const auto excluded = [] (const juce::String& id) { return id == "volume" || id == "mix" || id == "tune"; };
        std::set<juce::String> moved;
        auto previous = normalisedValues (v);
        const auto start = previous;

        // Presses alternate between the whole-processor Random and section dice given every ID, so
        // the exclusions must hold on both routes, even when an excluded ID is named outright.
        for (int press = 0; press < 30; ++press)
        {
            if (press % 2 == 0)
                v.randomize();
            else
                v.randomizeSection (allIds);

            const auto now = normalisedValues (v);
            for (size_t i = 0; i < now.size(); ++i)
            {
                const auto id = allIds[(int) i];
                // Excluded parameters are compared exactly with the very start, which would also
                // reveal a slow drift. The others are compared with the previous press, so one
                // change anywhere in the run is enough.
                if (excluded (id))
                    EXPECT_EQ (now[i], start[i]) << id << " moved on press " << press;
                else if (now[i] != previous[i])
                    moved.insert (id);
            }
            previous = now;
        }

        // Thirty presses at full amount make a miss negligible: a switch that flips half the time
        // stays put throughout with a probability of about one in a billion.
        EXPECT_EQ ((int) moved.size(), allIds.size() - 3) << "every other parameter moved at least once";
    }

    TEST_F (Exclusions, SectionDiceMovesOnlyItsOwnParameters)
    {
        v.setRandomAmount (1.0f);
        setPlain (v, "cutoff", 1000.0f); // mid-travel, so that every draw moves it
        const auto before = normalisedValues (v);
        // Two entries must have no effect: mix is excluded although the section names it, and the
        // last ID matches no parameter. Both are covered by the final branch below, which demands
        // that everything but cutoff and reso keeps its exact value.
        const juce::StringArray section { "cutoff", "reso", "mix", "no-such-id" };
        bool cutoffMoved = false, resoMoved = false;

        for (int press = 0; press < 10; ++press)
        {
            v.randomizeSection (section);
            const auto now = normalisedValues (v);

            for (int i = 0; i < (int) now.size(); ++i)
            {
                const auto id = dynamic_cast<juce::RangedAudioParameter*> (v.getParameters()[i])->getParameterID();
                if (id == "cutoff")
                    cutoffMoved = cutoffMoved || now[(size_t) i] != before[(size_t) i];
                else if (id == "reso")
                    resoMoved = resoMoved || now[(size_t) i] != before[(size_t) i];
                else
                    EXPECT_EQ (now[(size_t) i], before[(size_t) i]) << id;
            }
        }

        EXPECT_TRUE (cutoffMoved);
        EXPECT_TRUE (resoMoved);
        EXPECT_EQ (v.getSources().getSourceId (0), velunde::SourceId::builtin (0)) << "Random never touches sources";
        EXPECT_EQ (v.getSources().getSourceId (1), velunde::SourceId::builtin (2));
    }

    //==============================================================================
    using UndoSteps = VelundeFixture;

    // Builds four entries: the starting sound, the randomised one, the one with new sources, and
    // the one with changed vary depths. Three undos must then reach the first and three redos the
    // last.
    TEST_F (UndoSteps, UndoRestoresParametersSourcesVaryAndNameButNotTheAmount)
    {
        auto& vary = v.getVaryModel();
        const auto cutoffIndex = vary.indexOf ("cutoff");
        const auto resoIndex = vary.indexOf ("reso");
        ASSERT_GE (cutoffIndex, 0);
        ASSERT_GE (resoIndex, 0);

        setPlain (v, "cutoff", 5000.0f);
        setPlain (v, "attack", 1.0f);
        vary.setDepth (cutoffIndex, 0.3f);
        v.setSourceInternal (0, velunde::SourceId::builtin (4));
        v.setSourceInternal (1, velunde::SourceId::builtin (5));
        v.setRandomAmount (1.0f);

        const auto valuesBefore = normalisedValues (v);
        const auto aBefore = v.getSources().getSourceId (0), bBefore = v.getSources().getSourceId (1);

        // On an empty history this press records the sound before it as well as the result, which
        // is what makes valuesBefore reachable by undo.
        v.randomize();
        v.diceSources();
        // Setting a depth records nothing by itself, so both changes go into the single entry made
        // by the push.
        vary.setDepth (cutoffIndex, 0.1f);
        vary.setDepth (resoIndex, 0.2f);
        v.pushUndoState();

        const auto valuesAfter = normalisedValues (v);
        const auto aAfter = v.getSources().getSourceId (0), bAfter = v.getSources().getSourceId (1);
        // Had the dice kept a source, the later checks on the restored IDs would prove nothing.
        ASSERT_NE (aAfter, aBefore);
        ASSERT_NE (bAfter, bBefore);

        // Naming the sound relabels the current entry and adds no step, otherwise three undos
        // would stop one short of the start. The amount lies outside the snapshots, so 0.6 has to
        // survive every undo and redo below.
        v.setPresetName ("Named");
        v.setRandomAmount (0.6f);

        for (int i = 0; i < 3; ++i)
            v.undo();

        expectSameValues (v, valuesBefore, "after undo");
        EXPECT_EQ (v.getSources().getSourceId (0), aBefore);
        EXPECT_EQ (v.getSources().getSourceId (1), bBefore);
        // The ID alone is not enough: the slot's loaded data must change with it, here back to
        // built-in 4.
        EXPECT_EQ (v.getSources().getSourceData (0)->name, juce::String ("Wood Taps")) << "the slot follows the restored ID";
        EXPECT_FLOAT_EQ (vary.getDepth (cutoffIndex), 0.3f);
        EXPECT_FLOAT_EQ (vary.getDepth (resoIndex), 0.0f);
        EXPECT_EQ (v.getPresetName(), juce::String ("Init")) << "the name the first sound had";
        EXPECT_FLOAT_EQ (v.getRandomAmount(), 0.6f);
        EXPECT_FALSE (v.canUndo());

        // At the first entry undo has to leave the sound as it is.
        v.undo();
        expectSameValues (v, valuesBefore, "undo at the first entry");

        for (int i = 0; i < 3; ++i)
            v.redo();

        expectSameValues (v, valuesAfter, "after redo");
        EXPECT_EQ (v.getSources().getSourceId (0), aAfter);
        EXPECT_EQ (v.getSources().getSourceId (1), bAfter);
        EXPECT_FLOAT_EQ (vary.getDepth (cutoffIndex), 0.1f);
        EXPECT_FLOAT_EQ (vary.getDepth (resoIndex), 0.2f);
        EXPECT_EQ (v.getPresetName(), juce::String ("Named")) << "renaming the sound renamed its step";
        EXPECT_FALSE (v.canRedo());
    }

    TEST_F (UndoSteps, TheNameGoesBackAndForthWithTheStepsItBelongsTo)
    {
        // The file holds the sound of program 3, and returning to program 0 gives the test its
        // Init starting point. The name expected after loading comes from the file name, as the
        // saved state carries none.
        const auto presetFile = juce::File::createTempFile (".ztpreset");
        v.setCurrentProgram (3);
        ASSERT_TRUE (presetFile.replaceWithText (v.captureState().toXmlString()));
        v.setCurrentProgram (0);

        v.setCurrentProgram (1);
        ASSERT_EQ (v.getPresetName(), juce::String ("Glass Monsoon"));
        ASSERT_TRUE (v.loadUserPreset (presetFile));
        const auto userName = presetFile.getFileNameWithoutExtension();
        setPlain (v, "cutoff", 1234.0f);

        // The cutoff turn was never pushed. Undo first records it as an entry of its own and then
        // steps back, so three undos lead over the loaded preset and program 1 to Init, and the
        // third redo brings 1234 back.
        v.undo();
        EXPECT_EQ (v.getPresetName(), userName) << "a knob turn keeps the name of the sound it turned";
        v.undo();
        EXPECT_EQ (v.getPresetName(), juce::String ("Glass Monsoon"));
        EXPECT_EQ (v.getSources().getSourceId (0), velunde::SourceId::builtin (0));
        v.undo();
        EXPECT_EQ (v.getPresetName(), juce::String ("Init"));
        EXPECT_EQ (v.getSources().getSourceId (1), velunde::SourceId::builtin (2));

        v.redo();
        EXPECT_EQ (v.getPresetName(), juce::String ("Glass Monsoon"));
        EXPECT_EQ (v.getSources().getSourceId (1), velunde::SourceId::builtin (3));
        v.redo();
        EXPECT_EQ (v.getPresetName(), userName);
        v.redo();
        EXPECT_EQ (v.getPresetName(), userName);
        EXPECT_NEAR (getPlain (v, "cutoff"), 1234.0f, 0.5f);

        EXPECT_FALSE (v.captureState().hasProperty (ambient::BaseProcessor::presetNameProperty))
            << "the snapshot, and so every preset file, carries no name";
        presetFile.deleteFile();
    }

    // Dicing must choose a source that differs both from the layer's old one and from the other
    // layer's. A single undo then has to bring back the old source, so the sound before the dice
    // must be in the history too.
    TEST_F (UndoSteps, OneLayerDiceIsOneStepAndLeavesTheOtherLayer)
    {
        for (const int layer : { 0, 1 })
        {
            const auto mine = v.getSources().getSourceId (layer), other = v.getSources().getSourceId (1 - layer);
            const auto values = normalisedValues (v);

            v.diceSource (layer);

            EXPECT_NE (v.getSources().getSourceId (layer), mine);
            EXPECT_NE (v.getSources().getSourceId (layer), other);
            EXPECT_EQ (v.getSources().getSourceId (1 - layer), other);
            expectSameValues (v, values, "dicing a source");

            v.undo();
            EXPECT_EQ (v.getSources().getSourceId (layer), mine);
            EXPECT_EQ (v.getSources().getSourceId (1 - layer), other);
        }
    }

    //==============================================================================
    // The history itself.

    TEST (UndoHistory, KeepsOneHundredSnapshotsAndUndoStopsAfterNinetyNine)
    {
        TestProcessor p;

        // Pushes 101 different levels into a history of 100, so level 0 falls out and index 99
        // holds level 90. After k undos the level is (100 - k) * 0.9, which ends at 0.9 for k =
        // 99.
        for (int i = 0; i <= 100; ++i)
        {
            setPlain (p, "level", (float) i * 0.9f);
            p.pushUndoState();
        }

        EXPECT_EQ (p.getUndoHistory().size(), 100);
        EXPECT_EQ (p.getUndoHistory().getIndex(), 99);

        for (int k = 1; k <= 99; ++k)
        {
            ASSERT_TRUE (p.canUndo()) << k;
            p.undo();
            EXPECT_NEAR (getPlain (p, "level"), (float) (100 - k) * 0.9f, 1.0e-3f) << k;
        }

        EXPECT_FALSE (p.canUndo());
        p.undo();
        EXPECT_NEAR (getPlain (p, "level"), 0.9f, 1.0e-3f) << "the first snapshot (level 0) was dropped";
        EXPECT_EQ (p.getUndoHistory().getIndex(), 0);
    }

    TEST (UndoHistory, ANewStepAfterUndoRemovesTheRedoEntries)
    {
        TestProcessor p;
        p.setRandomAmount (1.0f);

        for (const float level : { 10.0f, 20.0f, 30.0f })
        {
            setPlain (p, "level", level);
            p.pushUndoState();
        }

        // Two steps back from 30 lead to 10 at index 0, with 20 and 30 left as redo entries.
        p.undo();
        p.undo();
        EXPECT_NEAR (getPlain (p, "level"), 10.0f, 1.0e-4f);
        EXPECT_TRUE (p.canRedo());

        // The program's sound takes the place of both redo entries, leaving 10 and then 90. The
        // sound at 10 already equals its entry, so it is not recorded twice.
        p.setCurrentProgram (1);

        EXPECT_FALSE (p.canRedo());
        EXPECT_EQ (p.getUndoHistory().size(), 2);
        EXPECT_EQ (p.getUndoHistory().getIndex(), 1);

        p.redo();
        EXPECT_NEAR (getPlain (p, "level"), 90.0f, 1.0e-4f) << "nothing left to redo";
        p.undo();
        EXPECT_NEAR (getPlain (p, "level"), 10.0f, 1.0e-4f);
    }

    TEST (UndoHistory, FirstUndoOnAFreshHistoryOnlyRecords)
    {
        TestProcessor p;
        ChangeCounter changes;
        p.addChangeListener (&changes);
        setPlain (p, "level", 70.0f);

        // An empty history has index -1. The unrecorded level does not make undo available, as
        // there is no entry to return to. Calling undo anyway stores the current sound as entry 0.
        EXPECT_EQ (p.getUndoHistory().getIndex(), -1);
        EXPECT_FALSE (p.canUndo());
        EXPECT_FALSE (p.canRedo());

        p.undo();

        EXPECT_NEAR (getPlain (p, "level"), 70.0f, 1.0e-4f);
        EXPECT_EQ (p.getUndoHistory().size(), 1);
        EXPECT_EQ (p.getUndoHistory().getIndex(), 0);
        EXPECT_FALSE (p.canUndo());
        pumpMessages();
        EXPECT_GE (changes.count, 1) << "undo announces itself even when nothing changed";
        p.removeChangeListener (&changes);
    }

    TEST (UndoHistory, RedoAtTheEndChangesNothingButAnnounces)
    {
        TestProcessor p;
        ChangeCounter changes;
        p.addChangeListener (&changes);
        setPlain (p, "level", 70.0f);
        p.pushUndoState();
        // Delivers any message left from the setup before the count is reset, so that what is
        // counted afterwards comes from redo.
        pumpMessages();
        changes.count = 0;

        p.redo();
        pumpMessages();
        EXPECT_NEAR (getPlain (p, "level"), 70.0f, 1.0e-4f);
        EXPECT_GE (changes.count, 1);
        p.removeChangeListener (&changes);
    }

    // The step has to leave its result recorded, and valueAfterStep is the plain level it leaves,
    // which one undo must return to.
    struct KnobCase { const char* what; std::function<void (TestProcessor&)> recordedStep; float valueAfterStep; };

    TEST (UndoHistory, AKnobTurnAfterARecordedStepIsUndoneAndRedone)
    {
        const KnobCase cases[] = {
            { "after a program change", [] (TestProcessor& p) { p.setCurrentProgram (1); }, 90.0f },
            { "after a host restore", [] (TestProcessor& p)
              {
                  TestProcessor other;
                  setPlain (other, "level", 25.0f);
                  juce::MemoryBlock state;
                  other.getStateInformation (state);
                  p.setStateInformation (state.getData(), (int) state.getSize());
                  // Lets anything the restore posted to the message thread run before the knob is
                  // turned, so that it cannot get mixed up with the turn.
                  pumpMessages();
              }, 25.0f },
            { "after Random with amount 0 recorded the sound", [] (TestProcessor& p)
              {
                  setPlain (p, "level", 61.0f);
                  p.setRandomAmount (0.0f);
                  // Amount 0 moves nothing but still records level 61, the sound the later undo
                  // returns to.
                  p.randomize();
              }, 61.0f },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            TestProcessor p;
            c.recordedStep (p);
            ASSERT_NEAR (getPlain (p, "level"), c.valueAfterStep, 1.0e-4f);

            // Deliberately not pushed: undo itself has to notice the difference from the recorded
            // sound and store 33 before stepping back, or redo would have nothing to return to.
            setPlain (p, "level", 33.0f);
            EXPECT_TRUE (p.canUndo()) << "the turned knob differs from the recorded sound";

            p.undo();
            EXPECT_NEAR (getPlain (p, "level"), c.valueAfterStep, 1.0e-4f);
            p.redo();
            EXPECT_NEAR (getPlain (p, "level"), 33.0f, 1.0e-4f);
        }
    }

    TEST (UndoHistory, RecordingIsIgnoredOffTheMessageThread)
    {
        TestProcessor p;
        setPlain (p, "level", 10.0f);
        p.pushUndoState();
        ASSERT_EQ (p.getUndoHistory().size(), 1);

        std::thread worker ([&p]
        {
            setPlain (p, "level", 20.0f);
            p.pushUndoState();
            // Off the message thread the step still runs its change but leaves no entry, so the
            // level ends at 30 while the history keeps only 10.
            p.performUndoableStep ([&p] { setPlain (p, "level", 30.0f); });
        });
        // Joining first means the history and the level are read only after the worker has
        // finished with them.
        worker.join();

        EXPECT_EQ (p.getUndoHistory().size(), 1);
        EXPECT_EQ (p.getUndoHistory().getIndex(), 0);
        EXPECT_NEAR (getPlain (p, "level"), 30.0f, 1.0e-4f) << "the change itself happened";

        p.pushUndoState();
        EXPECT_EQ (p.getUndoHistory().size(), 2) << "the message thread records as usual";
    }

    //==============================================================================
    struct EqualityCase
    {
        const char* what;
        // Edits the copy it is given in place, and equal says whether the result still counts as
        // the same sound.
        std::function<void (juce::ValueTree&)> change;
        bool equal;
    };

    // A ValueTree is a handle to a shared node, so setting a property on the returned child
    // changes the tree it was found in. An ID that is not there gives an invalid tree.
    juce::ValueTree paramChild (juce::ValueTree& tree, const char* id)
    {
        return tree.getChildWithProperty ("id", id);
    }

    TEST (SnapshotEquality, ToleranceExtraVaryAndParameterSet)
    {
        // The tolerance is relative for large values and absolute near zero. At freq 1000 a
        // difference of 0.005 is 5e-6 of the value and passes, while 0.02 is 2e-5 and does not. At
        // mode 0 a purely relative limit would reject every difference, yet 5e-6 has to pass.
        const EqualityCase cases[] = {
            { "identical", [] (juce::ValueTree&) {}, true },
            { "relative difference below 1e-5", [] (juce::ValueTree& t) { paramChild (t, "freq").setProperty ("value", 1000.005, nullptr); }, true },
            { "relative difference above 1e-5", [] (juce::ValueTree& t) { paramChild (t, "freq").setProperty ("value", 1000.02, nullptr); }, false },
            { "near zero: absolute 5e-6", [] (juce::ValueTree& t) { paramChild (t, "mode").setProperty ("value", 0.000005, nullptr); }, true },
            { "near zero: absolute 2e-5", [] (juce::ValueTree& t) { paramChild (t, "mode").setProperty ("value", 0.00002, nullptr); }, false },
            { "EXTRA property differs", [] (juce::ValueTree& t) { t.getChildWithName ("EXTRA").setProperty ("x", "other", nullptr); }, false },
            { "EXTRA missing on one side", [] (juce::ValueTree& t) { t.removeChild (t.getChildWithName ("EXTRA"), nullptr); }, false },
            { "VARY depth differs", [] (juce::ValueTree& t) { t.getChildWithName ("VARY").setProperty ("level", 0.1, nullptr); }, false },
            { "one parameter fewer", [] (juce::ValueTree& t) { t.removeChild (paramChild (t, "on"), nullptr); }, false },
            { "one parameter more", [] (juce::ValueTree& t)
              {
                  juce::ValueTree extra ("PARAM");
                  extra.setProperty ("id", "ghost", nullptr).setProperty ("value", 1.0, nullptr);
                  t.appendChild (extra, nullptr);
              }, false },
            { "a root property only", [] (juce::ValueTree& t) { t.setProperty ("preset", 4, nullptr); }, true },
        };

        TestProcessor p;
        const auto base = p.captureState();

        for (const auto& c : cases)
        {
            // A deep copy is needed: plain assignment would share the nodes, so the change would
            // reach base as well and each case would compare a tree with itself.
            auto changed = base.createCopy();
            c.change (changed);
            EXPECT_EQ (ambient::snapshotsEqual (base, changed), c.equal) << c.what;
            // Checked both ways round because a comparison that walks only one tree's parameters
            // would miss one that exists only in the other.
            EXPECT_EQ (ambient::snapshotsEqual (changed, base), c.equal) << c.what << " (reversed)";
        }

        // Removing the node from one side made the trees differ above. Here it is gone from both,
        // so its absence alone must not count as a difference.
        auto noExtraA = base.createCopy(), noExtraB = base.createCopy();
        noExtraA.removeChild (noExtraA.getChildWithName ("EXTRA"), nullptr);
        noExtraB.removeChild (noExtraB.getChildWithName ("EXTRA"), nullptr);
        EXPECT_TRUE (ambient::snapshotsEqual (noExtraA, noExtraB)) << "two missing EXTRA nodes are equivalent";
    }
}
