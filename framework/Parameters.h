#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ambient
{

/** Appends one continuous float parameter to a layout.

    When min < centre < max the range is skewed so that the centre value sits at the
    middle of the control's travel. The unit appears only in the value text.
*/
void addFloat (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
               const char* id, const char* name,
               float min, float max, float defaultValue,
               const char* unit, float centre);

/** The value text every float parameter of the family shows, e.g. "2.50 kHz", "0.00 %", "150". */
juce::String formatValue (float value, const juce::String& unit);

/** Reads a typed value in the parameter's unit: the leading decimal number (a comma counts as
    the decimal point), scaled by a unit typed after it where that differs ("2.5 kHz" for a
    "Hz" parameter, "250 ms" for an "s" one); anything else after the number is ignored.
    NaN when the text starts with no number. */
float parseValue (const juce::String& text, const juce::String& unit);

} // namespace ambient
