/*
 * Checks how Standard MIDI Files become a Timeline, a list of messages with their times in
 * seconds, or an error that names the reason. The tests write small files into a temporary folder,
 * read them back and compare times, keys and order with values worked out by hand. Damaged files
 * are mostly made by altering the bytes of a good one and go to readMidiData directly. The last
 * test examines the demo phrase, which needs no file.
 */
#include "tests/tools/RenderTestSupport.h"
#include "tools/render/MidiTimeline.h"

using namespace render_testing;
using namespace tavrin;

namespace
{
    class MidiTimelineTest : public ::testing::Test
    {
    protected:
        testing_support::TemporaryFolder folder { "tavrin-midi" };

        // Reports a refusal as a failure of the test and goes on with an empty Timeline, since the
        // ASSERT macros cannot be used in a function that returns a value.
        Timeline read (const juce::File& file)
        {
            auto result = readMidiFile (file);
            if (auto* error = std::get_if<MidiReadError> (&result))
                ADD_FAILURE() << error->message;
            return std::get_if<Timeline> (&result) != nullptr ? std::get<Timeline> (result) : Timeline {};
        }

        /** Note-on times (seconds) and keys, in order. */
        static std::vector<std::pair<double, int>> noteOns (const Timeline& t)
        {
            std::vector<std::pair<double, int>> ons;
            for (const auto& e : t.events())
                if (e.message.isNoteOn())
                    ons.emplace_back (e.seconds, e.message.getNoteNumber());
            return ons;
        }
    };

    TEST_F (MidiTimelineTest, TypeOneMergesTracksAndChannelsAndHonoursTempoChanges)
    {
        // 120 bpm for two beats (1 s), then 60 bpm: a beat takes a second.
        const auto file = writeMidiFile (folder.get().getChildFile ("tempo.mid"),
                                         { tempoTrack ({ { 0, 120.0 }, { 960, 60.0 } }),
                                           noteTrack ({ { 0, 240, 60, 1 }, { 960, 240, 62, 2 } }),
                                           noteTrack ({ { 1440, 240, 64, 10 }, { 1920, 480, 65, 16 } }) });
        // A beat is 480 ticks here. Tick 1440 lies two beats of 0.5 s and one beat of 1 s from the
        // start, so at 2.0 s; the last note ends at tick 1920 + 480 = 2400, which is 1 s + 3 beats
        // = 4.0 s.
        const auto t = read (file);

        const std::vector<std::pair<double, int>> expected { { 0.0, 60 }, { 1.0, 62 }, { 2.0, 64 }, { 3.0, 65 } };
        const auto ons = noteOns (t);
        ASSERT_EQ (ons.size(), expected.size());
        for (size_t i = 0; i < ons.size(); ++i)
        {
            EXPECT_NEAR (ons[i].first, expected[i].first, 1.0e-9) << i;
            EXPECT_EQ (ons[i].second, expected[i].second) << i;
        }

        EXPECT_NEAR (t.endSeconds(), 4.0, 1.0e-9) << "the last note-off ends the piece";
        for (const auto& e : t.events())
            EXPECT_FALSE (e.message.isMetaEvent()) << "tempo and other meta events are not played";
    }

    TEST_F (MidiTimelineTest, TypeZeroWithTempoAndNotesInOneTrack)
    {
        auto track = tempoTrack ({ { 0, 90.0 } });
        track.addSequence (noteTrack ({ { 0, 480, 48 }, { 480, 480, 55, 5 } }), 0);
        // addSequence copies the messages but not the links from note-on to note-off, so the pairs
        // are matched again after the merge.
        track.updateMatchedPairs();
        const auto t = read (writeMidiFile (folder.get().getChildFile ("zero.mid"), { track }, 0));

        // The file stores 90 bpm as a whole number of microseconds per beat.
        const auto beat = 666667.0e-6;
        const auto ons = noteOns (t);
        ASSERT_EQ (ons.size(), 2u);
        // An exact 60 / 90 s would be about 3.3e-7 s off the stored beat, far more than the
        // tolerance, so the time must come from the stored number.
        EXPECT_NEAR (ons[1].first, beat, 1.0e-9);
        EXPECT_NEAR (t.endSeconds(), 2.0 * beat, 1.0e-9);
    }

    TEST_F (MidiTimelineTest, EventsAtTheSameTimeKeepTheFileOrder)
    {
        const auto t = read (writeMidiFile (folder.get().getChildFile ("same.mid"),
                                            { noteTrack ({ { 0, 480, 60 }, { 480, 480, 60 } }) }));
        // The repeated key: its note-off at 480 must come before the new note-on at 480.
        std::vector<bool> at480;
        for (const auto& e : t.events())
            if (std::abs (e.seconds - 0.5) < 1.0e-9)
                at480.push_back (e.message.isNoteOn());
        // With the two the other way round, the note-off would end the note that has just begun.
        EXPECT_EQ (at480, (std::vector<bool> { false, true }));
    }

