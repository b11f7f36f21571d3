#pragma once

#include <juce_events/juce_events.h>

namespace screen
{

/** Runs the message loop, which also drives timers and repaints. */
inline void pump (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

} // namespace screen
