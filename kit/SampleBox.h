#pragma once

#include "kit/IconButton.h"
#include "kit/scope/Wave.h"

namespace zt
{

/** A waveform box for one sample slot: dice and empty buttons, a name, an empty-slot hint;
    it loads dropped files and browses when clicked while empty. Its owner supplies every
    behaviour. */
class SampleBox : public scope::Wave,
                  public juce::FileDragAndDropTarget
{
public:
    struct Actions
    {
        std::function<bool (const juce::File&)> accepts;
        std::function<void (const juce::File&)> load;
        std::function<void()> clear;
        std::function<void()> dice;
        std::function<void()> browse;
        std::function<juce::String()> name;
        std::function<bool()> isEmpty;
    };

    SampleBox (scope::WaveSource source, Actions actions, juce::Colour colour, juce::String placeholder);
    ~SampleBox() override;

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    /** A group titled as the box (its component title), whose value reads the source's name. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    bool isDragOver() const noexcept { return dragOver; }

    IconButton diceButton { "dice" }, emptyButton { "empty" };

protected:
    bool showsEmpty() const;
    /** The first dropped file the box takes, or none. */
    juce::File firstAccepted (const juce::StringArray& files) const;
    void paintDragOutline (juce::Graphics&, float u) const;

    Actions actions;
    juce::String placeholder;

private:
    void setDragOver (bool);

    bool dragOver = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleBox)
};

/** The hint an empty slot shows: a dashed frame, a small wave glyph and the text. */
void drawEmptySlotHint (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, float u);

} // namespace zt
