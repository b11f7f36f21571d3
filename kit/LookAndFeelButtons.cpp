// Text buttons and switches of the kit's look.

#include "kit/LookAndFeel.h"

#include "kit/Fonts.h"
#include "kit/FocusRing.h"
#include "kit/Palette.h"
#include "kit/Properties.h"
#include "kit/TextCase.h"

namespace zt
{

using namespace palette;

namespace
{
    // Paints button backgrounds, button labels and toggle switches, and sizes their text. For a
    // button background, shapeOf first turns size and connected edges into a ButtonShape, and the
    // drawing helpers take that shape so that fill, shading and outline line up.
    // drawButtonBackground then picks one look from the dark area, the button's own colours and
    // its toggle, enabled and connected states. drawButtonText reads much the same states
    // separately to choose a readable colour, so a change to one usually needs the other checked.
    // Nothing is kept between paints; state comes from the component each time.
    struct ButtonShape
    {
        juce::Rectangle<float> body, inner;
        juce::Path bodyPath, innerPath;
        float radius = 0.0f;
        bool connected = false;
    };

    // A corner is rounded only when neither of the two edges meeting there is connected. A button
    // connected on its right keeps round left corners and gets square right ones, so a row of them
    // reads as one strip.
    juce::Path roundedShape (juce::Rectangle<float> r, float radius, const juce::Button& b)
    {
        const auto left = b.isConnectedOnLeft(), right = b.isConnectedOnRight();
        const auto top = b.isConnectedOnTop(), bottom = b.isConnectedOnBottom();
        juce::Path p;
        p.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), radius, radius,
                               ! (left || top), ! (right || top), ! (left || bottom), ! (right || bottom));
        return p;
    }

    ButtonShape shapeOf (const juce::Button& b)
    {
        const auto w = (float) b.getWidth(), h = (float) b.getHeight();
        ButtonShape s;
        s.connected = b.getConnectedEdgeFlags() != 0;
        // Free-standing buttons become pills; connected ones get small corners. At a height of 24
        // that is 12 against min(7.2, 6) = 6.
        s.radius = s.connected ? juce::jmin (0.3f * h, 6.0f) : 0.5f * h;
        // An unconnected body is one pixel shorter, leaving room below for the shadow or light
        // edge. At 80 x 24 it spans 0.5 to 22.5 vertically; a connected one reaches 23.5. The
        // clamps keep tiny buttons from getting negative sizes.
        s.body = { 0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f - (s.connected ? 0.0f : 1.0f), 0.0f) };
        // Half a pixel further in than the body, so a one-pixel stroke centred on this path ends
        // exactly on the body's edge.
        s.inner = { s.body.getX() + 0.5f, s.body.getY() + 0.5f,
                    juce::jmax (s.body.getWidth() - 1.0f, 0.0f), juce::jmax (s.body.getHeight() - 1.0f, 0.0f) };
        s.bodyPath = roundedShape (s.body, s.radius, b);
        s.innerPath = roundedShape (s.inner, s.radius, b);
        return s;
    }

    void fillVertical (juce::Graphics& g, const juce::Path& p, juce::Rectangle<float> r, juce::Colour top, juce::Colour bottom)
    {
        g.setGradientFill ({ top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false });
        g.fillPath (p);
    }

    // Fills a plain rectangle, so the caller must first clip to the button's shape or the shade
    // spills past round corners. The far stop is the same colour at zero alpha, which keeps the
    // tint constant as it fades.
    void shadeFromTop (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour, float alpha, float depth)
    {
        g.setGradientFill ({ colour.withAlpha (alpha), 0.0f, r.getY(), colour.withAlpha (0.0f), 0.0f, r.getY() + depth, false });
        g.fillRect (r.withHeight (depth));
    }

    /** The warm, sunken or lit body shared by pressed and switched-on buttons. */
    void drawWarm (juce::Graphics& g, const ButtonShape& s, juce::Colour top, juce::Colour bottom, bool on, float ga)
    {
        // The body shifted down by one pixel and then covered by the real body leaves just a thin
        // light rim below. Connected buttons have no spare row for it.
        if (! s.connected)
        {
            g.setColour (juce::Colours::white.withAlpha (0.07f * ga));
            g.fillPath (s.bodyPath, juce::AffineTransform::translation (0.0f, 1.0f));
        }
        fillVertical (g, s.bodyPath, s.body, top.withMultipliedAlpha (ga), bottom.withMultipliedAlpha (ga));
        {
            // The scope ends the clip before the outline is stroked, so the shading stays inside
            // the body and the stroke keeps its smooth edges.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (s.bodyPath);
            if (on)
            {
                shadeFromTop (g, s.body, juce::Colours::white, 0.22f * ga, s.body.getHeight() * 0.5f);
                g.setColour (juce::Colour (0xfff3c08e).withAlpha (0.8f * ga));
                g.fillRect (s.body.withHeight (1.0f));
            }
            else
            {
                shadeFromTop (g, s.body, juce::Colours::black, 0.22f * ga, 4.0f);
            }
        }
        g.setColour ((on ? accentDeep.darker (0.25f) : edgeHover).withAlpha (0.8f * ga));
        g.strokePath (s.innerPath, juce::PathStrokeType (1.0f));
    }

    void drawRaisedPill (juce::Graphics& g, const ButtonShape& s, bool lit, bool highlighted, float ga)
    {
        // The wide, faint shadow goes first and the tighter, darker one over it. Where both lie at
        // full strength they add up to 1 - 0.78 x 0.62, about 0.52 opacity, fading outwards in two
        // steps.
        g.setColour (juce::Colours::black.withAlpha (0.22f * ga));
        g.fillPath (s.bodyPath, juce::AffineTransform::translation (0.6f, 1.8f));
        g.setColour (juce::Colours::black.withAlpha (0.38f * ga));
        g.fillPath (s.bodyPath, juce::AffineTransform::translation (0.3f, 0.9f));

        auto top = juce::Colour (0xff2a2b31), bottom = juce::Colour (0xff1c1d22);
        // The lit tint comes before the hover brightening, so a lit button under the mouse shows
        // both. The disabled fade is applied last, to the finished colours.
        if (lit)
        {
            top = top.interpolatedWith (amber, 0.3f);
            bottom = bottom.interpolatedWith (accent, 0.3f);
        }
        if (highlighted)
        {
            top = top.brighter (0.03f);
            bottom = bottom.brighter (0.03f);
        }
        fillVertical (g, s.bodyPath, s.body, top.withMultipliedAlpha (ga), bottom.withMultipliedAlpha (ga));

        g.setColour ((highlighted ? edgeHover.withAlpha (0.7f) : juce::Colour (0xff3a3a3d)).withMultipliedAlpha (ga));
        g.strokePath (s.innerPath, juce::PathStrokeType (1.0f));

        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (s.bodyPath);
        // The second clip keeps the sheen off the top outline, which is already drawn: with the
        // body at 0.5 the outline covers 0.5 to 1.5 and the sheen starts at row 2.
        g.reduceClipRegion (s.body.reduced (1.0f).toNearestInt());
        shadeFromTop (g, s.body, juce::Colours::white, 0.1f * ga, 0.45f * s.body.getHeight());
    }

    void drawConnectedOff (juce::Graphics& g, const juce::Button& b, const ButtonShape& s, bool lit, bool highlighted, float ga)
    {
        const auto w = (float) b.getWidth(), h = (float) b.getHeight();
        auto fill = trough;
        if (lit)          fill = fill.interpolatedWith (accent, 0.25f);
        if (highlighted)  fill = fill.brighter (0.04f);
        g.setColour (fill.withMultipliedAlpha (ga));
        // Uses its own rectangle instead of the shared body: full height, but one pixel short on
        // the right. A 40 pixel wide segment fills 0 to 39, leaving a one-pixel gap before its
        // neighbour.
        g.fillPath (roundedShape ({ 0.0f, 0.0f, w - 1.0f, h }, s.radius, b));
        g.setColour (outline.withMultipliedAlpha (ga));
        g.strokePath (roundedShape ({ 0.5f, 0.5f, w - 2.0f, h - 1.0f }, s.radius, b), juce::PathStrokeType (1.0f));

        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (s.innerPath);
        shadeFromTop (g, s.inner, juce::Colours::black, 0.34f * ga, juce::jmin (0.3f * h, 5.0f));
    }

    // The first match wins: a text colour set on the button for its current state, then contrast
    // with its own on colour, then the defaults. isColourSpecified looks at the button itself, so
    // colours set on the look and feel don't count here.
    juce::Colour buttonTextColour (const juce::TextButton& b, bool on, bool lit, bool dark)
    {
        if (on && b.isColourSpecified (juce::TextButton::textColourOnId))
            return b.findColour (juce::TextButton::textColourOnId);
        if (! on && b.isColourSpecified (juce::TextButton::textColourOffId))
            return b.findColour (juce::TextButton::textColourOffId);
        // A bright on colour gets dark text and a dark one gets cream: white has a brightness of 1
        // and takes knobShade, black has 0 and takes cream.
        if ((on || lit) && b.isColourSpecified (juce::TextButton::buttonOnColourId))
            return b.findColour (juce::TextButton::buttonOnColourId).getPerceivedBrightness() > 0.55f ? knobShade : cream;
        if (dark || ! on)
            return cream;
        return b.isEnabled() ? juce::Colour (0xff1c130c) : taupe;
    }

    // Strokes with whatever colour is current, so the caller sets it first. On a 40 x 24 button s
    // is 3.84, giving an arrow 3.84 wide and 7.68 high; its stroke would be 1.23 but is held at
    // 1.4.
    void drawChevron (juce::Graphics& g, const juce::TextButton& b, bool pointsLeft, bool down)
    {
        const auto w = (float) b.getWidth(), h = (float) b.getHeight();
        const auto s = 0.16f * juce::jmin (w, h);
        const auto cx = w / 2.0f, cy = h / 2.0f + (down ? 1.0f : 0.0f);
        const auto d = pointsLeft ? -1.0f : 1.0f;
        juce::Path p;
        p.startNewSubPath (cx - 0.5f * s * d, cy - s);
        p.lineTo (cx + 0.5f * s * d, cy);
        p.lineTo (cx - 0.5f * s * d, cy + s);
        g.strokePath (p, juce::PathStrokeType (juce::jmax (0.32f * s, 1.4f), juce::PathStrokeType::curved,
                                               juce::PathStrokeType::rounded));
    }
}

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour& backgroundColour,
                                        bool highlighted, bool down)
{
    const auto s = shapeOf (b);
    const auto ga = b.isEnabled() ? 1.0f : 0.45f;
    const auto lit = flag (b, props::lit);
    const auto on = b.getToggleState();

    // Tested first, so on a dark area colours set on the button have no effect on its background.
    if (isOnDark (b))
    {
        auto c = on ? accent : raised;
        c = down ? c.darker (0.15f) : highlighted ? c.brighter (0.12f) : c;
        g.setColour (c.withMultipliedAlpha (ga));
        g.fillPath (s.bodyPath);
        g.setColour (juce::Colours::white.withAlpha (0.08f * ga));
        g.strokePath (s.innerPath, juce::PathStrokeType (1.0f));
    }
    else if (const auto hasOn = b.isColourSpecified (juce::TextButton::buttonOnColourId) && (on || lit);
             hasOn || (b.isColourSpecified (juce::TextButton::buttonColourId) && ! on))
    {
        auto c = hasOn ? b.findColour (juce::TextButton::buttonOnColourId) : backgroundColour;
        // Lit but not switched on shows the on colour at 0x73, about 45 % alpha, so it stays
        // distinct from fully on. Disabling multiplies that again to about 20 %.
        if (hasOn && ! on)
            c = c.withAlpha ((juce::uint8) 0x73);
        else if (lit && ! hasOn)
            c = c.interpolatedWith (accent, 0.25f);
        c = down ? c.darker (0.12f) : highlighted ? c.brighter (0.08f) : c;
        g.setColour (c.withMultipliedAlpha (ga));
        g.fillPath (s.bodyPath);
        g.setColour (juce::Colours::black.withAlpha (0.576f * ga));
        g.strokePath (s.innerPath, juce::PathStrokeType (1.0f));
    }
    else if (on && ! b.isEnabled())
    {
        const auto shape = s.connected ? roundedShape (b.getLocalBounds().toFloat(), s.radius, b) : s.bodyPath;
        const auto bounds = shape.getBounds();
        g.setColour (trough.interpolatedWith (accent, 0.1f));
        g.fillPath (shape);
        g.setColour (accent.withAlpha ((juce::uint8) 0x73));
        g.strokePath (roundedShape (bounds.reduced (0.75f), s.radius, b), juce::PathStrokeType (1.0f));
    }
    else if (on)
    {
        drawWarm (g, s, juce::Colour (highlighted ? 0xffefc497 : 0xffe5b484), juce::Colour (0xff96552d), true, ga);
    }
    else if (s.connected)
    {
        drawConnectedOff (g, b, s, lit, highlighted, ga);
    }
    else if (down)
    {
        drawWarm (g, s, juce::Colour (0xff15161a), juce::Colour (0xff1c1d22), false, ga);
    }
    else
    {
        drawRaisedPill (g, s, lit, highlighted, ga);
    }

    if (showsFocusRing (b))
    {
        g.setColour (accent);
        g.strokePath (s.bodyPath, juce::PathStrokeType (1.2f));
    }
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton& b, int buttonHeight)
{
    // A height of 24 gives 12.48. If the label then measures 52 in a 50 wide button, the room is
    // 43 and the size drops to 12.48 x 43 / 52, about 10.3. The floor of 8 can still leave text
    // too wide, which drawButtonText handles by squeezing or cutting it.
    auto size = juce::jlimit (9.0f, 13.0f, 0.52f * (float) buttonHeight);
    const auto room = 0.86f * (float) b.getWidth();
    const auto textWidth = uiFont (size).getStringWidthFloat (labelCase (b.getButtonText()));
    if (room > 0.0f && textWidth > room)
        size = juce::jmax (8.0f, size * room / textWidth);
    return uiFont (size);
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool, bool down)
{
    const auto on = b.getToggleState();
    const auto dark = isOnDark (b);
    auto colour = buttonTextColour (b, on, flag (b, props::lit), dark);
    // A switched-on button on a light area is left out because its default disabled colour, taupe,
    // is already muted.
    if (! b.isEnabled() && ! (on && ! dark))
        colour = colour.withMultipliedAlpha (0.5f);
    g.setColour (colour);

    const auto text = b.getButtonText();
    if (text == "<" || text == ">")
    {
        drawChevron (g, b, text == "<", down);
        return;
    }

    const auto w = b.getWidth(), h = b.getHeight();
    const auto compact = flag (b, props::compactChoice);
    // At a height of 24 a compact button keeps 2 pixels free on each side, others 8.
    const auto inset = compact ? juce::jmax (1, juce::roundToInt ((float) h / 12.0f)) : juce::jmin (h / 2, 8);
    auto textHeight = h < 3 ? 0 : h - 2;
    // Matches the shorter body of unconnected buttons, so the text centres on it: at a height of
    // 24 the box runs from 1 to 22, centre 11.5, the same as the body's.
    if (b.getConnectedEdgeFlags() == 0 && ! dark && h >= 4)
        --textHeight;

    g.setFont (getTextButtonFont (b, h));
    g.drawFittedText (labelCase (text), inset, 1 + (down ? 1 : 0), juce::jmax (w - 2 * inset, 0), textHeight,
                      juce::Justification::centred, 1, compact ? 1.0f : 0.8f);
}

void LookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& b, bool highlighted, bool)
{
    const auto w = (float) b.getWidth(), h = (float) b.getHeight();
    const auto on = b.getToggleState();
    const auto ga = b.isEnabled() ? 1.0f : 0.45f;
    const auto hasText = b.getButtonText().isNotEmpty();

    // The inner limit of 14 makes the real range 8 to 14. A height of 20 gives a lane 12.4 high
    // and 22.32 wide.
    const auto f = juce::jlimit (8.0f, 16.0f, juce::jmin (0.62f * h, 14.0f));
    const auto t = juce::jmin (w - 2.0f, 1.8f * f);
    const juce::Rectangle<float> lane (hasText ? 2.0f : (w - t) / 2.0f, h / 2.0f - f / 2.0f, t, f);
    const auto r = f / 2.0f;

    const auto fill = on ? (b.isColourSpecified (juce::ToggleButton::tickColourId) ? b.findColour (juce::ToggleButton::tickColourId) : accent)
                         : palette::track;
    g.setColour (fill.withMultipliedAlpha (ga));
    g.fillRoundedRectangle (lane, r);
    const auto edge = on ? fill.darker (0.35f) : highlighted ? edgeHover : juce::Colour (0xff3e3d3c);
    g.setColour (edge.withMultipliedAlpha (ga));
    g.drawRoundedRectangle (lane.reduced (0.5f), r - 0.5f, 1.0f);

    const auto thumb = f - 3.0f;
    // The knob's centre sits one radius in from either end, which leaves a 1.5 pixel margin. With
    // the lane at x = 2 and 12.4 high, the knob starts at 3.5 when off and 13.42 when on.
    const auto thumbX = (on ? lane.getX() + t - r : lane.getX() + r) - thumb / 2.0f;
    const juce::Rectangle<float> knob (thumbX, h / 2.0f - thumb / 2.0f, thumb, thumb);
    g.setColour (juce::Colours::black.withAlpha (0.8f * ga));
    g.fillEllipse (knob.translated (0.0f, 0.8f));
    g.setGradientFill ({ juce::Colour (0xff2b2c31).withMultipliedAlpha (ga), 0.0f, knob.getY(),
                         knobShade.withMultipliedAlpha (ga), 0.0f, knob.getBottom(), false });
    g.fillEllipse (knob);

    if (showsFocusRing (b))
    {
        g.setColour (accent);
        g.drawRoundedRectangle (lane.expanded (2.0f), r + 2.0f, 1.0f);
    }

    if (hasText)
    {
        g.setColour (b.findColour (juce::ToggleButton::textColourId).withMultipliedAlpha (ga));
        // Text stays at 12.5 for heights from about 20 to 22 and grows beyond that: 44 gives 25.
        g.setFont (uiFont (juce::jlimit (9.0f, 30.0f, juce::jmin (0.62f * h, juce::jmax (h / 22.0f, 1.0f) * 12.5f))));
        const auto x = juce::roundToInt (t + 9.0f);
        g.drawFittedText (b.getButtonText(), x, 0, juce::jmax (b.getWidth() - x, 0), b.getHeight(),
                          juce::Justification::centredLeft, 1, 0.8f);
    }
}

void LookAndFeel::changeToggleButtonWidthToFitText (juce::ToggleButton& b)
{
    // The 36 covers the text's start, 34 at heights of 22 and up, plus 2 pixels to spare. It
    // measures at 12.5, the size drawn at a height of 22.
    b.setSize (juce::roundToInt (uiFont (12.5f).getStringWidthFloat (b.getButtonText()) + 36.0f), b.getHeight());
}

} // namespace zt
