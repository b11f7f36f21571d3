#pragma once

#include "framework/FactoryPreset.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <vector>

namespace ambient
{

/** The programs a host lists: "Init" first, then the product's factory presets, and the one
    last selected or restored. */
class Programs
{
public:
    explicit Programs (std::vector<FactoryPreset> factoryPresets);

    int size() const noexcept { return (int) programs.size(); }
    bool contains (int index) const noexcept { return juce::isPositiveAndBelow (index, size()); }

    /** The program's name; empty for an index outside the list. */
    juce::String getName (int index) const;

    int getCurrent() const noexcept { return current.load(); }
    void setCurrent (int index) noexcept { current = index; }

    /** The program nearest to an index a saved state names. */
    int nearest (int index) const noexcept { return juce::jlimit (0, size() - 1, index); }

    /** Sets every parameter to the program's value for it, its default where the program lists
        none; of an ID listed twice, the last entry wins. */
    void setParameters (int index, const juce::Array<juce::AudioProcessorParameter*>& parameters) const;

private:
    std::vector<FactoryPreset> programs;
    std::atomic<int> current { 0 };

    JUCE_DECLARE_NON_COPYABLE (Programs)
};

} // namespace ambient
