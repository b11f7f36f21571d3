/*
 * Turns typed text into a parameter's plain value or a message saying why not. Failure travels as
 * an empty optional from parseNumber to readTypedValue, which adds the wording; plainNumber and
 * withUnit format the range in it.
 */
#include "framework/TypedValue.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace ambient
{

std::optional<double> parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;

    const auto* start = trimmed.toRawUTF8();
    char* end = nullptr;
    // strtod sets errno on failure but does not clear it, so an ERANGE left from earlier would
    // refuse a good number.
    errno = 0;
    const auto v = std::strtod (start, &end);

    // Leftover text such as "12 Hz" is refused, and so are "inf" and "nan", which strtod accepts.
    if (end == start || *end != 0 || errno == ERANGE || ! std::isfinite (v))
        return std::nullopt;

    return v;
}

juce::String plainNumber (float v)
{
    auto text = juce::String (v, 3);
    // Whole numbers lose ".000" but keep their own zeros, as the dot stops the first trim:
    // 20000.000 becomes 20000.
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text == "-0" ? juce::String ("0") : text;
}

juce::String withUnit (float v, const juce::String& unit)
{
    return unit.isEmpty() ? plainNumber (v) : plainNumber (v) + " " + unit;
}

TypedValue readTypedValue (const juce::RangedAudioParameter& parameter, const juce::String& text,
                           const juce::String& unit)
{
    const auto id = parameter.getParameterID();
    const auto number = parseNumber (text);

    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
    {
        // Names win over indices: with choices named 1, 2 and 4, typing 2 selects index 1.
        auto index = choice->choices.indexOf (text.trim(), true);
        if (index < 0 && number.has_value() && *number == std::floor (*number) && *number >= 0
            && *number < choice->choices.size())
            index = (int) *number;

        if (index < 0)
            return { std::nullopt, "value \"" + text + "\" for " + id + " is not one of "
                                       + choice->choices.joinIntoString (", ") };
        return { (float) index, {} };
    }

    if (! number.has_value())
        return { std::nullopt, "value \"" + text + "\" for " + id + " is not a number" };

    const auto& range = parameter.getNormalisableRange();
    if (*number < range.start || *number > range.end)
        return { std::nullopt, "value " + text.trim() + " for " + id + " is outside its range "
                                   + plainNumber (range.start) + " to " + withUnit (range.end, unit) };

    return { (float) *number, {} };
}

} // namespace ambient
