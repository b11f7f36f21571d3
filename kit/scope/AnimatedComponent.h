#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zt
{

/** A view that moves: a frame clock driven by the display refresh, with a 33 ms timer that
    keeps it going at about 30 frames per second when the display refresh stops (a hidden
    window, a host that throttles it). Subclasses step their state in advance() and draw in
    paint(). */
class AnimatedComponent : public juce::Component,
                          private juce::Timer
{
public:
    AnimatedComponent();
    ~AnimatedComponent() override;

    /** Pixels per design pixel, set by the owner; not positive: height / 48. */
    float scale = 0.0f;

    /** The unit the views draw in: the scale, or height / 48 when it is not set. */
    float unit() const noexcept;

    /** One display-refresh frame at time stamp t (seconds); now is the high-resolution clock. */
    void displayFrame (double timestamp, double now);

    /** The fallback tick: advances by 1/30 s once the display refresh has been quiet for 0.2 s. */
    void fallbackTick (double now);

    /** Pixels this view has asked to repaint since it was made; for frame-cost measurements. */
    double getRepaintedPixels() const noexcept { return repaintedPixels; }

protected:
    /** One step of the animation, dt seconds after the previous one (0..0.1). */
    virtual void advance (double dt);

    /** Repaints the whole view and counts its area. */
    void repaintAll();

private:
    void timerCallback() override;
    static double secondsNow();

    double lastTimestamp = 0.0;
    double lastFrameTime = 0.0;
    double repaintedPixels = 0.0;
    juce::VBlankAttachment vblank;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnimatedComponent)
};

} // namespace zt
