#pragma once

#include "kit/layout/Layout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

namespace zt
{

/** A row of connected text buttons: one selected choice of a parameter, or independent
    on/off buttons. */
class ChoiceButtons : public juce::Component,
                      public layout::ParameterView
{
public:
    ChoiceButtons (const juce::StringArray& choices, bool independent);
    ~ChoiceButtons() override;

    /** Follows and edits a choice parameter placed at the layout cell. */
    void attach (juce::RangedAudioParameter& parameter, const juce::String& cellID);

    /** Binds one independent button to a parameter id for shownValue(). */
    void mapParameter (const juce::String& parameterID, int buttonIndex);

    /** Selects a choice without sending anything; an index outside the buttons clears all. */
    void select (int index);

    int getCurrent() const noexcept { return current; }
    juce::TextButton& button (int index) { return *buttons[(size_t) index]; }
    int size() const noexcept { return (int) buttons.size(); }

    std::optional<int> shownValue (const juce::String& parameterID) const override;
    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** Called before a click changes anything, e.g. to mark an undo step. */
    std::function<void()> onBeforeChange;
    /** Called after a click with the button index and its toggle state. */
    std::function<void (int index, bool on)> onChange;

private:
    void clicked (int index);

    std::vector<std::unique_ptr<juce::TextButton>> buttons;
    bool independent = false;
    int current = -1;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    std::map<juce::String, int> parameterButtons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceButtons)
};

} // namespace zt
