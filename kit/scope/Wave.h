#pragma once

#include "kit/scope/AnimatedComponent.h"

#include <functional>
#include <utility>
#include <vector>

namespace zt::scope
{

/** Where a waveform view gets its data and sends its edits; every callback is optional. */
struct WaveSource
{
    std::function<int()> laneCount;
    std::function<int()> currentLane;
    /** Fills count values in 0..1 for a lane. */
    std::function<void (int lane, float* peaks, int count)> peaks;
    /** The selected region as fractions 0..1. */
    std::function<std::pair<float, float>()> region;
    std::function<void (float start, float end)> setRegion;
    std::function<void (int handle)> dragStarted;
    std::function<void (int handle)> dragEnded;
    /** May veto a mouse-down at a point. */
    std::function<bool (juce::Point<float>)> hitTest;
};

/** The peak outline of a sample in lanes, with a draggable start and end region. */
class Wave : public AnimatedComponent
{
public:
    Wave (WaveSource source, juce::Colour colour);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** The handle being dragged: 0 start, 1 end, -1 none. */
    int getDraggedHandle() const noexcept { return dragHandle; }

protected:
    WaveSource source;
    juce::Colour colour;

private:
    int lanes() const;
    void paintLane (juce::Graphics&, juce::Rectangle<float> lane, int index, float u);
    void dragTo (float x);

    std::vector<float> peakBuffer;
    int dragHandle = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Wave)
};

} // namespace zt::scope
