// tavrin-render's command line, as a shell hands it over: any bytes as any number of arguments.
// Reading it must end in options within their documented ranges and a consistent request, or
// in a usage error that says why; never in a crash. Nothing is rendered or written.
//
// Input: the arguments, each ended by a zero byte (the last one may run to the input's end).

#include "tests/fuzz/FuzzSupport.h"
#include "engine/SourceId.h"
#include "tools/render/RenderOptions.h"

#include <cstring>

namespace
{
    /** The command line as main() gets it: zero-terminated arguments after the program's name,
        each in an allocation of its own so that reading or writing past one is caught. */
    std::vector<std::vector<char>> argvOf (const std::uint8_t* data, std::size_t size)
    {
        std::vector<std::vector<char>> argv { { 't', 'a', 'v', 'r', 'i', 'n', '-', 'r', 'e', 'n', 'd', 'e', 'r', 0 } };

        for (std::size_t start = 0; start < size;)
        {
            const auto* end = static_cast<const std::uint8_t*> (std::memchr (data + start, 0, size - start));
            const auto length = end != nullptr ? (std::size_t) (end - data) - start : size - start;

            argv.emplace_back (data + start, data + start + length);
            argv.back().push_back (0);
            start += length + 1;
        }

        return argv;
    }

    void require (bool promise, const juce::String& what, const juce::StringArray& args)
    {
        if (! promise)
            fuzzing::fail (what + "\narguments: [" + args.joinIntoString ("] [") + "]");
    }

    void checkLayers (const tavrin::RenderOptions& options, const juce::StringArray& args)
    {
        for (const auto& layer : options.layers)
        {
            // The blanks around an argument are dropped; an audio file's path may still end in
            // a folder named with blanks, once the separators after it are gone.
            if (layer.isNotEmpty() && velunde::SourceId::parse (layer).isFile())
                require (juce::File::isAbsolutePath (layer), "a layer's audio file is not an absolute path", args);
            else
                require (layer == layer.trim(), "a layer's source keeps blanks around it", args);
        }
    }

    void checkOptions (const tavrin::RenderOptions& options, const juce::StringArray& args)
    {
        require (options.sampleRate >= tavrin::minSampleRate && options.sampleRate <= tavrin::maxSampleRate,
                 "sample rate " + juce::String (options.sampleRate) + " is outside its range", args);
        require (options.blockSize >= 1 && options.blockSize <= tavrin::maxBlockSize,
                 "block size " + juce::String (options.blockSize) + " is outside its range", args);
        require (! options.tailSeconds.has_value() || (*options.tailSeconds >= 0.0 && *options.tailSeconds <= 3600.0),
                 "the tail is outside 0 to 3600 seconds", args);
        require (options.snapshotScale >= 0.25f && options.snapshotScale <= 4.0f, "the picture scale is outside its range", args);

        for (const auto& [id, value] : options.settings)
            require (id.isNotEmpty() && id == id.trim() && value == value.trim(), "a setting keeps an empty ID or blanks", args);

        checkLayers (options, args);

        if (options.help || options.listPrograms || options.listParameters)
            return;

        const auto hasOut = options.out != juce::File();
        require (! (options.demo && options.midiFile != juce::File()), "both a MIDI file and --demo were accepted", args);
        require (options.hasInput() == hasOut, "an input without an output file, or the reverse, was accepted", args);
        require (options.hasInput() || options.snapshot != juce::File() || options.saveState != juce::File(),
                 "a command line with nothing to do was accepted", args);
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto argv = argvOf (data, size);
    std::vector<const char*> pointers;
    for (const auto& argument : argv)
        pointers.push_back (argument.data());

    const auto arguments = tavrin::commandLineArguments ((int) pointers.size(), pointers.data());
    if (const auto* problem = std::get_if<tavrin::UsageError> (&arguments))
    {
        if (problem->message.isEmpty())
            fuzzing::fail ("an argument was refused without a reason");
        return 0;
    }

    const auto& args = std::get<juce::StringArray> (arguments);
    const auto parsed = tavrin::parseArguments (args, fuzzing::home());

    if (const auto* problem = std::get_if<tavrin::UsageError> (&parsed))
        require (problem->message.isNotEmpty(), "a usage error says nothing", args);
    else
        checkOptions (std::get<tavrin::RenderOptions> (parsed), args);

    return 0;
}
