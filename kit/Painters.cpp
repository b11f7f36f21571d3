/*
 * Paints cards, captions, tabs and screens by stacking translucent layers, so the order of the
 * fills decides the look. The functions keep no state between calls, but they leave the colour,
 * gradient or font they set last in the caller's graphics context. Square fades and highlights are
 * clipped to a rounded path in a saved state, which must close before strokes that reach outside
 * the shape. A panel hands its title to the caption painter, which picks a font that fits before
 * it draws.
 */
#include "kit/Painters.h"

#include "kit/Fonts.h"
#include "kit/Palette.h"

namespace zt
{

using namespace palette;

namespace
{
    // Fades from alpha at the top edge to nothing at depth. A shorter area cuts the fade off:
    // depth 26 on height 20 ends with 6/26 of the alpha left. The fill has square corners, so
    // callers with rounded shapes clip first.
    void fadeFromTop (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float alpha, float depth)
    {
        g.setGradientFill ({ colour.withAlpha (alpha), 0.0f, area.getY(), colour.withAlpha (0.0f), 0.0f, area.getY() + depth, false });
        g.fillRect (area.withHeight (juce::jmin (depth, area.getHeight())));
    }

    juce::Path rounded (juce::Rectangle<float> area, float radius)
    {
        juce::Path p;
        p.addRoundedRectangle (area, radius);
        return p;
    }
}

float hairline (const juce::Graphics& g, float u)
{
    // The inner limit prevents a division by zero. With u = 1, a pixel scale of 1 gives 1.0 and a
    // scale of 2 gives 0.75, as half a unit would be thinner than the minimum.
    return juce::jmax (0.75f * u, 1.0f / juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.01f));
}

void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title, float u)
{
    const auto r = 9.0f * u, th = hairline (g, u);
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    // Four growing layers overlap into a soft shadow, darkest near the card. For i = 3 and u = 1
    // the spread is 4, the drop 5.1 and the alpha 0.105. The shadow thus reaches 4 u past each
    // side and 9.1 u below the card, room the caller's clip must allow.
    for (int i = 0; i < 4; ++i)
    {
        const auto s = (float) (i + 1) * u;
        g.setColour (juce::Colours::black.withAlpha (0.3f - 0.065f * (float) i));
        g.fillRoundedRectangle (x - s, y + (1.2f * (float) i + 1.5f) * u - s, w + 2.0f * s, h + 2.0f * s, r + s);
    }

    const auto body = rounded (area, r);
    g.setGradientFill ({ juce::Colour (0xff1d1c1f).withAlpha ((juce::uint8) 0xe0), 0.0f, y,
                         juce::Colour (0xff151417).withAlpha ((juce::uint8) 0xf0), 0.0f, y + h, false });
    g.fillPath (body);
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (body);
        fadeFromTop (g, area, juce::Colours::white, 11.0f / 255.0f, 26.0f * u);
    }

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x11));
    // Insetting by half the stroke keeps the whole line inside the area.
    g.drawRoundedRectangle (area.reduced (th / 2.0f), r, th);

    // The highlight spans only the straight part of the top edge, between the corner arcs. A card
    // narrower than 18 u would make this negative, hence the limit.
    const auto lineWidth = juce::jmax (w - 2.0f * r, 0.0f);
    juce::ColourGradient line (amber.withAlpha (0.0f), x + r, y, amber.withAlpha (0.0f), x + w - r, y, false);
    line.addColour (0.3, amber.withAlpha ((juce::uint8) 0x33));
    line.addColour (0.7, amber.withAlpha ((juce::uint8) 0x14));
    g.setGradientFill (line);
    g.fillRect (x + r, y, lineWidth, th);

    if (title.isNotEmpty())
        drawSectionCaption (g, { x + 10.0f * u, y + 2.0f * u, juce::jmax (w - 20.0f * u, 0.0f), 24.0f * u },
                            title, u, juce::Justification::centredLeft, 0);
}

juce::Font sectionCaptionFont (const juce::String& upperCaseText, float areaWidth, float u)
{
    const auto font = headingFont (11.5f * u);
    const auto textWidth = font.getStringWidthFloat (upperCaseText);
    // Width scales with height, so the size shrinks in proportion: with u = 1, text 115 wide in an
    // area of 100 gets 10. Text 160 wide would need about 7.2, is held at 9 and still overflows.
    // An area without width keeps the full size.
    if (areaWidth > 0.0f && textWidth > areaWidth)
        return headingFont (juce::jmax (areaWidth * 11.5f * u / textWidth, 9.0f * u));
    return font;
}

