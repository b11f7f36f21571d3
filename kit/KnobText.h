#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zt
{

/** A value text split into its number and unit, as the knob's text lines show them. */
struct ValueParts
{
    juce::String number, unit;
};

/** Splits at the last (or first) space when that space is at index 1 or later; with
    roundNumbers, a purely numeric number is rounded to the nearest integer. */
ValueParts splitValueText (const juce::String& text, bool atLastSpace, bool roundNumbers);

/** The one-line caption under a knob: its name, or its value while hovered. */
void drawKnobCaption (juce::Graphics& g, juce::Rectangle<float> area, float scale, juce::Slider& slider,
                      const juce::String& text, bool roundNumbers);

/** The pill of a value being typed: wider than the value pill, in the pressed colours, its
    edge in the accent, or in rose while the typed text is refused. */
void drawEditingPill (juce::Graphics& g, juce::Rectangle<float> area, float scale, bool refused);
/** Where the editing pill lies in the value line's area. */
juce::Rectangle<float> editingPillArea (juce::Rectangle<float> area, float scale);

/** The value line under a knob, on a dark pill. */
void drawValuePill (juce::Graphics& g, juce::Rectangle<float> area, float scale, juce::Slider& slider,
                    const juce::String& text, bool roundNumbers);

} // namespace zt
