/*
 * Wraps a JUCE keyboard component with a fixed range of notes and stretches its keys to the full
 * width. The constructor sets range, octave naming and colours once; resized recomputes the key
 * width each time the size changes. Notes travel through the keyboard state passed in, which is
 * held by reference and must outlive this component.
 */
#include "editor/StandaloneKeyboard.h"

#include "editor/KeyboardHeight.h"
#include "kit/Palette.h"

namespace velunde
{

namespace
{
    // Its 43 white keys fill the width.
    constexpr int whiteKeys = 43;
}

StandaloneKeyboard::StandaloneKeyboard (juce::MidiKeyboardState& state)
    : keys (state, juce::MidiKeyboardComponent::horizontalKeyboard)
{
    using namespace zt::palette;
    keys.setAvailableRange (lowestNote, highestNote);
    keys.setKeyPressBaseOctave (5);   // the A key plays middle C
    keys.setOctaveForMiddleC (3);     // named as the ripple view names it
    // The whole range fits the width, so there is nothing to scroll to.
    keys.setScrollButtonsVisible (false);
    keys.setColour (juce::MidiKeyboardComponent::whiteNoteColourId, parchment.darker (0.12f));
    keys.setColour (juce::MidiKeyboardComponent::blackNoteColourId, panel);
    keys.setColour (juce::MidiKeyboardComponent::keySeparatorLineColourId, taupe.withAlpha (0.55f));
    keys.setColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, amber.withAlpha (0.3f));
    keys.setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, accent.withAlpha (0.85f));
    keys.setColour (juce::MidiKeyboardComponent::textLabelColourId, dim);
    keys.setColour (juce::MidiKeyboardComponent::shadowColourId, juce::Colours::black.withAlpha (0.45f));
    addAndMakeVisible (keys);
}

int StandaloneKeyboard::heightFor (int editorWidth)
{
    return standaloneKeyboardHeight (editorWidth);
}

void StandaloneKeyboard::resized()
{
    keys.setBounds (getLocalBounds());
    // Notes 24 to 96 are six octaves of seven white keys plus the top C, hence 43; a change of
    // range needs a new count. At a width of 860 each key is 20 wide, and the float division keeps
    // the fraction at other widths so that the keys still reach the right edge.
    keys.setKeyWidth ((float) getWidth() / (float) whiteKeys);
}

} // namespace velunde
