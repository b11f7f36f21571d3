/*
 * Supplies the smallest processor the framework tests can drive: five parameters, two named
 * programs, and overrides that count or record their calls instead of making sound. An extra
 * string travels through the state tree, so tests can follow product data that is saved and
 * restored beside the parameters.
 */
#pragma once

#include "framework/BaseProcessor.h"
#include "framework/Parameters.h"

/** A minimal product on the framework: a float, a skewed float, an integer, a choice and a switch. */
class TestProcessor : public ambient::BaseProcessor
{
public:
    TestProcessor()
        : BaseProcessor ({ "Test Product", "Testing" }, makeLayout(), "test product", 0xFF112233,
                         { { "Loud", { { "level", 90.0f }, { "steps", 7.0f } } },
                           { "Twice", { { "level", 10.0f }, { "level", 20.0f }, { "freq", 99999.0f } } } },
                         4.0)
    {
    }

    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        /* The order of the additions fixes the parameter indices: level 0, freq 1, steps 2, mode
           3, on 4. The vary tests rely on them, partly as plain numbers. */
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        ambient::addFloat (layout, "level", "Level", 0.0f, 100.0f, 50.0f, "%", -1.0f);
        ambient::addFloat (layout, "freq", "Freq", 20.0f, 20000.0f, 1000.0f, "Hz", 1000.0f);
        layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "steps", 1 }, "Steps", 0, 10, 3));
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "mode", 1 }, "Mode",
                                                                  juce::StringArray { "A", "B", "C" }, 0));
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "on", 1 }, "On", false));
        return layout;
    }

    void prepareToPlay (double, int) override {}

    juce::String extra = "default";
    int extraReads = 0;
    std::vector<int> programExtras;

protected:
    void renderBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override { ++blocks; }
    void writeExtraState (juce::ValueTree& tree) override { tree.setProperty ("x", extra, nullptr); }
    void readExtraState (const juce::ValueTree& tree) override
    {
        ++extraReads;
        /* An invalid tree leaves the current text alone, while a valid one without x sets it back
           to default. */
        if (tree.isValid())
            extra = tree.getProperty ("x", "default").toString();
    }
    void loadProgramExtra (int index) override { programExtras.push_back (index); }

public:
    int blocks = 0;
};
