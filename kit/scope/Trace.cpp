/*
 * Polls a function for readings, keeps them in a ring with their arrival times, and draws them as
 * lines that slide left with age. Each advance moves the clock before it samples, so a line
 * scrolls on even when no new reading comes. Painting reads the ring and changes nothing.
 */
#include "kit/scope/Trace.h"

#include "kit/Painters.h"
#include "kit/Palette.h"
#include "kit/scope/GlowStroke.h"

namespace zt::scope
{

Trace::Trace (SampleFunction sampleFunction, juce::Colour lineColour)
    : colour (lineColour), sample (std::move (sampleFunction))
{
}

bool Trace::takeSample (double dt)
{
    clock += dt;
    phase += dt;
    sinceSample += dt;

    if (sample == nullptr)
        return false;

    // The function is handed the time since the last stored reading, because phase returns to zero
    // when one is stored.
    auto s = sample (phase);
    if (s.serial <= 0 || s.serial == lastSerial)
        return false;

    lastSerial = s.serial;
    phase = sinceSample = 0.0;
    lastActive = s.active;

    auto& entry = ring[(size_t) writePosition];
    entry.value = juce::jlimit (-1.0f, 1.0f, s.value);
    entry.time = clock;
    entry.extra.resize (s.extra.size());
    for (size_t i = 0; i < s.extra.size(); ++i)
        entry.extra[i] = juce::jlimit (-1.0f, 1.0f, s.extra[i]);

    writePosition = (writePosition + 1) % capacity;
    count = juce::jmin (count + 1, capacity);
    return true;
}

void Trace::advance (double dt)
{
    takeSample (dt);
    repaintAll();
}

size_t Trace::longestEntry() const
{
    size_t lines = count > 0 ? 1 : 0;
    // Slots fill from 0 upward, so the first count slots are the used ones both before and after
    // the ring wraps.
    for (int i = 0; i < count; ++i)
        lines = juce::jmax (lines, ring[(size_t) i].extra.size() + 1);
    return lines;
}

juce::Path Trace::linePath (int valueIndex, juce::Rectangle<float> inner) const
{
    juce::Path path;
    bool started = false;
    const auto middle = inner.getCentreY();
    for (int i = 0; i < count; ++i)
    {
        // Walks from oldest to newest. With the ring full and writePosition 5, i = 0 gives slot 5,
        // the next to be overwritten; adding capacity keeps the index from going negative.
        const auto& entry = ring[(size_t) ((writePosition - count + i + capacity) % capacity)];
        const auto age = clock - entry.time;
        if (age >= visibleSeconds)
            continue;
        if (valueIndex > 0 && (size_t) valueIndex > entry.extra.size())
            continue;

        const auto v = valueIndex == 0 ? entry.value : entry.extra[(size_t) valueIndex - 1];
        // Age 0 sits on the right edge, 0.5 s a quarter of the width to its left, and 2 s would
        // reach the left edge.
        const juce::Point<float> point { inner.getRight() - (float) (age * 0.5) * inner.getWidth(),
                                         middle - inner.getHeight() * v * 0.46f };
        if (std::exchange (started, true))
            path.lineTo (point);
        else
            path.startNewSubPath (point);
    }
    return path;
}

void Trace::paint (juce::Graphics& g)
{
    const auto u = unit();
    const auto bounds = getLocalBounds().toFloat();
    drawScreenWell (g, bounds, u);

    const auto inner = bounds.reduced (4.0f * u);
    g.setColour (juce::Colour (0xffa29684).withAlpha ((juce::uint8) 0x2e));
    g.fillRect (inner.getX(), std::round (inner.getCentreY()), inner.getWidth(), 1.0f);

    // Full brightness lasts 0.1 s after an active reading; otherwise the lines are dimmed to about
    // 45 %.
    const auto alpha = (sinceSample < 0.1 && lastActive) ? 1.0f : 115.0f / 255.0f;
    const auto lines = longestEntry();
    for (size_t k = 0; k < lines; ++k)
    {
        const auto lineColour = k == 0 ? colour : sectionColour ((int) (k % 6));
        strokeWithGlow (g, linePath ((int) k, inner), lineColour.withAlpha (alpha), u);
    }
}

} // namespace zt::scope
