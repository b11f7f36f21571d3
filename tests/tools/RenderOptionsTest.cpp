/*
 * Checks how a command line turns into RenderOptions or into a UsageError with a reason. The
 * helper words splits a line, and parseArguments reads the words and resolves file names against a
 * folder passed in, so the expected paths are known in advance. Taking argv as UTF-8 text and
 * reading a number are tested apart, through commandLineArguments and parseNumber.
 */
#include "tools/render/RenderOptions.h"

#include <gtest/gtest.h>

using namespace tavrin;

namespace
{
    // The base for relative file names: song.mid becomes /work/folder/song.mid.
    const juce::File folder ("/work/folder");

    /** Splits like a shell: blanks separate, double quotes group. */
    juce::StringArray words (const juce::String& line)
    {
        // The tokens keep their quotes, so a quoted Glass Monsoon stays one token and loses the
        // quotes in the loop.
        auto tokens = juce::StringArray::fromTokens (line, " ", "\"");
        for (auto& t : tokens)
            t = t.unquoted();
        return tokens;
    }

    RenderOptions parsed (const juce::String& line)
    {
        // A refusal fails the test with the line at fault, and default options come back so that
        // the remaining checks still run.
        auto result = parseArguments (words (line), folder);
        if (auto* error = std::get_if<UsageError> (&result))
            ADD_FAILURE() << line << ": " << error->message;
        return std::get_if<RenderOptions> (&result) != nullptr ? std::get<RenderOptions> (result) : RenderOptions {};
    }

    TEST (RenderOptions, ReadsEveryOptionIntoItsPlace)
    {
        // 4294967295 is 2^32 - 1, the largest seed taken; the refusal test below tries the next
        // number.
        const auto o = parsed ("song.mid --out sub/x.wav --program \"Glass Monsoon\" --preset p.ztpreset --state s.bin"
                               " --set mix=0 --set ftype=HP --layer-a builtin:3 --layer-b take.wav --float --rate 96000"
                               " --block 64 --tail 2.5 --seed 4294967295 --snapshot e.png --scale 2 --save-state t.bin");

        EXPECT_EQ (o.midiFile, folder.getChildFile ("song.mid"));
        EXPECT_EQ (o.out, folder.getChildFile ("sub/x.wav"));
        EXPECT_EQ (o.program, "Glass Monsoon");
        EXPECT_EQ (o.preset, folder.getChildFile ("p.ztpreset"));
        EXPECT_EQ (o.state, folder.getChildFile ("s.bin"));
        EXPECT_EQ (o.saveState, folder.getChildFile ("t.bin"));
        ASSERT_EQ (o.settings.size(), 2u);
        // The argument is split at the equals sign and both halves are kept as text, in the order
        // given; what HP means for ftype is not settled at this stage.
        EXPECT_EQ (o.settings[0], std::make_pair (juce::String ("mix"), juce::String ("0")));
        EXPECT_EQ (o.settings[1], std::make_pair (juce::String ("ftype"), juce::String ("HP")));
        EXPECT_EQ (o.layers[0], "builtin:3") << "source IDs stay as they are";
        EXPECT_EQ (o.layers[1], folder.getChildFile ("take.wav").getFullPathName()) << "files become absolute";
        EXPECT_TRUE (o.floatOutput);
        EXPECT_EQ (o.sampleRate, 96000.0);
        EXPECT_EQ (o.blockSize, 64);
        EXPECT_EQ (o.tailSeconds, 2.5);
        EXPECT_EQ (o.seed, 4294967295u);
        EXPECT_EQ (o.snapshot, folder.getChildFile ("e.png"));
        EXPECT_EQ (o.snapshotScale, 2.0f);
    }

    TEST (RenderOptions, DefaultsLeaveTheSystemSeedAndTheAutomaticTail)
    {
        const auto o = parsed ("--demo --out d.wav");
        EXPECT_TRUE (o.demo);
        EXPECT_FALSE (o.seed.has_value());
        // An empty optional and a tail of 0 differ: 0 asks the render to stop at the last event.
        EXPECT_FALSE (o.tailSeconds.has_value());
        EXPECT_FALSE (o.floatOutput);
        EXPECT_EQ (o.sampleRate, 48000.0);
        EXPECT_EQ (o.blockSize, 512);
    }

    TEST (RenderOptions, InformationAndSnapshotOnlyNeedNoInput)
    {
        EXPECT_TRUE (parsed ("--list-programs").listPrograms);
        EXPECT_TRUE (parsed ("--list-parameters").listParameters);
        EXPECT_TRUE (parsed ("--help").help);
        // A snapshot or a saved state counts as something to do, so neither a MIDI file nor --out
        // is asked for.
        EXPECT_EQ (parsed ("--snapshot e.png").snapshot, folder.getChildFile ("e.png"));
        EXPECT_EQ (parsed ("--program 2 --save-state s.bin").saveState, folder.getChildFile ("s.bin"));
    }

