// Runs the built tavrin-render as a person would and checks files, messages and exit codes.

#include "tests/tools/RenderTestSupport.h"
#include "tests/support/SpecialFiles.h"
#include "dsp/BuiltinSets.h"
#include "engine/VelundeProcessor.h"

#include <juce_graphics/juce_graphics.h>
#include <set>

using namespace render_testing;
using testing_support::SpecialFiles;

namespace
{
    // Gives each test a folder of its own, which holds its inputs and everything the tool writes.
    // The tests start the tool as a separate process through runTool and judge it by exit code,
    // captured text and the files left behind. Googletest builds a new fixture for each test, so
    // no file carries over from one test to another.
    class RenderToolTest : public ::testing::Test
    {
    protected:
        // Deleted with all its contents when the fixture goes, so a test must read what it needs
        // from its outputs before it ends.
        testing_support::TemporaryFolder folder { "tavrin-tool" };

        juce::File file (const juce::String& name) const { return folder.get().getChildFile (name); }
        juce::String path (const juce::String& name) const { return file (name).getFullPathName(); }

        // The MIDI input most tests render, written on the first call and reused afterwards. Two
        // runs in one test therefore read the same bytes, and a difference between their outputs
        // can't come from the input.
        juce::String phrase()
        {
            if (! file ("phrase.mid").existsAsFile())
                writeShortPhrase (file ("phrase.mid"));
            return path ("phrase.mid");
        }

