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

/** Reads the leading decimal number of a typed value; the rest of the text is ignored. */
float parseValue (const juce::String& text);

} // namespace ambient
