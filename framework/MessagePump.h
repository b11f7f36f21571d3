#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
    // Defined by juce_events: handles one pending message, or returns false at once when
    // none waits. It is the step of JUCE's own dispatch loop.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace ambient
{

/** Runs the message loop for a while on the thread that owns it: what command-line tools and
    tests need to deliver posted calls and timers. JUCE has no public call for that here: the
    plug-in is built without modal loops, so runDispatchLoopUntil is not there, and
    runDispatchLoop returns only after stopDispatchLoop, whose quit flag is never cleared, so it
    could run once per message manager. */
inline void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, milliseconds);

    do
    {
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    while (juce::Time::getMillisecondCounter() < end);
}

} // namespace ambient
