#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zt
{

/** The strip along the bottom of an editor that explains whatever the mouse is over:
    a name in amber, the control's value and one line of help; the idle text otherwise.
    It resolves every 50 ms and never takes the mouse itself. */
class HelpBar : public juce::Component, private juce::Timer
{
public:
    HelpBar();
    ~HelpBar() override;

    juce::String idleText, name, text, value;
    float scale = 1.0f;

    /** Resolves the help for a component under the mouse (nullptr: none) and repaints on
        change. The timer calls it with the component under the main mouse source. */
    void resolveFor (juce::Component* underMouse);

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpBar)
};

} // namespace zt
