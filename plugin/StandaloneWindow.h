#pragma once

#include "editor/StandaloneKeyboard.h"

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace velunde
{

/** The standalone application's window: JUCE's, with the on-screen keyboard under the editor,
    kept within the screen's work area however it is resized, and opening at the size it was
    closed at (JUCE's window already keeps its place, as "windowX" and "windowY" in the
    application's settings; its size is kept beside them). */
class StandaloneWindow : public juce::StandaloneFilterWindow
{
public:
    StandaloneWindow (const juce::String& title, juce::PropertySet* settings);
    ~StandaloneWindow() override;

    using juce::StandaloneFilterWindow::getContentComponentBorder;
    juce::BorderSize<int> getContentComponentBorder() override;
    void resized() override;

private:
    class ScreenLimit;

    juce::AudioProcessorEditor* editor() const;
    int keyboardHeight() const;
    /** The widest editor, at its own aspect ratio and limits, whose window fits in the room. */
    int widestEditorFitting (juce::Point<int> room) const;
    juce::Rectangle<int> workArea() const;
    void restoreEditorSize();
    void keepWithinWorkArea();

    juce::MidiKeyboardState keyboardState;
    StandaloneKeyboard keyboard { keyboardState };
    std::unique_ptr<ScreenLimit> screenLimit;
    juce::ComponentBoundsConstrainer* editorsOwnLimit = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneWindow)
};

} // namespace velunde