void drawSectionCaption (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, float u,
                         juce::Justification justification, int style)
{
    // Capitals are made before measuring, as their width differs from that of the original text.
    const auto upper = text.toUpperCase();
    const auto font = sectionCaptionFont (upper, area.getWidth(), u);

    g.setColour (style == 1 ? juce::Colour (0xffcbb89f) : taupe);
    g.setFont (font);
    g.drawText (upper, area, justification, style != 1);
}

void drawBandTab (juce::Graphics& g, juce::Rectangle<float> area, float radius, juce::Colour colour, bool active,
                  const juce::String& title, const juce::Font& font, float u)
{
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x59));
    g.fillRoundedRectangle (area.translated (0.0f, u), radius);

    // The lower end of the gradient has 0.4 of this alpha: 0.3 falls to 0.12 when active, 0.06 to
    // 0.024 otherwise.
    const auto a = active ? 0.3f : 0.06f;
    g.setGradientFill ({ colour.withAlpha (a), 0.0f, area.getY(), colour.withAlpha (0.4f * a), 0.0f, area.getBottom(), false });
    g.fillRoundedRectangle (area, radius);

    g.setColour (colour.withAlpha (active ? 0.8f : 0.24f));
    g.drawRoundedRectangle (area.reduced (0.5f), radius, juce::jmax (0.9f * u, 1.0f));

    if (active)
    {
        g.setColour (colour.brighter (0.4f).withAlpha ((juce::uint8) 0xd9));
        g.fillRect (area.getX() + radius, area.getY() + 0.5f, juce::jmax (area.getWidth() - 2.0f * radius, 0.0f), juce::jmax (u, 1.0f));

        // This clip ends with the block, so the title below is drawn without it.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (rounded (area, radius));
        fadeFromTop (g, area, juce::Colours::white, 26.0f / 255.0f, area.getHeight() * 0.5f);
    }

    g.setColour (active ? colour.brighter (0.35f) : dim);
    g.setFont (font);
    g.drawText (title, area, juce::Justification::centred, true);
}

void drawDropOutline (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float u)
{
    g.setColour (colour);
    // Half the stroke is 0.75 u, less than the inset of u, so the outline stays inside the area.
    g.drawRoundedRectangle (area.reduced (u), 4.0f * u, 1.5f * u);
}

void drawScreenWell (juce::Graphics& g, juce::Rectangle<float> area, float u)
{
    const auto r = 8.0f * u, th = hairline (g, u);
    const auto x = area.getX(), w = area.getWidth();
    const auto shape = rounded (area, r);

    g.setGradientFill ({ juce::Colour (0xff101215), 0.0f, area.getY(), juce::Colour (0xff0d1013), 0.0f, area.getBottom(), false });
    g.fillPath (shape);

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (shape);
        fadeFromTop (g, area, juce::Colours::black, 0xa6 / 255.0f, 10.0f * u);
        g.setColour (amber.withAlpha ((juce::uint8) 0x21));
        g.fillRect (x + 8.0f * u, area.getY() + 3.0f * u, juce::jmax (w - 16.0f * u, 0.0f), juce::jmax (0.75f * u, 1.0f));

        // Each side shade takes at most a fifth of the width, so the two cannot meet: with u = 1,
        // a width of 60 gives 12 and one of 200 gives 18.
        const auto e = juce::jmin (0.2f * w, 18.0f * u);
        const auto edge = juce::Colours::black.withAlpha ((juce::uint8) 0x73);
        g.setGradientFill ({ edge, x, 0.0f, edge.withAlpha (0.0f), x + e, 0.0f, false });
        g.fillRect (area.withWidth (e));
        g.setGradientFill ({ edge, x + w, 0.0f, edge.withAlpha (0.0f), x + w - e, 0.0f, false });
        g.fillRect (area.withLeft (x + w - e));
        fadeFromTop (g, area, juce::Colours::white, 9.0f / 255.0f, 0.34f * area.getHeight());
    }

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xcc));
    // This rim is centred outside the area and reaches 1.25 hairlines beyond it; the light line
    // below ends 2 hairlines under the bottom edge. Both need the clip above to be gone, and a
    // margin from the caller.
    g.drawRoundedRectangle (area.expanded (th / 2.0f), r + th / 2.0f, 1.5f * th);
    g.setColour (amber.withAlpha ((juce::uint8) 0x1f));
    g.drawRoundedRectangle (area.reduced (th / 2.0f), r, th);

    const auto lineY = area.getBottom() + 1.5f * th;
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x12));
    g.drawLine (x + 8.0f * u, lineY, x + w - 8.0f * u, lineY, th);
}

} // namespace zt
