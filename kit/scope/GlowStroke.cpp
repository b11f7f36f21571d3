/*
 * Strokes a path twice, halo first so that the brighter core lies on top.
 */
#include "kit/scope/GlowStroke.h"

namespace zt::scope
{

juce::Colour glowCore (juce::Colour c)
{
    const auto lift = [] (juce::uint8 channel)
    {
        // Shrinks the distance to 255, so 0 becomes 33, 100 becomes 120 and 255 stays.
        return (juce::uint8) juce::roundToInt (255.0f - (255.0f - (float) channel) * 0.86956525f);
    };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
}

void strokeWithGlow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float u)
{
    // Multiplying keeps the caller's fade: a colour at alpha 0.45 gives a halo near 0.08.
    g.setColour (colour.withMultipliedAlpha (0.18f));
    g.strokePath (path, juce::PathStrokeType (4.0f * u, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (glowCore (colour));
    g.strokePath (path, juce::PathStrokeType (1.25f * u, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

} // namespace zt::scope
