#pragma once

#include "plugin/lv2/Lv2Instance.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <lv2/ui/ui.h>

namespace velunde::lv2
{

/** The instrument's own editor as the LV2 X11 UI, inside the host's window.

    It reaches the processor through instance access, and keeps the host's ports in step both
    ways: a change the plug-in makes (a knob, a program, Random) is written to the host's port,
    between touch calls where the host offers them, so the host records it; a port the host
    changes is set on its parameter. The host's idle calls run JUCE's message loop. */
class Lv2Ui : private juce::Component,
              private juce::ComponentListener,
              private juce::AudioProcessorListener
{
public:
    struct Host
    {
        LV2UI_Write_Function write;
        LV2UI_Controller controller;
        const LV2UI_Resize* resize;     // null when the host sizes its window itself
        const LV2UI_Touch* touch;       // null when the host has no gestures
        float scale;                    // the host's ui:scaleFactor
    };

    Lv2Ui (Lv2Instance& instance, Host host, void* parentWindow, LV2UI_Widget* widget);
    ~Lv2Ui() override;

    void portEvent (uint32_t port, uint32_t size, uint32_t format, const void* buffer);
    int hostResized (int width, int height);
    int idle();

private:
    void resized() override;
    void paint (juce::Graphics&) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    /** The control port's position in the parameter table for a processor parameter index. */
    int tableIndexOf (int processorIndex) const noexcept;
    void writePort (size_t tableIndex);
    void touch (int processorIndex, bool grabbed);
    void requestResize();

    HostEventLoop eventLoop;
    Lv2Instance& instance;
    const Host host;
    std::array<std::atomic<bool>, parameterCount> unwritten {};
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool hostIsResizing = false;

    JUCE_DECLARE_NON_COPYABLE (Lv2Ui)
};

} // namespace velunde::lv2
