/*
 * Passes clicks and amount edits straight to the processor and reads the result back, so the
 * processor's values are the ones that count. Change messages and timer ticks both end in
 * refresh(), which writes without notifying and so never sends a value back. The processor keeps
 * the amount as a fraction, while the controls show it as a percentage.
 */
#include "framework/RandomBar.h"

#include "kit/Fonts.h"
#include "kit/Help.h"
#include "kit/Palette.h"

namespace ambient
{

RandomBar::RandomBar (BaseProcessor& p) : processor (p)
{
    undo.icon = zt::IconButton::undo;
    redo.icon = zt::IconButton::redo;

    zt::setHelp (undo, "Undo", "Go back to the previous settings");
    zt::setHelp (redo, "Redo", "Go forward again");
    zt::setHelp (random, "Random", "Randomize around the current settings");
    zt::setHelp (amount, "Random amount", "How far each control can move from its current value");

    undo.onClick = [this] { processor.undo(); };
    redo.onClick = [this] { processor.redo(); };
    random.onClick = [this] { processor.randomize(); };

    random.setMouseClickGrabsKeyboardFocus (false);
    addAndMakeVisible (undo);
    addAndMakeVisible (redo);
    addAndMakeVisible (random);

    amount.setSliderStyle (juce::Slider::LinearBar);
    amount.setRange (0.0, 100.0, 1.0);
    amount.setTextValueSuffix (" %");
    amount.setValue (processor.getRandomAmount() * 100.0, juce::dontSendNotification);
    amount.onValueChange = [this] { processor.setRandomAmount ((float) amount.getValue() * 0.01f); };
    amount.setColour (juce::Slider::trackColourId, zt::palette::sage.withAlpha (0.45f));
    amount.setColour (juce::Slider::textBoxTextColourId, zt::palette::cream);
    addAndMakeVisible (amount);

    processor.addChangeListener (this);
    startTimer (250);
    refresh();
}

// Both callbacks reach refresh(), which touches the child controls, so they are ended before those
// members are destroyed. The processor must outlive the bar.
RandomBar::~RandomBar()
{
    stopTimer();
    processor.removeChangeListener (this);
}

// Text with no leading number counts as 0; "35 %" gives 0.35 and "150" is held at 1.
float RandomBar::amountFromText (const juce::String& text)
{
    return juce::jlimit (0.0f, 1.0f, text.trim().getFloatValue() * 0.01f);
}

void RandomBar::useLayout()
{
    layoutMode = true;
    amount.setVisible (false);

    amountLabel.setJustificationType (juce::Justification::centred);
    amountLabel.setBorderSize ({});
    amountLabel.setEditable (false, true, false);
    zt::setHelp (amountLabel, "Random amount", juce::CharPointer_UTF8 ("Double-click to set how far Random can move each control (0\xe2\x80\x93" "100 %)"));
    amountLabel.onTextChange = [this] { processor.setRandomAmount (amountFromText (amountLabel.getText())); refresh(); };
    addAndMakeVisible (amountLabel);

    refresh();
    resized();
}

void RandomBar::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refresh();
}

void RandomBar::timerCallback()
{
    refresh();
}

void RandomBar::refresh()
{
    undo.setEnabled (processor.canUndo());
    redo.setEnabled (processor.canRedo());
    amount.setValue (processor.getRandomAmount() * 100.0, juce::dontSendNotification);

    // Setting the text during an edit would interrupt the typing, since a tick comes every 250 ms.
    if (layoutMode && ! amountLabel.isBeingEdited())
        amountLabel.setText (juce::String (juce::roundToInt (processor.getRandomAmount() * 100.0f)) + " %", juce::dontSendNotification);
}

void RandomBar::resized()
{
    auto area = getLocalBounds();
    const auto h = getHeight();
    const auto take = [&area] (int w) { return area.removeFromLeft (juce::jmin (w, area.getWidth())); };

    undo.setBounds (take (h));
    redo.setBounds (take (h));

    // At height 22 the buttons and gaps use 22 + 22 + 11 + 66 + 7 = 128 pixels, and the slider
    // gets the rest.
    if (! layoutMode)
    {
        take (h / 2);
        random.setBounds (take (3 * h));
        take (h / 3);
        amount.setBounds (area);
        return;
    }

    // Sizes scale from a height of 22: at 44 the gap is 6, the label 72 wide and its font 24. The
    // label is cut from the right first, so Random gets what remains in the middle.
    const auto gap = juce::roundToInt (3.0f * (float) h / 22.0f);
    amountLabel.setBounds (area.removeFromRight (juce::jmin (juce::roundToInt (36.0f * (float) h / 22.0f), area.getWidth())));
    amountLabel.setFont (zt::uiFont (12.0f * (float) h / 22.0f));
    area.removeFromLeft (juce::jmin (gap, area.getWidth()));
    area.removeFromRight (juce::jmin (gap, area.getWidth()));
    random.setBounds (area);
}

} // namespace ambient
