#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace velunde::lv2
{

/** The Turtle files of the bundle, written from the processor itself: its parameters (with the
    parameter table's units and skews) and its host programs, as the binary presents them. */
class Lv2Description
{
public:
    /** Reads every program's values from the processor, which it leaves on the last program. */
    Lv2Description (juce::AudioProcessor& processor, juce::String binaryFileName);

    juce::String manifest() const;
    juce::String plugin() const;
    juce::String ui() const;
    juce::String presets() const;

private:
    juce::String ports() const;
    juce::String controlPort (size_t index) const;

    struct Program
    {
        juce::String name;
        std::vector<float> values;   // plain, in port order
    };

    juce::Array<juce::RangedAudioParameter*> parameters;   // in port order
    std::vector<Program> programs;
    const juce::String binary;
};

} // namespace velunde::lv2
