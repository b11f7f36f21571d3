/*
 * Plays MIDI into the processor block by block and then looks inside its voices to check which
 * voice a note takes, when a voice is released and what happens to the one that is stolen. Most
 * tests follow one path: renderBlock delivers events at sample offsets, then ProcessorTestAccess
 * exposes the voices and getActiveNotes the reported keys. Voice numbers are compared directly, so
 * the tests depend on notes filling a fresh processor from voice 0 upwards. The fade rule is
 * tested on a bare voice instead, whose level can be set by hand.
 */
#include "tests/support/ProcessorTestAccess.h"
#include "tests/support/TestHelpers.h"

using namespace testing_support;
using velunde::ProcessorTestAccess;
using velunde::VelundeProcessor;

namespace
{
    struct Allocation : ::testing::Test
    {
        VelundeProcessor p;
        void SetUp() override { p.prepareToPlay (48000.0, 256); }

        // Gives the lowest voice still sounding this note, or -1. A voice in its release tail
        // counts as well, and a second voice on the same note goes unseen.
        int voiceFor (int note) const
        {
            for (int i = 0; i < VelundeProcessor::numVoices; ++i)
                if (ProcessorTestAccess::voice (p, i).isSounding() && ProcessorTestAccess::voice (p, i).note == note)
                    return i;
            return -1;
        }

        bool activeNote (int note) const
        {
            const auto words = p.getActiveNotes();
            // One bit per note, 64 to a word: note 80 is bit 16 of word 1.
            return ((words[(size_t) note / 64] >> (note % 64)) & 1u) != 0;
        }
    };

    TEST_F (Allocation, SeventeenthNoteStealsTheOldestWithAFade)
    {
        // One note per block gives every voice a distinct age, with voice 0 the oldest.
        for (int n = 0; n < 16; ++n)
            renderBlock (p, 256, { { 0, noteOn (40 + n) } });

        for (int n = 0; n < 16; ++n)
            EXPECT_EQ (voiceFor (40 + n), n);

        renderBlock (p, 256, { { 0, noteOn (80) } });
        EXPECT_EQ (voiceFor (80), 0) << "the oldest note-on loses its voice";
        EXPECT_EQ (voiceFor (40), -1);
        EXPECT_EQ (ProcessorTestAccess::voice (p, 0).fadeLength, (int) (48000 * 0.006f)) << "an audible voice fades over 6 ms";

        // Voice 0 now holds the newest note, so voice 1 is the oldest.
        renderBlock (p, 256, { { 0, noteOn (81) } });
        EXPECT_EQ (voiceFor (81), 1);
    }

    TEST_F (Allocation, InaudibleStolenVoiceGetsNoFade)
    {
        velunde::VoiceContext ctx;
        velunde::Voice v;
        v.context = &ctx;
        v.envelope.setSampleRate (48000.0);
        v.start (60, 100);
        v.level = 0.00005f;
        v.start (61, 100);
        EXPECT_EQ (v.fadeRemaining, 0);

        v.level = 0.5f;
        v.velocityGain = 0.8f;
        v.start (62, 100);
        EXPECT_EQ (v.fadeRemaining, v.fadeLength);
        // The fade starts from the old note's loudness, level times velocity gain: 0.5 · 0.8 =
        // 0.4.
        EXPECT_FLOAT_EQ (v.fadeGain, 0.4f);
    }

    TEST_F (Allocation, RepeatedNoteTakesTwoVoicesAndOneNoteOffReleasesBoth)
    {
        renderBlock (p, 256, { { 0, noteOn (60) }, { 10, noteOn (60) } });
        EXPECT_TRUE (ProcessorTestAccess::voice (p, 0).held && ProcessorTestAccess::voice (p, 1).held);
        renderBlock (p, 256, { { 0, noteOff (60) } });
        EXPECT_TRUE (ProcessorTestAccess::voice (p, 0).released && ProcessorTestAccess::voice (p, 1).released);
        EXPECT_FALSE (activeNote (60));
    }

    TEST_F (Allocation, SustainPedalHoldsUntilLiftedAt63)
    {
        // Controller 64 is the sustain pedal, and its value 64 is the lowest that counts as down.
        // The pedal must precede the note-off, or the key would release at once.
        renderBlock (p, 256, { { 0, noteOn (60) }, { 1, noteOn (64) }, { 2, controller (64, 64) }, { 3, noteOff (60) } });
        EXPECT_FALSE (ProcessorTestAccess::voice (p, 0).held);
        EXPECT_FALSE (ProcessorTestAccess::voice (p, 0).released) << "the pedal keeps a let-go key sounding";
        EXPECT_TRUE (activeNote (60));

        renderBlock (p, 256, { { 0, controller (64, 63) } });
        EXPECT_TRUE (ProcessorTestAccess::voice (p, 0).released) << "63 counts as pedal up";
        EXPECT_FALSE (ProcessorTestAccess::voice (p, 1).released) << "held keys keep sounding";
        EXPECT_FALSE (activeNote (60));
        EXPECT_TRUE (activeNote (64));
    }

    TEST_F (Allocation, AllNotesOffAndAllSoundOffReleaseWithoutCutting)
    {
        for (const int cc : { 123, 120 })
        {
            // The pedal is down, so the controller must release the notes in spite of it.
            renderBlock (p, 256, { { 0, noteOn (60) }, { 0, noteOn (70) }, { 0, controller (64, 127) } });
            renderBlock (p, 256, { { 0, controller (cc, 0) } });
            EXPECT_EQ (p.getActiveNotes()[0] | p.getActiveNotes()[1], 0u) << cc;
            EXPECT_TRUE (ProcessorTestAccess::voice (p, 0).isSounding()) << "release tails still sound";
            // Otherwise a tail left in voice 0 could satisfy the second pass.
            p.reset();
        }
    }

    TEST_F (Allocation, NoteEventsAreQueuedInOrderAndOverflowIsDropped)
    {
        // A note-on with velocity 0 is a note-off in MIDI.
        renderBlock (p, 256, { { 0, noteOn (60, 127) }, { 5, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0) } });
        const auto events = p.takeNoteEvents();
        ASSERT_EQ (events.size(), 2u);
        EXPECT_TRUE (events[0].on);
        EXPECT_FLOAT_EQ (events[0].velocity, 1.0f);
        EXPECT_FALSE (events[1].on);
        EXPECT_EQ (events[1].note, 60);

        for (int i = 0; i < 300; ++i)
            renderBlock (p, 16, { { 0, noteOn (60) }, { 1, noteOff (60) } });
        // The earlier take emptied the queue, so of these 600 events 511 fit and 89 are dropped.
        EXPECT_EQ (p.takeNoteEvents().size(), 511u);
        EXPECT_TRUE (p.takeNoteEvents().empty());
    }
}
