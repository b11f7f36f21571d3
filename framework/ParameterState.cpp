#include "framework/ParameterState.h"
#include "kit/ParameterGesture.h"

#include <optional>

namespace ambient
{

namespace
{
    const juce::Identifier parameterType { "PARAM" };
    const juce::Identifier idProperty { "id" };
    const juce::Identifier valueProperty { "value" };

    /** A plain value usable for a parameter, or nothing when the tree holds garbage. */
    std::optional<float> finiteValue (const juce::ValueTree& child)
    {
        if (! child.isValid() || ! child.hasProperty (valueProperty))
            return std::nullopt;

        const auto v = (float) (double) child[valueProperty];
        return std::isfinite (v) ? std::optional<float> (v) : std::nullopt;
    }

    /** The plain value to save for a parameter: one that a restore sets exactly. A skewed
        range's conversions to and from 0..1 do not quite undo each other in float, so the live
        value can restore a few steps away, and saving again would write another number.
        Converting back and forth moves it one way, both conversions being monotonic, until it
        settles on a value that comes back as itself; the bound holds should a maths library's
        rounding not be monotonic. */
    float restorablePlainValue (const juce::RangedAudioParameter& parameter)
    {
        auto plain = parameter.convertFrom0to1 (parameter.getValue());

        for (int step = 0; step < 64; ++step)
        {
            const auto restored = parameter.convertFrom0to1 (parameter.convertTo0to1 (plain));

            if (restored == plain)
                break;

            plain = restored;
        }

        return plain;
    }

    void setParameterPlain (juce::RangedAudioParameter& parameter, float plainValue)
    {
        zt::setAsGesture (parameter, parameter.convertTo0to1 (parameter.getNormalisableRange().snapToLegalValue (plainValue)));
    }
}

ParameterState::ParameterState (juce::AudioProcessorValueTreeState& tree) : parameters (tree)
{
    for (auto* p : parameters.processor.getParameters())
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p))
            ranged.push_back (parameter);
}

void ParameterState::writeValues (juce::ValueTree& copy) const
{
    // A restored tree keeps what it was given: a value outside a parameter's range, none where
    // the parameter already stood at it, an ID twice. What is saved must be what plays, so a
    // project sounds the same in a version whose ranges or defaults differ, and saves again as
    // the same bytes once restored.
    for (auto child : copy)
        if (auto* parameter = parameters.getParameter (child[idProperty].toString()))
            child.setProperty (valueProperty, (double) restorablePlainValue (*parameter), nullptr);
}

void ParameterState::apply (const juce::ValueTree& snapshot) const
{
    for (auto* parameter : ranged)
    {
        if (const auto value = finiteValue (snapshot.getChildWithProperty (idProperty, parameter->getParameterID())))
            setParameterPlain (*parameter, *value);
        else
            resetToDefault (*parameter);
    }
}

std::vector<juce::RangedAudioParameter*> ParameterState::missingFrom (const juce::ValueTree& tree) const
{
    std::vector<juce::RangedAudioParameter*> missing;

    for (auto* parameter : ranged)
        if (! tree.getChildWithProperty (idProperty, parameter->getParameterID()).isValid())
            missing.push_back (parameter);

    return missing;
}

juce::ValueTree ParameterState::restorableCopy (const juce::ValueTree& child)
{
    if (child.hasType (parameterType))
        return ! child.hasProperty (idProperty) || finiteValue (child).has_value() ? child.createCopy() : juce::ValueTree();

    auto copy = child.createCopy();
    copy.removeProperty (idProperty, nullptr);
    return copy;
}

void ParameterState::resetToDefault (juce::RangedAudioParameter& parameter)
{
    if (parameter.getValue() != parameter.getDefaultValue())
        setParameterPlain (parameter, parameter.convertFrom0to1 (parameter.getDefaultValue()));
}

} // namespace ambient
