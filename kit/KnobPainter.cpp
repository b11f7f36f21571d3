/*
 * Paints a rotary knob in two steps: knobStateOf gathers a slider's value, mouse state and
 * properties into a KnobState, and paintKnob draws that state without needing the slider. The
 * drawing is laid out on a 60 unit square, so lengths are multiples of d, a sixtieth of the
 * shorter side, with minimum widths for small knobs. Layers go from back to front: ticks, well,
 * track, arcs, cap, pointer, focus ring. The cap is the costly part and comes from a shared image
 * cache, while the rest is drawn afresh each time.
 */
#include "kit/KnobPainter.h"

#include "kit/KnobBody.h"
#include "kit/FocusRing.h"
#include "kit/Palette.h"
#include "kit/Properties.h"
#include "kit/SharedUntilShutdown.h"

#include <cmath>
#include <map>
#include <tuple>

namespace zt
{

using namespace palette;

namespace
{
    // Angles are in radians, zero at the top and growing clockwise, as JUCE's centred arcs use
    // them; hence sine for x and a subtracted cosine for y. An angle of pi / 2 lies straight to
    // the right.
    juce::Point<float> polar (juce::Point<float> centre, float radius, float angle)
    {
        return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
    }

    void strokeArc (juce::Graphics& g, juce::Point<float> c, float radius, float from, float to, float width,
                    juce::PathStrokeType::EndCapStyle ends = juce::PathStrokeType::butt)
    {
        // Nearly empty arcs are skipped. The test uses the absolute difference because an arc may
        // run backwards, as the value arc does when the value is below its origin.
        if (std::abs (to - from) < 0.001f)
            return;
        juce::Path arc;
        arc.addCentredArc (c.x, c.y, radius, radius, 0.0f, from, to, true);
        g.strokePath (arc, juce::PathStrokeType (width, juce::PathStrokeType::curved, ends));
    }

    void dot (juce::Graphics& g, juce::Point<float> centre, float diameter)
    {
        g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
    }

    // The size of one device pixel in the context's own units: 0.5 at a scale factor of 2. The
    // floor of 0.01 avoids a division by zero.
    float physicalPixel (const juce::Graphics& g)
    {
        return 1.0f / juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.01f);
    }

    // Measures worked out once per paint and shared by the layers: the centre, the unit d, the
    // shorter side m, the angles, and the thinnest line allowed.
    struct Geometry
    {
        juce::Point<float> c;
        float d, m, range, valueAngle, originAngle, defaultAngle, hairline;

        float angleOf (float proportion, const KnobState& s) const { return s.startAngle + range * proportion; }
    };

    void drawTicksAndDefault (juce::Graphics& g, const Geometry& k, const KnobState& s)
    {
        g.setColour (s.hover ? taupe : dim.withAlpha (0.7f));
        // An end tick is left out when the default marker is within 0.05 radians of it, so the two
        // do not overlap. A knob whose default is its minimum shows no start tick.
        for (const auto angle : { s.startAngle, s.endAngle })
            if (std::abs (angle - k.defaultAngle) >= 0.05f)
                g.drawLine ({ polar (k.c, 27.0f * k.d, angle), polar (k.c, 28.0f * k.d, angle) }, juce::jmax (k.d, k.hairline));

        const auto q = juce::jmax (2.3f * k.d, 1.8f);
        g.setColour (s.atDefault ? amber.interpolatedWith (cream, 0.5f) : amber.withAlpha (0.45f));
        // Half the dot's size is added to the radius, so its inner edge stays at 26.4 units even
        // when the minimum size applies.
        dot (g, polar (k.c, 26.4f * k.d + q / 2.0f, k.defaultAngle), q);
    }

