#pragma once

#include "framework/BaseProcessor.h"
#include "kit/KnobPainter.h"
#include "kit/VarySlider.h"

#include <optional>

namespace ambient
{

/** A rotary control for one float or integer parameter. Alt-drag edits its Vary depth as an
    undoable step; the caption shows the name at rest, the value under the mouse and the
    depth while it is being edited. */
class Knob : public juce::Component, private juce::Slider::Listener, private juce::Timer
{
public:
    Knob (BaseProcessor& processor, const juce::String& parameterID, const juce::String& label);
    ~Knob() override;

    /** Places slider and caption by a knob role's metrics and paints the caption itself. */
    void applyStyle (const zt::KnobRoleMetrics& metrics);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** Opens the text field over the value pill, holding the value in the parameter's units. */
    void showValueEditor();
    /** Sets the typed value as one undoable step and closes the field; a text that is no value
        of the parameter keeps the field open and says why. False in that case. */
    bool commitValueEditor();
    void hideValueEditor();
    /** The text field while it is open, else null. */
    juce::TextEditor* getValueEditor() const noexcept { return valueEditor.get(); }

    /** Sets the value as one undoable step, bracketed by the parameter's change gesture. */
    void setValueAsStep (double value);
    /** Where a key moves the value (arrows, Page Up/Down, Home/End, Delete); none for other keys. */
    std::optional<double> keyTarget (const juce::KeyPress&);

    /** The caption as it currently reads. */
    const juce::String& getCaption() const noexcept { return caption; }
    const juce::String& getDisplayName() const noexcept { return displayName; }
    bool hasVary() const noexcept { return varyIndex >= 0; }

    /** Whether the value pill shows a value text rounded to a whole number. */
    static bool roundsInPill (const juce::String& valueText);

    /** The name's font at the height, made smaller when the name would be wider than the room. */
    static juce::Font nameFont (const juce::String& name, float height, float room);

    zt::VarySlider slider;
    juce::Label label;

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void timerCallback() override;
    bool stepByKey (const juce::KeyPress&);
    void updateCaption();
    juce::Rectangle<float> valueArea() const;
    float unit() const;
    bool altShowsVary() const;

    BaseProcessor& processor;
    bool styled = false;
    zt::KnobRoleMetrics metrics {};
    juce::String displayName, caption;
    int varyIndex = -1;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
    std::unique_ptr<juce::TextEditor> valueEditor;
    bool valueRefused = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

} // namespace ambient
