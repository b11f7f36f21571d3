/*
 * Steps an animation from two clocks that share one advance call: display frames pass the measured
 * time, and the timer fills in with fixed steps when frames stop.
 */
#include "kit/scope/AnimatedComponent.h"

namespace zt
{

AnimatedComponent::AnimatedComponent()
    // The display refresh gives no time stamp here, so the frame reads the monotonic clock.
    : vblank (this, [this] { displayFrame (secondsNow(), secondsNow()); })
{
    startTimer (33);
}

AnimatedComponent::~AnimatedComponent()
{
    stopTimer();
}

float AnimatedComponent::unit() const noexcept
{
    return scale > 0.0f ? scale : (float) getHeight() / 48.0f;
}

double AnimatedComponent::secondsNow()
{
    return juce::Time::getMillisecondCounterHiRes() * 0.001;
}

void AnimatedComponent::displayFrame (double timestamp, double now)
{
    double dt = 1.0 / 60.0;
    // A time stamp running backwards gives no step, and a pause of 3 s counts as 0.1.
    if (lastTimestamp > 0.0)
        dt = timestamp < lastTimestamp ? 0.0 : juce::jmin (timestamp - lastTimestamp, 0.1);

    lastTimestamp = timestamp;
    lastFrameTime = now;
    advance (dt);
}

void AnimatedComponent::fallbackTick (double now)
{
    // Fallback steps leave lastFrameTime alone, so they continue on each tick until a display
    // frame arrives.
    if (now - lastFrameTime > 0.2)
        advance (1.0 / 30.0);
}

void AnimatedComponent::timerCallback()
{
    fallbackTick (secondsNow());
}

void AnimatedComponent::advance (double)
{
    repaintAll();
}

void AnimatedComponent::repaintAll()
{
    repaintedPixels += (double) getWidth() * (double) getHeight();
    repaint();
}

} // namespace zt
