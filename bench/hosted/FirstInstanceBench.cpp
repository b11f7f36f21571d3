// The first instance in a fresh process, as a host meets it: each iteration runs
// quorvelle_first_instance (FirstInstanceRun.cpp) afresh and takes the milliseconds it printed,
// so starting the program itself is left out.
//   Hosted/FirstInstance   milliseconds until the first instance is ready; median_ms, the median
//                          of the fresh runs, aims at 40 at most.

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <vector>

namespace
{
    /** The figure a fresh run printed, or the reason there is none. */
    juce::String runFresh (double& milliseconds)
    {
        juce::ChildProcess child;
        if (! child.start (TAVRIN_FIRST_INSTANCE_PROGRAM))
            return "quorvelle_first_instance could not be started";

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
