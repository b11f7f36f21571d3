#pragma once

#include <juce_core/juce_core.h>
#include <utility>
#include <vector>

namespace ambient
{

/** A host program: a name plus plain values; parameters it does not list take their defaults. */
struct FactoryPreset
{
    juce::String name;
    std::vector<std::pair<juce::String, float>> values;
};

} // namespace ambient
