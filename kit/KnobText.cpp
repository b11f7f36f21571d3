/*
 * Draws the text lines under a knob: a caption, a value on a dark pill, and the pill of a value
 * being typed. The caption and the value take the same path: the text is split into number and
 * unit, both parts are measured, and the pair is drawn as one block centred on its line. Both
 * pills share one shape routine, so they differ only in size, colours and edge. Nothing is kept
 * between calls; state is read from the slider each time, and lengths follow the scale with lower
 * limits that keep small text readable.
 */
#include "kit/KnobText.h"

#include "kit/Fonts.h"
#include "kit/Palette.h"
#include "kit/Properties.h"

namespace zt
{

using namespace palette;

namespace
{
    // A slider without the property counts as 0, no preview. The drawing functions below treat 1
    // as hovered and 2 as pressed, so either look can be shown without a mouse.
    int previewState (juce::Slider& slider)
    {
        return (int) slider.getProperties().getWithDefault (props::knobPreviewState, 0);
    }

    // Compares the position along the slider, not the raw value, so one threshold fits any range
    // and skew. On a linear 0 to 100 slider, 0.1 lies at 0.001 and counts as the minimum, while
    // 0.5 lies at 0.005 and does not.
    bool atMinimum (juce::Slider& slider)
    {
        return slider.valueToProportionOfLength (slider.getValue()) < 0.002;
    }

    /** Draws number and unit side by side from x, the unit sharing the number's baseline. */
    void drawNumberAndUnit (juce::Graphics& g, float x, juce::Rectangle<float> line, const ValueParts& parts,
                            const juce::Font& numberFont, const juce::Font& unitFont, float gap,
                            juce::Colour numberColour, juce::Colour unitColour)
    {
        const auto numberWidth = numberFont.getStringWidthFloat (parts.number);
        g.setColour (numberColour);
        g.setFont (numberFont);
        // The box is one unit wider than the measured text, which leaves room for rounding.
        g.drawText (parts.number, juce::Rectangle<float> (x, line.getY(), numberWidth + 1.0f, line.getHeight()),
                    juce::Justification::centredLeft, false);

        if (parts.unit.isEmpty())
            return;

        // Both texts are centred vertically in boxes of equal height, so the font with the smaller
        // ascent would sit higher. Ascents of 10 and 8 move the unit down by 1; the match is exact
        // when the descents are equal.
        const auto shift = (numberFont.getAscent() - unitFont.getAscent()) / 2.0f;
        const auto unitX = x + numberWidth + gap;
        g.setColour (unitColour);
        g.setFont (unitFont);
        g.drawText (parts.unit, juce::Rectangle<float> (unitX, line.getY() + shift, unitFont.getStringWidthFloat (parts.unit) + 1.0f, line.getHeight()),
                    juce::Justification::centredLeft, false);
    }
}

// With atLastSpace, "1 234 Hz" gives "1 234" and "Hz"; without it, "1" and "234 Hz". Rounding
// turns "-12.6 dB" into "-13" and "dB".
ValueParts splitValueText (const juce::String& text, bool atLastSpace, bool roundNumbers)
{
    ValueParts parts { text, {} };
    const auto space = atLastSpace ? text.lastIndexOfChar (' ') : text.indexOfChar (' ');
    // A missing space gives -1 and a leading one gives 0; in both cases the whole text stays in
    // the number and the unit stays empty.
    if (space >= 1)
    {
        parts.number = text.substring (0, space);
        parts.unit = text.substring (space + 1);
    }

    // Without this test "Off" would be parsed as 0 and "1.2k" as 1, losing the text.
    if (roundNumbers && parts.number.isNotEmpty() && parts.number.containsOnly ("-0123456789."))
        parts.number = juce::String (juce::roundToInt (parts.number.getDoubleValue()));
    return parts;
}

// At rest the text is drawn as it comes, shortened if too long. Under the mouse the same argument
// is split as a value, so the caller has to pass the value text instead of the name by then.
void drawKnobCaption (juce::Graphics& g, juce::Rectangle<float> area, float scale, juce::Slider& slider,
                      const juce::String& text, bool roundNumbers)
{
    const auto f = juce::jmax (11.0f * scale, 10.3f);
    // The line may be taller than the area; the excess spreads evenly above and below, so the text
    // keeps its centre.
    const auto line = area.withSizeKeepingCentre (area.getWidth(), juce::jmax (1.2f * f, area.getHeight()));
    const auto preview = previewState (slider);

    if (! (slider.isMouseOverOrDragging() || preview == 1 || preview == 2))
    {
        g.setColour (slider.isEnabled() ? sand.withAlpha (0.8f) : dim);
        g.setFont (uiFont (f));
        g.drawText (text, line, juce::Justification::centred, true);
        return;
    }

    // A preview happens without the mouse, when the caller may still be passing the name, so the
    // value text comes from the slider itself.
    const auto shown = preview == 1 || preview == 2 ? slider.getTextFromValue (slider.getValue()) : text;
    const auto parts = splitValueText (shown, true, roundNumbers);
    const auto numberFont = monoFont (f, true);
    const auto unitFont = uiFont (juce::jmax (11.0f * scale, 10.0f));
    const auto gap = parts.unit.isNotEmpty() ? juce::jmax (2.0f * scale, 1.5f) : 0.0f;
    const auto total = numberFont.getStringWidthFloat (parts.number) + gap
                     + (parts.unit.isNotEmpty() ? unitFont.getStringWidthFloat (parts.unit) : 0.0f);

    // The minimum is tested first, so a knob held down at its lowest value stays taupe here;
    // drawValuePill tests pressed first.
    const auto numberColour = atMinimum (slider) ? taupe
                            : slider.isMouseButtonDown() || preview == 2 ? accentDeep
                            : juce::Colour (0xffebd9c3);
    drawNumberAndUnit (g, line.getCentreX() - total / 2.0f, line, parts, numberFont, unitFont, gap, numberColour, taupe);
}

namespace
{
/** The pill shape every value line stands on, with its edge in the given colour. */
void paintPill (juce::Graphics& g, juce::Rectangle<float> pill, float s, bool pressed, juce::Colour edge)
{
    const auto ph = pill.getHeight();
    const auto radius = ph / 2.0f;
    const auto lw = juce::jmax (0.75f * s, 1.0f);

    g.setGradientFill ({ juce::Colour (pressed ? 0xff2a1d14 : 0xff0c0d10), 0.0f, pill.getY(),
                         juce::Colour (pressed ? 0xff1c1510 : 0xff131418), 0.0f, pill.getBottom(), false });
    g.fillRoundedRectangle (pill, radius);
    {
        // The clip keeps the square-cornered shadow strip inside the round ends. It must end with
        // this scope, because the light line drawn next lies wholly below the pill.
        juce::Graphics::ScopedSaveState state (g);
        juce::Path shape;
        shape.addRoundedRectangle (pill, radius);
        g.reduceClipRegion (shape);
        g.setGradientFill ({ juce::Colours::black.withAlpha ((juce::uint8) 0x72), 0.0f, pill.getY(),
                             juce::Colours::transparentBlack, 0.0f, pill.getY() + 3.0f * s, false });
        g.fillRect (pill.withHeight (3.0f * s));
    }

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x14));
    // Inset by the radius at both ends, the line runs only under the straight part of the bottom
    // edge.
    g.drawLine (pill.getX() + ph / 2.0f, pill.getBottom() + lw / 2.0f, pill.getRight() - ph / 2.0f, pill.getBottom() + lw / 2.0f, lw);

