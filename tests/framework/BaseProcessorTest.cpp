/*
 * Drives a TestProcessor the way a plug-in host does, through programs, saved state and audio
 * blocks, and checks what it holds afterwards. The restore tests move a processor to known values,
 * hand it a byte block and compare parameters, vary depths, the extra text and the undo history.
 * saveState() takes such a block from a processor, while withHeader() builds one by hand with a
 * chosen magic number and length, which is how damaged blocks reach setStateInformation(). Tests
 * that look at the history after a restore call pumpMessages() first, so that queued work has run.
 */
#include "TestProcessor.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
    juce::MemoryBlock saveState (juce::AudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    TEST (BaseProcessor, HostIdentityAndPrograms)
    {
        TestProcessor p;
        EXPECT_EQ (p.getName(), juce::String ("Test Product")) << "the product names itself";
        EXPECT_EQ (p.getTailLengthSeconds(), 4.0);
        EXPECT_TRUE (p.acceptsMidi());
        EXPECT_FALSE (p.producesMidi());
        EXPECT_EQ (p.getTotalNumInputChannels(), 0);
        EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
        EXPECT_EQ (p.getBus (false, 0)->getName(), juce::String ("Output"));

        EXPECT_EQ (p.getNumPrograms(), 3);
        EXPECT_EQ (p.getProgramName (0), juce::String ("Init"));
        EXPECT_EQ (p.getProgramName (2), juce::String ("Twice"));
        // Three programs have the indices 0 to 2, so 3 is one past the end and -1 lies before the
        // start. Both must give an empty name, not the nearest program's.
        EXPECT_EQ (p.getProgramName (3), juce::String());
        EXPECT_EQ (p.getProgramName (-1), juce::String());
        EXPECT_FLOAT_EQ (p.getRandomAmount(), 0.3f);
    }

    TEST (BaseProcessor, ProgramsSetListedValuesDefaultsAndClearVary)
    {
        TestProcessor p;
        // The frequency and one depth are moved first; otherwise the checks for the default 1000
        // and for no active depths would pass even if the program change did nothing.
        setPlain (p, "freq", 5000.0f);
        p.getVaryModel().setDepth (0, 0.3f);

        p.setCurrentProgram (1);
        EXPECT_EQ (p.getCurrentProgram(), 1);
        EXPECT_EQ (p.getPresetName(), juce::String ("Loud"));
        EXPECT_NEAR (getPlain (p, "level"), 90.0f, 1.0e-3f);
        EXPECT_NEAR (getPlain (p, "steps"), 7.0f, 1.0e-3f);
        EXPECT_NEAR (getPlain (p, "freq"), 1000.0f, 0.1f) << "unlisted parameters return to their defaults";
        EXPECT_EQ (p.getVaryModel().activeCount(), 0);

        p.setCurrentProgram (2);
        EXPECT_NEAR (getPlain (p, "level"), 20.0f, 1.0e-3f) << "the last entry of a repeated ID wins";
        EXPECT_NEAR (getPlain (p, "freq"), 20000.0f, 0.1f) << "out-of-range values are snapped";
        // The processor's extra hook records the index of each program applied, so two valid
        // changes leave 1 and 2 in that order.
        EXPECT_EQ (p.programExtras, (std::vector<int> { 1, 2 }));

        // Neither index exists. The current program must stay at 2, and the size check below shows
        // that the hook was not run for them either.
        p.setCurrentProgram (7);
        p.setCurrentProgram (-1);
        EXPECT_EQ (p.getCurrentProgram(), 2);
        EXPECT_EQ (p.programExtras.size(), 2u);
    }

    TEST (BaseProcessor, StateRoundTripCarriesEverything)
    {
        TestProcessor a;
        // The program comes before the edits because choosing one resets unlisted parameters and
        // clears the vary depths. In the other order the values set here would be gone before the
        // save.
        a.setCurrentProgram (1);
        setPlain (a, "freq", 2500.0f);
        setPlain (a, "mode", 2.0f);
        setPlain (a, "on", 1.0f);
        a.setRandomAmount (0.8f);
        a.getVaryModel().setDepth (1, 0.25f);
        a.getVaryModel().setRateIndex (4);
        a.extra = "layer state";

        const auto block = saveState (a);
        const auto* bytes = static_cast<const juce::uint8*> (block.getData());
        // The block is a four-byte magic number, a four-byte text length, the text and a closing
        // zero byte. More than 9 bytes therefore means there is some text, and makes the reads
        // below stay inside the block.
        ASSERT_GT (block.getSize(), 9u);
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
        const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
        // The stored length leaves out both the 8 header bytes and the terminator, so 8 + length
        // is the index of the closing zero.
        EXPECT_EQ (bytes[8 + length], 0);
        EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes + 8, (int) length).indexOfChar ('\n'), -1) << "single-line XML";

        TestProcessor b;
        b.setStateInformation (block.getData(), (int) block.getSize());
        for (const auto* id : { "level", "freq", "steps", "mode", "on" })
            EXPECT_NEAR (getPlain (b, id), getPlain (a, id), 1.0e-3f) << id;
        EXPECT_EQ (b.getCurrentProgram(), 1);
        EXPECT_EQ (b.getPresetName(), juce::String ("Loud"));
        EXPECT_FLOAT_EQ (b.getRandomAmount(), 0.8f);
        EXPECT_FLOAT_EQ (b.getVaryModel().getDepth (1), 0.25f);
        EXPECT_EQ (b.getVaryModel().getRateIndex(), 4);
        EXPECT_EQ (b.extra, juce::String ("layer state"));

        // The values above are expected as soon as the restore returns; the history is looked at
        // only after the message queue has run.
        pumpMessages();
        EXPECT_EQ (b.getUndoHistory().size(), 1) << "a restore re-seeds the history with the restored sound";
        EXPECT_EQ (b.getUndoHistory().getIndex(), 0);
    }

    // One damaged block, with a description that is printed when a check on it fails.
    struct BadState { const char* what; juce::MemoryBlock data; };

    // Builds a state block whose length field is whatever the caller passes, not the size of the
    // text, so a case can claim too much, too little or a negative amount. The text is written as
    // UTF-8 with no terminator after it.
    juce::MemoryBlock withHeader (juce::uint32 magic, juce::int32 length, const juce::String& text)
    {
        juce::MemoryOutputStream out;
        out.writeInt ((int) magic);
        out.writeInt (length);
        out << text;
        return out.getMemoryBlock();
    }

    TEST (BaseProcessor, BadStateChangesNothing)
    {
        const juce::String good ("<PARAMS><PARAM id=\"level\" value=\"10\"/></PARAMS>");
        std::vector<BadState> cases;
        cases.push_back ({ "empty", {} });
        // Just the header: the magic number is right, but nothing follows the length.
        cases.push_back ({ "eight bytes", withHeader (0x21324356, 0, {}) });
        cases.push_back ({ "wrong magic", withHeader (0x12345678, good.length(), good) });
        cases.push_back ({ "zero length", withHeader (0x21324356, 0, good) });
        cases.push_back ({ "negative length", withHeader (0x21324356, -5, good) });
        // The length claims all 47 characters of the good text, but only the first 20 are there.
        cases.push_back ({ "truncated XML", withHeader (0x21324356, good.length(), good.substring (0, 20)) });
        cases.push_back ({ "not XML", withHeader (0x21324356, 9, "not xml!!") });
        cases.push_back ({ "other root", withHeader (0x21324356, 40, "<OTHER><PARAM id=\"level\" value=\"10\"/></OTHER>") });
        // JUCE's parser would never return from this one, and the host would hang loading the project.
        const juce::String instruction ("<PARAMS><PARAM id=\"level\" value=\"10\"/><?pi?>text</PARAMS>");
        cases.push_back ({ "a processing instruction followed by text", withHeader (0x21324356, instruction.length(), instruction) });
        const juce::String doctype ("<!DOCTYPE PARAMS [<!ENTITY v \"10\">]><PARAMS><PARAM id=\"level\" value=\"&v;\"/></PARAMS>");
        cases.push_back ({ "a document type with an entity", withHeader (0x21324356, doctype.length(), doctype) });
        // The text is 38 bytes long, and the byte appended next makes up the declared 39. 0xCE
        // opens a two-byte character whose second byte never comes.
        juce::MemoryBlock broken (withHeader (0x21324356, 39, "<PARAMS><PARAM id=\"level\" value=\"10\"/>"));
        broken.append ("\xce", 1);
        cases.push_back ({ "text that is not UTF-8", broken });
        // JUCE's parser stepped past the end of these by their lead bytes alone.
        const juce::String closing ("<PARAMS><PARAM id=\"level\" value=\"10\"/></PA");
        juce::MemoryBlock leads (withHeader (0x21324356, 80, closing));
        for (int i = 0; i < 30; ++i)
            leads.append ("\xc0", 1);
        leads.append ("RAMS>", 5);
        cases.push_back ({ "bytes that start no character", leads });
        // UTF-8 requires the shortest form of a character, so C0 80, a zero spread over two bytes,
        // is not valid.
        juce::MemoryBlock overlong (withHeader (0x21324356, 45, "<PARAMS><PARAM id=\"level\" value=\"10\"/>"));
        overlong.append ("\xc0\x80</PARAMS>", 11);
        cases.push_back ({ "an overlong zero", overlong });
        const auto accented = juce::String::fromUTF8 ("<PARAMS name=\"\xc3\xa9");
        // The accented letter takes two bytes and starts after 14 others, so the whole text is 16
        // bytes. A length of 15 ends between the two halves.
        cases.push_back ({ "a character cut by the length", withHeader (0x21324356, 15, accented) });

        for (auto& c : cases)
        {
            TestProcessor p;
            setPlain (p, "level", 70.0f);
            p.setCurrentProgram (0);
            // Choosing program 0 has just reset the level, so it is set again. The depth also has
            // to come after the program change, which clears depths.
            setPlain (p, "level", 70.0f);
            p.getVaryModel().setDepth (0, 0.2f);
            p.extra = "kept";
            const auto historyBefore = p.getUndoHistory().size();

            p.setStateInformation (c.data.getData(), (int) c.data.getSize());
            pumpMessages();

            EXPECT_NEAR (getPlain (p, "level"), 70.0f, 1.0e-3f) << c.what;
            EXPECT_EQ (p.getVaryModel().getDepth (0), 0.2f) << c.what;
            EXPECT_EQ (p.extra, juce::String ("kept")) << c.what;
            // A refused state must be turned down before the product's own part is read, not
            // merely leave the same values behind.
            EXPECT_EQ (p.extraReads, 0) << c.what;
            EXPECT_EQ (p.getUndoHistory().size(), historyBefore) << c.what;
        }
    }

    TEST (BaseProcessor, PartialStateFallsBackToDefaults)
    {
        TestProcessor p;
        setPlain (p, "freq", 3000.0f);
        setPlain (p, "level", 5.0f);
        p.setRandomAmount (0.9f);
        p.setPresetName ("Something");

        // Mixes a lower-case root, a value far out of range, a value that is no number and an
        // unknown ID; freq, on, EXTRA and VARY are absent.
        const juce::String xml ("<params><PARAM id=\"level\" value=\"500\"/><PARAM id=\"steps\" value=\"nan\"/>"
                                "<PARAM id=\"ghost\" value=\"1\"/><PARAM id=\"mode\" value=\"1\"/></params>");
        // The length is one more than the text bytes that follow, and the state is still expected
        // to load.
        const auto block = withHeader (0x21324356, (juce::int32) xml.getNumBytesAsUTF8() + 1, xml);
        p.setStateInformation (block.getData(), (int) block.getSize());

        EXPECT_NEAR (getPlain (p, "level"), 100.0f, 1.0e-3f) << "snapped into range";
        EXPECT_NEAR (getPlain (p, "freq"), 1000.0f, 0.1f) << "missing parameter back to default";
        EXPECT_NEAR (getPlain (p, "steps"), 3.0f, 1.0e-3f) << "a non-number counts as missing";
        EXPECT_NEAR (getPlain (p, "mode"), 1.0f, 1.0e-3f) << "the root tag is compared without case";
        EXPECT_FLOAT_EQ (p.getRandomAmount(), 0.3f);
        EXPECT_EQ (p.getPresetName(), juce::String ("Init"));
        EXPECT_EQ (p.getCurrentProgram(), 0);
        EXPECT_EQ (p.extraReads, 1) << "a missing EXTRA arrives as an invalid tree";
        EXPECT_EQ (p.extra, juce::String ("default"));

        juce::MemoryBlock again;
        p.getStateInformation (again);
        // Although the restored root was written in lower case, the next save must carry the usual
        // upper-case tag.
        EXPECT_TRUE (juce::AudioProcessor::getXmlFromBinary (again.getData(), (int) again.getSize())->hasTagName ("PARAMS"));
    }

    TEST (BaseProcessor, ADeeplyNestedStateFromAHostThreadChangesNothing)
    {
        // Hosts restore on threads of their own, whose stacks can be small; JUCE's parser goes
        // one call deeper for every level of nesting.
        juce::String text ("<PARAMS><PARAM id=\"level\" value=\"10\"/>");
        // 20000 open tags inside each other, all properly closed, so nothing but the depth is
        // unusual about this text.
        text << juce::String::repeatedString ("<a>", 20000) << juce::String::repeatedString ("</a>", 20000) << "</PARAMS>";
        const auto block = withHeader (0x21324356, text.length(), text);

        TestProcessor p;
        setPlain (p, "level", 70.0f);

        struct HostThread : juce::Thread
        {
            // The second argument is the stack size: 256 KB, too little for a parser that makes
            // one nested call for each of 20000 levels.
            explicit HostThread (std::function<void()> f) : juce::Thread ("host", 256 * 1024), work (std::move (f)) {}
            void run() override { work(); }
            std::function<void()> work;
        };

        HostThread host ([&] { p.setStateInformation (block.getData(), (int) block.getSize()); });
        ASSERT_TRUE (host.startThread());
        // The thread works on p and block by reference, so it must have ended before they are
        // checked. A hang shows up here as a failed wait after ten seconds.
        ASSERT_TRUE (host.waitForThreadToExit (10000));
        pumpMessages();

        EXPECT_NEAR (getPlain (p, "level"), 70.0f, 1.0e-3f);
        EXPECT_EQ (p.extraReads, 0);
    }

    TEST (BaseProcessor, AfterARestoreTheSavedStateHoldsWhatPlays)
    {
        // Where a parameter already stands at the value a damaged state gives it, nothing moves,
        // and the restored tree would keep the state's own text, or nothing at all.
        struct Case { const char* what; const char* id; float before; const char* param; float saved; };
        // In all but the last row, `before` equals `saved`: a level of 500 snaps to 100, where the
        // level already stands, so the restore changes no parameter. The last row moves the level
        // from 50 to 10.
        const Case cases[] = {
            { "beyond the range, already at its end", "level", 100.0f, "<PARAM id=\"level\" value=\"500\"/>", 100.0f },
            { "beyond the range the other way",       "freq",  20.0f,  "<PARAM id=\"freq\" value=\"-3\"/>",    20.0f },
            { "between two steps",                    "steps", 4.0f,   "<PARAM id=\"steps\" value=\"4.3\"/>",  4.0f },
            { "missing, already at its default",      "freq",  1000.0f, "",                                     1000.0f },
            { "without a value, at its default",      "steps", 3.0f,   "<PARAM id=\"steps\"/>",                 3.0f },
            { "not a number, at its default",         "level", 50.0f,  "<PARAM id=\"level\" value=\"nan\"/>",  50.0f },
            // JUCE keeps both IDs; the first is the one every lookup sees.
            { "an ID written twice",                  "level", 50.0f,  "<PARAM id=\"level\" id=\"freq\" value=\"10\"/>", 10.0f },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            TestProcessor p;
            setPlain (p, c.id, c.before);
            saveState (p);

            const auto xml = juce::String ("<PARAMS>") + c.param + "</PARAMS>";
            const auto block = withHeader (0x21324356, (juce::int32) xml.getNumBytesAsUTF8(), xml);
            p.setStateInformation (block.getData(), (int) block.getSize());
            // Confirms the live value first, so that a failure further down points at the saved
            // text and not at the restore.
            ASSERT_NEAR (getPlain (p, c.id), c.saved, 1.0e-3f);

            const auto saved = saveState (p);
            const auto state = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
            ASSERT_NE (state, nullptr);
            const auto* param = state->getChildByAttribute ("id", c.id);
            ASSERT_NE (param, nullptr);
            EXPECT_TRUE (param->hasAttribute ("value"));
            // The fallback lies far outside every range used here, so a missing value cannot pass
            // for the expected number.
            EXPECT_NEAR (param->getDoubleAttribute ("value", -1.0e9), c.saved, 1.0e-3);
        }
    }

    TEST (BaseProcessor, SnapshotsLeaveOutRandomAmountAndName)
    {
        TestProcessor p;
        const auto snapshot = p.captureState();
        EXPECT_FALSE (snapshot.hasProperty ("randomAmount"));
        EXPECT_FALSE (snapshot.hasProperty ("presetName"));
        EXPECT_TRUE (snapshot.getChildWithName ("EXTRA").isValid());
        EXPECT_TRUE (snapshot.getChildWithName ("VARY").isValid());
        // The position counts as well as the presence: EXTRA has to be the second to last child of
        // the snapshot.
        EXPECT_EQ (snapshot.getChildWithName ("EXTRA"), snapshot.getChild (snapshot.getNumChildren() - 2));
    }

    TEST (BaseProcessor, ProcessBlockClearsOutputsAndSkipsMonoBuffers)
    {
        TestProcessor p;
        juce::AudioBuffer<float> stereo (2, 32);
        // A new buffer's samples are undefined. Zeroing them first leaves exactly two known
        // non-zero samples, one in each channel, for the processor to clear.
        stereo.applyGain (0.0f);
        stereo.setSample (0, 3, 1.0f);
        stereo.setSample (1, 7, 1.0f);
        juce::MidiBuffer midi;
        p.processBlock (stereo, midi);
        EXPECT_EQ (stereo.getMagnitude (0, 32), 0.0f);
        EXPECT_EQ (p.blocks, 1);

        // With one channel the processor must return before its rendering, which the unchanged
        // block count shows.
        juce::AudioBuffer<float> mono (1, 32);
        p.processBlock (mono, midi);
        EXPECT_EQ (p.blocks, 1);
    }
}