    void drawWell (juce::Graphics& g, const Geometry& k)
    {
        const auto d = k.d;
        const auto well = 23.4f * d;
        g.setGradientFill ({ juce::Colours::black.withAlpha (0.2f), 0.0f, k.c.y - well,
                             juce::Colours::black.withAlpha (0.55f), 0.0f, k.c.y + well, false });
        dot (g, k.c, 2.0f * well);

        // The cast shadow's centre is moved right and down, as if lit from the upper left. The
        // disc's diameter of 50.4 units is twice the gradient's radius, so it ends where the
        // gradient has faded out.
        const juce::Point<float> castCentre (k.c.x + 0.9f * d, k.c.y + 2.2f * d);
        juce::ColourGradient cast (juce::Colours::black.withAlpha (0.85f), castCentre,
                                   juce::Colours::transparentBlack, castCentre.translated (25.2f * d, 0.0f), true);
        // Keeps the shadow at 0.6 opacity or more out to 80 percent of the radius and fades it
        // over the last fifth.
        cast.addColour (0.8, juce::Colours::black.withAlpha (0.6f));
        g.setGradientFill (cast);
        dot (g, castCentre, 50.4f * d);

        g.setColour (juce::Colours::white.withAlpha (0.05f));
        strokeArc (g, k.c, well, -2.2f, 0.6f, juce::jmax (0.7f * d, 0.6f));
    }

    void drawTrack (juce::Graphics& g, const Geometry& k, const KnobState& s)
    {
        const auto d = k.d;
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        // Wider than the grey track drawn over it, so 0.54 units of dark border remain on both
        // sides.
        strokeArc (g, k.c, 25.2f * d, s.startAngle, s.endAngle, 3.48f * d);
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        strokeArc (g, k.c, 27.072f * d, s.startAngle, s.endAngle, juce::jmax (0.6f * d, 0.6f));
        g.setColour (juce::Colour (0xff363840));
        strokeArc (g, k.c, 25.2f * d, s.startAngle, s.endAngle, 2.4f * d);
        g.setColour (juce::Colours::black.withAlpha (0.16f));
        // Covers radius 24 to 24.96, the inner 40 percent of the grey band, which runs from 24 to
        // 26.4, and so gives it a shaded inner edge.
        strokeArc (g, k.c, 24.48f * d, s.startAngle, s.endAngle, 0.96f * d);
    }

    void drawValueArc (juce::Graphics& g, const Geometry& k, const KnobState& s, int role)
    {
        // At the origin neither the arc nor its end dot is drawn, so a centred bipolar knob shows
        // a bare track.
        if (std::abs (s.position - s.origin) <= 0.002f)
            return;

        const auto d = k.d, radius = 25.2f * d, base = 2.4f * d;
        // Bypass overrides an explicit arc colour, which in turn overrides the colour of the role.
        // Pressing or hovering brightens whichever was chosen.
        auto c = s.bypassed ? dim
               : s.arcColour.has_value() ? *s.arcColour
               : role == 0 ? knobArc : juce::Colour (0xffc6a57a).withAlpha (0.85f);
        c = s.pressed ? c.brighter (0.15f) : s.hover ? c.brighter (0.08f) : c;

        if (! s.bypassed)
        {
            g.setColour (c.withAlpha (role == 0 ? 0.06f : 0.03f));
            // Five faint strokes from 1.2 to 2.2 times the base width lie on top of each other, so
            // the glow is strongest near the arc and fades outwards.
            for (int i = 0; i < 5; ++i)
                strokeArc (g, k.c, radius, k.originAngle, k.valueAngle, (1.2f + 0.25f * (float) i) * base);
        }

        g.setColour (c);
        strokeArc (g, k.c, radius, k.originAngle, k.valueAngle, 0.85f * base);
        g.setColour (c.interpolatedWith (cream, 0.25f).withAlpha (0.6f));
        // Lightens the last 35 percent before the value. The signed difference makes it work in
        // both directions: from origin 0 to value 2 it covers 1.3 to 2, and to -2 it covers -1.3
        // to -2.
        strokeArc (g, k.c, radius, k.valueAngle - 0.35f * (k.valueAngle - k.originAngle), k.valueAngle, 0.85f * base);
        g.setColour (c.interpolatedWith (cream, 0.6f));
        dot (g, polar (k.c, radius, k.valueAngle), base);
    }

