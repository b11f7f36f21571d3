/*
 * Hands the area, state and role to the cached picture as its comparison key, with a callback that
 * runs paintKnob when repainting is due.
 */
#include "kit/KnobPicture.h"

#include <tuple>

namespace zt
{

bool KnobPicture::Inputs::operator== (const Inputs& o) const
{
    return std::tie (area, state, role) == std::tie (o.area, o.state, o.role);
}

void KnobPicture::paint (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Rectangle<float> area, const KnobState& state, int role)
{
    picture.paint (g, bounds, { area, state, role }, [&] (juce::Graphics& target) { paintKnob (target, area, state, role); });
}

} // namespace zt
