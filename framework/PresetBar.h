#pragma once

#include "framework/BaseProcessor.h"
#include "kit/IconButton.h"

namespace ambient
{

/** The header's preset bar: previous, name (opens the preset menu), next and save. */
class PresetBar : public juce::Component, private juce::ChangeListener
{
public:
    explicit PresetBar (BaseProcessor& processor);
    ~PresetBar() override;

    /** The button showing the preset name; draws its text itself. */
    class NameButton : public juce::Button
    {
    public:
        NameButton();
        bool layoutMode = false;
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    private:
        JUCE_DECLARE_NON_COPYABLE (NameButton)
    };

    void useLayout();
    void refresh();
    void resized() override;

    /** What the buttons do; the defaults show the real menu and dialog. Replaceable so the
        bar can be driven without putting a window on screen. */
    std::function<void()> showMenu, showSaveDialog;

    zt::IconButton previous { "prev" }, next { "next" }, save { "save" };
    NameButton name;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void layOutPlain();
    void layOutInLayoutMode();

    BaseProcessor& processor;
    bool layoutMode = false;

    JUCE_DECLARE_NON_COPYABLE (PresetBar)
};

} // namespace ambient