    void drawVaryRing (juce::Graphics& g, const Geometry& k, const KnobState& s)
    {
        if (s.varyRange <= 0.0005f)
            return;

        const auto radius = 29.2f * k.d, v = juce::jmax (1.6f * k.d, 1.2f);
        g.setColour (juce::Colours::white.withAlpha (0.07f));
        strokeArc (g, k.c, radius, s.startAngle, s.endAngle, v);

        // The range is cut off at the ends of the travel: position 0.9 with a range of 0.2 gives
        // 0.7 to 1, not 1.1.
        const auto from = k.angleOf (juce::jlimit (0.0f, 1.0f, s.position - s.varyRange), s);
        const auto to = k.angleOf (juce::jlimit (0.0f, 1.0f, s.position + s.varyRange), s);
        g.setColour (sage.withAlpha (0.18f));
        strokeArc (g, k.c, radius, from, to, 2.2f * v);
        g.setColour (sage.withAlpha (s.enabled ? 1.0f : 0.5f));
        strokeArc (g, k.c, radius, from, to, v);

        g.setColour (sage.brighter (0.6f));
        // The live offset is a fraction of the range, so varyLive of 1 or -1 puts the dot at an
        // end of the arc.
        dot (g, polar (k.c, radius, k.angleOf (juce::jlimit (0.0f, 1.0f, s.position + s.varyLive * s.varyRange), s)), 3.0f * k.d);
    }

    void drawModulation (juce::Graphics& g, const Geometry& k, const KnobState& s)
    {
        if (! s.hasModulation)
            return;

        // Depth is a signed share of the whole travel. The target is limited to the end angles
        // before modulationArc may widen the arc.
        const auto arc = modulationArc (k.valueAngle, juce::jlimit (s.startAngle, s.endAngle, k.valueAngle + s.modDepth * k.range),
                                        s.startAngle, s.endAngle, s.readableModulation);
        // This is the radius of the vary ring too, so where both are present the modulation arc
        // covers it.
        auto width = 1.6f * k.d, radius = 29.2f * k.d;
        if (s.readableModulation)
        {
            width = juce::jmax (2.6f * k.d, 2.0f);
            // Keeps the wider stroke inside the knob's area. For m = 60 the width is 2.6, and the
            // radius becomes 28.7 instead of 29.
            radius = juce::jmin (k.m / 2.0f - width / 2.0f, 29.0f * k.d);
        }

        g.setColour (s.modColour);
        strokeArc (g, k.c, radius, arc.getStart(), arc.getEnd(), width);
        g.setColour (cream);
        // The dot follows the actual modulation value, not the widened arc, and is limited to the
        // travel as well.
        dot (g, polar (k.c, radius, juce::jlimit (s.startAngle, s.endAngle, k.valueAngle + s.modValue * s.modDepth * k.range)), 2.4f * k.d);
    }