    TEST_F (MidiTimelineTest, UnusableFilesAreRefusedWithTheReason)
    {
        const auto good = writeShortPhrase (folder.get().getChildFile ("good.mid"));
        juce::MemoryBlock goodBytes;
        ASSERT_TRUE (good.loadFileAsData (goodBytes));

        const auto bytes = [] (std::initializer_list<int> list)
        {
            juce::MemoryBlock b;
            // Copies the first byte in memory of each int, which holds the value on a
            // little-endian machine.
            for (auto v : list)
                b.append (&v, 1);
            return b;
        };

        juce::MemoryBlock truncated (goodBytes.getData(), goodBytes.getSize() - 5);
        // In the header chunk, bytes 8 and 9 hold the file type and bytes 12 and 13 the time
        // division, high byte first; the rest of the file stays valid, so the refusal has just
        // that one cause.
        auto typeTwo = goodBytes;
        static_cast<char*> (typeTwo.getData())[9] = 2;
        auto noDivision = goodBytes;
        static_cast<char*> (noDivision.getData())[12] = 0;
        static_cast<char*> (noDivision.getData())[13] = 0;

        juce::MidiFile onlyTempo;
        onlyTempo.setTicksPerQuarterNote (480);
        onlyTempo.addTrack (tempoTrack ({ { 0, 120.0 } }));
        juce::MemoryOutputStream tempoOnly;
        // A well-formed file, so it is refused for its content and not for its structure.
        ASSERT_TRUE (onlyTempo.writeTo (tempoOnly, 1));

        const struct { const char* name; juce::MemoryBlock data; const char* reason; } cases[] {
            { "empty",      {},                                                       "not a readable Standard MIDI File" },
            { "text",       juce::MemoryBlock ("hello, not midi", 15),                "not a readable Standard MIDI File" },
            { "header",     bytes ({ 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0 }),            "not a readable Standard MIDI File" },
            { "truncated",  truncated,                                                "not a readable Standard MIDI File" },
            { "type 2",     typeTwo,                                                  "type 2" },
            { "division 0", noDivision,                                               "no valid time division" },
            { "no notes",   tempoOnly.getMemoryBlock(),                               "contains no notes" },
        };

        for (const auto& c : cases)
        {
            const auto result = readMidiData (c.data, c.name);
            const auto* error = std::get_if<MidiReadError> (&result);
            ASSERT_NE (error, nullptr) << c.name;
            EXPECT_TRUE (error->message.contains (c.reason)) << c.name << ": " << error->message;
        }

        const auto missing = readMidiFile (folder.get().getChildFile ("missing.mid"));
        ASSERT_TRUE (std::holds_alternative<MidiReadError> (missing));
        EXPECT_TRUE (std::get<MidiReadError> (missing).message.contains ("no such file"));
    }

    TEST (DemoPhrase, HasChordsSingleNotesAndEndsOnAHeldLowNote)
    {
        const auto t = demoPhrase();
        // The key is the exact time, so notes count as one chord when their seconds are equal to
        // the last bit.
        std::map<double, int> onsAt;
        int lowest = 127;
        double lowestLength = 0.0, lowestStart = 0.0;

        for (const auto& e : t.events())
            if (e.message.isNoteOn())
            {
                ++onsAt[e.seconds];
                // A new lowest key replaces the start, and from then on its note-offs set the
                // length. Key 48 at 1 s and key 36 at 4 s, let go at 7 s, give a start of 4 and a
                // length of 3.
                if (e.message.getNoteNumber() < lowest)
                {
                    lowest = e.message.getNoteNumber();
                    lowestStart = e.seconds;
                }
            }
            else if (e.message.isNoteOff() && e.message.getNoteNumber() == lowest)
                lowestLength = e.seconds - lowestStart;

        // Two keys struck together count neither as a chord nor as a single note.
        const auto chords = std::count_if (onsAt.begin(), onsAt.end(), [] (auto& p) { return p.second >= 3; });
        const auto singles = std::count_if (onsAt.begin(), onsAt.end(), [] (auto& p) { return p.second == 1; });
        EXPECT_GE (chords, 2);
        EXPECT_GE (singles, 4);
        EXPECT_GE (lowestLength, 2.0) << "the low note is held";
        EXPECT_NEAR (lowestStart + lowestLength, t.endSeconds(), 1.0e-9) << "and let go last, into the tail";
        EXPECT_LT (t.endSeconds(), 20.0) << "short";
    }
}
