/*
 * Draws a square button's face from vector shapes, scaled to the shorter side of its bounds.
 * paintButton centres a square, places a smaller icon box in it, adds the pill if showsPill allows
 * it, sets the glyph colour and lets drawGlyph pick the shape. The glyph helpers set no colour
 * themselves, so the colour must be set after the pill and before the glyph. A focus ring goes on
 * top.
 */
#include "kit/IconButton.h"

#include "kit/FocusRing.h"
#include "kit/Palette.h"
#include "kit/Properties.h"

namespace zt
{

using namespace palette;

namespace
{
    /** The icon box: origin and side, plus the stroke width every glyph shares. */
    struct Box
    {
        float x, y, o, stroke;

        // Half the box side. The glyphs give their points as multiples of it around the centre,
        // which makes them scale with the button.
        float f() const  { return o / 2.0f; }
        float cx() const { return x + f(); }
        float cy() const { return y + f(); }
    };

    // Rounded ends and curved joints, shared by the stroked glyphs so that they look like one set.
    juce::PathStrokeType strokeOf (float width)
    {
        return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
    }

    void line (juce::Graphics& g, const Box& b, float x0, float y0, float x1, float y1)
    {
        juce::Path p;
        p.startNewSubPath (x0, y0);
        p.lineTo (x1, y1);
        g.strokePath (p, strokeOf (b.stroke));
    }

    // A curved arrow; sigma 1 puts the head on the left, -1 mirrors it. Angles run clockwise from
    // twelve o'clock, so with sigma 1 the arc goes from nine o'clock over the top to just past
    // three.
    void drawTurn (juce::Graphics& g, const Box& b, float sigma)
    {
        const auto F = b.f(), cx = b.cx(), cy = b.cy();
        const auto pi = juce::MathConstants<float>::pi;
        juce::Path arc;
        arc.addCentredArc (cx, cy + 0.15f * F, 0.75f * F, 0.75f * F, 0.0f, -sigma * pi / 2.0f, sigma * 0.55f * pi, true);
        g.strokePath (arc, strokeOf (b.stroke));

        // The head sits at the arc's starting end and points down. Its base is slightly above that
        // end, which hides the cut of the stroke.
        const auto x0 = cx - 0.75f * sigma * F;
        juce::Path head;
        head.addTriangle (x0 - 0.32f * F, cy + 0.1f * F, x0 + 0.32f * F, cy + 0.1f * F, x0, cy + 0.53f * F);
        g.fillPath (head);
    }

    // One chevron for four directions: (a, bb) is the unit vector it points along, with y
    // downwards. For (1, 0) the points are (-0.21F, -0.42F), (0.21F, 0) and (-0.21F, 0.42F) from
    // the centre, which points right.
    void drawChevron (juce::Graphics& g, const Box& b, float a, float bb)
    {
        const auto F = b.f(), cx = b.cx(), cy = b.cy();
        const auto P = 0.42f * F * a, R = 0.42f * F * bb;
        juce::Path p;
        p.startNewSubPath (cx - P / 2.0f - R, cy - R / 2.0f - P);
        p.lineTo (cx + P / 2.0f, cy + R / 2.0f);
        p.lineTo (cx - P / 2.0f + R, cy - R / 2.0f + P);
        g.strokePath (p, strokeOf (b.stroke));
    }

    void drawSave (juce::Graphics& g, const Box& b)
    {
        const auto F = b.f();
        const auto q = b.o - 0.2f * F;
        const juce::Rectangle<float> square (b.x + 0.1f * F, b.y + 0.1f * F, q, q);
        g.drawRoundedRectangle (square, 0.15f * F, b.stroke);
        // A filled block centred on the top edge; the outlined rectangle below it ends exactly on
        // the bottom edge, as 0.55 + 0.45 = 1.
        g.fillRect (square.getX() + 0.25f * q, square.getY(), 0.5f * q, 0.3f * q);
        g.drawRect (juce::Rectangle<float> (square.getX() + 0.22f * q, square.getY() + 0.55f * q, 0.56f * q, 0.45f * q), 0.8f * b.stroke);
    }

