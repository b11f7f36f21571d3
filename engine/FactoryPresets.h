#pragma once

#include "framework/FactoryPreset.h"

namespace velunde
{

/** A factory sound: values for the host program plus a built-in source for each layer. */
struct FactoryPreset
{
    juce::String name;
    std::vector<std::pair<juce::String, float>> values;
    int sourceA = 0;
    int sourceB = 2;
};

const std::vector<FactoryPreset>& factoryPresets();

/** The part of the table the framework turns into host programs. */
std::vector<ambient::FactoryPreset> factoryPrograms();

} // namespace velunde
