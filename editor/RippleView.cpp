/*
 * Shows played notes as rings spreading over a water surface whose glow follows the output level.
 * Each animation step turns new notes into drops, moves the glow, ages the drops while there is
 * sound and looks for a change in the held notes; a repaint is asked for only if something
 * changed. Painting copies a kept background into a software image, adds water, rings, drop points
 * and held notes in that order, and draws the result to the screen.
 */
#include "editor/RippleView.h"

#include "kit/Backdrop.h"
#include "kit/Fonts.h"
#include "kit/Help.h"
#include "kit/Painters.h"

namespace velunde
{

namespace
{
const juce::Colour green { 0xff8fb88d }, ringWhite { 0xfff3e7d8 }, heldOrange { 0xffe6a56e }, labelGrey { 0xffa09689 };

// core is the diameter of the bright dot, while radius is the true radius of the halo around it.
// The dot reaches full opacity at an intensity of about 0.91.
void glowPoint (juce::Graphics& g, juce::Point<float> c, float core, float radius, juce::Colour k, float intensity)
{
    g.setGradientFill ({ k.withAlpha (juce::jlimit (0.0f, 1.0f, 0.45f * intensity)), c,
                         k.withAlpha (0.0f), c.translated (radius, 0.0f), true });
    g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (c));
    g.setColour (k.interpolatedWith (ringWhite, 0.5f).withAlpha (juce::jlimit (0.0f, 1.0f, 1.1f * intensity)));
    g.fillEllipse (juce::Rectangle<float> (core, core).withCentre (c));
}

// Both images must have the same size and pixel format, as the loop takes its bounds from the
// source alone. Copying line by line allows their line strides to differ.
void copyPixels (const juce::Image& from, const juce::Image& to)
{
    const juce::Image::BitmapData source (from, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dest (to, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < source.height; ++y)
        std::memcpy (dest.getLinePointer (y), source.getLinePointer (y), (size_t) (source.width * source.pixelStride));
}

bool isHeld (const std::array<juce::uint64, 2>& held, int note)
{
    // Notes 0 to 127 are spread over two words: note 60 is bit 60 of the first, note 64 is bit 0
    // of the second.
    return ((held[(size_t) (note / 64)] >> (note % 64)) & 1u) != 0;
}

float brightness (float p, float strength)
{
    // p must not exceed 1, or pow would get a negative base and return NaN; callers clamp it. A
    // new drop of strength 1 starts at 1.0, one of strength 0.15 at about 0.45.
    return juce::jlimit (0.0f, 1.0f, std::pow (1.0f - p, 0.7f) * (0.65f * strength + 0.35f));
}
} // namespace

RippleView::RippleView (VelundeProcessor& p)
    : Trace ([] (double) { return zt::scope::Sample {}; }, green),
      processor (p),
      sizeValue (p.getParameterTree().getRawParameterValue ("size"))
{
    // takeNotes stops adding at maxDrops, so with this reserve a push_back does not reallocate.
    drops.reserve (maxDrops);
    zt::setHelp (*this, "Abyss", "Each note falls at its pitch and spreads over the Abyss decay; brighter = harder. "
                                 "The depth glows with the real output; lit points are the held notes");
}

float RippleView::lifetime (float size) noexcept
{
    const auto s = juce::jlimit (0.0f, 100.0f, size) / 100.0f;
    // Seconds a drop lives: 2 at size 0, 5.5 at size 50 and 16 at size 100.
    return 2.0f + 14.0f * s * s;
}

//==============================================================================
void RippleView::advance (double dt)
{
    bool changed = takeNotes();
    const auto [left, right] = processor.takePeaks();
    const auto level = juce::jmax (left, right);
    // The call stands left of the || here and below, so an earlier change cannot short-circuit it
    // away.
    changed = followOutput (level, dt) || changed;
    // In silence the drops keep their age, so the rings stand still until sound returns.
    if (level > 1.0e-6f)
        changed = ageDrops (dt) || changed;
    changed = followHeldNotes() || changed;

    if (changed)
        repaintAll();
}

bool RippleView::takeNotes()
{
    bool added = false;
    for (const auto& event : processor.takeNoteEvents())
    {
        // Note-offs make no drop, and once the list is full new notes are left out until old drops
        // expire.
        if (! event.on || (int) drops.size() >= maxDrops)
            continue;
        drops.push_back ({ event.note, juce::jlimit (0.15f, 1.0f, event.velocity), 0.0f });
        added = true;
    }
    return added;
}

bool RippleView::followOutput (float level, double dt)
{
    // Rises at once and falls exponentially: from 1.0 towards silence, a step of 0.1 s gives 0.75.
    // The limit of 1 keeps a long step from overshooting the level.
    auto next = level > glow ? level : glow + (float) juce::jmin (2.5 * dt, 1.0) * (level - glow);
    // Tiny moves are not stored, so a fading glow comes to rest instead of causing repaints
    // without end.
    if (std::abs (next - glow) <= 1.0e-5f)
        return false;
    glow = next < 1.0e-5f ? 0.0f : next;
    return true;
}

bool RippleView::ageDrops (double dt)
{
    if (drops.empty())
        return false;

    // Read anew at each step, so lowering the size shortens the life of existing drops too: one
    // aged 6 s goes at once when size drops from 100 to 50.
    const auto life = lifetime (sizeValue != nullptr ? sizeValue->load() : 0.0f);
    for (auto& d : drops)
        d.age += (float) dt;
    drops.erase (std::remove_if (drops.begin(), drops.end(), [life] (const Drop& d) { return d.age >= life; }), drops.end());
    return true;
}

bool RippleView::followHeldNotes()
{
    const auto held = processor.getActiveNotes();
    juce::uint32 h = 0;
    // The hash depends on which notes are held: 60 alone gives 61, 60 with 64 gives 61 * 31 + 65 =
    // 1956, and none gives 0. Unsigned arithmetic makes the overflow well defined.
    for (int n = lowestNote; n <= highestNote; ++n)
        if (isHeld (held, n))
            h = h * 31u + (juce::uint32) (n + 1);

    if ((int) h == heldHash)
        return false;
    heldHash = (int) h;
    return true;
}

//==============================================================================
juce::Rectangle<float> RippleView::innerArea() const
{
    const auto u = unit();
    return getLocalBounds().toFloat().reduced (8.0f * u, 4.0f * u);
}

float RippleView::surfaceY() const
{
    const auto area = innerArea();
    return area.getY() + 0.45f * area.getHeight();
}

float RippleView::noteX (int note) const
{
    const auto area = innerArea();
    // Notes outside the range sit at its ends. The 72 must equal highestNote - lowestNote for the
    // top note to land on the right edge.
    return area.getX() + (float) (juce::jlimit (lowestNote, highestNote, note) - lowestNote) * area.getWidth() / 72.0f;
}

void RippleView::paint (juce::Graphics& g)
{
    const auto u = unit();
    const auto pixelScale = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto physical = (getLocalBounds().toFloat() * pixelScale).getSmallestIntegerContainer();
    // The costly static part is redrawn only when the size in physical pixels changes. frame is
    // replaced along with it, so the two always match for copyPixels.
    if (physical != backgroundSize || ! background.isValid())
    {
        backgroundSize = physical;
        const auto w = juce::jmax (1, physical.getWidth()), h = juce::jmax (1, physical.getHeight());
        background = juce::Image (juce::Image::ARGB, w, h, true);
        juce::Graphics bg (background);
        bg.addTransform (juce::AffineTransform::scale (pixelScale));
        paintBackground (bg, u);
        // Software pixels, as the rings are written into them directly.
        frame = juce::Image (juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
    }

    // Overwrites the whole previous frame, which is why frame can be created without clearing.
    copyPixels (background, frame);
    {
        juce::Graphics fg (frame);
        fg.addTransform (juce::AffineTransform::scale (pixelScale));
        paintWater (fg);
        const auto life = lifetime (sizeValue != nullptr ? sizeValue->load() : 0.0f);
        // Straight into the frame's pixels: JUCE's stroked path of a flat ellipse costs far more.
        strokeRings (u, life, pixelScale);
        paintDropPoints (fg, u, life);
        paintHeldNotes (fg, u);
    }
    // Undoes the pixel scale, so the image covers the view's logical size again.
    g.drawImageTransformed (frame, juce::AffineTransform::scale (1.0f / pixelScale));
}

void RippleView::paintWater (juce::Graphics& g) const
{
    const auto area = innerArea();
    const auto ys = surfaceY();
    // The alpha runs from 0.08 to 0.38 and is at its highest from a glow of 0.4 on.
    const auto a = 0.08f + 0.3f * juce::jlimit (0.0f, 1.0f, 2.5f * glow);
    // The gradient ends below the view, so about half of the surface alpha is still left at the
    // bottom edge.
    g.setGradientFill ({ green.withAlpha (a), 0.0f, ys, green.withAlpha (0.0f), 0.0f, area.getBottom() + 0.6f * area.getHeight(), false });
    g.fillRect (area.withTop (ys));
}

void RippleView::paintBackground (juce::Graphics& g, float u) const
{
    const auto bounds = getLocalBounds().toFloat();
    zt::drawScreenWell (g, bounds, u);

    {
        juce::Graphics::ScopedSaveState state (g);
        const auto clip = bounds.reduced (2.0f * u);
        g.reduceClipRegion (clip.getSmallestIntegerContainer());
        g.setOpacity (0.3f);
        // Asked at the context's physical pixels, as a 2x display would otherwise get a soft,
        // resampled-up picture.
        const auto pixels = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
        g.drawImage (zt::getBackdrop (juce::roundToInt (clip.getWidth() * pixels), juce::roundToInt (clip.getHeight() * pixels)), clip);
        g.setOpacity (1.0f);
        // The radius reaches from the centre to a corner, so the darkening grows from about 15% to
        // 85% there.
        g.setGradientFill ({ juce::Colours::black.withAlpha ((juce::uint8) 0x26), clip.getCentre(),
                             juce::Colours::black.withAlpha ((juce::uint8) 0xd9), clip.getTopLeft(), true });
        g.fillRect (clip);
    }

    const auto area = innerArea();
    const auto ys = surfaceY();
    juce::ColourGradient water { green.withAlpha (0.05f), 0.0f, area.getY(), green.withAlpha (0.05f), 0.0f, ys, false };
    // The band is brightest halfway between the top and the surface; below the surface the end
    // colour of 0.05 carries on.
    water.addColour (0.5, green.withAlpha (0.35f));
    g.setGradientFill (water);
    g.fillRect (area);
    g.fillRect (area.getX(), ys - u / 2.0f, area.getWidth(), juce::jmax (u, 1.0f));

    paintTicksAndNames (g, u);
}

void RippleView::paintTicksAndNames (juce::Graphics& g, float u) const
{
    const auto ys = surfaceY();
    for (int n = lowestNote; n <= highestNote; n += 12)
    {
        const auto middle = n == 60;
        g.setColour (ringWhite.withAlpha (middle ? 0.32f : 0.12f));
        g.fillRect (noteX (n) - u / 2.0f, middle ? ys - 3.0f * u : ys + 2.0f * u, juce::jmax (0.75f * u, 1.0f), middle ? 9.0f * u : 3.0f * u);
    }

    g.setFont (zt::uiFont (juce::jmax (10.0f * u, 8.0f)));
    g.setColour (labelGrey.withAlpha (0.75f));
    // Centres the 11-unit text row 13 units below the surface.
    const auto top = ys + 13.0f * u - 5.5f * u;
    const auto name = [] (int n) { return juce::MidiMessage::getMidiNoteName (n, true, true, 3); };
    // The outer names are aligned inwards from their ticks so that they stay inside the area; only
    // the middle one is centred.
    g.drawText (name (24), juce::Rectangle<float> (noteX (24), top, 24.0f * u, 11.0f * u), juce::Justification::centredLeft, false);
    g.drawText (name (60), juce::Rectangle<float> (noteX (60) - 12.0f * u, top, 24.0f * u, 11.0f * u), juce::Justification::centred, false);
    g.drawText (name (96), juce::Rectangle<float> (noteX (96) - 24.0f * u, top, 24.0f * u, 11.0f * u), juce::Justification::centredRight, false);
}

void RippleView::strokeRings (float u, float life, float pixelScale)
{
    // Writing pixels bypasses the transform of the Graphics, so positions, radii and thicknesses
    // are multiplied by pixelScale here.
    const juce::Image::BitmapData pixels (frame, juce::Image::BitmapData::readWrite);
    const auto ys = surfaceY() * pixelScale;
    const auto width = innerArea().getWidth();
    for (const auto& d : drops)
    {
        const auto p = juce::jlimit (0.0f, 1.0f, d.age / life);
        const auto s = (1.0f - p) * (1.0f - p) * d.strength;
        // The square root makes a ring spread fast at first: at width 400, u = 1 and scale 1, the
        // radius is 35 at a quarter of its life and 67 at the end.
        const auto r = (std::sqrt (p) * 0.16f * width + 3.0f * u) * pixelScale;
        const auto tone = green.interpolatedWith (ringWhite, 0.3f * (1.0f - p));
        const juce::Point<float> centre { noteX (d.note) * pixelScale, ys };
        const auto stroke = [&] (float k, float weight)
        {
            for (const auto& [alpha, thickness] : { std::pair { 0.1f, 2.5f * u }, std::pair { 0.55f, juce::jmax (0.9f * u, 1.0f) } })
            {
                // A faded ring's colour can round to nothing; stroking it would change no pixel.
                const auto shade = tone.withAlpha (alpha * s * weight);
                if (! shade.isTransparent())
                    ringStroke.stroke (pixels, centre, r * k, 0.31f * r * k, thickness * pixelScale, shade);
            }
        };
        stroke (1.0f, 1.0f);
        // The inner ring starts at half weight and reaches zero exactly at half the life, so it
        // vanishes without a jump.
        if (p <= 0.5f)
            stroke (0.6f, (1.0f - 2.0f * p) * 0.5f);
    }
}

void RippleView::paintDropPoints (juce::Graphics& g, float u, float life) const
{
    const auto ys = surfaceY();
    for (const auto& d : drops)
    {
        const auto p = juce::jlimit (0.0f, 1.0f, d.age / life);
        const juce::Point<float> c { noteX (d.note), ys };
        // The factor 1 - 4p brings the halo to zero at the same quarter where it stops being
        // drawn.
        if (p < 0.25f)
            glowPoint (g, c, 2.5f * u, 7.0f * u, green, (1.0f - 4.0f * p) * brightness (p, d.strength));
        g.setColour (green.interpolatedWith (ringWhite, 0.65f).withAlpha (brightness (p, d.strength)));
        g.fillEllipse (juce::Rectangle<float> (2.2f * u, 2.2f * u).withCentre (c));
    }
}

void RippleView::paintHeldNotes (juce::Graphics& g, float u) const
{
    const auto held = processor.getActiveNotes();
    for (int n = lowestNote; n <= highestNote; ++n)
        if (isHeld (held, n))
            glowPoint (g, { noteX (n), surfaceY() }, 3.0f * u, 6.0f * u, heldOrange, 0.9f);
}

} // namespace velunde
