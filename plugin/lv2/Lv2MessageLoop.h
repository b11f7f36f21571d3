#pragma once

#include <memory>

namespace velunde::lv2
{

/** JUCE's message thread in the host's process, shared by every instance that holds one: the
    processor's timers and loader results need a message loop, which an LV2 host does not run. */
class MessageThreadHold
{
public:
    MessageThreadHold();
    ~MessageThreadHold();

private:
    struct Shared;
    std::unique_ptr<Shared> shared;
};

/** While any UI holds one, the host's UI thread is JUCE's message thread: the message thread
    above pauses, and the host's idle calls dispatch JUCE's messages instead. */
class HostEventLoop
{
public:
    HostEventLoop();
    ~HostEventLoop();

    void dispatchPending();

private:
    struct Shared;
    std::unique_ptr<Shared> shared;
};

} // namespace velunde::lv2
