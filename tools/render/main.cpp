// tavrin-render: plays a MIDI file or the demo phrase through Quorvelle Tavrin, offline,
// and writes a WAV file (and, if asked, a picture of the editor). See --help.

#include "tools/render/RenderCommand.h"

#include <juce_events/juce_events.h>
#include <csignal>
#include <unistd.h>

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

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const juce::ScopedJuceInitialiser_GUI juceRuntime;

    tavrin::Console console;
    console.print = [] (const juce::String& text)
    {
        std::fputs (text.toRawUTF8(), stdout);
        if (! text.endsWithChar ('\n'))
            std::fputc ('\n', stdout);
        std::fflush (stdout);
    };
    console.warn = [] (const juce::String& line) { std::fprintf (stderr, "%s\n", line.toRawUTF8()); };
    console.progressTerminal = ::isatty (STDERR_FILENO) ? stderr : nullptr;
    console.interrupted = [] { return stopRequested != 0; };

    return tavrin::runRenderCommand (args, console);
}
