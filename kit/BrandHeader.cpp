/*
 * Draws a mark of nine curved strands and, beside it, a word in a widely spaced font. All sizes
 * are fractions of the area's height, so the header scales as one piece. drawBrandHeader() places
 * both parts and calls drawBrandMark(), which strokes one strand() path per step;
 * brandHeaderWidth() gives the same total without drawing.
 */
#include "kit/BrandHeader.h"

#include "kit/Fonts.h"

#include <cmath>

namespace zt
{

namespace
{
    const juce::String brandWord { "QUORVELLE AUDIO" };

    // The parameter t runs from -0.5 to 0.5 and spreads the strands around the centre curve at t =
    // 0. The sign of d flips along the path, so strands that start lower pass above the others and
    // cross back, which gives the weave. At height 100 and t = 0.5, d is 17.
    juce::Path strand (juce::Rectangle<float> area, float width, float t)
    {
        const auto x = area.getX(), y = area.getY(), h = area.getHeight();
        const auto d = 0.34f * h * t, e = 0.2f * d;
        const auto X = [&] (float f) { return x + f * width; };
        const auto Y = [&] (float f) { return y + f * h; };

        juce::Path p;
        p.startNewSubPath (X (0.0f), Y (0.7f) + e);
        p.cubicTo (X (0.1f), Y (0.42f) + 0.8f * d, X (0.18f), Y (0.1f) + d, X (0.3f), Y (0.14f) + 0.6f * d);
        p.cubicTo (X (0.42f), Y (0.18f) - 0.4f * d, X (0.44f), Y (0.86f) - d, X (0.56f), Y (0.8f) - 0.6f * d);
        p.cubicTo (X (0.66f), Y (0.76f) + 0.4f * d, X (0.72f), Y (0.12f) + d, X (0.84f), Y (0.2f) + 0.6f * d);
        p.cubicTo (X (0.92f), Y (0.26f), X (0.96f), Y (0.52f) - 0.4f * d, X (1.0f), Y (0.62f) - e);
        return p;
    }
}

void drawBrandMark (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    const auto h = area.getHeight();
    const auto width = juce::jmin (2.3f * h, area.getWidth());
    const auto lw = juce::jmax (0.045f * h, 0.7f);

    for (int k = 0; k <= 8; ++k)
    {
        const auto t = (float) k / 8.0f - 0.5f;
        // Falls from 1 on the centre strand to 0.3 on the outer two, so line width goes from 1.2
        // to 0.78 times lw and the outer strands are fainter.
        const auto weight = 1.0f - 1.4f * std::abs (t);
        const auto ends = colour.withAlpha (0.5f * weight + 0.15f);
        const auto middle = colour.brighter (0.6f).withAlpha (juce::jlimit (0.0f, 1.0f, 0.65f * weight + 0.35f));

        juce::ColourGradient gradient (ends, area.getX(), 0.0f, ends, area.getX() + width, 0.0f, false);
        gradient.addColour (0.25, middle);
        gradient.addColour (0.8, middle);
        g.setGradientFill (gradient);
        g.strokePath (strand (area, width, t), juce::PathStrokeType ((0.6f * weight + 0.6f) * lw, juce::PathStrokeType::curved,
                                                                     juce::PathStrokeType::rounded));
    }
}

float brandHeaderWidth (float height)
{
    // Must stay the same sum as in drawBrandHeader(), or a caller reserves the wrong space.
    return brandWordFont (height).getStringWidthFloat (brandWord) + 3.0f * height;
}

float drawBrandHeader (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour textColour, juce::Justification justification)
{
    const auto h = area.getHeight();
    const auto font = brandWordFont (h);
    const auto used = juce::jmin (3.0f * h + font.getStringWidthFloat (brandWord), area.getWidth());

    auto x = area.getX();
    if (justification.testFlags (juce::Justification::right))
        x = area.getRight() - used;
    else if (justification.testFlags (juce::Justification::horizontallyCentred))
        x = area.getCentreX() - used / 2.0f;

    // The mark starts 0.1 h above the area and is 1.1 h tall, so both end on the same bottom edge.
    // It is 2.3 h wide, which leaves a gap of 0.7 h before the word at 3 h.
    drawBrandMark (g, { x, area.getY() - 0.1f * h, 2.3f * h, 1.1f * h }, juce::Colour (0xffd9a679));
    g.setColour (textColour);
    g.setFont (font);
    g.drawText (brandWord, juce::Rectangle<float> (x + 3.0f * h, area.getY(), juce::jmax (used - 3.0f * h, 0.0f), h),
                juce::Justification::centredLeft, false);
    return used;
}

} // namespace zt
