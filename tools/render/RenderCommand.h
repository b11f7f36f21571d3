#pragma once

#include <juce_core/juce_core.h>
#include <cstdio>
#include <functional>

namespace tavrin
{

/** Where the command's words go. */
struct Console
{
    std::function<void (const juce::String&)> print;    // results: lists, the summary line
    std::function<void (const juce::String&)> warn;     // problems and warnings, one line each
    std::FILE* progressTerminal = nullptr;              // null: no progress bar
    std::function<bool()> interrupted = [] { return false; };
};

namespace exitCode
{
    constexpr int ok = 0;
    constexpr int failed = 1;   // input that cannot be used, or output that cannot be written
    constexpr int usage = 2;    // a command line that cannot be understood
}

/** The whole tavrin-render command: arguments (without the program name) in, exit code out.
    Needs a message manager (ScopedJuceInitialiser_GUI) on the calling thread. */
int runRenderCommand (const juce::StringArray& args, const Console& console);

} // namespace tavrin
