/*
 * Splits mouse input between the ordinary slider and an edit of the vary range. Alt at the press
 * picks the range edit, and the dragging flag then routes every drag and the release to it, even
 * if Alt is let go. Edits go out through the hooks and are mirrored into the component's
 * properties, while the timer callback picks up changes made elsewhere.
 */
#include "kit/VarySlider.h"

#include "kit/Properties.h"

#include <functional>

namespace zt
{

VarySlider::VarySlider() = default;

VarySlider::~VarySlider() = default;

juce::String VarySlider::getVaryText() const
{
    const auto range = getVaryRange != nullptr ? getVaryRange() : 0.0f;
    return juce::String::fromUTF8 ("Vary \xc2\xb1") + juce::String (juce::roundToInt (100.0f * range)) + " %";
}

void VarySlider::repaintWithParent()
{
    repaint();
    if (auto* parent = getParentComponent())
        parent->repaint();
}

void VarySlider::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isAltDown() && hasRangeHooks() && isEnabled())
    {
        dragging = true;
        // Range and pointer height at the press are kept, so each drag step is computed from the
        // start and clamping loses nothing.
        startRange = getVaryRange();
        startY = e.position.y;
        if (onGestureStart != nullptr)
            onGestureStart();
        repaint();
        return;
    }
    juce::Slider::mouseDown (e);
}

void VarySlider::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
    {
        const auto fine = e.mods.isShiftDown() ? 0.2f : 1.0f;
        // Dragging up widens the range. From 0.1, 40 pixels up adds 40 / 400 and gives 0.2, or
        // 0.12 with Shift held.
        const auto range = juce::jlimit (0.0f, 0.5f, (startY - e.position.y) / pixelsPerUnit * fine + startRange);
        setVaryRange (range);
        getProperties().set (props::varyRange, (double) range);
        repaintWithParent();
        return;
    }
    if (isEnabled())
        juce::Slider::mouseDrag (e);
}

void VarySlider::mouseUp (const juce::MouseEvent& e)
{
    if (dragging)
    {
        dragging = false;
        if (onGestureEnd != nullptr)
            onGestureEnd();
        repaintWithParent();
        return;
    }
    juce::Slider::mouseUp (e);
}

void VarySlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.mods.isAltDown() && hasRangeHooks())
    {
        // The reset is wrapped in its own start and end, like a drag.
        if (onGestureStart != nullptr)
            onGestureStart();
        setVaryRange (0.0f);
        getProperties().set (props::varyRange, 0.0);
        if (onGestureEnd != nullptr)
            onGestureEnd();
        repaint();
        return;
    }
    if (isEnabled())
        juce::Slider::mouseDoubleClick (e);
}

void VarySlider::timerCallback()
{
    if (! hasRangeHooks())
        return;

    const auto range = (double) getVaryRange();
    const auto live = getLive != nullptr ? (double) getLive() : 0.0;
    auto& stored = getProperties();
    // Exact comparison is enough, since the stored numbers are copies of earlier readings.
    const std::equal_to<double> same;
    if (! same (range, (double) stored.getWithDefault (props::varyRange, 0.0))
        || ! same (live, (double) stored.getWithDefault (props::varyLive, 0.0)))
    {
        stored.set (props::varyRange, range);
        stored.set (props::varyLive, live);
        repaint();
    }
}

} // namespace zt
