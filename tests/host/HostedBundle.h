/*
 * Reads the bundle's plug-in types before each test and insists on exactly one, which create turns
 * into an instance with its buses enabled and prepared to play. The test owns that instance and
 * can look up its parameters by their shown names with find.
 */
#pragma once

// A fixture that loads the built VST3 bundle through JUCE's own VST3 hosting, as a DAW does.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

struct HostedBundle : ::testing::Test
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;

    void SetUp() override
    {
        format.findAllTypesForFile (types, TAVRIN_VST3_BUNDLE);
        ASSERT_EQ (types.size(), 1) << "bundle: " << TAVRIN_VST3_BUNDLE;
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
