#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zt::scope
{

/** The scopes' line: a wide faint halo in the colour, then a thin core lightened toward white. */
void strokeWithGlow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float u);

/** The colour lightened 13 % toward white, alpha kept. */
juce::Colour glowCore (juce::Colour colour);

} // namespace zt::scope
