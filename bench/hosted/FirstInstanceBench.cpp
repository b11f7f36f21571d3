// The first instance in a fresh process, as a host meets it: JUCE's VST3 hosting scans the built
// bundle (loading the module and building an instance to describe it), then builds and prepares
// the instance the host keeps, at 48 kHz with blocks of 128. Each iteration runs this program
// afresh with --first-instance, which times that and prints the milliseconds; the iteration
// time is that figure, so starting the program itself is left out. --bundle=PATH hosts another
// build's bundle (an earlier one, to compare with) instead of this build's.
//   Hosted/FirstInstance   milliseconds until the first instance is ready; median_ms, the median
//                          of the fresh runs, aims at 40 at most.

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
    constexpr const char* childFlag = "--first-instance";
    constexpr const char* bundleFlag = "--bundle=";
    juce::String bundle = TAVRIN_VST3_BUNDLE;

    double firstInstanceMilliseconds()
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundle);
        if (types.isEmpty())
            return -1.0;

        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 128, error);
        if (instance == nullptr)
            return -1.0;
        instance->enableAllBuses();
        instance->prepareToPlay (48000.0, 128);
        return juce::Time::getMillisecondCounterHiRes() - start;
    }

    /** The figure a fresh run of this program printed last, or the reason there is none. */
    juce::String runFresh (double& milliseconds)
    {
        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
        juce::ChildProcess child;
        if (! child.start (juce::StringArray { self.getFullPathName(), childFlag, bundleFlag + bundle }))
            return "the program could not be started again";

        const auto output = child.readAllProcessOutput();
        if (! child.waitForProcessToFinish (60000) || child.getExitCode() != 0)
            return "the fresh run failed: " + output;

        milliseconds = juce::StringArray::fromLines (output.trim()).strings.getLast().getDoubleValue();
        return {};
    }
}

static void BM_HostedFirstInstance (benchmark::State& state)
{
    std::vector<double> runs;
    for (auto _ : state)
    {
        double milliseconds = 0.0;
        const auto failure = runFresh (milliseconds);
        if (failure.isNotEmpty())
        {
            state.SkipWithError (failure.toRawUTF8());
            return;
        }
        state.SetIterationTime (milliseconds / 1000.0);
        runs.push_back (milliseconds);
    }

    // The median: a run that the machine delayed says nothing about the instrument.
    std::sort (runs.begin(), runs.end());
    const auto median = runs[runs.size() / 2];
    state.counters["median_ms"] = median;
    state.counters["x_target"] = 40.0 / median;
}

BENCHMARK (BM_HostedFirstInstance)->Name ("Hosted/FirstInstance")->Iterations (9)->UseManualTime()->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // The bundle's flag is this program's own: Google Benchmark must not see it.
    if (argc >= 2 && std::strncmp (argv[argc - 1], bundleFlag, std::strlen (bundleFlag)) == 0)
        bundle = argv[--argc] + std::strlen (bundleFlag);

    if (argc == 2 && std::strcmp (argv[1], childFlag) == 0)
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        const auto milliseconds = firstInstanceMilliseconds();
        std::printf ("%.3f\n", milliseconds);
        return milliseconds > 0.0 ? 0 : 1;
    }

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
