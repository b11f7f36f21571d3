// Source ids: every stored text reads back and saves again exactly as it was, and odd texts
// play what earlier versions played for them.

#include "dsp/BuiltinSets.h"
#include "engine/SourceId.h"
#include "tests/support/NativePath.h"
#include "tests/support/TestHelpers.h"

#include <gtest/gtest.h>

using velunde::SourceId;

namespace
{
    // Checks how stored source texts turn into ids and back. A table of texts goes through parse,
    // and each id is asked for its kind, set number, file and display name, while its text must
    // come back untouched. Further tests build ids directly and compare them with parsed ones,
    // which shows that an id is identified by its text and not by what it plays.
    enum class Plays { nothing, set, file };

    // One row of the table: a stored text and everything its id must answer. Rows that play no
    // built-in leave set at 0, which is then not checked, and must give a name, since a null name
    // is looked up from set.
    struct ParseCase
    {
        const char* text;
        Plays plays;
        int set;               // the built-in set played, for built-ins
        bool exact;            // the number names the set as written
        const char* audioFile; // the file to load, or nullptr when no load could find one
        const char* name;      // nullptr: the set's name
    };

    TEST (SourceIdText, ParsesAndPrintsEveryStoredTextUnchanged)
    {
        // Numbers out of range go to the nearest end, so 8 and 99 play set 7 and -4 plays set 0.
        // Trailing text is ignored, as in 3abc, and no number at all means set 0. The prefix and
        // "none" are matched exactly, case and spaces included; whatever else comes in, even an
        // empty text, counts as a file.
        const ParseCase cases[] = {
            { "none",                 Plays::nothing, 0, false, nullptr,              "Empty" },
            { "builtin:0",            Plays::set,     0, true,  nullptr,              nullptr },
            { "builtin:7",            Plays::set,     7, true,  nullptr,              nullptr },
            { "builtin:05",           Plays::set,     5, true,  nullptr,              nullptr },
            { "builtin:8",            Plays::set,     7, false, nullptr,              nullptr },
            { "builtin:99",           Plays::set,     7, false, nullptr,              nullptr },
            { "builtin:007",          Plays::set,     7, false, nullptr,              nullptr },
            { "builtin:-4",           Plays::set,     0, false, nullptr,              nullptr },
            { "builtin:x",            Plays::set,     0, false, nullptr,              nullptr },
            { "builtin:",             Plays::set,     0, false, nullptr,              nullptr },
            { "builtin:3abc",         Plays::set,     3, false, nullptr,              nullptr },
            { "builtin:1:2",          Plays::set,     1, false, nullptr,              nullptr },
            { "Builtin:3",            Plays::file,    0, false, nullptr,              "Builtin:3" },
            { "None",                 Plays::file,    0, false, nullptr,              "None" },
            { " none",                Plays::file,    0, false, nullptr,              " none" },
            { "",                     Plays::file,    0, false, nullptr,              "" },
            { "relative/rain.wav",    Plays::file,    0, false, nullptr,              "relative/rain.wav" },
            { "/samples/rain.wav",    Plays::file,    0, false, "/samples/rain.wav",  "rain" },
            { "/samples/builtin:3",   Plays::file,    0, false, "/samples/builtin:3", "builtin:3" },
        };

        for (const auto& c : cases)
        {
            // The table uses one path style, so texts and expected paths both pass through
            // nativePath to suit the platform.
            const auto text = testing_support::nativePath (c.text);
            SCOPED_TRACE (text);
            const auto id = SourceId::parse (text);

            // The text survives even where the number was changed to play: "builtin:99" has index
            // 7 but still saves as "builtin:99".
            EXPECT_EQ (id.toString(), text);
            EXPECT_EQ (id.isNone(), c.plays == Plays::nothing);
            EXPECT_EQ (id.isBuiltin(), c.plays == Plays::set);
            EXPECT_EQ (id.isFile(), c.plays == Plays::file);
            EXPECT_EQ (id.namesBuiltinExactly(), c.exact);

            if (id.isBuiltin())
            {
                EXPECT_EQ (id.builtinIndex(), c.set);
            }

            // Being a file id does not promise a file: "relative/rain.wav" is one, yet gives no
            // file to load.
            const auto file = id.audioFile();
            EXPECT_EQ (file.has_value(), c.audioFile != nullptr);
            // The expectation above does not stop the test on failure, so the optional is checked
            // again before it is dereferenced.
            if (file.has_value() && c.audioFile != nullptr)
            {
                EXPECT_EQ (file->getFullPathName(), testing_support::nativePath (c.audioFile));
            }

            // A loadable path is named without folder and extension, "rain" for rain.wav, while a
            // text with no file to load is shown whole.
            EXPECT_EQ (id.name(), c.name != nullptr ? juce::String (c.name) : juce::String (velunde::builtinName (c.set)));
        }
    }

    TEST (SourceIdText, MadeIdsPrintAsTheyAreStored)
    {
        // A default-made id is the empty source, the same text that none() gives.
        EXPECT_EQ (SourceId().toString(), juce::String ("none"));
        EXPECT_EQ (SourceId::none(), SourceId::parse ("none"));

        for (int set = 0; set < velunde::builtinCount; ++set)
        {
            const auto id = SourceId::builtin (set);
            EXPECT_EQ (id.toString(), "builtin:" + juce::String (set));
            // Saving and loading again must give an equal id, or a restored layer would look as if
            // its source had changed.
            EXPECT_EQ (SourceId::parse (id.toString()), id);
            EXPECT_EQ (id.builtinIndex(), set);
            EXPECT_TRUE (id.namesBuiltinExactly());
        }

        const juce::File file (testing_support::nativePath ("/samples/rain.wav"));
        EXPECT_EQ (SourceId::file (file).toString(), file.getFullPathName());
        // An absolute path comes back as the same file, so nothing is lost between choosing a file
        // and loading it.
        EXPECT_EQ (SourceId::file (file).audioFile(), file);
    }

    TEST (SourceIdText, IdsAreEqualWhenTheirTextsAre)
    {
        // A layer asked for "builtin:05" again is asked for something new, though it plays set 5 too.
        EXPECT_NE (SourceId::parse ("builtin:05"), SourceId::builtin (5));
        // The 9 is out of range and plays set 7, but its text differs from "builtin:7".
        EXPECT_NE (SourceId::parse ("builtin:9"), SourceId::builtin (7));
        // Neither has a file to load, but the empty text is a file id and must save as empty, not
        // as "none".
        EXPECT_NE (SourceId::parse (""), SourceId::none());
        const auto path = testing_support::nativePath ("/samples/rain.wav");
        // Both routes to a file id, from stored text and from a juce::File, must meet in the same
        // text.
        EXPECT_EQ (SourceId::parse (path), SourceId::file (juce::File (path)));
    }
}
