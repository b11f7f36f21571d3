/*
 * Draws one layer's sample box and decides when it has to be drawn again. The animation step
 * compares the layer's current data and name with those it last saw and asks for a repaint only on
 * a difference. Painting fetches both afresh, gathers what the picture depends on in Inputs and
 * hands that, with a drawing callback, to picture; the drag outline goes on top afterwards. The
 * callback ends with either the waveform or the empty-slot hint.
 */
#include "editor/LayerBox.h"

#include "kit/Fonts.h"
#include "kit/Painters.h"

#include <tuple>

namespace velunde
{

// boxActions goes to the base as a copy, not moved, because nameOf still reads its name
// afterwards.
LayerBox::LayerBox (VelundeProcessor& p, int layerIndex, zt::scope::WaveSource waveSource, Actions boxActions,
                    juce::Colour boxColour, juce::String text)
    : SampleBox (std::move (waveSource), boxActions, boxColour, std::move (text)),
      processor (p), layer (layerIndex), nameOf (boxActions.name)
{
}

void LayerBox::advance (double)
{
    const auto data = processor.getSources().getShownSourceData (layer);
    const auto name = nameOf != nullptr ? nameOf() : juce::String();
    if (data.get() == shownData && name == shownName)
        return;

    // Kept for comparison only: the raw pointer does not hold the sample alive, so nothing may
    // read through it.
    shownData = data.get();
    shownName = name;
    repaintAll();
}

bool LayerBox::Inputs::operator== (const Inputs& o) const
{
    // By owner: a new sample is never taken for the old one, even at the old one's address.
    const auto sameData = ! data.owner_before (o.data) && ! o.data.owner_before (data);
    return sameData && std::tie (unit, colour, name, placeholder) == std::tie (o.unit, o.colour, o.name, o.placeholder);
}

void LayerBox::paint (juce::Graphics& g)
{
    const auto data = processor.getSources().getShownSourceData (layer);
    // The local data keeps the sample alive while it is drawn; Inputs refers to it weakly, so
    // remembered inputs do not prolong its life.
    const Inputs inputs { unit(), colour, nameOf != nullptr ? nameOf() : juce::String(), placeholder, data };
    picture.paint (g, getLocalBounds(), inputs, [&] (juce::Graphics& target) { paintBox (target, inputs, data.get()); });
    paintDragOutline (g, inputs.unit);
}

void LayerBox::paintBox (juce::Graphics& g, const Inputs& inputs, const ambient::SampleData* data) const
{
    const auto u = inputs.unit;
    const auto w = (float) getWidth(), h = (float) getHeight();
    zt::drawScreenWell (g, getLocalBounds().toFloat(), u);

    g.setColour (inputs.colour);
    g.fillEllipse (juce::Rectangle<float> (5.0f * u, 5.0f * u).withCentre ({ 9.0f * u, 11.0f * u }));

    // Never below a readable size, however small the window.
    g.setFont (zt::fontToDraw (zt::uiFont (juce::jmax (11.0f * u, 9.0f)), inputs.name));
    g.setColour (juce::Colour (0xffd0bfa6));
    // At u = 1 and w = 200 the name runs from 16 to 154, leaving 46 units free on the right; a
    // very narrow box gives width 0 instead of a negative one.
    g.drawText (inputs.name,
                juce::Rectangle<float> (16.0f * u, 2.0f * u, juce::jmax (0.0f, juce::jmax (0.0f, w - 12.0f * u) - 50.0f * u), 18.0f * u),
                juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (0xfff3e7d8).withAlpha ((juce::uint8) 0x0f));
    g.fillRect (4.0f * u, 20.0f * u, w - 8.0f * u, juce::jmax (0.5f * u, 1.0f));

    const juce::Rectangle<float> area { 3.0f * u, 22.0f * u, juce::jmax (0.0f, w - 6.0f * u), juce::jmax (0.0f, h - 6.0f * u - 22.0f * u) };
    if (data != nullptr && ! data->overview.empty())
        paintPeaks (g, *data, area, u);
    else
        zt::drawEmptySlotHint (g, area, inputs.placeholder, u);
}

void LayerBox::paintPeaks (juce::Graphics& g, const ambient::SampleData& data, juce::Rectangle<float> area, float u) const
{
    const auto& table = data.overview;
    const auto n = (int) table.size();
    // Heights are scaled to the loudest entry. Starting from 1e-6 instead of 0 keeps the divisions
    // below defined for a silent sample.
    float m = 1.0e-6f;
    for (const auto& [low, high] : table)
        m = juce::jmax (m, std::abs (low), std::abs (high));

    const auto middle = area.getY() + area.getHeight() / 2.0f, k = 0.47f * area.getHeight();
    const auto step = juce::jmax (2.0f * u, 2.0f), barWidth = juce::jmax (u, 1.0f), least = u / 2.0f;
    juce::RectangleList<float> full, inner, core;
    for (float x = area.getX(); x < area.getRight(); x += step)
    {
        // A bar reads a single table entry: with 1000 entries over a width of 100, the bar 50 in
        // shows entry 500.
        const auto i = juce::jlimit (0, n - 1, (int) ((x - area.getX()) / juce::jmax (area.getWidth(), 1.0f) * (float) n));
        const auto up = juce::jmax (table[(size_t) i].second / m * k, least);
        const auto down = juce::jmax (-table[(size_t) i].first / m * k, least);
        const auto left = std::floor (x);
        const auto bar = [&] (juce::RectangleList<float>& list, float fraction)
        {
            const auto a = juce::jmax (up * fraction, least), b = juce::jmax (down * fraction, least);
            list.addWithoutMerging ({ left, middle - a, barWidth, a + b });
        };
        bar (full, 1.0f);
        // The three translucent lists share one middle line, so their colours build up towards it.
        bar (inner, 0.58f);
        bar (core, 0.24f);
    }

    g.setColour (colour.withAlpha ((juce::uint8) 0x21));
    g.fillRectList (full);
    g.setColour (colour.withAlpha ((juce::uint8) 0x4c));
    g.fillRectList (inner);
    g.setColour (colour.interpolatedWith (juce::Colour (0xfff3e7d8), 0.25f).withAlpha ((juce::uint8) 0xa8));
    g.fillRectList (core);

    g.setColour (colour.withAlpha ((juce::uint8) 0x1f));
    const auto line = juce::jmax (u / 2.0f, 1.0f);
    g.fillRect (area.getX(), middle - line / 2.0f, area.getWidth(), line);
}

} // namespace velunde
