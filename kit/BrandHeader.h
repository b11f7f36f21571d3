#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zt
{

/** The maker's mark, nine woven strands, in an area of the given height. */
void drawBrandMark (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);

/** Mark and word "QUORVELLE AUDIO" placed by the justification; returns the width used. */
float drawBrandHeader (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour textColour, juce::Justification justification);

/** The width the header needs at the given height. */
float brandHeaderWidth (float height);

} // namespace zt
