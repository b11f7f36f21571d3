#pragma once

// A fixture that loads the built VST3 bundle through JUCE's own VST3 hosting, as a DAW does.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

/** The bundle under test and the plug-in folder it lies in: the build's own, or those that
    TAVRIN_HOSTED_VST3 and TAVRIN_HOSTED_VST3_FOLDER name in the environment, where an installed
    package put them. */
inline juce::File hostedBundle()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("TAVRIN_HOSTED_VST3", TAVRIN_VST3_BUNDLE));
}

inline juce::File hostedFolder()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("TAVRIN_HOSTED_VST3_FOLDER", TAVRIN_VST3_FOLDER));
}

struct HostedBundle : ::testing::Test
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;

    void SetUp() override
    {
        format.findAllTypesForFile (types, hostedBundle().getFullPathName());
        ASSERT_EQ (types.size(), 1) << "bundle: " << hostedBundle().getFullPathName();
    }

    std::unique_ptr<juce::AudioPluginInstance> create (double rate = 48000.0, int block = 512)
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], rate, block, error);
        // ASSERT needs a void function, so a failure is only recorded here and callers check for
        // null.
        EXPECT_NE (instance, nullptr) << error;
        if (instance != nullptr)
        {
            instance->enableAllBuses();
            instance->prepareToPlay (rate, block);
        }
        return instance;
    }

    static juce::AudioProcessorParameter* find (juce::AudioPluginInstance& p, const juce::String& name)
    {
        for (auto* parameter : p.getParameters())
            if (parameter->getName (64) == name)
                return parameter;
        ADD_FAILURE() << "no parameter " << name;
        return nullptr;
    }
};