        /** A one-second 440 Hz tone, mono, at 48 kHz. */
        static bool writeTone (const juce::File& wavFile)
        {
            // 48000 samples at 48 kHz make the one second. The peak of 0.5 leaves half of the
            // 16-bit range free, so nothing clips when the tone is stored.
            juce::AudioBuffer<float> tone (1, 48000);
            for (int i = 0; i < tone.getNumSamples(); ++i)
                tone.setSample (0, i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * 440.0f * (float) i / 48000.0f));
            // The stream below can't be opened in a folder that doesn't exist. Callers also rely
            // on this to create the folder itself, as PathsInAnyScriptReachTheToolAsNamed does
            // before it renders into it.
            wavFile.getParentDirectory().createDirectory();
            juce::WavAudioFormat wav;
            // The writer takes over the released stream and deletes it. It is destroyed as the
            // function returns, which completes the WAV header and closes the file, so the tool
            // can read the tone as soon as the caller goes on.
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (wavFile.createOutputStream().release(),
                                                                                  48000.0, 1, 16, {}, 0));
            return writer != nullptr && writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
        }

        /** Renders the short phrase with a fixed seed and tail plus the extra arguments. */
        WavContents renderPhrase (const juce::String& outName, const juce::StringArray& extra, double tail = 1.0)
        {
            // The seed is fixed so that two calls with the same settings can be compared byte for
            // byte. The tail is fixed because an automatic one follows the sound, and outputs
            // could then differ in length as well as in content.
            juce::StringArray args { phrase(), "--out", path (outName), "--seed", "5", "--tail", juce::String (tail) };
            args.addArray (extra);
            const auto run = runTool (args);
            // An EXPECT, because googletest's ASSERT macros only work in functions returning void.
            // After a failed run the caller still gets a result; if no WAV can be read, it has
            // readable false and no samples.
            EXPECT_EQ (run.exitCode, 0) << args.joinIntoString (" ") << "\n" << run.output;
            return readWav (file (outName));
        }

        /** Files in the folder besides the inputs a test wrote. */
        juce::StringArray filesOtherThan (const juce::StringArray& inputs) const
        {
            // The listing holds files only, as sorted paths relative to the folder. An empty
            // folder left behind would not show up here, but a partial or temporary file in any
            // subfolder would.
            auto all = folder.allFiles();
            for (const auto& input : inputs)
                all.removeString (input);
            return all;
        }
    };

    TEST_F (RenderToolTest, RendersTheDemoInEachFormatAndPrintsASummary)
    {
        // Without --float the tool is expected to write 24-bit integer samples, with it 32-bit
        // floating point. The rate is kept as text because it serves as an argument, as part of
        // the file name and as part of the expected summary.
        const struct { const char* rate; bool asFloat; int bits; } cases[] { { "44100", false, 24 }, { "96000", true, 32 } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.rate);
            const auto out = file (juce::String ("demo-") + c.rate + ".wav");
            juce::StringArray args { "--demo", "--out", out.getFullPathName(), "--rate", c.rate, "--seed", "1" };
            if (c.asFloat)
                args.add ("--float");

            const auto run = runTool (args);
            ASSERT_EQ (run.exitCode, 0) << run.output;

            const auto wav = readWav (out);
            ASSERT_TRUE (wav.readable);
            EXPECT_EQ (wav.sampleRate, juce::String (c.rate).getDoubleValue());
            EXPECT_EQ (wav.bitsPerSample, c.bits);
            EXPECT_EQ (wav.isFloat, c.asFloat);
            EXPECT_EQ (wav.audio.getNumChannels(), 2);
            // At 44100 Hz this asks for more than 661500 frames, at 96000 Hz for more than
            // 1440000.
            EXPECT_GT (wav.frames(), (juce::int64) (15.0 * wav.sampleRate)) << "the phrase and its tail";
            EXPECT_TRUE (wav.allFinite());
            EXPECT_GT (wav.peak(), 0.05f);
            EXPECT_LE (wav.peak(), 1.0f);

            // The expected length comes from the file just read, rounded to two decimals, so the
            // summary has to agree with what was really written. The text searched for ends in
            // "peak -", which also requires a level printed as below 0 dBFS.
            const auto seconds = juce::String ((double) wav.frames() / wav.sampleRate, 2);
            EXPECT_TRUE (run.output.contains (out.getFullPathName() + ": " + seconds + " s at " + c.rate + " Hz, peak -"))
                << run.output;
            EXPECT_TRUE (run.output.contains (" dBFS, RMS -")) << run.output;
            EXPECT_TRUE (run.output.contains ("x real time")) << run.output;
            // runTool collects both output streams through a pipe, so the tool sees no terminal
            // and its standard error is part of the text searched here.
            EXPECT_FALSE (run.output.contains ("rendering [")) << "no progress bar when standard error is not a terminal";
        }
    }

    TEST_F (RenderToolTest, ASeedRepeatsTheFileExactlyAndAnotherSeedChangesIt)
    {
        // Only the seed and the output name vary between the three runs, so the seed alone must
        // explain any difference in the bytes.
        const auto args = [this] (const char* seed, const char* out)
        {
            return juce::StringArray { phrase(), "--out", path (out), "--seed", seed, "--tail", "1" };
        };

        ASSERT_EQ (runTool (args ("42", "a.wav")).exitCode, 0);
        ASSERT_EQ (runTool (args ("42", "b.wav")).exitCode, 0);
        ASSERT_EQ (runTool (args ("43", "c.wav")).exitCode, 0);

        EXPECT_TRUE (sameBytes (file ("a.wav"), file ("b.wav")));
        EXPECT_FALSE (sameBytes (file ("a.wav"), file ("c.wav")));
    }

    TEST_F (RenderToolTest, ASeedAlsoRepeatsVaryDraws)
    {
        // A preset with Vary depths on tune (drawn per note) and cutoff (drawn per block).
        file ("vary.ztpreset").replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>
<PARAMS><EXTRA layerA="builtin:1" layerB="builtin:1"/>
<VARY tune="0.5" cutoff="0.5"/></PARAMS>)");

        const juce::StringArray vary { "--preset", path ("vary.ztpreset") };
        // Both renders get seed 5 from renderPhrase. The peak check below matters as much as the
        // comparison: two silent files would also be equal and would prove nothing about the
        // draws.
        const auto a = renderPhrase ("a.wav", vary);
        const auto b = renderPhrase ("b.wav", vary);
        EXPECT_TRUE (sameBytes (file ("a.wav"), file ("b.wav")));
        EXPECT_GT (a.peak(), 0.01f);
        EXPECT_EQ (a.frames(), b.frames());
    }

    TEST_F (RenderToolTest, SettingMixToZeroRemovesTheAbyssTail)
    {
        // Automatic tails: the dry sound ends with its 3 s release, the Abyss rings on for seconds more.
        juce::StringArray base { phrase(), "--seed", "3" };
        // These runs call the tool directly instead of using renderPhrase, which would pass a
        // fixed --tail and hide the difference in length being tested.
        auto wet = base, dry = base;
        wet.addArray ({ "--out", path ("wet.wav") });
        dry.addArray ({ "--out", path ("dry.wav"), "--set", "mix=0" });
        ASSERT_EQ (runTool (wet).exitCode, 0);
        ASSERT_EQ (runTool (dry).exitCode, 0);

        const auto w = readWav (file ("wet.wav"));
        const auto d = readWav (file ("dry.wav"));
        // Neither run passes --rate, so the frame counts below rest on the tool rendering at 48000
        // Hz by default. The dry limit of 5.5 s is then 264000 frames, and the wet file must be
        // more than 96000 frames longer than the dry one.
        const auto rate = 48000;

        EXPECT_LT (d.frames(), (juce::int64) (5.5 * rate)) << "1 s of notes, 3 s release, 1 s of silence";
        EXPECT_GT (w.frames(), d.frames() + 2 * rate);
        // The window covers frames 240000 to 288000, long after the notes end at 1 s. The limit of
        // 3.2e-4 is about -69.9 dB, since 20 * log10 (3.2e-4) = -69.9.
        EXPECT_GT (w.peak (5 * rate, 6 * rate), 3.2e-4f) << "the wet render still rings above -70 dBFS";
        EXPECT_GT (d.peak (0, rate), 0.01f) << "the dry notes themselves still sound";
    }

    TEST_F (RenderToolTest, ProgramPresetStateAndSettingsReachTheSound)
    {
        // The sound with no options, which later renders are compared with. It must be audible:
        // the last check divides by its peak, and comparisons between silent files would mean
        // nothing.
        const auto reference = renderPhrase ("default.wav", {});
        ASSERT_GT (reference.peak(), 0.01f);

        // A program by name and by number are the same sound, and not the default one.
        renderPhrase ("named.wav", { "--program", "abyssal chimes" });
        // Program numbers count from 0, as the list test expects with "  0  Init", so 3 is the
        // fourth program.
        renderPhrase ("numbered.wav", { "--program", "3" });
        EXPECT_TRUE (sameBytes (file ("named.wav"), file ("numbered.wav")));
        EXPECT_FALSE (sameBytes (file ("named.wav"), file ("default.wav")));

        // A saved state plays back exactly as the sound it was saved from.
        renderPhrase ("shaped.wav", { "--program", "3", "--set", "cutoff=400", "--set", "ftype=BP", "--save-state", path ("shaped.state") });
        // Neither the program nor the two settings are passed again, so all of them must come out
        // of the state file. The inequality below shows that the settings changed the sound;
        // without it, a state that kept only the program could pass.
        renderPhrase ("restored.wav", { "--state", path ("shaped.state") });
        EXPECT_TRUE (sameBytes (file ("shaped.wav"), file ("restored.wav")));
        EXPECT_FALSE (sameBytes (file ("shaped.wav"), file ("named.wav")));

        // A preset file listing one value is that value on top of the defaults.
        file ("quiet.ztpreset").replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>
<PARAMS><PARAM id="volume" value="-12"/><EXTRA layerA="builtin:0" layerB="builtin:2"/></PARAMS>)");
        // The preset names its layers as builtin:0 and builtin:2, while the --set run names none.
        // Equal bytes therefore also require those two to be the default layers.
        const auto preset = renderPhrase ("preset.wav", { "--preset", path ("quiet.ztpreset") });
        const auto set = renderPhrase ("set.wav", { "--set", "volume=-12" });
        EXPECT_TRUE (sameBytes (file ("preset.wav"), file ("set.wav")));
        // -12 dB is a factor of 10^(-0.6), about 0.251, so the ratio of the peaks has to lie
        // between roughly 0.241 and 0.261.
        EXPECT_NEAR (preset.peak() / reference.peak(), std::pow (10.0f, -12.0f / 20.0f), 0.01f);
    }

    TEST_F (RenderToolTest, LayerSourcesReachTheSound)
    {
        // A one-second 440 Hz tone as layer A's audio file, layer B empty.
        ASSERT_TRUE (writeTone (file ("tone.wav")));

        // The peak is compared with exactly zero, so the effects and the output stage may not add
        // any noise of their own to the stored samples.
        const auto silent = renderPhrase ("silent.wav", { "--layer-a", "none", "--layer-b", "none" });
        EXPECT_EQ (silent.peak(), 0.0f) << "with both layers empty nothing sounds";

        // Layer B stays empty in both renders, so whatever is heard comes from layer A. The files
        // must differ too, or the tone could have been ignored in favour of the built-in source.
        const auto fromFile = renderPhrase ("file.wav", { "--layer-a", path ("tone.wav"), "--layer-b", "none" });
        const auto builtin = renderPhrase ("builtin.wav", { "--layer-a", "builtin:6", "--layer-b", "none" });
        EXPECT_GT (fromFile.peak(), 0.01f);
        EXPECT_GT (builtin.peak(), 0.01f);
        EXPECT_FALSE (sameBytes (file ("file.wav"), file ("builtin.wav")));
    }

    // A user's folders may be named in any script, on every system.
    TEST_F (RenderToolTest, PathsInAnyScriptReachTheToolAsNamed)
    {
        // The name is spelled as UTF-8 bytes so that it doesn't depend on how a compiler reads the
        // source file. CharPointer_UTF8 is needed because juce::String expects plain ASCII from an
        // ordinary char pointer.
        const auto named = juce::String (juce::CharPointer_UTF8 ("J\xc3\xb6rg \xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1 \xe6\x9d\xb1\xe4\xba\xac"));
        ASSERT_TRUE (writeTone (file ("tone.wav")));
        // This also creates the folder for the second render. The tool refuses an output folder
        // that doesn't exist, as the "no-folder" row of the bad-input test expects.
        ASSERT_TRUE (writeTone (file (named + "/tone.wav")));

        renderPhrase ("plain.wav", { "--layer-a", path ("tone.wav"), "--layer-b", "none" });
        renderPhrase (named + "/out.wav", { "--layer-a", path (named + "/tone.wav"), "--layer-b", "none" });
        EXPECT_TRUE (file (named + "/out.wav").existsAsFile()) << "written where it was asked to be";
        EXPECT_TRUE (sameBytes (file ("plain.wav"), file (named + "/out.wav"))) << "the same tone was read";
    }

    TEST_F (RenderToolTest, BadInputNamesTheProblemExitsNonZeroAndWritesNothing)
    {
        file ("garbage.mid").replaceWithText ("this is no MIDI file");
        file ("broken.ztpreset").replaceWithText ("<PARAMS><PARAM id=");
        file ("other.ztpreset").replaceWithText ("<SOMETHING/>");
        file ("broken.state").replaceWithText ("VC2! but then nothing useful");
        file ("notes.txt").replaceWithText ("not audio");
        file ("damaged.wav").replaceWithText ("RIFF....WAVEfmt nonsense");
        file ("a-file").replaceWithText ("a file, not a folder");
        file ("empty.wav").create();
        // Every file the test itself writes must be listed here. One that is missing would count
        // as a leftover and fail each row of the table.
        const juce::StringArray inputs { "phrase.mid", "garbage.mid", "broken.ztpreset", "other.ztpreset", "broken.state",
                                         "notes.txt", "damaged.wav", "a-file", "empty.wav" };
        phrase();

        const auto out = path ("out.wav");
        // Each row holds the arguments, a part of the expected message and the exit code. Code 2
        // is expected for an output name that doesn't end in .wav and for a sample rate out of
        // range, code 1 for all other rows. The --snapshot row has a usable --out, so a bad
        // picture path must not leave a finished WAV behind either.
        const struct { juce::StringArray args; juce::String message; int exitCode; } cases[] {
            { { path ("missing.mid"), "--out", out },                        "cannot read MIDI file",            1 },
            { { path ("garbage.mid"), "--out", out },                        "is not a readable Standard MIDI File", 1 },
            { { phrase(), "--out", out, "--program", "Nonexistent Pad" },    "unknown program \"Nonexistent Pad\"", 1 },
            { { phrase(), "--out", out, "--program", "99" },                 "program 99 does not exist",        1 },
            { { phrase(), "--out", out, "--preset", path ("missing.ztpreset") }, "cannot read preset file",      1 },
            { { phrase(), "--out", out, "--preset", path ("broken.ztpreset") },  "is not a Quorvelle Tavrin preset", 1 },
            { { phrase(), "--out", out, "--preset", path ("other.ztpreset") },   "is not a Quorvelle Tavrin preset", 1 },
            { { phrase(), "--out", out, "--state", path ("missing.state") }, "cannot read state file",           1 },
            { { phrase(), "--out", out, "--state", path ("broken.state") },  "is not a saved Quorvelle Tavrin state", 1 },
            { { phrase(), "--out", out, "--set", "wobble=3" },               "unknown parameter \"wobble\"",     1 },
            { { phrase(), "--out", out, "--set", "cutoff=19" },              "value 19 for cutoff is outside its range 20 to 20000 Hz", 1 },
            { { phrase(), "--out", out, "--set", "mix=lots" },               "value \"lots\" for mix is not a number", 1 },
            { { phrase(), "--out", out, "--set", "ftype=XP" },               "is not one of LP, BP, HP",         1 },
            { { phrase(), "--out", path ("a-file/out.wav") },                " is a file, not a folder",         1 },
            { { phrase(), "--out", path ("a-file/deeper/out.wav") },         " is a file, not a folder",         1 },
            { { phrase(), "--out", path ("song.mp3") },                      "its name must end in .wav",        2 },
            { { phrase(), "--out", path ("song") },                          "its name must end in .wav",        2 },
            { { phrase(), "--out", path ("no-folder/out.wav") },             "does not exist",                   1 },
            { { phrase(), "--out", folder.get().getFullPathName() },         "it is a folder",                   1 },
            { { phrase(), "--out", out, "--layer-a", path ("notes.txt") },   "unsupported audio file",           1 },
            { { phrase(), "--out", out, "--layer-a", path ("damaged.wav") }, "not an audio file we can read",    1 },
            { { phrase(), "--out", out, "--layer-a", path ("empty.wav") },   "damaged audio file " + path ("empty.wav") + " for layer A: empty", 1 },
            { { phrase(), "--out", out, "--layer-b", path ("gone.wav") },    "cannot read audio file",           1 },
            { { phrase(), "--out", out, "--layer-b", "builtin:8" },          "unknown source \"builtin:8\"",     1 },
            { { phrase(), "--out", out, "--rate", "400000" },                "sample rate 400000 is outside",    2 },
            { { phrase(), "--out", out, "--snapshot", path ("no-folder/e.png") }, "does not exist",              1 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.args.joinIntoString (" "));
            const auto run = runTool (c.args);
            const auto lines = juce::StringArray::fromLines (run.output.trim());

            EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
            EXPECT_EQ (lines.size(), 1) << "one line: " << run.output;
            EXPECT_TRUE (run.output.startsWith ("tavrin-render: ")) << run.output;
            EXPECT_TRUE (run.output.contains (c.message)) << run.output;
            // Checked after every row, so the first row reported is the one that left the file;
            // later rows would then fail here as well. Joining the names makes the failure message
            // show them.
            EXPECT_EQ (filesOtherThan (inputs).joinIntoString (", "), "") << "no output and no leftovers";
        }
    }

    TEST_F (RenderToolTest, SourcesThatAreNotRegularFilesAreRefusedAtOnceNeverWaitedOn)
    {
        // Must outlive the runs below, because it keeps open whatever the pipe and the device need
        // in order to exist.
        SpecialFiles special (folder.get());
        const auto pipe = special.namedPipe ("live.wav");
        const auto device = special.endlessDevice ("zero.wav");
        // A folder with an audio extension gets past a check of the name alone, so it has to be
        // refused for what it is.
        const auto folderNamedLikeAudio = file ("folder.aiff");
        folderNamedLikeAudio.createDirectory();
        // An empty File means the system could not make the path. The test stops there, since an
        // empty path would be refused for a different reason.
        ASSERT_NE (pipe, juce::File());
        ASSERT_NE (device, juce::File());

        for (const auto& source : { pipe, device, folderNamedLikeAudio })
        {
            SCOPED_TRACE (source.getFileName());
            const auto started = juce::Time::getMillisecondCounter();
            const auto run = runTool ({ "--demo", "--out", path ("out.wav"), "--layer-a", source.getFullPathName() });

            EXPECT_EQ (run.exitCode, 1) << run.output;
            // Windows keeps pipes outside its file system, where such a path does not exist at all.
            const auto why = source.exists() ? ": not a regular file" : "";
            EXPECT_TRUE (run.output.contains ("cannot read audio file " + source.getFullPathName() + " for layer A" + why))
                << run.output;
            // The counter is an unsigned 32-bit value that wraps, and the subtraction stays right
            // across the wrap: from 4294967290 to 10 gives 16 ms.
            EXPECT_LT (juce::Time::getMillisecondCounter() - started, 30000u) << "refused, not waited on";
            EXPECT_FALSE (file ("out.wav").exists());
        }

        // A saved state may name them too, as any project could: the render goes on with the fallbacks.
        juce::MemoryBlock saved;
        // A default instrument supplies a valid state, which is turned into XML, given the two
        // paths and packed again. Everything but the layer sources stays at its default, so only
        // they can cause the messages below.
        velunde::VelundeProcessor().getStateInformation (saved);
        auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        ASSERT_NE (xml->getChildByName ("EXTRA"), nullptr);
        xml->getChildByName ("EXTRA")->setAttribute ("layerA", pipe.getFullPathName());
        xml->getChildByName ("EXTRA")->setAttribute ("layerB", device.getFullPathName());
        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (*xml, state);
        ASSERT_TRUE (file ("paths.state").replaceWithData (state.getData(), state.getSize()));

        // The same paths end the run with code 1 when given as --layer-a, but in a state they only
        // cause a message each. Layer A falls back to built-in 0 and layer B to built-in 2, and
        // the peak check at the end shows that the fallbacks really sound.
        const auto run = runTool ({ "--demo", "--out", path ("from-state.wav"), "--state", path ("paths.state"), "--seed", "3" });
        EXPECT_EQ (run.exitCode, 0) << run.output;
        const juce::String pipeReason = pipe.exists() ? "not a regular file" : "not found";
        EXPECT_TRUE (run.output.contains ("layer A source " + pipe.getFullPathName() + " cannot be used (" + pipeReason + "); playing "
                                          + juce::String (velunde::builtinName (0)) + " instead")) << run.output;
        EXPECT_TRUE (run.output.contains ("layer B source " + device.getFullPathName() + " cannot be used (not a regular file); playing "
                                          + juce::String (velunde::builtinName (2)) + " instead")) << run.output;
        EXPECT_GT (readWav (file ("from-state.wav")).peak(), 0.01f);
    }

    TEST_F (RenderToolTest, AFailedRenderLeavesAnEarlierFileAsItWas)
    {
        file ("out.wav").replaceWithText ("the earlier file");
        // 100 lies outside the volume range of -36 to 6 dB, so the run has to fail although its
        // MIDI file and output path are fine. The old text must survive, which rules out emptying
        // the output file before the settings are accepted.
        const auto run = runTool ({ phrase(), "--out", path ("out.wav"), "--set", "volume=100" });

        EXPECT_NE (run.exitCode, 0);
        EXPECT_EQ (file ("out.wav").loadFileAsString(), "the earlier file");
    }

    TEST_F (RenderToolTest, ListsProgramsAndParametersWithRangesAndDefaults)
    {
        const auto programs = runTool ({ "--list-programs" });
        EXPECT_EQ (programs.exitCode, 0);
        for (const auto* line : { "  0  Init", "  1  Glass Monsoon", "  7  Prism Storm" })
            EXPECT_TRUE (programs.output.contains (line)) << line << "\n" << programs.output;

        const auto parameters = runTool ({ "--list-parameters" });
        EXPECT_EQ (parameters.exitCode, 0);
        const auto lines = juce::StringArray::fromLines (parameters.output.trim());
        EXPECT_EQ (lines.size(), 19) << "a heading and eighteen parameters";

        const struct { const char* id; const char* range; const char* defaultText; } rows[] {
            { "cutoff", "20 .. 20000 Hz", "20000 Hz" },
            { "attack", "0.001 .. 10 s",  "0.02 s" },
            { "l1pan",  "-100 .. 100",    "-15" },
            { "ftype",  "LP | BP | HP",   "LP" },
            { "volume", "-36 .. 6 dB",    "0 dB" },
        };
        for (const auto& row : rows)
        {
            // The space after the id makes the whole first column match, so an id that merely
            // begins with the same letters isn't taken for it.
            const auto found = std::find_if (lines.begin(), lines.end(), [&] (const juce::String& l) { return l.startsWith (juce::String (row.id) + " "); });
            // Fatal, because the lines below dereference the iterator.
            ASSERT_NE (found, lines.end()) << row.id;
            EXPECT_TRUE (found->contains (row.range)) << *found;
            // The default has to end the line, since searching anywhere would prove too little:
            // for cutoff, "20000 Hz" already appears in the range.
            EXPECT_TRUE (found->trimEnd().endsWith (row.defaultText)) << *found;
        }
    }

    TEST_F (RenderToolTest, SnapshotsTheEditorAfterTheNotesHavePlayed)
    {
        const auto run = runTool ({ phrase(), "--out", path ("p.wav"), "--tail", "0.5",
                                    "--snapshot", path ("editor.png"), "--scale", "2" });
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto image = juce::ImageFileFormat::loadFrom (file ("editor.png"));
        ASSERT_TRUE (image.isValid());
        EXPECT_GT (image.getWidth(), 200);
        EXPECT_GT (image.getHeight(), 100);

        // A snapshot needs neither a MIDI file nor --out. This picture, taken without --scale,
        // gives the width the doubled one is measured against, so the test holds no fixed editor
        // size.
        const auto plain = runTool ({ "--snapshot", path ("plain.png") });
        ASSERT_EQ (plain.exitCode, 0) << plain.output;
        const auto unscaled = juce::ImageFileFormat::loadFrom (file ("plain.png"));
        EXPECT_EQ (image.getWidth(), 2 * unscaled.getWidth()) << "--scale 2 doubles the picture";

        // Not one flat colour: the editor drew something.
        std::set<juce::uint32> colours;
        // Looking at every seventh pixel in both directions is enough: a picture just over the
        // minimum size, 201 by 101, still gives 29 * 15 = 435 samples, among which at least five
        // different colours must appear.
        for (int y = 0; y < image.getHeight(); y += 7)
            for (int x = 0; x < image.getWidth(); x += 7)
                colours.insert (image.getPixelAt (x, y).getARGB());
        EXPECT_GT (colours.size(), 4u);
    }
}