    TEST (RenderOptions, RejectsUnusableCommandLinesWithTheReason)
    {
        // Each reason is a part of the message, enough to tell which check refused the line.
        // Several numbers sit just past a limit: 7999 and 384001 for a range of 8000 to 384000,
        // 4294967296 for seeds of 32 bits. The argument =3 has a value but no ID, and 48k starts
        // like a number but does not end as one.
        const struct { const char* line; const char* reason; } cases[] {
            { "--demo",                                      "no output file" },
            { "--out x.wav",                                 "nothing to render" },
            { "",                                            "nothing to do" },
            { "a.mid b.mid --out x.wav",                     "only one MIDI file" },
            { "a.mid --demo --out x.wav",                    "either a MIDI file or --demo" },
            { "--demo --out x.wav --frobnicate",             "unknown option --frobnicate" },
            { "--demo --out",                                "--out needs a value" },
            { "--demo --out x.wav --rate 7999",              "sample rate 7999 is outside 8000 to 384000 Hz" },
            { "--demo --out x.wav --rate 384001",            "sample rate 384001 is outside 8000 to 384000 Hz" },
            { "--demo --out x.wav --rate 48k",               "--rate expects a number" },
            { "--demo --out x.wav --block 0",                "block size 0 is outside" },
            { "--demo --out x.wav --block 12.5",             "whole number" },
            { "--demo --out x.wav --tail -1",                "tail -1 is outside" },
            { "--demo --out x.wav --seed -3",                "seed -3 is outside" },
            { "--demo --out x.wav --seed 4294967296",        "seed 4294967296 is outside" },
            { "--demo --out x.wav --seed 1.5",               "whole number" },
            { "--demo --out x.wav --set mix",                "--set expects ID=VALUE" },
            { "--demo --out x.wav --set =3",                 "--set expects ID=VALUE" },
            { "--demo --out x.wav --scale 9",                "scale 9 is outside" },
            { "--demo --out x.wav --layer-a",                "--layer-a needs a value" },
        };

        for (const auto& c : cases)
        {
            const auto result = parseArguments (words (c.line), folder);
            const auto* error = std::get_if<UsageError> (&result);
            // The assertion leaves the test at a null error, which the next line would
            // dereference.
            ASSERT_NE (error, nullptr) << c.line;
            EXPECT_TRUE (error->message.contains (c.reason)) << c.line << " -> " << error->message;
            EXPECT_FALSE (error->message.containsChar ('\n')) << "one line";
        }
    }

    TEST (RenderOptions, ArgumentsAreTakenAsUtf8TextOrRefused)
    {
        // A stray byte of another encoding, or a zero character in two bytes, used to make the
        // conversion write past its text.
        const struct { const char* bytes; bool isUtf8; } cases[] {
            { "song.mid",                              true },
            { "Kl\xc3\xa4nge.mid",                     true },
            { "\xe2\x82\xac.wav",                      true },
            { "\xf0\x9f\x8e\xb9.mid",                  true },
            { "Kl\xe4nge.mid",                         false },
            { "\xe0\xe0\xe0\xe0\xe0\xe0\xe0\xe0",      false },
            { "a\xe2\x82",                             false },
            { "\x80rest",                              false },
            { "\xff",                                  false },
            { "a\xc0\x80z",                            false },
            { "\xe0\x80\xaf",                          false },
            { "\xed\xa0\x80",                          false },
            { "\xf4\x90\x80\x80",                      false },
        };

        for (const auto& c : cases)
        {
            const char* argv[] { "tavrin-render", "--demo", c.bytes };
            // argv[0] is the program's name and is dropped: three entries give two arguments, and
            // c.bytes, at argv[2], is argument 2 in the error message.
            const auto result = commandLineArguments (3, argv);

            if (c.isUtf8)
            {
                const auto* args = std::get_if<juce::StringArray> (&result);
                ASSERT_NE (args, nullptr) << c.bytes;
                ASSERT_EQ (args->size(), 2) << c.bytes;
                EXPECT_EQ ((*args)[0], "--demo");
                // Compares the bytes, so the text must come through the conversion unchanged.
                EXPECT_STREQ ((*args)[1].toRawUTF8(), c.bytes);
            }
            else
            {
                const auto* error = std::get_if<UsageError> (&result);
                ASSERT_NE (error, nullptr) << c.bytes;
                EXPECT_EQ (error->message, "argument 2 is not UTF-8 text");
            }
        }
    }

    // The name means that the text as a whole has to be a number: -12.5 is taken and the blanks
    // around it are ignored, but 12dB is refused for what follows the digits. 1e999 overflows a
    // double and is refused like inf.
    TEST (RenderOptions, NumbersMustBeWholeNumbersAndNothingElse)
    {
        const struct { const char* text; std::optional<double> value; } cases[] {
            { "0", 0.0 }, { " -12.5 ", -12.5 }, { "1e3", 1000.0 }, { "20000", 20000.0 },
            { "", std::nullopt }, { "abc", std::nullopt }, { "12dB", std::nullopt }, { "nan", std::nullopt },
            { "inf", std::nullopt }, { "1e999", std::nullopt }, { "1,5", std::nullopt },
        };

        // Comparing optionals keeps a refusal apart from zero: an empty one equals no number, not
        // even 0.0.
        for (const auto& c : cases)
            EXPECT_EQ (parseNumber (c.text), c.value) << c.text;
    }
}
