#pragma once

#include "framework/BaseProcessor.h"
#include "kit/IconButton.h"

namespace ambient
{

/** The header's random bar: undo, redo, "Random" and the Random amount. Polls the history
    as well as listening, since a knob turn records no change message of its own. */
class RandomBar : public juce::Component, private juce::ChangeListener, private juce::Timer
{
public:
    explicit RandomBar (BaseProcessor& processor);
    ~RandomBar() override;

    /** Swaps the slider for a label edited by double click. */
    void useLayout();
    void refresh();
    void resized() override;

    /** The Random amount a typed text asks for: its leading number in percent, clamped. */
    static float amountFromText (const juce::String& text);

    zt::IconButton undo { "undo" }, redo { "redo" };
    juce::TextButton random { "Random" };
    juce::Slider amount;
    juce::Label amountLabel;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    BaseProcessor& processor;
    bool layoutMode = false;

    JUCE_DECLARE_NON_COPYABLE (RandomBar)
};

} // namespace ambient