    void drawDice (juce::Graphics& g, const Box& b)
    {
        const auto F = b.f(), cx = b.cx(), cy = b.cy();
        g.drawRoundedRectangle (b.x + 0.08f * F, b.y + 0.08f * F, b.o - 0.16f * F, b.o - 0.16f * F, 0.28f * F, b.stroke);
        // At least 2.2 pixels across, so the pips stay visible on small buttons.
        const auto pip = juce::jmax (0.3f * F, 2.2f);
        for (const auto& [dx, dy] : { std::pair { 0.0f, 0.0f }, { -0.42f, -0.42f }, { 0.42f, 0.42f } })
            g.fillEllipse (juce::Rectangle<float> (pip, pip).withCentre ({ cx + dx * F, cy + dy * F }));
    }

    void drawInfo (juce::Graphics& g, const Box& b)
    {
        const auto F = b.f(), cx = b.cx(), cy = b.cy();
        g.drawEllipse (b.x + 0.05f * F, b.y + 0.05f * F, b.o - 0.1f * F, b.o - 0.1f * F, b.stroke);
        // The stem runs from 0.1F above the centre to 0.5F below it, leaving a gap under the dot
        // at 0.4F above.
        g.fillRect (cx - b.stroke / 2.0f, cy - 0.1f * F, b.stroke, 0.6f * F);
        const auto dot = 1.4f * b.stroke;
        g.fillEllipse (juce::Rectangle<float> (dot, dot).withCentre ({ cx, cy - 0.4f * F }));
    }

    void drawPower (juce::Graphics& g, const Box& b)
    {
        const auto F = b.f(), cx = b.cx(), cy = b.cy();
        const auto pi = juce::MathConstants<float>::pi;
        juce::Path arc;
        // Runs clockwise from 0.22 pi to 1.78 pi, which leaves a gap of 0.44 pi, about 79 degrees,
        // at the top for the upright bar.
        arc.addCentredArc (cx, cy + 0.08f * F, 0.78f * F, 0.78f * F, 0.0f, 0.22f * pi, 1.78f * pi, true);
        g.strokePath (arc, strokeOf (b.stroke));
        line (g, b, cx, cy - 0.95f * F, cx, cy - 0.1f * F);
    }

    // The outline starts at the left end of the tab, slopes down to the lower body edge and closes
    // along the left side.
    void drawFolder (juce::Graphics& g, const Box& b)
    {
        const auto F = b.f(), x = b.x, y = b.y, o = b.o;
        juce::Path p;
        p.startNewSubPath (x, y + 0.3f * F);
        p.lineTo (x + 0.7f * F, y + 0.3f * F);
        p.lineTo (x + 0.9f * F, y + 0.55f * F);
        p.lineTo (x + o, y + 0.55f * F);
        p.lineTo (x + o, y + o - 0.2f * F);
        p.lineTo (x, y + o - 0.2f * F);
        p.closeSubPath();
        g.strokePath (p, strokeOf (b.stroke));
    }

    // Previous and next are the up and down chevrons, left and right the sideways ones.
    void drawGlyph (juce::Graphics& g, int icon, const Box& b)
    {
        const auto F = b.f(), cx = b.cx(), cy = b.cy();
        switch (icon)
        {
            case IconButton::undo:     drawTurn (g, b, 1.0f); break;
            case IconButton::redo:     drawTurn (g, b, -1.0f); break;
            case IconButton::previous: drawChevron (g, b, 0.0f, -1.0f); break;
            case IconButton::next:     drawChevron (g, b, 0.0f, 1.0f); break;
            case IconButton::left:     drawChevron (g, b, -1.0f, 0.0f); break;
            case IconButton::right:    drawChevron (g, b, 1.0f, 0.0f); break;
            case IconButton::save:     drawSave (g, b); break;
            case IconButton::dice:     drawDice (g, b); break;
            case IconButton::info:     drawInfo (g, b); break;
            case IconButton::power:    drawPower (g, b); break;
            case IconButton::folder:   drawFolder (g, b); break;
            case IconButton::add:
                line (g, b, cx - 0.7f * F, cy, cx + 0.7f * F, cy);
                line (g, b, cx, cy - 0.7f * F, cx, cy + 0.7f * F);
                break;
            case IconButton::close:
                line (g, b, cx - 0.55f * F, cy - 0.55f * F, cx + 0.55f * F, cy + 0.55f * F);
                line (g, b, cx + 0.55f * F, cy - 0.55f * F, cx - 0.55f * F, cy + 0.55f * F);
                break;
            default: break;
        }
    }

