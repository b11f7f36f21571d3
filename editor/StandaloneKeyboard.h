#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

namespace velunde
{

/** The on-screen keyboard that the standalone application shows under the editor, so that a
    note can be played without a MIDI device: by mouse, or from the computer keyboard once it
    has been clicked (the row from A to K plays the octave from middle C, W E T Y U the black
    keys, Z and X move it down and up). Its notes go to whatever listens to its state. The
    plug-in never shows it: a host has keyboards of its own. */
class StandaloneKeyboard : public juce::Component
{
public:
    explicit StandaloneKeyboard (juce::MidiKeyboardState& state);

    /** Its height under an editor of this width: it scales with the editor. */
    static int heightFor (int editorWidth);

    void resized() override;

    /** The lowest and highest keys: the notes the ripple view shows. */
    static constexpr int lowestNote = 24, highestNote = 96;

private:
    juce::MidiKeyboardComponent keys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneKeyboard)
};

} // namespace velunde
