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

/** The value line under a knob, on a dark pill. */
void drawValuePill (juce::Graphics& g, juce::Rectangle<float> area, float scale, juce::Slider& slider,
                    const juce::String& text, bool roundNumbers);

} // namespace zt
