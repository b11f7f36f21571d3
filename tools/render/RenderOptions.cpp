/*
 * Turns the words of a command line into a RenderOptions, or into a UsageError that explains the
 * problem in one line. commandLineArguments makes text out of the raw bytes, then parseArguments
 * gives that text to an ArgumentReader, which walks it once from left to right. The reader's
 * methods share a cursor, the options filled so far and a problem text; the first problem stops
 * the walk and becomes the result. Rules that involve several options are checked after the walk,
 * so they hold in whatever order the options came.
 */
#include "tools/render/RenderOptions.h"
#include "engine/SourceId.h"
#include "framework/Utf8.h"

#include <cmath>
#include <cstring>

namespace tavrin
{

namespace
{
    // Prints a limit for an error message without needless decimals: 8000.0 becomes 8000, while
    // 0.25 keeps its fraction.
    juce::String plain (double v)
    {
        return v == std::floor (v) ? juce::String ((juce::int64) v) : juce::String (v);
    }

    /** Walks the argument list; each option takes what it needs and reports the first problem. */
    class ArgumentReader
    {
    public:
        ArgumentReader (const juce::StringArray& a, const juce::File& folder) : args (a), workingFolder (folder) {}

        ParseResult read()
        {
            // The cursor moves past an argument before readOne handles it, so value() finds the
            // option's own value there. With --rate 44100 at the start, the cursor is 1 when
            // readRate begins and 2 when it returns.
            while (next < args.size() && ! failed())
                readOne (args[next++]);

            if (failed())
                return UsageError { problem };

            return checkCombination();
        }

    private:
        bool failed() const noexcept { return problem.isNotEmpty(); }
        // Keeps the first message only, so a helper may fail again after value() has failed
        // without hiding the real cause. A message must not be empty, since an empty problem means
        // success.
        void fail (const juce::String& message) { if (! failed()) problem = message; }

        // Takes the next argument whatever it looks like, even with a leading dash, so --tail -1
        // reaches the range check instead of being read as an unknown option.
        std::optional<juce::String> value (const juce::String& option)
        {
            if (next >= args.size())
            {
                fail ("option " + option + " needs a value");
                return std::nullopt;
            }
            return args[next++];
        }

        juce::File file (const juce::String& option)
        {
            const auto text = value (option);
            if (! text.has_value())
                return {};
            // A blank name would resolve to the working folder itself, so it is refused here.
            if (text->trim().isEmpty())
            {
                fail ("option " + option + " needs a file name");
                return {};
            }
            return workingFolder.getChildFile (*text);
        }

        juce::String nonEmpty (const juce::String& option)
        {
            const auto text = value (option).value_or (juce::String()).trim();
            if (text.isEmpty())
                fail ("option " + option + " needs a value");
            return text;
        }

        /** A source ID as it is, an audio file as an absolute path. */
        juce::String source (const juce::String& option)
        {
            const auto text = value (option).value_or (juce::String()).trim();
            if (text.isEmpty())
                fail ("option " + option + " needs a source ID or an audio file");
            if (text.isEmpty() || ! velunde::SourceId::parse (text).isFile())
                return text;
            // An absolute path passes through getChildFile unchanged; a relative one is joined to
            // the working folder.
            return workingFolder.getChildFile (text).getFullPathName();
        }

        // Both limits are themselves allowed: with 0.25 to 4, the value 4 passes and 4.5 is
        // refused. An empty result means the problem is already recorded, so callers just leave
        // their option as it was.
        std::optional<double> number (const juce::String& option, double low, double high,
                                      const juce::String& what, const juce::String& unit = {})
        {
            const auto text = value (option);
            if (! text.has_value())
                return std::nullopt;

            const auto v = parseNumber (*text);
            if (! v.has_value())
            {
                fail (option + " expects a number, not \"" + *text + "\"");
                return std::nullopt;
            }
            if (*v < low || *v > high)
            {
                fail (what + " " + *text + " is outside " + plain (low) + " to " + plain (high) + unit);
                return std::nullopt;
            }
            return v;
        }

        void readOne (const juce::String& arg)
        {
            // Exact names are compared first, so whatever still begins with a dash is unknown. A
            // lone dash is too short for that test and counts as an input file. Repeating an
            // option replaces its earlier value, but --set adds to a list and a second MIDI file
            // is an error.
            if (arg == "--help" || arg == "-h")                 options.help = true;
            else if (arg == "--demo")                           options.demo = true;
            else if (arg == "--list-programs")                  options.listPrograms = true;
            else if (arg == "--list-parameters")                options.listParameters = true;
            else if (arg == "--float")                          options.floatOutput = true;
            else if (arg == "--program")                        options.program = nonEmpty (arg);
            else if (arg == "--preset")                         options.preset = file (arg);
            else if (arg == "--state")                          options.state = file (arg);
            else if (arg == "--save-state")                     options.saveState = file (arg);
            else if (arg == "--out" || arg == "-o")             options.out = file (arg);
            else if (arg == "--snapshot")                       options.snapshot = file (arg);
            else if (arg == "--layer-a")                        options.layers[0] = source (arg);
            else if (arg == "--layer-b")                        options.layers[1] = source (arg);
            else if (arg == "--set")                            readSetting (arg);
            else if (arg == "--rate")                           readRate (arg);
            else if (arg == "--block")                          readBlock (arg);
            else if (arg == "--tail")                           readTail (arg);
            else if (arg == "--seed")                           readSeed (arg);
            else if (arg == "--scale")                          readScale (arg);
            else if (arg.startsWith ("-") && arg.length() > 1)  fail ("unknown option " + arg + " (see --help)");
            else                                                readInput (arg);
        }

