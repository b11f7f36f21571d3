// tavrin-render: plays a MIDI file or the demo phrase through Quorvelle Tavrin, offline,
// and writes a WAV file (and, if asked, a picture of the editor). See --help.

#include "tools/render/RenderCommand.h"
#include "tools/render/RenderOptions.h"
#include "tools/render/SystemArguments.h"

#include <juce_events/juce_events.h>
#include <csignal>
#include <unistd.h>

#include <vector>

namespace
{
    volatile std::sig_atomic_t stopRequested = 0;

    void requestStop (int) { stopRequested = 1; }
}

int main (int argc, char** argv)
{
    // An interrupted render stops between blocks and leaves no partial file behind.
    std::signal (SIGINT, requestStop);
    std::signal (SIGTERM, requestStop);

    const auto texts = tavrin::systemArguments (argc, argv);
    std::vector<const char*> pointers;
    for (const auto& text : texts)
        pointers.push_back (text.c_str());

    const auto arguments = tavrin::commandLineArguments ((int) pointers.size(), pointers.data());
    if (const auto* problem = std::get_if<tavrin::UsageError> (&arguments))
    {
        tavrin::writeText (stderr, ("tavrin-render: " + problem->message + "\n").toStdString());
        return tavrin::exitCode::usage;
    }

    const juce::ScopedJuceInitialiser_GUI juceRuntime;

    tavrin::Console console;
    console.print = [] (const juce::String& text)
    {
        tavrin::writeText (stdout, (text.endsWithChar ('\n') ? text : text + "\n").toStdString());
        std::fflush (stdout);
    };
    console.warn = [] (const juce::String& line) { tavrin::writeText (stderr, (line + "\n").toStdString()); };
    console.progressTerminal = ::isatty (STDERR_FILENO) ? stderr : nullptr;
    console.interrupted = [] { return stopRequested != 0; };

    return tavrin::runRenderCommand (std::get<juce::StringArray> (arguments), console);
}