    g.setColour (edge);
    g.drawRoundedRectangle (pill.reduced (lw / 2.0f), radius - lw / 2.0f, lw);
}
} // namespace

// At scale 1 an area of 80 by 12 gives a pill 58 wide and 15.95 high; an area 40 wide gives 38.
// The height rule equals that of drawValuePill, so the height does not jump when editing starts.
juce::Rectangle<float> editingPillArea (juce::Rectangle<float> area, float s)
{
    const auto ph = juce::jmax (1.45f * juce::jmax (11.0f * s, 10.0f), area.getHeight());
    return area.withSizeKeepingCentre (juce::jmax (0.0f, juce::jmin (area.getWidth() - 2.0f * s, 58.0f * s)), ph);
}

void drawEditingPill (juce::Graphics& g, juce::Rectangle<float> area, float s, bool refused)
{
    paintPill (g, editingPillArea (area, s), s, true, refused ? sectionColour (4) : accent);
}

// Splits at the first space, unlike the caption. A disabled slider shows neither hover nor press,
// even in a preview.
void drawValuePill (juce::Graphics& g, juce::Rectangle<float> area, float scale, juce::Slider& slider,
                    const juce::String& text, bool roundNumbers)
{
    const auto s = scale;
    const auto enabled = slider.isEnabled();
    const auto preview = previewState (slider);
    const auto pressed = enabled && (slider.isMouseButtonDown() || preview == 2);
    const auto highlighted = enabled && (pressed || slider.isMouseOver() || preview == 1);

    const auto parts = splitValueText (text, false, roundNumbers);
    const auto f = juce::jmax (11.0f * s, 10.0f);
    const auto numberFont = monoFont (f, true);
    const auto unitFont = uiFont (juce::jmax (10.5f * s, 10.0f));
    const auto gap = parts.unit.isNotEmpty() ? juce::jmax (2.5f * s, 1.5f) : 0.0f;
    const auto total = numberFont.getStringWidthFloat (parts.number) + gap
                     + (parts.unit.isNotEmpty() ? unitFont.getStringWidthFloat (parts.unit) : 0.0f);

    // The pill is 44 units wide until the text needs more than that with 18 units of padding. At
    // scale 1, a text of 20 keeps 44 and one of 30 asks for 48, but the pill never grows past the
    // area less 2.
    auto pillWidth = juce::jmin (area.getWidth(), 44.0f * s);
    if (pillWidth <= total + 18.0f * s)
        pillWidth = juce::jmin (area.getWidth() - 2.0f * s, total + 18.0f * s);
    const auto ph = juce::jmax (1.45f * f, area.getHeight());
    // In a very narrow area the width above can turn negative, so it stops at 0.
    const auto pill = area.withSizeKeepingCentre (juce::jmax (pillWidth, 0.0f), ph);
    paintPill (g, pill, s, pressed, pressed ? accent : highlighted ? edgeHover.withAlpha ((juce::uint8) 0xbf) : outline);

    const auto numberColour = ! enabled ? dim : pressed ? accentDeep : atMinimum (slider) ? taupe : cream;
    drawNumberAndUnit (g, pill.getCentreX() - total / 2.0f, pill, parts, numberFont, unitFont, gap,
                       numberColour, enabled ? taupe : dim);
}

} // namespace zt
