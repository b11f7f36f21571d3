#include "framework/Parameters.h"

#include <cstdio>

namespace ambient
{

juce::String formatValue (float v, const juce::String& unit)
{
    char text[64];

    if (unit == "Hz" && std::abs (v) >= 1000.0f)
    {
        std::snprintf (text, sizeof (text), "%.2f kHz", (double) v / 1000.0);
        return text;
    }

    if (std::abs (v) < 0.005f)
        v = 0.0f;

    const auto magnitude = std::abs (v);
    const int decimals = magnitude < 10.0f ? 2 : (magnitude < 100.0f ? 1 : 0);
    std::snprintf (text, sizeof (text), "%.*f", decimals, (double) v);

    return unit.isEmpty() ? juce::String (text) : juce::String (text) + " " + unit;
}

float parseValue (const juce::String& text)
{
    return text.trimStart().getFloatValue();
}

void addFloat (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
               const char* id, const char* name,
               float min, float max, float defaultValue,
               const char* unit, float centre)
{
    juce::NormalisableRange<float> range (min, max, 0.0f, 1.0f);

    if (min < centre && centre < max)
        range.skew = (float) (std::log (0.5) / std::log ((double) (centre - min) / (double) (max - min)));

    const juce::String unitText (unit);

    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, 1 }, name, range, defaultValue,
        juce::AudioParameterFloatAttributes()
            .withStringFromValueFunction ([unitText] (float value, int) { return formatValue (value, unitText); })
            .withValueFromStringFunction ([] (const juce::String& text) { return parseValue (text); })));
}

} // namespace ambient
