#pragma once

#include "framework/TypedValue.h"

#include <juce_core/juce_core.h>
#include <array>
#include <optional>
#include <variant>
#include <vector>

namespace tavrin
{

/** Everything the command line asked for, with files resolved against the working folder.
    Values that depend on the instrument (programs, parameter IDs, ranges) are checked later,
    against the processor itself. */
struct RenderOptions
{
    juce::File midiFile;
    bool demo = false;

    juce::String program;
    juce::File preset, state, saveState;
    std::vector<std::pair<juce::String, juce::String>> settings;   // ID, value text, in order
    std::array<juce::String, 2> layers;                            // source ID or audio file; empty = keep

    juce::File out;
    bool floatOutput = false;
    double sampleRate = 48000.0;
    int blockSize = 512;
    std::optional<double> tailSeconds;
    std::optional<juce::uint32> seed;

    juce::File snapshot;
    float snapshotScale = 1.0f;

    bool listPrograms = false;
    bool listParameters = false;
    bool help = false;

    bool hasInput() const noexcept { return demo || midiFile != juce::File(); }
};

/** A command line that cannot be used, with the one line that says why. */
struct UsageError
{
    juce::String message;
};

using ParseResult = std::variant<RenderOptions, UsageError>;

/** The arguments of main() (without the program name) as text; a usage error when one is not
    valid UTF-8, which no file name or value the command takes can be. */
std::variant<juce::StringArray, UsageError> commandLineArguments (int argc, const char* const* argv);

/** Reads the arguments (without the program name). */
ParseResult parseArguments (const juce::StringArray& args,
                            const juce::File& workingFolder = juce::File::getCurrentWorkingDirectory());

using ambient::parseNumber;

/** The --help text. */
juce::String usageText();

constexpr double minSampleRate = 8000.0;
constexpr double maxSampleRate = 384000.0;
constexpr int maxBlockSize = 65536;

} // namespace tavrin