        void readSetting (const juce::String& option)
        {
            const auto text = value (option);
            if (! text.has_value())
                return;

            // Splits at the first equals sign, so the value may hold more of them: "a = b=c" gives
            // the ID "a" and the value "b=c".
            const auto id = text->upToFirstOccurrenceOf ("=", false, false).trim();
            if (! text->containsChar ('=') || id.isEmpty())
            {
                fail ("--set expects ID=VALUE, not \"" + *text + "\"");
                return;
            }
            // Duplicates stay in the list in the order given; setUpSound applies them in that
            // order, so the last one wins.
            options.settings.emplace_back (id, text->fromFirstOccurrenceOf ("=", false, false).trim());
        }

        void readRate (const juce::String& option)
        {
            if (const auto v = number (option, minSampleRate, maxSampleRate, "sample rate", " Hz"))
                options.sampleRate = *v;
        }

        void readBlock (const juce::String& option)
        {
            if (const auto v = number (option, 1, maxBlockSize, "block size"))
            {
                // A fraction such as 512.5 is recorded as a problem. The assignment below still
                // runs, but read() then returns the error and the options are dropped.
                if (*v != std::floor (*v))
                    fail ("block size must be a whole number of samples");
                options.blockSize = (int) *v;
            }
        }

        void readTail (const juce::String& option)
        {
            if (const auto v = number (option, 0, 3600, "tail", " seconds"))
                options.tailSeconds = *v;
        }

        void readSeed (const juce::String& option)
        {
            // The upper limit is the largest value juce::uint32 can hold, so the cast below cannot
            // overflow.
            if (const auto v = number (option, 0, 4294967295.0, "seed"))
            {
                if (*v != std::floor (*v))
                    fail ("seed must be a whole number");
                options.seed = (juce::uint32) *v;
            }
        }

        void readScale (const juce::String& option)
        {
            if (const auto v = number (option, 0.25, 4, "scale"))
                options.snapshotScale = (float) *v;
        }

        void readInput (const juce::String& arg)
        {
            if (options.midiFile != juce::File())
                fail ("only one MIDI file can be rendered at a time");
            else
                options.midiFile = workingFolder.getChildFile (arg);
        }

        ParseResult checkCombination() const
        {
            // Requests for information need no input or output and skip the checks below. They do
            // not excuse a bad option: --help --bogus is still a usage error.
            if (options.help || options.listPrograms || options.listParameters)
                return options;

            if (options.demo && options.midiFile != juce::File())
                return UsageError { "give either a MIDI file or --demo, not both" };

            // A picture or a saved state does not stand in for the WAV file: once there is input,
            // --out is required.
            if (options.hasInput() && options.out == juce::File())
                return UsageError { "no output file: add --out FILE.wav" };

            if (! options.hasInput() && options.out != juce::File())
                return UsageError { "nothing to render: give a MIDI file or --demo" };

            // Without input there is still work to do when a picture or a state is to be saved, as
            // with --program 3 --save-state FILE.
            if (! options.hasInput() && options.snapshot == juce::File() && options.saveState == juce::File())
                return UsageError { "nothing to do: give a MIDI file or --demo (see --help)" };

            return options;
        }

        const juce::StringArray& args;
        const juce::File workingFolder;
        int next = 0;
        RenderOptions options;
        juce::String problem;
    };
}

std::variant<juce::StringArray, UsageError> commandLineArguments (int argc, const char* const* argv)
{
    juce::StringArray args;

    // Starts after the program name, so i in the message is the argument's position as the user
    // counts it, from 1.
    for (int i = 1; i < argc; ++i)
    {
        if (! ambient::isWellFormedUtf8 (argv[i], std::strlen (argv[i])))
            return UsageError { "argument " + juce::String (i) + " is not UTF-8 text" };

        args.add (juce::String::fromUTF8 (argv[i]));
    }

    return args;
}

ParseResult parseArguments (const juce::StringArray& args, const juce::File& workingFolder)
{
    return ArgumentReader (args, workingFolder).read();
}

juce::String usageText()
{
    // The limits and defaults in this text are typed by hand, so a change to the constants, to the
    // limits in the read methods or to the defaults in RenderOptions must be repeated here.
    return R"(usage: tavrin-render [FILE.mid | --demo] --out FILE.wav [options]

Plays a Standard MIDI File (type 0 or 1, all channels) or a short demo phrase through
Quorvelle Tavrin and writes the sound to a WAV file.

Input
  FILE.mid                 the MIDI file to play
  --demo                   play the built-in demo phrase instead

Sound (applied in this order)
  --state FILE             a host state saved with --save-state
  --program N|NAME         one of the programs (see --list-programs)
  --preset FILE.ztpreset   a preset file
  --layer-a SOURCE         "none", "builtin:0".."builtin:7" or an audio file
  --layer-b SOURCE         the same for layer B
  --set ID=VALUE           set a parameter in its own units (repeatable; see --list-parameters)
  --seed N                 fixed start points and Vary draws (0..4294967295)

Output
  --out FILE.wav           24-bit WAV (written whole or not at all)
  --float                  32-bit float WAV instead
  --rate HZ                sample rate, 8000..384000 (default 48000)
  --block N                block size in samples, 1..65536 (default 512)
  --tail SECONDS           render this long after the last event (default: until one second
                           below -90 dBFS, at most the instrument's 20 s tail)
  --snapshot FILE.png      save a picture of the editor after the notes have played
  --scale F                picture scale, 0.25..4 (default 1)
  --save-state FILE        save the sound as a host state

Information
  --list-programs          print the programs
  --list-parameters        print the parameters with their ranges and defaults
  --help                   print this text
)";
}

} // namespace tavrin
