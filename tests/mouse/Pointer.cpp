#include "Pointer.h"

namespace mouse
{

namespace
{

juce::StringArray moveArguments (juce::Point<int> p)
{
    // No --sync: xdotool would wait for ever on a move to where the pointer already is. The
    // server keeps the events in order all the same.
    return { "mousemove", juce::String (p.x), juce::String (p.y), "sleep", "0.02" };
}

juce::StringArray holding (const juce::StringArray& keys, const char* upOrDown)
{
    juce::StringArray arguments;
    for (const auto& k : keys)
        arguments.addArray ({ upOrDown, k });
    return arguments;
}

} // namespace

bool xdo (const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    juce::StringArray command { "xdotool" };
    command.addArray (arguments);
    if (! process.start (command, juce::ChildProcess::wantStdErr))
        return false;
    const auto finished = process.waitForProcessToFinish (20000);
    return finished && process.getExitCode() == 0;
}

bool pointerAvailable()
{
    return xdo ({ "getmouselocation" });
}

void moveTo (juce::Point<int> screen)
{
    xdo (moveArguments (screen));
}

void click (juce::Point<int> screen, int count)
{
    auto arguments = moveArguments (screen);
    arguments.addArray ({ "click", "--repeat", juce::String (count), "--delay", "60", "1" });
    xdo (arguments);
}

void doubleClickHolding (juce::Point<int> screen, const juce::StringArray& keys)
{
    auto arguments = moveArguments (screen);
    arguments.addArray (holding (keys, "keydown"));
    arguments.addArray ({ "click", "--repeat", "2", "--delay", "60", "1" });
    arguments.addArray (holding (keys, "keyup"));
    xdo (arguments);
}

void drag (juce::Point<int> from, juce::Point<int> to, const juce::StringArray& keys)
{
    // Small steps with pauses, as a hand moves: each one reaches the application as a drag.
    auto arguments = moveArguments (from);
    arguments.addArray (holding (keys, "keydown"));
    arguments.addArray ({ "mousedown", "1", "sleep", "0.05" });
    constexpr int steps = 8;
    for (int i = 1; i <= steps; ++i)
    {
        arguments.addArray (moveArguments (from + (to - from) * i / steps));
        arguments.addArray ({ "sleep", "0.03" });
    }
    arguments.addArray ({ "mouseup", "1" });
    arguments.addArray (holding (keys, "keyup"));
    xdo (arguments);
}

void key (const juce::String& name)
{
    xdo ({ "key", name });
}

} // namespace mouse
