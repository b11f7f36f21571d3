/*
 * Checks the user preset files and what is built on them: folders, saving, listing, loading,
 * stepping, the menu and the save dialog. The suites share one fixture, which gives each test a
 * temporary home, a processor and a counter of change messages. Files go in through savePreset()
 * or writePreset(), findUserPresets() lists them, and combinedPresetList() puts the programs in
 * front; stepping and menu results then pick an entry from that list. Menus and dialogs are
 * compared as text through the describe() overloads, so no window is opened. The home has to be
 * set up before the preset folder's path is asked for.
 */
#include "TestProcessor.h"
#include "framework/PresetLibrary.h"
#include "framework/StateXml.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
    // Counts callbacks, not calls to send: JUCE delivers change messages later and may merge
    // several into one. That is why the tests ask for at least one, or for none.
    struct ChangeCounter : juce::ChangeListener
    {
        int count = 0;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    };

    /** Every test gets its own documents folder, so the default preset folder is a fresh,
        empty one that the user's files have nothing to do with. */
    class PresetLibraryFixture : public ::testing::Test
    {
    protected:
        // Members are built in this order and destroyed in reverse. The home must come first,
        // because the folder's path below depends on it, and it must outlive the processor.
        ScopedTemporaryHome home;
        juce::File presets { ambient::getPresetFolder ("Testing") };
        ChangeCounter changes;
        TestProcessor p;

        void SetUp() override
        {
            // Stops the test before its body runs if the folder is not inside the temporary home,
            // since many tests write there and some delete the folder with all its contents.
            ASSERT_TRUE (presets.isAChildOf (home.get())) << presets.getFullPathName();
            p.addChangeListener (&changes);
        }

        void TearDown() override { p.removeChangeListener (&changes); }

        /** A preset file with the given level, written straight into the folder tree. */
        juce::File writePreset (const juce::String& relativePath, float level)
        {
            // The file lists the level and nothing else, so loading it sends the other parameters
            // to their defaults and clears the vary depths.
            const auto file = presets.getChildFile (relativePath);
            file.getParentDirectory().createDirectory();
            file.replaceWithText ("<PARAMS><PARAM id=\"level\" value=\"" + juce::String (level) + "\"/></PARAMS>");
            return file;
        }

        // Delivers waiting messages, returns how many callbacks came since the last call and
        // starts again from zero. Tests also call it just to discard what their own setup caused.
        int changeMessages()
        {
            pumpMessages();
            const auto n = changes.count;
            changes.count = 0;
            return n;
        }
    };

    // One "category/name" per preset in list order, so a single comparison covers both the
    // contents and the sorting.
    juce::String describe (const std::vector<ambient::UserPreset>& list)
    {
        juce::StringArray rows;
        for (const auto& preset : list)
            rows.add (preset.category + "/" + preset.name);
        return rows.joinIntoString (", ");
    }

    //==============================================================================
    using PresetFolders = PresetLibraryFixture;

    TEST_F (PresetFolders, LiveUnderTheDocumentsFolderAndAreNotCreatedByAsking)
    {
        const auto documents = home.get().getChildFile ("Documents");
        EXPECT_EQ (ambient::getMakerFolder().getFullPathName(), documents.getChildFile ("Lumetra Sounds").getFullPathName());
        EXPECT_EQ (ambient::getPresetFolder ("Velunde").getFullPathName(),
                   documents.getChildFile ("Lumetra Sounds/Presets/Velunde").getFullPathName());
        EXPECT_EQ (ambient::getLibraryFolder ("Velunde").getFullPathName(),
                   documents.getChildFile ("Lumetra Sounds/Library/Velunde").getFullPathName());
        // The folder is called "Testing" although the processor's name is "Test Product": the
        // folder name is set apart from the name shown to the host.
        EXPECT_EQ (p.getPresetFolder().getFullPathName(), documents.getChildFile ("Lumetra Sounds/Presets/Testing").getFullPathName())
            << "each product keeps its own folders";
        EXPECT_EQ (p.getLibraryFolder().getFullPathName(), documents.getChildFile ("Lumetra Sounds/Library/Testing").getFullPathName());
        EXPECT_EQ (p.getName(), juce::String ("Test Product"));
        EXPECT_TRUE (ambient::findUserPresets (p.getPresetFolder()).empty());
        // With no files, the combined list is just the three programs.
        EXPECT_EQ (ambient::combinedPresetList (p).size(), 3u);
        EXPECT_TRUE (home.allFiles().isEmpty());
        EXPECT_FALSE (documents.getChildFile ("Lumetra Sounds").exists());
        // Setting up the temporary home may itself have made the Documents folder, so the check is
        // that asking for paths did not change that.
        EXPECT_EQ (documents.exists(), home.settingMadeDocuments());
    }

    //==============================================================================
    using PresetSave = PresetLibraryFixture;

    TEST_F (PresetSave, WritesTheSnapshotAsFormattedXmlAndTakesTheTypedName)
    {
        setPlain (p, "level", 33.0f);
        setPlain (p, "mode", 2.0f);
        p.getVaryModel().setDepth (0, 0.25f);
        p.getVaryModel().setDepth (1, 0.125f);
        p.getVaryModel().setDepth (2, 0.5f);
        p.getVaryModel().setRateIndex (4);
        p.extra = "layer state";
        p.setRandomAmount (0.9f);
        // The edits are put into the history before its size is noted, so that any growth after
        // the save could come only from the save.
        p.pushUndoState();
        const auto historyBefore = p.getUndoHistory().size();
        changeMessages();

        // The spaces round the name are dropped, and the category "User" stands for the preset
        // folder itself, so no sub-folder appears in the path.
        const auto file = ambient::savePreset (p, "  My Pad  ", "User").file;

        EXPECT_EQ (file.getFullPathName(), presets.getChildFile ("My Pad.ztpreset").getFullPathName());
        ASSERT_TRUE (file.existsAsFile());
        EXPECT_EQ (p.getPresetName(), juce::String ("My Pad"));
        EXPECT_GE (changeMessages(), 1);
        EXPECT_EQ (p.getUndoHistory().size(), historyBefore) << "saving is not an undoable step";

        const auto text = file.loadFileAsString();
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
        // Once the CR LF pairs are removed, a CR or LF that is still there must have stood alone.
        EXPECT_EQ (text.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1) << "every line ends in CR LF";
        EXPECT_EQ (text, p.captureState().createXml()->toString()) << "JUCE's default text format: wrapped at 60 columns";

        const auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("PARAMS"));
        // The random amount was set to 0.9 above, yet neither it nor the preset name belongs in a
        // preset file.
        EXPECT_FALSE (xml->hasAttribute ("randomAmount"));
        EXPECT_FALSE (xml->hasAttribute ("presetName"));
        int params = 0;
        for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
        {
            ++params;
            if (child->getStringAttribute ("id") == "level")
            {
                EXPECT_NEAR (child->getDoubleAttribute ("value"), 33.0, 1.0e-4);
            }
        }
        // All five parameters are written, including freq and steps, which this test never
        // touched.
        EXPECT_EQ (params, 5);
        ASSERT_NE (xml->getChildByName ("EXTRA"), nullptr);
        EXPECT_EQ (xml->getChildByName ("EXTRA")->getStringAttribute ("x"), juce::String ("layer state"));
        ASSERT_NE (xml->getChildByName ("VARY"), nullptr);
        // Depths are stored under the parameter's ID: index 1, set to 0.125 above, comes back as
        // the attribute "freq".
        EXPECT_NEAR (xml->getChildByName ("VARY")->getDoubleAttribute ("freq"), 0.125, 1.0e-6);
    }

    TEST_F (PresetSave, ASavedPresetLoadsBackTheWholeSound)
    {
        setPlain (p, "level", 12.0f);
        setPlain (p, "on", 1.0f);
        p.getVaryModel().setDepth (1, 0.3f);
        p.extra = "saved";
        const auto file = ambient::savePreset (p, "Keeper", "Pads").file;

        // Program 1 puts the level at 90 and steps at 7 and clears the depths, so the values
        // expected after loading can come only from the file.
        p.setCurrentProgram (1);
        p.extra = "changed";
        ASSERT_NE (getPlain (p, "level"), 12.0f);

        EXPECT_TRUE (p.loadUserPreset (file));
        EXPECT_NEAR (getPlain (p, "level"), 12.0f, 1.0e-4f);
        EXPECT_NEAR (getPlain (p, "steps"), 3.0f, 1.0e-4f);
        EXPECT_EQ (getPlain (p, "on"), 1.0f);
        EXPECT_FLOAT_EQ (p.getVaryModel().getDepth (1), 0.3f);
        EXPECT_EQ (p.extra, juce::String ("saved"));
        EXPECT_EQ (p.getPresetName(), juce::String ("Keeper"));
        EXPECT_EQ (p.getCurrentProgram(), 1) << "a user preset leaves the program number alone";
    }

    // What the user types, and where it should end up on disk and in the list. The listed name may
    // differ from the typed one because the list goes by file names.
    struct SaveCase
    {
        const char* name;
        const char* category;
        const char* expectedFile;     // relative to the preset folder
        const char* expectedCategory; // as listed
        const char* expectedListed;   // preset name as listed (from the file name)
    };

    TEST_F (PresetSave, FileNamesAreLegalAndStayInsideThePresetFolder)
    {
        // Characters that file names cannot hold are removed, not replaced: "Intro: Rain" becomes
        // "Intro Rain", and "/tmp/evil" becomes the single folder "tmpevil". A name with nothing
        // left turns into "Untitled", a category into "Uncategorised", as do the categories "."
        // and "..". A blank category means "User", but "user" in lower case is a folder of its
        // own.
        const SaveCase cases[] = {
            { "Pad", "User", "Pad.ztpreset", "User", "Pad" },
            { "Pad", "", "Pad.ztpreset", "User", "Pad" },
            { "Pad", "   ", "Pad.ztpreset", "User", "Pad" },
            { "Pad", " Pads ", "Pads/Pad.ztpreset", "Pads", "Pad" },
            { "Pad", "user", "user/Pad.ztpreset", "user", "Pad" },
            { "Intro: Rain", "User", "Intro Rain.ztpreset", "User", "Intro Rain" },
            { "What? <Now> \"quoted\" a|b*c", "Pads", "Pads/What Now quoted abc.ztpreset", "Pads", "What Now quoted abc" },
            { "Pad", "..", "Uncategorised/Pad.ztpreset", "Uncategorised", "Pad" },
            { "Pad", ".", "Uncategorised/Pad.ztpreset", "Uncategorised", "Pad" },
            { "Pad", "/", "Uncategorised/Pad.ztpreset", "Uncategorised", "Pad" },
            { "Pad", "/tmp/evil", "tmpevil/Pad.ztpreset", "tmpevil", "Pad" },
            { "Pad", "C:\\Windows\\evil", "CWindowsevil/Pad.ztpreset", "CWindowsevil", "Pad" },
            { "/etc/passwd", "User", "etcpasswd.ztpreset", "User", "etcpasswd" },
            { "???", "User", "Untitled.ztpreset", "User", "Untitled" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + " in " + c.category);
            // Each round starts from an empty folder, because the checks below expect exactly one
            // file and one listed preset.
            presets.deleteRecursively();
            p.setPresetName ("before");

            const auto file = ambient::savePreset (p, c.name, c.category).file;

            EXPECT_EQ (file.getFullPathName(), presets.getChildFile (c.expectedFile).getFullPathName());
            EXPECT_TRUE (file.existsAsFile());
            EXPECT_EQ (p.getPresetName(), juce::String (c.name).trim()) << "the typed name is kept";
            // Looks through the whole temporary home, not just the preset folder, so a file
            // written anywhere else in it would show up here.
            EXPECT_EQ (home.allFiles().joinIntoString ("|"), "Documents/Lumetra Sounds/Presets/Testing/" + juce::String (c.expectedFile))
                << "exactly one file, inside the preset folder";

            const auto listed = ambient::findUserPresets (p.getPresetFolder());
            ASSERT_EQ (listed.size(), 1u);
            EXPECT_EQ (listed[0].category, juce::String (c.expectedCategory));
            EXPECT_EQ (listed[0].name, juce::String (c.expectedListed));
        }
    }

    TEST_F (PresetSave, LongNamesAreCutTo128Characters)
    {
        const auto longName = juce::String::repeatedString ("abcdefghij", 20);
        const auto file = ambient::savePreset (p, longName, "User").file;
        // 20 repeats of ten letters make 200 characters. The file name keeps the first 128 and
        // then adds the extension, while the processor keeps the full name.
        EXPECT_EQ (file.getFileName(), longName.substring (0, 128) + ".ztpreset");
        EXPECT_TRUE (file.existsAsFile());
        EXPECT_EQ (p.getPresetName(), longName);
    }

    TEST_F (PresetSave, NamesNoSystemCanKeepAreRefusedWithTheirReason)
    {
        struct Refused { const char* name; const char* category; const char* reason; };
        // `reason` is a piece of the expected message. Device names count in any letter case and
        // up to the first dot, so "aux.tar.gz" is refused as AUX and " lpt9 " as LPT9 once
        // trimmed. A leading or trailing dot is refused too, and categories are held to the same
        // rules.
        const Refused cases[] = {
            { "", "Pads", "Type a name" },
            { "   ", "Pads", "Type a name" },
            { "\t \r\n", "User", "Type a name" },
            { "..", "User", "dot" },
            { "...", "Pads", "dot" },
            { "../../escape", "User", "dot" },
            { ".hidden", "User", "dot" },
            { "Pad.", "User", "dot" },
            { "CON", "User", "CON" },
            { "con", "User", "CON" },
            { "Nul.txt", "User", "NUL" },
            { "COM1", "Pads", "COM1" },
            { " lpt9 ", "User", "LPT9" },
            { "aux.tar.gz", "User", "AUX" },
            { "Pad", "PRN", "PRN" },
            { "Pad", "com3.x", "COM3" },
            { "Pad", ".Pads", "dot" },
            { "Pad", "../../evil", "dot" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + " in " + c.category);
            p.setPresetName ("before");
            changeMessages();

            const auto result = ambient::savePreset (p, c.name, c.category);

            EXPECT_FALSE (result.saved());
            EXPECT_TRUE (result.problem.contains (c.reason)) << result.problem;
            // The save must give the same reason as the separate name check, so a caller can ask
            // beforehand and show the same text.
            EXPECT_EQ (result.problem, ambient::presetNameProblem (c.name, c.category));
            EXPECT_TRUE (result.file.getFullPathName().isEmpty());
            EXPECT_EQ (p.getPresetName(), juce::String ("before"));
            EXPECT_EQ (changeMessages(), 0);
            EXPECT_TRUE (home.allFiles().isEmpty());
            // A refusal comes before anything touches the disk: not even the preset folder is
            // made.
            EXPECT_FALSE (presets.exists());
        }
    }

    TEST_F (PresetSave, SavingTwiceOverwritesAndListsOnce)
    {
        setPlain (p, "level", 10.0f);
        const auto first = ambient::savePreset (p, "Pad", "Pads").file;
        setPlain (p, "level", 90.0f);
        const auto second = ambient::savePreset (p, "Pad", "Pads").file;

        EXPECT_EQ (first.getFullPathName(), second.getFullPathName());
        const auto listed = ambient::findUserPresets (p.getPresetFolder());
        ASSERT_EQ (listed.size(), 1u);

        // The level is moved to 50 so that the result is telling: 90 after loading means the
        // second save replaced the first, and 10 would mean it did not.
        setPlain (p, "level", 50.0f);
        ASSERT_TRUE (p.loadUserPreset (listed[0].file));
        EXPECT_NEAR (getPlain (p, "level"), 90.0f, 1.0e-4f);
    }

    TEST_F (PresetSave, NamesCloseToRefusedOnesAreSaved)
    {
        // Each name misses a rule by a little: "COM10" has a digit too many, "CON 2" has more than
        // the device name before any dot, and the dots in "Pad.1" and "A..B" are neither first nor
        // last.
        for (const auto* name : { "Console", "CON 2", "COM10", "Nullify", "Pad.1", "A..B", "Lpt" })
        {
            const auto result = ambient::savePreset (p, name, "User");
            EXPECT_TRUE (result.saved()) << name << ": " << result.problem;
            EXPECT_TRUE (result.file.existsAsFile()) << name;
        }
    }

    TEST_F (PresetSave, AFailedWriteIsReportedAndKeepsTheName)
    {
        // Something where the file or its folder should go: the write cannot succeed.
        presets.getChildFile ("Pad.ztpreset/keep.txt").create();
        // The "User" save meets a folder where its file should go, and the "Pads" save meets this
        // file where its folder should go, so both ways of failing are covered.
        presets.getChildFile ("Pads").replaceWithText ("a file where the category's folder goes");
        p.setPresetName ("before");
        changeMessages();

        for (const auto* category : { "User", "Pads" })
        {
            const auto result = ambient::savePreset (p, "Pad", category);

            EXPECT_FALSE (result.saved()) << category;
            // The message has to name the place that could not be written, not just say that
            // saving failed.
            EXPECT_TRUE (result.problem.contains (presets.getFullPathName())) << result.problem;
        }
        EXPECT_TRUE (presets.getChildFile ("Pad.ztpreset/keep.txt").existsAsFile()) << "the folder is kept whole";
        EXPECT_EQ (p.getPresetName(), juce::String ("before"));
        EXPECT_EQ (changeMessages(), 0);
    }

    //==============================================================================
    using PresetListing = PresetLibraryFixture;

    TEST_F (PresetListing, RecursiveByCategoryThenNameInNaturalOrder)
    {
        // The numbers in the names show natural sorting: "Pad 2" comes before "Pad 10", and "Keys
        // 9" before "Keys 10". Letter case is ignored, so item9 sorts just before Item10.
        writePreset ("Pad 10.ztpreset", 1);
        writePreset ("Pad 2.ztpreset", 2);
        writePreset ("zed.ztpreset", 3);
        writePreset ("Upper.ZTPRESET", 4);
        writePreset ("item9.ztpreset", 5);
        writePreset ("Item10.ztpreset", 6);
        writePreset ("Pads/Pad 3.ztpreset", 7);
        writePreset ("Keys/b.ztpreset", 8);
        writePreset ("Keys/A.ztpreset", 9);
        // The category is the name of the folder directly round the file, not its whole path: this
        // one is listed under "nest", and the leaf below under "Sub".
        writePreset ("deep/nest/Inner.ztpreset", 10);
        writePreset ("Pads/Sub/Leaf.ztpreset", 11);
        // A real folder called "User" shares its category with the files at the top level, so
        // "Moved" is sorted in among them.
        writePreset ("User/Moved.ztpreset", 12);
        writePreset ("Keys 10/x.ztpreset", 13);
        writePreset ("Keys 9/y.ztpreset", 14);
        // Only the preset extension counts, in either letter case: this file, the .xml and the
        // .bak are passed over, and an empty folder adds no category.
        presets.getChildFile ("notes.txt").replaceWithText ("not a preset");
        presets.getChildFile ("Keys/other.xml").replaceWithText ("<PARAMS/>");
        presets.getChildFile ("Pads/Pad 3.ztpreset.bak").replaceWithText ("<PARAMS/>");
        presets.getChildFile ("Empty folder").createDirectory();

        EXPECT_EQ (describe (ambient::findUserPresets (p.getPresetFolder())),
                   juce::String ("Keys/A, Keys/b, Keys 9/y, Keys 10/x, nest/Inner, Pads/Pad 3, Sub/Leaf, "
                                 "User/item9, User/Item10, User/Moved, User/Pad 2, User/Pad 10, User/Upper, User/zed"));

        for (const auto& preset : ambient::findUserPresets (p.getPresetFolder()))
        {
            EXPECT_TRUE (preset.file.isAChildOf (presets));
            EXPECT_EQ (preset.file.getFileNameWithoutExtension(), preset.name);
        }
    }

    TEST_F (PresetListing, AMissingFolderListsNothing)
    {
        EXPECT_TRUE (ambient::findUserPresets (p.getPresetFolder()).empty());
        EXPECT_TRUE (ambient::findUserPresets (home.get().getChildFile ("nowhere")).empty());
        // The third way to have no presets: the path exists but is a file. It too must give an
        // empty list and not an error.
        presets.getParentDirectory().createDirectory();
        presets.replaceWithText ("a file where the folder should be");
        EXPECT_TRUE (ambient::findUserPresets (p.getPresetFolder()).empty());
    }

    TEST_F (PresetListing, CombinedListIsProgramsThenUserPresets)
    {
        const auto pad = writePreset ("Pad 10.ztpreset", 1);
        const auto keys = writePreset ("Keys/Soft.ztpreset", 2);

        const auto list = ambient::combinedPresetList (p);
        // Three programs and two files. An entry is told apart by its index: programs carry 0 to 2
        // and no path, user presets carry -1 and the full path.
        ASSERT_EQ (list.size(), 5u);

        const char* programNames[] = { "Init", "Loud", "Twice" };
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (list[(size_t) i].name, juce::String (programNames[i]));
            EXPECT_EQ (list[(size_t) i].programIndex, i);
            EXPECT_TRUE (list[(size_t) i].file.isEmpty());
        }

        // The Keys category sorts before User, so the file written second comes first.
        EXPECT_EQ (list[3].name, juce::String ("Soft"));
        EXPECT_EQ (list[3].programIndex, -1);
        EXPECT_EQ (list[3].file, keys.getFullPathName());
        EXPECT_EQ (list[3].category, juce::String ("Keys"));
        EXPECT_EQ (list[4].name, juce::String ("Pad 10"));
        EXPECT_EQ (list[4].file, pad.getFullPathName());
        EXPECT_EQ (list[4].category, juce::String ("User"));

        pad.deleteFile();
        EXPECT_EQ (ambient::combinedPresetList (p).size(), 4u) << "the list is rebuilt on every use";
    }

    //==============================================================================
    using PresetLoading = PresetLibraryFixture;

    TEST_F (PresetLoading, UnreadableFilesChangeNothing)
    {
        struct BadFile { const char* what; juce::MemoryBlock bytes; };
        // Copies the UTF-8 bytes without the terminating zero, so the file holds exactly the text.
        const auto text = [] (const juce::String& t) { return juce::MemoryBlock (t.toRawUTF8(), t.getNumBytesAsUTF8()); };

        presets.createDirectory();
        // Holds the number 10 for the case that pulls a value from another file. If that entity
        // were followed, the level would turn from 64 into 10 and the check below would fail.
        const auto elsewhere = presets.getSiblingFile ("value.txt");
        ASSERT_TRUE (elsewhere.replaceWithText ("10"));

        std::vector<BadFile> cases;
        cases.push_back ({ "empty", {} });
        cases.push_back ({ "plain text", juce::MemoryBlock ("just some words", 15) });
        cases.push_back ({ "declaration only", juce::MemoryBlock ("<?xml version=\"1.0\"?>", 21) });
        const unsigned char binary[] = { 0x00, 0xFF, 0x13, 0x80, 0x7F, 0x00, 0x3C, 0x01 };
        cases.push_back ({ "binary", juce::MemoryBlock (binary, sizeof (binary)) });
        // JUCE's parser would never return from this one.
        cases.push_back ({ "a processing instruction followed by text",
                           text ("<?xml version=\"1.0\"?><PARAMS><PARAM id=\"level\" value=\"10\"/><?pi?>text</PARAMS>") });
        cases.push_back ({ "a document type with an entity",
                           text ("<!DOCTYPE PARAMS [<!ENTITY v \"10\">]><PARAMS><PARAM id=\"level\" value=\"&v;\"/></PARAMS>") });
        cases.push_back ({ "an entity read from another file",
                           text ("<!DOCTYPE PARAMS [<!ENTITY v SYSTEM \"" + elsewhere.getFullPathName()
                                 + "\">]><PARAMS><PARAM id=\"level\" value=\"&v;\"/></PARAMS>") });
        cases.push_back ({ "text that is not UTF-8", juce::MemoryBlock ("<PARAMS><PARAM id=\"level\" value=\"10\"/>\xce", 39) });
        auto leads = text ("<PARAMS><PARAM id=\"level\" value=\"10\"/></PA");
        for (int i = 0; i < 30; ++i)
            leads.append ("\xc0", 1);
        leads.append ("RAMS>", 5);
        cases.push_back ({ "bytes that start no character", leads });
        cases.push_back ({ "an overlong zero", juce::MemoryBlock ("<PARAMS><PARAM id=\"level\" value=\"10\"/>\xc0\x80</PARAMS>", 48) });
        // Well-formed XML whose comment alone is as long as the limit, so the tags round it push
        // the file over. It has to be refused for its size and not for its contents.
        cases.push_back ({ "larger than a preset can be",
                           text ("<PARAMS><PARAM id=\"level\" value=\"10\"/><!--"
                                 + juce::String::repeatedString (" ", (int) ambient::maxPresetFileBytes) + "--></PARAMS>") });

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            const auto file = presets.getChildFile ("Broken.ztpreset");
            ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));

            // One processor serves all the cases, so each round sets its values again and compares
            // the history and the read count with what they were just before loading.
            setPlain (p, "level", 64.0f);
            p.getVaryModel().setDepth (0, 0.2f);
            p.extra = "kept";
            p.setPresetName ("Kept");
            p.pushUndoState();
            const auto history = p.getUndoHistory().size();
            const auto reads = p.extraReads;

            EXPECT_FALSE (p.loadUserPreset (file));
            // The same file goes through the list entry as well; the index of -1 marks it as a
            // user preset, so its path is used.
            EXPECT_FALSE (ambient::loadPresetEntry (p, { "Broken", -1, file.getFullPathName(), "User" }));

            EXPECT_NEAR (getPlain (p, "level"), 64.0f, 1.0e-4f);
            EXPECT_FLOAT_EQ (p.getVaryModel().getDepth (0), 0.2f);
            EXPECT_EQ (p.extra, juce::String ("kept"));
            EXPECT_EQ (p.extraReads, reads);
            EXPECT_EQ (p.getPresetName(), juce::String ("Kept"));
            EXPECT_EQ (p.getUndoHistory().size(), history);
        }
    }

    TEST_F (PresetLoading, AVanishedFileChangesNothing)
    {
        setPlain (p, "level", 64.0f);
        EXPECT_FALSE (ambient::loadPresetEntry (p, { "Gone", -1, presets.getChildFile ("Gone.ztpreset").getFullPathName(), "User" }));
        // An entry with neither a program index nor a path has nothing to load and must report
        // failure, just like a path whose file is gone.
        EXPECT_FALSE (ambient::loadPresetEntry (p, { "Nothing", -1, {}, "User" }));
        EXPECT_NEAR (getPlain (p, "level"), 64.0f, 1.0e-4f);
        EXPECT_EQ (p.getPresetName(), juce::String ("Init"));
    }

    TEST_F (PresetLoading, XmlWithAnotherRootLoadsLikeASnapshot)
    {
        p.setCurrentProgram (2);
        setPlain (p, "level", 70.0f);
        setPlain (p, "freq", 3000.0f);
        setPlain (p, "mode", 2.0f);
        p.getVaryModel().setDepth (1, 0.4f);
        p.extra = "kept";
        // Puts the edited sound into the history, so that the undo at the end has a state to
        // return to. The values differ from both the defaults and the file, which makes each reset
        // visible.
        p.pushUndoState();
        const auto reads = p.extraReads;

        const auto file = presets.getChildFile ("Other Root.ztpreset");
        presets.createDirectory();
        // Only the level applies: "ghost" matches no parameter and is ignored, and the root's name
        // does not matter to a preset file.
        file.replaceWithText ("<SOMETHING><PARAM id=\"level\" value=\"20\"/><PARAM id=\"ghost\" value=\"5\"/></SOMETHING>");

        EXPECT_TRUE (ambient::loadPresetEntry (p, { "Other Root", -1, file.getFullPathName(), "User" }));
        EXPECT_NEAR (getPlain (p, "level"), 20.0f, 1.0e-4f);
        EXPECT_NEAR (getPlain (p, "freq"), 1000.0f, 0.1f) << "unlisted parameters go to their defaults";
        EXPECT_EQ (getPlain (p, "mode"), 0.0f);
        EXPECT_EQ (p.getVaryModel().activeCount(), 0) << "a missing VARY clears the depths";
        EXPECT_EQ (p.extraReads, reads + 1) << "a missing EXTRA still reaches the product";
        EXPECT_EQ (p.extra, juce::String ("kept")) << "as an invalid tree";
        EXPECT_EQ (p.getPresetName(), juce::String ("Other Root"));
        EXPECT_EQ (p.getCurrentProgram(), 2);
        EXPECT_GE (changeMessages(), 1);

        p.undo();
        EXPECT_NEAR (getPlain (p, "level"), 70.0f, 1.0e-4f) << "loading was one undoable step";
        EXPECT_NEAR (getPlain (p, "freq"), 3000.0f, 0.1f);
        EXPECT_EQ (getPlain (p, "mode"), 2.0f);
        EXPECT_FLOAT_EQ (p.getVaryModel().getDepth (1), 0.4f);
    }

    TEST_F (PresetLoading, ProgramEntriesSelectThePrograms)
    {
        // An index of 0 or more selects that program, and the path is not needed.
        EXPECT_TRUE (ambient::loadPresetEntry (p, { "Loud", 1, {}, {} }));
        EXPECT_EQ (p.getCurrentProgram(), 1);
        EXPECT_EQ (p.getPresetName(), juce::String ("Loud"));
        EXPECT_NEAR (getPlain (p, "level"), 90.0f, 1.0e-4f);
        EXPECT_EQ (p.programExtras, std::vector<int> { 1 });

        // Index 3 is one past the last program. The call must fail and leave program 1 in place.
        EXPECT_FALSE (ambient::loadPresetEntry (p, { "Beyond", 3, {}, {} }));
        EXPECT_EQ (p.getCurrentProgram(), 1);
    }

    //==============================================================================
    /** Two user presets, so the list is Init, Loud, Twice, A, B. */
    class PresetStepping : public PresetLibraryFixture
    {
    protected:
        void SetUp() override
        {
            // The base goes first: it checks that the folder lies inside the temporary home before
            // any file is written there.
            PresetLibraryFixture::SetUp();
            writePreset ("A.ztpreset", 11);
            writePreset ("B.ztpreset", 22);
        }
    };

    TEST_F (PresetStepping, ForwardThroughProgramsAndUserPresetsAndRoundAgain)
    {
        // Five entries starting at Init: the fifth step wraps back to Init, and the sixth shows
        // that stepping goes on normally from there.
        const char* expected[] = { "Loud", "Twice", "A", "B", "Init", "Loud" };

        for (const auto* name : expected)
        {
            ambient::stepPreset (p, +1);
            EXPECT_EQ (p.getPresetName(), juce::String (name));
        }

        EXPECT_EQ (p.getCurrentProgram(), 1);
        EXPECT_NEAR (getPlain (p, "level"), 90.0f, 1.0e-4f);
    }

    TEST_F (PresetStepping, BackwardWrapsFromInitToTheLastUserPreset)
    {
        // The first step back from Init goes straight to the last entry, and the sixth does so
        // again, which is why the level ends at B's 22.
        const char* expected[] = { "B", "A", "Twice", "Loud", "Init", "B" };

        for (const auto* name : expected)
        {
            ambient::stepPreset (p, -1);
            EXPECT_EQ (p.getPresetName(), juce::String (name));
        }

        EXPECT_NEAR (getPlain (p, "level"), 22.0f, 1.0e-4f) << "the user preset's values were loaded";
    }

    struct UnknownNameCase { int delta; bool withUserPresets; const char* expected; };

    TEST_F (PresetStepping, AnUnknownNameStartsFromInit)
    {
        // A name that is not in the list counts as position 0. One step forward gives Loud, and
        // one step back wraps to the last entry: B among five, or Twice among the three programs.
        const UnknownNameCase cases[] = {
            { +1, true, "Loud" }, { -1, true, "B" }, { +1, false, "Loud" }, { -1, false, "Twice" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.delta) + (c.withUserPresets ? " with" : " without"));
            // The files are not written again afterwards, so the cases without user presets have
            // to stay last in the table.
            if (! c.withUserPresets)
                presets.deleteRecursively();

            p.setPresetName ("Something Else");
            ambient::stepPreset (p, c.delta);
            EXPECT_EQ (p.getPresetName(), juce::String (c.expected));
        }
    }

    TEST_F (PresetStepping, ADuplicateNameStepsFromItsFirstEntry)
    {
        writePreset ("Keys/Same.ztpreset", 31);
        writePreset ("Mid/Between.ztpreset", 32);
        const auto second = writePreset ("Pads/Same.ztpreset", 33);
        // Init, Loud, Twice, Keys/Same, Mid/Between, Pads/Same, User/A, User/B

        ASSERT_TRUE (p.loadUserPreset (second));
        // Stepping finds its place by name, so it starts from Keys/Same, the first match, although
        // Pads/Same was loaded. The next entry is therefore Between; counting from the loaded file
        // it would be A.
        ambient::stepPreset (p, +1);
        EXPECT_EQ (p.getPresetName(), juce::String ("Between"));

        ASSERT_TRUE (p.loadUserPreset (second));
        ambient::stepPreset (p, -1);
        EXPECT_EQ (p.getPresetName(), juce::String ("Twice"));
    }

    TEST_F (PresetStepping, EachStepIsUndoable)
    {
        // This edit is not pushed into the history by the test, so getting 42 back shows that the
        // step itself keeps the sound it replaces.
        setPlain (p, "level", 42.0f);
        ambient::stepPreset (p, -1);
        ASSERT_NEAR (getPlain (p, "level"), 22.0f, 1.0e-4f);

        p.undo();
        EXPECT_NEAR (getPlain (p, "level"), 42.0f, 1.0e-4f);
    }

    //==============================================================================
    /** A menu as text: "H:" section header, "S:" sub-menu with its items in brackets, "---"
        separator, "id:text" items with "*" when ticked. */
    juce::String describe (const juce::PopupMenu& menu)
    {
        juce::StringArray rows;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            // Headers and separators are picked out first, since they are not choices and their
            // IDs mean nothing. A sub-menu calls this function again for its own items.
            if (item.isSectionHeader)
                rows.add ("H:" + item.text);
            else if (item.isSeparator)
                rows.add ("---");
            else if (item.subMenu != nullptr)
                rows.add ("S:" + item.text + "[" + describe (*item.subMenu) + "]");
            else
                rows.add (juce::String (item.itemID) + ":" + item.text + (item.isTicked ? "*" : "")
                          + (item.isEnabled ? "" : "(disabled)"));
        }

        return rows.joinIntoString (" ");
    }

    using PresetMenu = PresetLibraryFixture;

    TEST_F (PresetMenu, WithoutUserPresetsOnlyFactoryAndTheActions)
    {
        // An item's ID is its position in the list plus one, because JUCE reports 0 for a menu
        // closed without a choice. The two actions have IDs far above that, and the User header
        // appears only when there are user presets.
        const auto menu = ambient::buildPresetMenu (ambient::combinedPresetList (p), p.getPresetName());
        EXPECT_EQ (describe (menu),
                   juce::String ("H:Factory S:Factory[1:Init* 2:Loud 3:Twice] --- 10000:Save as... 10001:Open preset folder"));
    }

    TEST_F (PresetMenu, UserPresetsGroupedByCategoryInByteOrder)
    {
        // The entries are out of category order on purpose. Sub-menus are sorted by bytes, so
        // "Pads" comes before "pads" and the accented name last, but IDs still follow the list:
        // "pads" is shown after "User" yet holds item 4. Ticks go by name, so both presets called
        // "Loud" get one.
        std::vector<ambient::PresetEntry> entries {
            { "Init", 0, {}, {} }, { "Loud", 1, {}, {} },
            { "One", -1, "/p/B/One.ztpreset", "B" },
            { "Two", -1, "/p/pads/Two.ztpreset", "pads" },
            { "Three", -1, "/p/Pads/Three.ztpreset", "Pads" },
            { "Loud", -1, "/p/Pads/Loud.ztpreset", "Pads" },
            { "Four", -1, "/p/Four.ztpreset", "User" },
            { "Five", -1, juce::String::fromUTF8 ("/p/\xc3\x84hm/Five.ztpreset"), juce::String::fromUTF8 ("\xc3\x84hm") },
            { "Six", -1, "/p/User/Six.ztpreset", "User" },
        };

        EXPECT_EQ (describe (ambient::buildPresetMenu (entries, "Loud")),
                   juce::String::fromUTF8 ("H:Factory S:Factory[1:Init 2:Loud*] H:User S:B[3:One] S:Pads[5:Three 6:Loud*] "
                                           "S:User[7:Four 9:Six] S:pads[4:Two] S:\xc3\x84hm[8:Five] "
                                           "--- 10000:Save as... 10001:Open preset folder"));
    }

    TEST_F (PresetMenu, BuiltFromTheFilesOnDisk)
    {
        writePreset ("Pads/Pad 10.ztpreset", 1);
        writePreset ("Pads/Pad 2.ztpreset", 2);
        writePreset ("Solo.ztpreset", 3);
        // Only the name is set and nothing is loaded; the tick depends on the name alone.
        p.setPresetName ("Pad 2");

        EXPECT_EQ (describe (ambient::buildPresetMenu (ambient::combinedPresetList (p), p.getPresetName())),
                   juce::String ("H:Factory S:Factory[1:Init 2:Loud 3:Twice] H:User S:Pads[4:Pad 2* 5:Pad 10] "
                                 "S:User[6:Solo] --- 10000:Save as... 10001:Open preset folder"));
    }

    TEST_F (PresetMenu, ResultsLoadEntriesOrRunTheActions)
    {
        writePreset ("Pads/Warm.ztpreset", 17);
        const auto entries = ambient::combinedPresetList (p);
        ASSERT_EQ (entries.size(), 4u);

        int saveAsCalls = 0;
        juce::Array<juce::File> opened;
        // The actions are callbacks, so the test can put recorders in place of a real dialog and
        // file manager.
        ambient::PresetMenuActions actions;
        actions.saveAs = [&saveAsCalls] { ++saveAsCalls; };
        actions.openFolder = [&opened] (const juce::File& f) { opened.add (f); };

        // With four entries, 1 to 4 are valid. 0 is a closed menu, 5 is one past the list, 9999
        // lies below the actions and 10002 just above them; none may load or run anything.
        for (const int nothing : { 0, -1, 5, 9999, 10002 })
        {
            ambient::handlePresetMenuResult (p, nothing, entries, actions);
            EXPECT_EQ (p.getPresetName(), juce::String ("Init")) << nothing;
        }
        EXPECT_EQ (saveAsCalls, 0);
        EXPECT_TRUE (opened.isEmpty());

        // ID 4 is the entry at index 3, the first after the three programs.
        ambient::handlePresetMenuResult (p, 4, entries, actions);
        EXPECT_EQ (p.getPresetName(), juce::String ("Warm"));
        EXPECT_NEAR (getPlain (p, "level"), 17.0f, 1.0e-4f);

        ambient::handlePresetMenuResult (p, 2, entries, actions);
        EXPECT_EQ (p.getPresetName(), juce::String ("Loud"));
        EXPECT_EQ (p.getCurrentProgram(), 1);

        ambient::handlePresetMenuResult (p, ambient::presetMenu::saveAsId, entries, actions);
        EXPECT_EQ (saveAsCalls, 1);

        // With the folder gone, the action has to make it again before handing it to the callback.
        presets.deleteRecursively();
        ambient::handlePresetMenuResult (p, ambient::presetMenu::openFolderId, entries, actions);
        EXPECT_TRUE (presets.isDirectory()) << "the folder is created before it is opened";
        ASSERT_EQ (opened.size(), 1);
        EXPECT_EQ (opened[0].getFullPathName(), presets.getFullPathName());
    }

    TEST_F (PresetMenu, OpenFolderIsNotOfferedAFileInTheWay)
    {
        presets.getParentDirectory().createDirectory();
        presets.replaceWithText ("a file where the folder should be");

        int opened = 0;
        ambient::PresetMenuActions actions;
        actions.openFolder = [&opened] (const juce::File&) { ++opened; };
        // The empty list does not matter here, since the action IDs are fixed and do not depend on
        // how many presets there are.
        ambient::handlePresetMenuResult (p, ambient::presetMenu::openFolderId, {}, actions);
        EXPECT_EQ (opened, 0);
    }

    //==============================================================================
    using SaveDialog = PresetLibraryFixture;

    TEST_F (SaveDialog, ResultOneSavesAnythingElseDoesNot)
    {
        // 1 is the result of the Save button and 0 that of Cancel; the others stand for results
        // that no button gives.
        for (const int result : { 0, 2, -1 })
            ambient::handleSaveDialogResult (p, result, "Pad", "Pads");
        EXPECT_FALSE (presets.exists());
        EXPECT_EQ (p.getPresetName(), juce::String ("Init"));

        // Goes through the usual save: both fields are trimmed, the colon is left out of the file
        // name, and the processor keeps the name as typed.
        ambient::handleSaveDialogResult (p, 1, " Pad: One ", " Pads ");
        EXPECT_TRUE (presets.getChildFile ("Pads/Pad One.ztpreset").existsAsFile());
        EXPECT_EQ (p.getPresetName(), juce::String ("Pad: One"));
    }

    // Writes out the texts, fields and buttons with their results and shortcut keys, so one string
    // comparison covers the whole dialog.
    juce::String describe (const ambient::DialogContents& d)
    {
        juce::StringArray rows { d.title, d.message, d.icon == juce::MessageBoxIconType::NoIcon ? "no icon" : "icon" };

        for (const auto& f : d.fields)
            rows.add ("field " + f.name + " '" + f.label + "' = '" + f.initialText + "'" + (f.isPassword ? " (password)" : ""));

        for (const auto& b : d.buttons)
            rows.add ("button " + b.text + " -> " + juce::String (b.result) + " on " + b.key.getTextDescription());

        return rows.joinIntoString (" | ");
    }

    TEST_F (SaveDialog, AsksForNameAndCategory)
    {
        // JUCE supplies the names of the keys, so the placeholders are filled from it and not
        // spelled out here. %s stays until the loop puts in each starting name.
        const auto expected = juce::String ("Save preset | Name and category | no icon | field name 'Name' = '%s' | "
                                            "field category 'Category' = 'User' | button Save -> 1 on %r | "
                                            "button Cancel -> 0 on %e")
                                  .replace ("%r", juce::KeyPress (juce::KeyPress::returnKey).getTextDescription())
                                  .replace ("%e", juce::KeyPress (juce::KeyPress::escapeKey).getTextDescription());

        // The current preset name is offered as it is, even when empty, and the category starts as
        // "User" each time.
        for (const auto* name : { "Init", "My Sound", "" })
            EXPECT_EQ (describe (ambient::saveDialogContents (name)), expected.replace ("%s", name));
    }
}