    void drawPill (juce::Graphics& g, float fx, float fy, float e, bool highlighted, bool down)
    {
        // The disc is two pixels smaller than the square: one pixel of margin around it, and the
        // shadow, one pixel lower, still ends on the square's bottom edge.
        const auto t = e - 2.0f;
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x52));
        g.fillEllipse (fx + 1.0f, fy + 2.0f, t, t);
        // Pressed, the gradient runs from dark to lighter instead of light to darker, so the pill
        // looks pushed in.
        g.setGradientFill ({ juce::Colour (down ? 0xff141519 : 0xff2a2b31), 0.0f, fy + 1.0f,
                             juce::Colour (down ? 0xff1d1e22 : 0xff1a1b20), 0.0f, fy + 1.0f + t, false });
        g.fillEllipse (fx + 1.0f, fy + 1.0f, t, t);
        g.setColour (highlighted ? edgeHover : outline);
        // Inset by half the line width, so the one pixel outline stays within the disc.
        g.drawEllipse (fx + 1.5f, fy + 1.5f, t - 1.0f, t - 1.0f, 1.0f);
    }
}

IconButton::IconButton (const juce::String& name) : juce::Button (name)
{
    // A click leaves the keyboard focus where it was: Return must never repeat a click.
    setMouseClickGrabsKeyboardFocus (false);
}

IconButton::~IconButton() = default;

// The size limit means a 20 pixel button gets no pill and a 21 pixel one can. On a dark area there
// is none at any size.
bool IconButton::showsPill() const
{
    const auto e = (float) juce::jmin (getWidth(), getHeight());
    return ! isOnDark (*this) && e > 20.5f && flag (*this, props::iconPill);
}

// Disabled wins over toggled and highlighted, and those two look the same.
juce::Colour IconButton::glyphColour (bool highlighted) const
{
    const auto lifted = getToggleState() || highlighted;
    if (isOnDark (*this))
        return ! isEnabled() ? helpGrey.withAlpha ((juce::uint8) 0x66) : lifted ? juce::Colours::white : cream;
    return ! isEnabled() ? dim.withAlpha ((juce::uint8) 0x80) : lifted ? cream : sand;
}

void IconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto e = juce::jmin (w, h);
    const auto fx = w / 2.0f - e / 2.0f, fy = h / 2.0f - e / 2.0f;

    // The margins of 0.22 on both sides of 0.56 centre the box; pressing moves the glyph down half
    // a pixel. For e = 24 the side is 13.44 and the stroke 1.8.
    Box box { fx + 0.22f * e, fy + 0.22f * e + (down ? 0.5f : 0.0f), 0.56f * e, juce::jmax (0.075f * e, 1.2f) };

    if (showsPill())
    {
        drawPill (g, fx, fy, e, highlighted, down);
        // Shrinks the box around its centre to 0.46 of the square, so the glyph keeps clear of the
        // pill's rim. The stroke width stays as it was.
        box.x += 0.05f * e;
        box.y += 0.05f * e;
        box.o -= 0.1f * e;
    }

    g.setColour (glyphColour (highlighted));
    drawGlyph (g, icon, box);

    if (showsFocusRing (*this))
    {
        // The ring is inset by half its thickness and so stays inside the square. At e = 36 it is
        // 2 pixels thick; below about 21.6 the minimum of 1.2 applies.
        const auto t = juce::jmax (1.2f, e / 18.0f);
        g.setColour (accent);
        g.drawRoundedRectangle (fx + t / 2.0f, fy + t / 2.0f, e - t, e - t, 0.25f * e, t);
    }
}

} // namespace zt
