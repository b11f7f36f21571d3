/*
 * Keeps the program list with an empty "Init" entry in front and turns a program's sparse values
 * into a target for each ranged parameter. Applying a program leaves the current index alone, so
 * selecting and applying are separate steps.
 */
#include "framework/Programs.h"
#include "kit/ParameterGesture.h"

namespace ambient
{

namespace
{
    std::vector<FactoryPreset> withInitProgram (std::vector<FactoryPreset> factory)
    {
        // Shifts the factory presets up by one, so the first is program 1, and keeps the list from
        // ever being empty.
        factory.insert (factory.begin(), FactoryPreset { "Init", {} });
        return factory;
    }

    /** The normalised value the program gives the parameter. */
    float programTarget (const FactoryPreset& program, const juce::RangedAudioParameter& parameter)
    {
        auto target = parameter.getDefaultValue();

        for (const auto& [id, value] : program.values)
            if (id == parameter.getParameterID())
                target = parameter.convertTo0to1 (parameter.getNormalisableRange().snapToLegalValue (value));

        return target;
    }
}

Programs::Programs (std::vector<FactoryPreset> factoryPresets)
    : programs (withInitProgram (std::move (factoryPresets)))
{
}

juce::String Programs::getName (int index) const
{
    return contains (index) ? programs[(size_t) index].name : juce::String();
}

void Programs::setParameters (int index, const juce::Array<juce::AudioProcessorParameter*>& parameters) const
{
    // The index is not checked here, unlike in getName(), so callers must pass one that contains()
    // accepts.
    const auto& program = programs[(size_t) index];

    for (auto* p : parameters)
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            zt::setAsGesture (*ranged, programTarget (program, *ranged));
    }
}

} // namespace ambient
