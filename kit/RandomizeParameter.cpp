#include "kit/RandomizeParameter.h"

namespace zt
{

namespace
{
    void setWithGesture (juce::RangedAudioParameter& parameter, float normalised)
    {
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (normalised);
        parameter.endChangeGesture();
    }
}

void randomizeParameter (juce::RangedAudioParameter& parameter, float amount, juce::Random& random)
{
    const auto u = random.nextFloat();

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
    {
        if (amount > u)
            setWithGesture (parameter, choice->convertTo0to1 ((float) random.nextInt (choice->choices.size())));
        return;
    }

    if (dynamic_cast<juce::AudioParameterBool*> (&parameter) != nullptr)
    {
        if (u < amount * 0.5f)
            setWithGesture (parameter, parameter.getValue() > 0.5f ? 0.0f : 1.0f);
        return;
    }

    setWithGesture (parameter, juce::jlimit (0.0f, 1.0f, parameter.getValue() + (2.0f * u - 1.0f) * amount));
}

} // namespace zt
