// The benchmarks run with a message manager, as inside a host (processors run timers). It is
// shut down at the end of main, as a host shuts JUCE down before it exits: left to the
// process's static destructors, JUCE's shutdown would reach objects already destroyed.

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    {
        const juce::ScopedJuceInitialiser_GUI juce;
        benchmark::RunSpecifiedBenchmarks();
    }

    benchmark::Shutdown();
    return 0;
}
