/*
 * Creates the float parameters and converts their values to text and back. addFloat puts a
 * FloatParameter into the layout, which shows its value through formatValue and reads typed text
 * through parseValue. parseValue takes the leading number and scales it by the unit that follows;
 * text without a number comes back as NaN, which getValueForText turns into the current value.
 */
#include "framework/Parameters.h"

#include <optional>
#include <string>

namespace ambient
{

namespace
{
    /** A float parameter whose typed text is read in the units its value text shows, and
        whose value stays as it was when the text holds no usable number. */
    class FloatParameter : public juce::AudioParameterFloat
    {
    public:
        FloatParameter (const char* id, const char* parameterName, juce::NormalisableRange<float> valueRange,
                        float defaultValue, juce::String unitText)
            : juce::AudioParameterFloat (juce::ParameterID { id, 1 }, parameterName, valueRange, defaultValue,
                                         juce::AudioParameterFloatAttributes()
                                             .withStringFromValueFunction ([unitText] (float plain, int)
                                                                           {
                                                                               return formatValue (plain, unitText);
                                                                           })),
              unit (std::move (unitText))
        {
        }

        float getValueForText (const juce::String& text) const override
        {
            const auto plain = parseValue (text, unit);
            // The finite check also catches a number too large for a float, not just the NaN of
            // text without one.
            return convertTo0to1 (std::isfinite (plain) ? plain : get());
        }

    private:
        const juce::String unit;
    };

    /** The leading decimal number of a text ("-2.5e3", "2,50"), or nothing; never "nan" or
        "inf". On return, text points just after the number. */
    std::optional<double> leadingNumber (const char*& text)
    {
        const auto isDigit = [] (char c) { return c >= '0' && c <= '9'; };
        std::string digits;
        auto* t = text;

        if (*t == '-' || *t == '+')
            digits += *t++;

        bool anyDigit = false, seenPoint = false;

        // Takes one decimal mark, point or comma, and stops at a second: "1.234,5" reads as 1.234.
        for (;; ++t)
        {
            if (isDigit (*t))
                anyDigit = true;
            else if ((*t != '.' && *t != ',') || seenPoint)
                break;
            else
                seenPoint = true;

            digits += *t == ',' ? '.' : *t;
        }

        // A lone sign or point is no number, and the caller's pointer stays where it was.
        if (! anyDigit)
            return std::nullopt;

        if (*t == 'e' || *t == 'E')
        {
            // The "e" starts an exponent only if a digit follows, with or without a sign.
            // Otherwise t stays on it and it counts as part of the unit text.
            auto* e = t + 1;
            if (*e == '-' || *e == '+')
                ++e;

            if (isDigit (*e))
            {
                while (isDigit (*e))
                    ++e;
                digits.append (t, e);
                t = e;
            }
        }

        text = t;
        return juce::String (digits).getDoubleValue();
    }

    /** How a unit typed after the number scales it into the parameter's own unit. */
    double unitScale (const juce::String& typed, const juce::String& unit)
    {
        const auto u = typed.trim().toLowerCase();

        // "2.5 kHz" in a "Hz" parameter becomes 2.5 * 1000 = 2500. A unit that matches neither
        // case scales by 1, so the number stands as typed.
        if (unit == "Hz" && (u == "khz" || u == "k"))
            return 1000.0;
        if (unit == "s" && u == "ms")
            return 0.001;
        return 1.0;
    }
}

juce::String formatValue (float v, const juce::String& unit)
{
    // juce::String writes numbers in the classic locale, whatever the host's locale is.
    if (unit == "Hz" && std::abs (v) >= 1000.0f)
        return juce::String ((double) v / 1000.0, 2) + " kHz";

    // Values that would round to zero become a plain zero, so -0.004 shows as "0.00" and not
    // "-0.00".
    if (std::abs (v) < 0.005f)
        v = 0.0f;

    const auto magnitude = std::abs (v);
    // Larger values get fewer decimals: 9.5 shows as "9.50", 42.3 as "42.3" and 150.4 as "150".
    const int decimals = magnitude < 10.0f ? 2 : (magnitude < 100.0f ? 1 : 0);
    const auto text = decimals > 0 ? juce::String ((double) v, decimals)
                                   : juce::String ((juce::int64) std::nearbyint ((double) v));

    return unit.isEmpty() ? text : text + " " + unit;
}

float parseValue (const juce::String& text, const juce::String& unit)
{
    // The string has to stay in scope to the end, since t points into it and reads the unit from
    // it last.
    const auto trimmed = text.trimStart().toStdString();
    const char* t = trimmed.c_str();
    const auto number = leadingNumber (t);

    if (! number.has_value())
        return std::numeric_limits<float>::quiet_NaN();

    return (float) (*number * unitScale (juce::String (t), unit));
}

void addFloat (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
               const char* id, const char* name,
               float min, float max, float defaultValue,
               const char* unit, float centre)
{
    juce::NormalisableRange<float> range (min, max, 0.0f, 1.0f);

    // The range maps a position p to min + (max - min) * p^(1/skew). For 0 to 100 with centre 25
    // the skew is log 0.5 / log 0.25 = 0.5, and 0.5 squared gives 0.25, the centre. A centre at or
    // beyond either end leaves the range linear.
    if (min < centre && centre < max)
        range.skew = (float) (std::log (0.5) / std::log ((double) (centre - min) / (double) (max - min)));

    layout.add (std::make_unique<FloatParameter> (id, name, range, defaultValue, juce::String (unit)));
}

} // namespace ambient
