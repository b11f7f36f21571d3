/*
 * Draws peaks as mirrored bars with an outline, one lane beside the next, and lets the mouse move
 * the two ends of a region. Painting pulls fresh peaks from the source for each lane. A press
 * picks a handle, drags write the region back through the source, and release ends the gesture;
 * dragHandle carries the choice between them. The region itself is not stored here but read from
 * the source when needed.
 */
#include "kit/scope/Wave.h"

#include "kit/Painters.h"
#include "kit/Palette.h"

namespace zt::scope
{

Wave::Wave (WaveSource waveSource, juce::Colour waveColour)
    : source (std::move (waveSource)), colour (waveColour)
{
}

int Wave::lanes() const
{
    return source.laneCount != nullptr ? juce::jmax (1, source.laneCount()) : 1;
}

void Wave::paint (juce::Graphics& g)
{
    const auto u = unit();
    drawScreenWell (g, getLocalBounds().toFloat(), u);

    const auto inner = getLocalBounds().toFloat().reduced (3.0f * u);
    const auto n = lanes();
    for (int lane = 0; lane < n; ++lane)
    {
        const auto width = inner.getWidth() / (float) n;
        paintLane (g, inner.withX (inner.getX() + width * (float) lane).withWidth (width), lane, u);
    }
}

void Wave::paintLane (juce::Graphics& g, juce::Rectangle<float> lane, int index, float u)
{
    if (source.peaks == nullptr)
        return;

    // Asks for about one peak per unit of width: a lane 404 wide at u = 2 gives (404 - 8) / 2 =
    // 198. The buffer is zeroed first, so values the source leaves unwritten draw as silence.
    const auto count = juce::jmax (2, juce::roundToInt ((lane.getWidth() - 4.0f * u) / u));
    peakBuffer.assign ((size_t) count, 0.0f);
    source.peaks (index, peakBuffer.data(), count);

    const auto current = source.currentLane != nullptr ? source.currentLane() : -1;
    const auto opacity = (current >= 0 && current != index) ? 0.55f : 1.0f;
    const auto tone = colour.interpolatedWith (juce::Colour (0xfff3e7d8), 0.45f);

    const auto middle = lane.getCentreY(), h = lane.getHeight();
    const auto step = juce::jmax (2.0f * u, 2.0f), barWidth = juce::jmax (u, 1.0f);
    juce::Path outline;
    juce::RectangleList<float> bars;
    for (float x = lane.getX(); x < lane.getRight(); x += step)
    {
        const auto i = juce::jlimit (0, count - 1, (int) ((x - lane.getX()) / lane.getWidth() * (float) count));
        const auto v = juce::jlimit (0.0f, 1.0f, peakBuffer[(size_t) i]);
        // A full peak covers 92 % of the lane height, and silence still leaves a bar u high.
        const auto barHeight = juce::jmax (2.0f * 0.46f * v * h, u);
        bars.addWithoutMerging ({ x, middle - barHeight / 2.0f, barWidth, barHeight });
        const auto y = 0.45f * v * h;
        if (x == lane.getX())
            outline.startNewSubPath (x, middle - y);
        else
            outline.lineTo (x, middle - y);
    }
    // Returns from right to left below the middle, so the outline is one continuous path.
    for (float x = lane.getRight() - step; x >= lane.getX(); x -= step)
    {
        const auto i = juce::jlimit (0, count - 1, (int) ((x - lane.getX()) / lane.getWidth() * (float) count));
        outline.lineTo (x, middle + 0.45f * juce::jlimit (0.0f, 1.0f, peakBuffer[(size_t) i]) * h);
    }

    g.setGradientFill ({ tone.withAlpha (0.75f * opacity), 0.0f, middle - 0.5f * h,
                         tone.withAlpha (0.35f * opacity), 0.0f, middle, true });
    g.fillRectList (bars);
    g.setColour (tone.withAlpha (0.5f * opacity));
    g.strokePath (outline.createPathWithRoundedCorners (u), juce::PathStrokeType (juce::jmax (0.75f * u, 1.0f)));
}

void Wave::mouseDown (const juce::MouseEvent& e)
{
    if (source.region == nullptr || source.setRegion == nullptr)
        return;
    if (source.hitTest != nullptr && ! source.hitTest (e.position))
        return;

    const auto u = unit();
    const auto span = (float) getWidth() - 6.0f * u;
    const auto [start, end] = source.region();
    const auto toStart = std::abs (e.position.x - (3.0f * u + start * span));
    const auto toEnd = std::abs (e.position.x - (3.0f * u + end * span));

    // A tie goes to the end handle, so a region with both ends together can be opened to the
    // right.
    const auto handle = toEnd <= toStart ? 1 : 0;
    if (juce::jmin (toStart, toEnd) > 10.0f * u)
        return;

    // The handle is set before the callback and the first move, since dragTo chooses the end to
    // change by it.
    dragHandle = handle;
    if (source.dragStarted != nullptr)
        source.dragStarted (handle);
    dragTo (e.position.x);
}

void Wave::mouseDrag (const juce::MouseEvent& e)
{
    if (dragHandle >= 0)
        dragTo (e.position.x);
}

void Wave::mouseUp (const juce::MouseEvent&)
{
    if (dragHandle < 0)
        return;
    // Reported before the reset, so getDraggedHandle still names the handle during the callback.
    if (source.dragEnded != nullptr)
        source.dragEnded (dragHandle);
    dragHandle = -1;
}

void Wave::dragTo (float x)
{
    const auto u = unit();
    const auto f = juce::jlimit (0.0f, 1.0f, (x - 3.0f * u) / juce::jmax ((float) getWidth() - 6.0f * u, 1.0f));
    // Relies on mouseDown having checked region and setRegion. The ends stop at each other instead
    // of crossing: with 0.2 and 0.5, dragging the end to 0.1 leaves it at 0.2.
    auto [start, end] = source.region();
    if (dragHandle == 1)
        end = juce::jmax (start, f);
    else
        start = juce::jmin (end, f);
    source.setRegion (start, end);
    repaintAll();
}

} // namespace zt::scope
