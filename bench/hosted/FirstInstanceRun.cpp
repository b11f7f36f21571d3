// One fresh process's first instance, for Hosted/FirstInstance (FirstInstanceBench.cpp): JUCE's
// VST3 hosting scans the bundle (loading the module and building an instance to describe it),
// then builds and prepares the instance a host keeps, at 48 kHz with blocks of 128. Prints the
// milliseconds that took; TAVRIN_BENCH_BUNDLE in the environment names another bundle to load.

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>

namespace
{
    double firstInstanceMilliseconds()
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, juce::SystemStats::getEnvironmentVariable ("TAVRIN_BENCH_BUNDLE", TAVRIN_VST3_BUNDLE));
        if (types.size() != 1)
            return -1.0;

        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 128, error);
        if (instance == nullptr)
            return -1.0;
        instance->enableAllBuses();
        instance->prepareToPlay (48000.0, 128);
        return juce::Time::getMillisecondCounterHiRes() - start;
    }
}

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto milliseconds = firstInstanceMilliseconds();
    std::printf ("%.3f\n", milliseconds);
    return milliseconds > 0.0 ? 0 : 1;
}
