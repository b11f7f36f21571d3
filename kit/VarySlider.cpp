/*
 * Gives one slider two kinds of drag: a plain one changes the value through juce::Slider, an
 * Alt-drag changes the vary range through the owner's hooks. mouseDown picks the mode and keeps it
 * in dragging; mouseDrag and mouseUp follow that flag and not the Alt key, so letting go of Alt
 * midway does not switch modes. The range goes to the hook and to a component property, and
 * timerCallback refreshes the properties when the values change elsewhere.
 */
#include "kit/VarySlider.h"

#include "kit/Properties.h"

#include <functional>

namespace zt
{

VarySlider::VarySlider()
{
    // Ctrl (or Cmd) must not switch to JUCE's velocity mode: Shift is the one modifier that
    // changes a drag, and only its speed.
    setVelocityModeParameters (1.0, 1, 0.0, false);
}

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
        // This branch returns without calling the base class, so no value drag starts; mouseUp
        // skips the base class to match.
        dragging = true;
        startRange = getVaryRange();
        startY = e.position.y;
        if (onGestureStart != nullptr)
            onGestureStart();
        repaint();
        return;
    }
    lastDragPosition = fineDragPosition = e.position;
    juce::Slider::mouseDown (e);
}

juce::MouseEvent VarySlider::withFineMovement (const juce::MouseEvent& e)
{
    // The slider measures a drag from where it started; moving a point that travels a tenth as
    // far while Shift is held slows the drag without a jump when Shift is pressed or let go.
    const auto speed = e.mods.isShiftDown() ? fineDragSpeed : 1.0f;
    // For example, 50 pixels and then 50 more with Shift put the moving point at 55, and a further
    // 10 without Shift take it to 65.
    fineDragPosition += (e.position - lastDragPosition) * speed;
    lastDragPosition = e.position;
    return e.withNewPosition (fineDragPosition);
}

void VarySlider::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
    {
        const auto fine = e.mods.isShiftDown() ? 0.2f : 1.0f;
        // Dragging up raises the range, as y grows downwards: from 0.1, 40 pixels up give 0.2, or
        // 0.12 with Shift held.
        const auto range = juce::jlimit (0.0f, 0.5f, (startY - e.position.y) / pixelsPerUnit * fine + startRange);
        setVaryRange (range);
        getProperties().set (props::varyRange, (double) range);
        repaintWithParent();
        return;
    }
    if (isEnabled())
        juce::Slider::mouseDrag (withFineMovement (e));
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
        // The hooks bracket the reset as they do a drag, so the owner sees one complete gesture.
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

bool VarySlider::keyPressed (const juce::KeyPress& key)
{
    // juce::Slider::keyPressed is not called, so a key acts on the slider only through onKey.
    return onKey != nullptr && onKey (key);
}

// This class does not start the timer; its user must.
void VarySlider::timerCallback()
{
    if (! hasRangeHooks())
        return;

    const auto range = (double) getVaryRange();
    const auto live = getLive != nullptr ? (double) getLive() : 0.0;
    auto& stored = getProperties();
    // Exact comparison is enough: a float widened to double keeps its value, so unchanged hooks
    // cause no repaint.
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
