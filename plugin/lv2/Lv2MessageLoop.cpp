// JUCE's own message thread and host-driven loop for plug-ins on Linux, which need its
// X11 declarations: kept to this file, away from the X11 macros.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

#include "plugin/lv2/Lv2MessageLoop.h"

namespace velunde::lv2
{

struct MessageThreadHold::Shared
{
    juce::SharedResourcePointer<juce::MessageThread> thread;
};

MessageThreadHold::MessageThreadHold() : shared (std::make_unique<Shared>()) {}
MessageThreadHold::~MessageThreadHold() = default;

struct HostEventLoop::Shared
{
    juce::SharedResourcePointer<juce::HostDrivenEventLoop> loop;
};

HostEventLoop::HostEventLoop() : shared (std::make_unique<Shared>()) {}
HostEventLoop::~HostEventLoop() = default;

void HostEventLoop::dispatchPending()
{
    shared->loop->processPendingEvents();
}

} // namespace velunde::lv2
