#pragma once

namespace velunde
{

/** JUCE's own message thread in a plug-in on Linux naps a millisecond whenever its queue is
    empty, so every message a host's thread posts there waits up to that long: deleting an
    instance through JUCE's VST3 wrapper takes four message-manager locks and so waited about
    four. Installed, the thread waits on its event sources instead, as a host's loop would:
    a posted message or a lock is answered at once, and an idle thread wakes a hundred times
    a second rather than a thousand. A no-op where the host's own loop dispatches messages. */
struct MessageThreadWake
{
    /** Once per process, from the first instance built; later calls do nothing. */
    static void install();
};

} // namespace velunde
