/*
 * Draws one random number per call and applies it as each parameter type needs.
 */
#include "kit/RandomizeParameter.h"
#include "kit/ParameterGesture.h"

namespace zt
{

void randomizeParameter (juce::RangedAudioParameter& parameter, float amount, juce::Random& random)
{
    // In [0, 1), so amount 0 changes no choice or switch, and amount 1 re-draws every choice.
    const auto u = random.nextFloat();

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
    {
        if (amount > u)
            setAsGesture (parameter, choice->convertTo0to1 ((float) random.nextInt (choice->choices.size())));
        return;
    }

    if (dynamic_cast<juce::AudioParameterBool*> (&parameter) != nullptr)
    {
        if (u < amount * 0.5f)
            setAsGesture (parameter, parameter.getValue() > 0.5f ? 0.0f : 1.0f);
        return;
    }

    // The same draw mapped to [-1, 1): u 0.75 with amount 0.2 moves the value up by 0.1.
    setAsGesture (parameter, juce::jlimit (0.0f, 1.0f, parameter.getValue() + (2.0f * u - 1.0f) * amount));
}

} // namespace zt