    void strokeGradientCircle (juce::Graphics& g, juce::Point<float> c, float radius, float width, juce::ColourGradient gradient)
    {
        g.setGradientFill (gradient);
        g.drawEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (c), width);
    }

    void drawCapFace (juce::Graphics& g, const Geometry& k, float faceRadius, bool small, bool hover)
    {
        const auto c = k.c;
        const auto S = faceRadius;
        juce::Path face;
        face.addEllipse (juce::Rectangle<float> (2.0f * S, 2.0f * S).withCentre (c));
        // Restores the clip region on return, so clipping to the face does not affect what is
        // drawn later.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (face);

        const juce::Point<float> light (c.x - 0.4f * S, c.y - 0.5f * S);
        juce::ColourGradient sheen (juce::Colour (0xff3d3a37).withAlpha (small ? 0.95f : 0.85f), light,
                                    juce::Colours::transparentBlack, light.translated (1.45f * S, 0.0f), true);
        sheen.addColour (0.45, juce::Colour (0xff2a2826).withAlpha ((juce::uint8) 0x73));
        g.setGradientFill (sheen);
        g.fillPath (face);

        // Darkens from the centre towards the lower right, opposite the sheen.
        g.setGradientFill ({ juce::Colours::transparentBlack, c, juce::Colours::black.withAlpha ((juce::uint8) 0x8c),
                             { c.x + 0.35f * S, c.y + S }, false });
        g.fillPath (face);

        if (small)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x40));
            strokeArc (g, c, 0.82f * S, -2.3f, -0.35f, juce::jmax (0.16f * S, 0.8f), juce::PathStrokeType::rounded);
        }

        if (hover)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0d));
            g.fillPath (face);
        }
    }

    void drawCap (juce::Graphics& g, const Geometry& k, bool hover)
    {
        const auto d = k.d;
        const auto c = k.c;
        const auto e = 22.5f * d, S = 20.7f * d;
        // True for knobs less than about 34.7 units across; they get a stronger sheen and an extra
        // highlight.
        const auto small = e < 13.0f;

        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xa6));
        dot (g, c.translated (0.0f, 1.3f * d), 2.0f * 23.4f * d);

        const auto side = 60.0f * d;
        // Asks for the bitmap in device pixels, so it is normally copied without scaling: 60 units
        // at a scale factor of 2 need 120 pixels. Stretching matters when the size was clamped by
        // the cache.
        const auto pixels = juce::roundToInt (side / physicalPixel (g));
        const auto body = knobBodyCache().get (pixels);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // Images are drawn with the current opacity, and the shadow above left a translucent
        // colour set. Without this the body would be see-through.
        g.setOpacity (1.0f);
        g.drawImage (body, juce::Rectangle<float> (side, side).withCentre (c), juce::RectanglePlacement::stretchToFit);

        // The rim is built from strokes running from light at the upper left to dark at the lower
        // right. The order counts, as later strokes partly cover earlier ones.
        strokeGradientCircle (g, c, e - 0.6f * d, juce::jmax (1.3f * d, 0.9f),
                              { juce::Colour (0xcc6a625a), c.x - 0.7f * e, c.y - 0.7f * e,
                                juce::Colours::black.withAlpha ((juce::uint8) 0xe6), c.x + 0.7f * e, c.y + 0.7f * e, false });
        strokeGradientCircle (g, c, e - 0.9f * d, juce::jmax (1.8f * d, 1.0f),
                              { juce::Colours::transparentBlack, c.x - 0.2f * e, c.y - 0.2f * e,
                                juce::Colours::black.withAlpha ((juce::uint8) 0xeb), c.x + 0.6f * e, c.y + 0.6f * e, false });

        // A crescent of shadow along the lower rim, darkest just right of six o'clock.
        for (int piece = 0; piece < 12; ++piece)
        {
            const auto from = (0.4f + 1.05f * (float) piece / 12.0f) * juce::MathConstants<float>::pi;
            const auto to = (0.4f + 1.05f * (float) (piece + 1) / 12.0f) * juce::MathConstants<float>::pi;
            // The arc is split into pieces so that its opacity can vary: about 0.43 in the first
            // and last piece and 0.94 in the middle two.
            g.setColour (juce::Colours::black.withAlpha (0.35f + 0.6f * std::sin (((float) piece + 0.5f) * juce::MathConstants<float>::pi / 12.0f)));
            strokeArc (g, c, e - 0.9f * d, from, to, juce::jmax (2.4f * d, 1.2f));
        }

        strokeGradientCircle (g, c, e - 0.3f * d, juce::jmax (0.7f * d, 0.7f),
                              { amber.interpolatedWith (juce::Colours::white, 0.4f).withAlpha (small ? 0.85f : 0.7f),
                                c.x - 0.7f * e, c.y - 0.7f * e,
                                juce::Colours::white.withAlpha (0.0f), c.x + 0.15f * e, c.y + 0.15f * e, false });

        drawCapFace (g, k, S, small, hover);
    }

    /** Caps drawn so far, by size, sub-pixel position and hover state. */
    struct CapCache
    {
        struct Key
        {
            int size, x, y;
            bool hover;
            // Whatever changes the look of a cap has to take part in this ordering, or two
            // different caps would share one image.
            bool operator< (const Key& o) const { return std::tie (size, x, y, hover) < std::tie (o.size, o.x, o.y, o.hover); }
        };

        std::map<Key, juce::Image> images;
    };

    /** The cap never changes with the value, and stroking its rim is most of a knob's cost:
        it is drawn once per size, hover state and sub-pixel position, then copied. */
    void drawCachedCap (juce::Graphics& g, const Geometry& k, bool hover)
    {
        auto& cache = sharedUntilShutdown<CapCache>().images;

        const auto p = 1.0f / physicalPixel (g);
        const auto device = k.c * p;
        const juce::Point<float> whole { std::floor (device.x), std::floor (device.y) };
        // Splits the centre into a whole device pixel and a rest in eighths: 100.3 gives 100 and
        // 2. A rest of 0.97 rounds to 8, a full pixel, which the image has room for.
        const auto eighths = ((device - whole) * 8.0f).roundToInt();
        const CapCache::Key key { juce::roundToInt (k.d * p * 1024.0f), eighths.x, eighths.y, hover };

        // Half the image side in device pixels, with a margin around the 30 unit half of the body.
        // For one pixel per unit it is 32.
        const auto half = (float) juce::roundToInt (std::ceil (31.0f * k.d * p)) + 1.0f;
        // Looking up a new key already inserts an empty image, so the size tested below includes
        // this one.
        auto& image = cache[key];
        if (! image.isValid())
        {
            if (cache.size() > 96)
            {
                // Emptying the map destroys the entry that image refers to, so the reference must
                // not be used afterwards. The call starts over instead; the map then holds a
                // single entry and the recursion stops there.
                cache.clear();
                return drawCachedCap (g, k, hover);
            }
            // The extra pixel leaves room for the sub-pixel shift of up to one pixel.
            const auto side = (int) (2.0f * half) + 1;
            image = juce::Image (juce::Image::ARGB, side, side, true, juce::SoftwareImageType());
            juce::Graphics painter (image);
            // Lets drawCap work in the same units as on screen, while physicalPixel sees the real
            // scale and picks a body of the right size.
            painter.addTransform (juce::AffineTransform::scale (p));
            auto local = k;
            local.c = { (half + (float) eighths.x / 8.0f) / p, (half + (float) eighths.y / 8.0f) / p };
            drawCap (painter, local, hover);
        }
        // Moves the image in device pixels first and then scales back to the context's units, so
        // one image pixel covers one device pixel. Only the whole part is moved, as the fraction
        // is already in the image.
        g.drawImageTransformed (image, juce::AffineTransform::translation (whole.x - half, whole.y - half).scaled (1.0f / p));
    }

    // Kept apart from the cached cap because it turns with the value. It ends at 17.6 units,
    // inside the face's radius of 20.7.
    void drawPointer (juce::Graphics& g, const Geometry& k, const KnobState& s)
    {
        const juce::Line<float> line (polar (k.c, 8.0f * k.d, k.valueAngle), polar (k.c, 17.6f * k.d, k.valueAngle));
        juce::Path shadow;
        shadow.startNewSubPath (line.getStart());
        shadow.lineTo (line.getEnd());
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.strokePath (shadow, juce::PathStrokeType (juce::jmax (3.0f * k.d, 1.6f), juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                      juce::AffineTransform::translation (0.0f, 0.7f * k.d));
        g.setColour (s.enabled ? juce::Colour (0xffeccfa6) : dim);
        g.strokePath (shadow, juce::PathStrokeType (juce::jmax (2.0f * k.d, 1.2f), juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    void drawFocus (juce::Graphics& g, const Geometry& k, const KnobState& s)
    {
        if (! s.focused)
            return;
        const auto t = juce::jmax (k.d, k.hairline);
        // The terms put the ring's outer edge at 30 units, exactly the edge of the knob's square,
        // whatever its thickness.
        const auto radius = 29.5f * k.d - t / 2.0f + 0.5f * k.d;
        g.setColour (accent.withAlpha (0.85f));
        g.drawEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (k.c), t);
    }
}

juce::Range<float> modulationArc (float from, float to, float startAngle, float endAngle, bool readable)
{
    const auto lo = juce::jmin (from, to), hi = juce::jmax (from, to);
    if (! readable)
        return { lo, hi };

    // A short arc would vanish under the value dot, so it is widened to a readable minimum.
    const auto minimum = juce::jmin (0.13962634f, endAngle - startAngle);
    const auto length = hi - lo;
    // An arc of practically no length is returned unwidened, so strokeArc skips it and zero depth
    // does not look like modulation.
    if (length >= minimum || length <= 1.0e-5f)
        return { lo, hi };

    // Widens around the middle but stays within the travel. With ends at -2.4 and 2.4, an arc from
    // 2.35 to 2.4 becomes roughly 2.26 to 2.4.
    const auto middle = juce::jlimit (startAngle + minimum / 2.0f, endAngle - minimum / 2.0f, (lo + hi) / 2.0f);
    return { middle - minimum / 2.0f, middle + minimum / 2.0f };
}

bool KnobState::operator== (const KnobState& o) const
{
    const auto fields = [] (const KnobState& s)
    {
        // A field added to KnobState has to be added here as well, or states that differ in it
        // will compare as equal.
        return std::tie (s.position, s.startAngle, s.endAngle, s.origin, s.defaultPosition, s.atDefault, s.enabled, s.pressed,
                         s.hover, s.focused, s.hasModulation, s.readableModulation, s.bypassed, s.modDepth, s.modValue,
                         s.modColour, s.varyRange, s.varyLive, s.arcColour);
    };
    return fields (*this) == fields (o);
}

KnobRoleMetrics knobRoleMetrics (int role)
{
    // Any role other than 1 and 2 gets the default set, including negative or unknown ones.
    switch (role)
    {
        case 1:  return { 46.0f, 84.0f, 90.0f, 4.0f, 53.0f, 14.0f, 70.0f, 17.0f };
        case 2:  return { 34.0f, 64.0f, 76.0f, 3.0f, 40.0f, 14.0f, 58.0f, 16.0f };
        default: return { 60.0f, 112.0f, 104.0f, 4.0f, 67.0f, 14.0f, 84.0f, 17.0f };
    }
}

// A property that is present decides, even when it is false. Otherwise the range must reach past
// zero on both sides, so 0 to 1 is not bipolar.
bool isBipolar (const juce::Slider& slider)
{
    if (const auto* bipolar = slider.getProperties().getVarPointer (props::bipolar))
        return (bool) *bipolar;
    return slider.getMinimum() < 0.0 && slider.getMaximum() > 0.0;
}

KnobState knobStateOf (juce::Slider& slider, float position, float startAngle, float endAngle)
{
    const auto& p = slider.getProperties();
    // Forces a look without the mouse: 1 is hover, 2 pressed and 3 focused. The first two have no
    // effect on a disabled slider.
    const auto preview = (int) p.getWithDefault (props::knobPreviewState, 0);
    const auto lo = slider.getMinimum(), hi = slider.getMaximum();
    // Limits the value to the slider's range before converting it; the slider's own skew is taken
    // into account.
    const auto proportionOf = [&] (double v) { return (float) slider.valueToProportionOfLength (juce::jlimit (lo, hi, v)); };

    KnobState s;
    s.position = position;
    s.startAngle = startAngle;
    s.endAngle = endAngle;
    // A bipolar arc grows from zero, or from the end nearest to zero if the range excludes it. An
    // unskewed range of -12 to 12 gives 0.5; 20 to 100 marked as bipolar gives 0.
    s.origin = isBipolar (slider) ? proportionOf (lo > 0.0 ? lo : hi < 0.0 ? hi : 0.0) : 0.0f;
    s.defaultPosition = proportionOf (slider.getDoubleClickReturnValue());
    // The tolerance is a thousandth of the range plus half a step: 0.6 for a range of 0 to 100 in
    // steps of 1, and 0.1 without steps.
    s.atDefault = std::abs (slider.getValue() - slider.getDoubleClickReturnValue()) < (hi - lo) * 0.001 + slider.getInterval() * 0.5;
    s.enabled = slider.isEnabled();
    s.pressed = s.enabled && (slider.isMouseButtonDown() || preview == 2);
    // Pressed implies hover, so the highlight stays on during a drag.
    s.hover = s.enabled && (s.pressed || slider.isMouseOverOrDragging() || preview == 1);
    s.focused = showsFocusRing (slider) || preview == 3;
    // The property's presence is what counts: a depth of 0 still shows the modulation dot.
    s.hasModulation = p.contains (props::modDepth);
    if (s.hasModulation)
    {
        s.modDepth = (float) (double) p[props::modDepth];
        s.modValue = (float) (double) p[props::modValue];
        s.readableModulation = (bool) p.getWithDefault (props::readableModulation, false);
    }
    // Colours are stored as signed integers; the cast to unsigned brings back the same ARGB bits,
    // since opaque colours are negative as an int.
    s.modColour = p.contains (props::modColour) ? juce::Colour ((juce::uint32) (int) p[props::modColour]) : palette::sage;
    s.varyRange = (float) (double) p.getWithDefault (props::varyRange, 0.0);
    s.varyLive = (float) (double) p.getWithDefault (props::varyLive, 0.0);
    // Stays unset without the property, which leaves the colour to the role in drawValueArc.
    if (p.contains (props::arcColour))
        s.arcColour = juce::Colour ((juce::uint32) (int) p[props::arcColour]);
    s.bypassed = (bool) p.getWithDefault (props::bypassed, false);
    return s;
}

void paintKnob (juce::Graphics& g, juce::Rectangle<float> area, const KnobState& s, int role)
{
    const auto m = juce::jmin (area.getWidth(), area.getHeight());
    const auto d = m / 60.0f;
    // Areas of about 3 units or less are not painted at all.
    if (d <= 0.05f)
        return;

    const auto range = s.endAngle - s.startAngle;
    // The last member grows in whole steps as the knob reaches multiples of its role's diameter.
    // Below one diameter the floor gives 0 and a single device pixel is used.
    const Geometry k { area.getCentre(), d, m, range,
                       s.startAngle + range * s.position, s.startAngle + range * s.origin,
                       s.startAngle + range * s.defaultPosition,
                       juce::jmax (std::floor (m / knobRoleMetrics (role).diameter), physicalPixel (g)) };

    juce::Graphics::ScopedSaveState state (g);
    // Fades the finished knob as a whole; fading the layers one by one would let the lower ones
    // show through. The layer must be closed below, before the saved state is restored.
    if (! s.enabled)
        g.beginTransparencyLayer (0.45f);

    drawTicksAndDefault (g, k, s);
    drawWell (g, k);
    drawTrack (g, k, s);
    drawValueArc (g, k, s, role);
    drawVaryRing (g, k, s);
    drawModulation (g, k, s);
    // The cap covers the inner part of the well and its shadow, so it has to follow them, and the
    // pointer has to follow the cap.
    drawCachedCap (g, k, s.hover && s.enabled);
    drawPointer (g, k, s);
    drawFocus (g, k, s);

    if (! s.enabled)
        g.endTransparencyLayer();
}

} // namespace zt
