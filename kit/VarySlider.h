#pragma once

#include "kit/KnobPicture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zt
{

/** The slider of every knob. Alt-drag edits the parameter's vary range (the random
    per-note spread) instead of its value; the range and the last applied offset are
    mirrored into ztVaryRange / ztVaryLive so the knob painter can show them. */
class VarySlider : public juce::Slider, public juce::Timer
{
public:
    VarySlider();
    ~VarySlider() override;

    /** The vary range as a fraction 0..0.5 of the parameter's range. Named apart from
        juce::Slider::getRange / setRange, which they would otherwise hide. */
    std::function<float()> getVaryRange;
    std::function<void (float)> setVaryRange;
    std::function<void()> onGestureStart, onGestureEnd;
    /** The last applied vary offset, -1..1 of the range. */
    std::function<float()> getLive;

    /** How much slower a value drag goes while Shift is held. */
    static constexpr float fineDragSpeed = 0.1f;

    /** Pixels of vertical drag that span the whole 0..1 scale. */
    static constexpr float pixelsPerUnit = 400.0f;

    /** "Vary ±25 %" for a range of 0.25. */
    juce::String getVaryText() const;

    bool isEditingVary() const noexcept { return dragging; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    /** Handles the keys the owner understands; without it, or when it declines, the key goes
        on to the parents (undo shortcuts, Tab). */
    std::function<bool (const juce::KeyPress&)> onKey;
    bool keyPressed (const juce::KeyPress&) override;

    /** Copies the hooks' range and live offset into the properties, repainting on change. */
    void timerCallback() override;

    /** The knob as last painted, for the look and feel to copy while nothing in it changes. */
    KnobPicture picture;

private:
    bool hasRangeHooks() const { return getVaryRange != nullptr && setVaryRange != nullptr; }
    void repaintWithParent();
    juce::MouseEvent withFineMovement (const juce::MouseEvent&);

    bool dragging = false;
    float startRange = 0.0f;
    float startY = 0.0f;
    juce::Point<float> lastDragPosition, fineDragPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VarySlider)
};

} // namespace zt
