/*
 * Samples a function at evenly spaced x, turns it into a polyline, and draws that line over a
 * fading fill and a grid. The same path serves fill and stroke, so the two share an edge.
 */
#include "kit/scope/Curve.h"

#include "kit/Painters.h"
#include "kit/scope/GlowStroke.h"

namespace zt::scope
{

Curve::Curve (Function f, juce::Colour c) : function (std::move (f)), colour (c)
{
}

juce::Path Curve::curvePath (juce::Rectangle<float> inner) const
{
    juce::Path path;
    for (int i = 0; i <= 128; ++i)
    {
        const auto x = (float) i / 128.0f;
        // With no function the line lies on the bottom edge. For an area 100 high, a result of
        // 0.25 lands 25 above the bottom, and 1.3 is held at the top.
        const auto y = function != nullptr ? juce::jlimit (0.0f, 1.0f, function (x)) : 0.0f;
        const juce::Point<float> point { inner.getX() + x * inner.getWidth(), inner.getBottom() - y * inner.getHeight() };
        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }
    return path;
}

void Curve::paint (juce::Graphics& g)
{
    const auto u = scale > 0.0f ? scale : (float) getHeight() / 48.0f;
    const auto bounds = getLocalBounds().toFloat();
    drawScreenWell (g, bounds, u);

    const auto inner = bounds.reduced (4.0f * u);
    const auto line = curvePath (inner);

    // The fill is a copy, so the bottom corners that close it are not stroked with the line.
    auto fill = line;
    fill.lineTo (inner.getRight(), inner.getBottom());
    fill.lineTo (inner.getX(), inner.getBottom());
    fill.closeSubPath();
    g.setGradientFill ({ colour.withAlpha ((juce::uint8) 0x2e), 0.0f, inner.getY(),
                         colour.withAlpha ((juce::uint8) 0), 0.0f, inner.getBottom(), false });
    g.fillPath (fill);

    g.setColour (juce::Colour (0x12f3e7d8));
    for (auto fraction : { 0.25f, 0.5f, 0.75f })
        g.fillRect (inner.getX(), inner.getY() + fraction * inner.getHeight(), inner.getWidth(), juce::jmax (0.5f * u, 1.0f));

    strokeWithGlow (g, line, colour, u);
}

} // namespace zt::scope
