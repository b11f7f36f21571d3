/*
 * Draws the fixed picture of a computed layout, from section panels up to captions. Geometry stays
 * in design units until it is multiplied by the scale for drawing. Dividers need to know which
 * bands and controls a section holds, and this is worked out on each paint by testing whether a
 * centre lies inside the cell.
 */
#include "kit/layout/Layout.h"

#include "kit/Fonts.h"
#include "kit/Painters.h"
#include "kit/Palette.h"

#include <algorithm>
#include <cmath>

namespace zt::layout
{

namespace
{

juce::Rectangle<float> scaled (juce::Rectangle<float> r, float scale)
{
    return { r.getX() * scale, r.getY() * scale, r.getWidth() * scale, r.getHeight() * scale };
}

void paintSections (const Result& layout, juce::Graphics& g, float scale)
{
    for (auto& cell : layout.cells)
    {
        const auto bounds = scaled (cell.bounds(), scale);
        drawPanel (g, bounds, {}, scale);

        // A dice button in the header costs the title 22 units: a cell 100 wide leaves 100 - 24 -
        // 22 = 54. The clamp keeps a very narrow cell from giving a negative width.
        const auto diceRoom = cell.diceId.isNotEmpty() ? 22.0f : 0.0f;
        const juce::Rectangle<float> titleArea { (cell.x + 12.0f) * scale, cell.y * scale,
                                                 juce::jmax (0.0f, cell.w - 24.0f - diceRoom) * scale, 24.0f * scale };
        drawSectionCaption (g, titleArea, cell.title, scale, juce::Justification::centredLeft, 1);
    }
}

/** The area a band's own controls cover inside a cell; the band tab when it has none. */
juce::Rectangle<float> bandExtent (const Result& layout, const SectionCell& cell, const BandHeader& band)
{
    // Position alone would take in every band of the cell, so the band colour has to match too.
    juce::Rectangle<float> extent;
    for (auto& p : layout.placements)
        if (p.colour == band.colour && cell.bounds().contains (p.bounds().getCentre()))
            extent = extent.isEmpty() ? p.bounds() : extent.getUnion (p.bounds());
    return extent.isEmpty() ? band.bounds() : extent;
}

void paintBandDividers (const Result& layout, juce::Graphics& g, float scale)
{
    for (auto& cell : layout.cells)
    {
        std::vector<const BandHeader*> bands;
        for (auto& band : layout.bandHeaders)
            if (cell.bounds().contains (band.bounds().getCentre()))
                bands.push_back (&band);

        // The loop below pairs neighbours in the vector, which are neighbours on screen only once
        // sorted by x.
        std::sort (bands.begin(), bands.end(), [] (auto* a, auto* b) { return a->x < b->x; });

        for (size_t i = 0; i + 1 < bands.size(); ++i)
        {
            const auto& left = *bands[i];
            const auto& right = *bands[i + 1];
            // Tabs more than one unit apart in height belong to different rows and get no divider.
            if (std::abs (left.y - right.y) > 1.0f)
                continue;

            const auto l = bandExtent (layout, cell, left);
            const auto r = bandExtent (layout, cell, right);
            // Controls ending at 100 and starting at 110 put the line at 105. If the controls
            // overlap, the middle between the two tabs is used instead.
            const auto x = l.getRight() <= r.getX() ? (l.getRight() + r.getX()) / 2.0f
                                                    : (left.bounds().getRight() + right.x) / 2.0f;

            const auto top = (left.y + left.h + 14.0f) * scale;
            const auto bottom = (cell.y + cell.h - 22.0f) * scale;
            const auto width = juce::jmax (0.75f * scale, 1.0f);
            const auto p = std::round (x * scale);

            g.setColour (juce::Colour (0x802d2e33));
            g.fillRect (juce::Rectangle<float> (p - scale / 2.0f, top, width, bottom - top));
            g.setColour (juce::Colour (0x0fffffff));
            g.fillRect (juce::Rectangle<float> (p + scale / 2.0f, top, width, bottom - top));
        }
    }
}

} // namespace

void paintLayout (const Result& layout, juce::Graphics& g, float scale,
                  const std::function<bool (const BandHeader&)>& isBandActive)
{
    paintSections (layout, g, scale);
    paintBandDividers (layout, g, scale);

    for (auto& band : layout.bandHeaders)
    {
        // An empty function is tested first because calling it would throw.
        const auto active = isBandActive == nullptr || isBandActive (band);
        drawBandTab (g, scaled (band.bounds(), scale), (band.rounded ? 8.0f : 5.0f) * scale, sectionColour (band.colour),
                     active, band.title, uiMediumFont (12.0f * scale), scale);
    }

    g.setFont (uiFont (12.0f * scale));
    g.setColour (juce::Colour (0xffd0bfa6));
    for (auto& caption : layout.captions)
        g.drawText (caption.text, scaled (caption.bounds(), scale), juce::Justification::centred, false);
}

} // namespace zt::layout
