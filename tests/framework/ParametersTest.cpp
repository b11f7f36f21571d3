/*
 * Checks how parameter values turn into text and back, and how addFloat builds a parameter's
 * range. The first tests call formatValue and parseValue directly with tables of cases. The next
 * go through real parameters, where a typed text becomes a position from 0 to 1 that has to agree
 * with the text shown. The last test builds a small processor around each layout, because the
 * range can only be examined once the parameter exists.
 */
#include "framework/Parameters.h"
#include "TestProcessor.h"
#include "../support/BareProcessor.h"

#include <gtest/gtest.h>

namespace
{
    struct TextCase { float value; const char* unit; const char* expected; };

    TEST (ValueText, FormatsByMagnitudeAndUnit)
    {
        // Decimals follow the size of the value before rounding: two below 10, one below 100, none
        // from there on, so 9.999 s reads 10.00 s. From 1000 Hz up the text changes to kHz with
        // two decimals, for negative values as well. A value that rounds to zero loses its minus
        // sign, as -0.004 does.
        const TextCase cases[] = {
            { 2500.0f, "Hz", "2.50 kHz" },  { 20000.0f, "Hz", "20.00 kHz" }, { -1500.0f, "Hz", "-1.50 kHz" },
            { 999.0f, "Hz", "999 Hz" },     { 0.004f, "%", "0.00 %" },       { -0.004f, "%", "0.00 %" },
            { 150.0f, "", "150" },          { 9.999f, "s", "10.00 s" },      { 12.34f, "st", "12.3 st" },
            { 0.02f, "s", "0.02 s" },       { -15.0f, "", "-15.0" },         { 100.0f, "%", "100 %" },
        };

        for (const auto& c : cases)
            EXPECT_EQ (ambient::formatValue (c.value, c.unit), juce::String (c.expected)) << c.value << " " << c.unit;
    }

    struct ParseCase { const char* text; const char* unit; float expected; };   // NaN: no number

    TEST (ValueText, TypedTextIsReadInTheParameterUnit)
    {
        const auto none = std::numeric_limits<float>::quiet_NaN();
        // The prefix is converted to the parameter's unit, so 250 ms gives 0.25 for a parameter in
        // seconds. A comma works as a decimal point, and unknown words after the number are
        // ignored. The words nan and inf do not count as numbers.
        const ParseCase cases[] = {
            { "  2.5 kHz", "Hz", 2500.0f }, { "2.50 kHz", "Hz", 2500.0f }, { "2k", "Hz", 2000.0f },
            { "440 Hz", "Hz", 440.0f },     { "440", "Hz", 440.0f },       { "-12 st", "st", -12.0f },
            { "250 ms", "s", 0.25f },       { "1,5 s", "s", 1.5f },        { "3.5 %", "%", 3.5f },
            { "1e3", "", 1000.0f },         { "2.5e-1 s", "s", 0.25f },    { "7 eggs", "", 7.0f },
            { ".5", "", 0.5f },             { "abc", "", none },           { "", "", none },
            { "nan", "", none },            { "inf", "Hz", none },         { "-inf", "Hz", none },
            { "-", "", none },
        };

        for (const auto& c : cases)
        {
            const auto parsed = ambient::parseValue (c.text, c.unit);

            // NaN is not equal to itself, so these cases need their own check.
            if (std::isnan (c.expected))
                EXPECT_TRUE (std::isnan (parsed)) << "'" << c.text << "' gave " << parsed;
            else
                EXPECT_FLOAT_EQ (parsed, c.expected) << "'" << c.text << "'";
        }
    }

    TEST (ValueText, TypingBackTheShownTextGivesThatValue)
    {
        TestProcessor p;

        for (auto* parameter : p.getParameters())
        {
            auto* ranged = dynamic_cast<juce::AudioParameterFloat*> (parameter);
            if (ranged == nullptr)
                continue;

            // Both ends and some points between, since a skewed range spreads its values unevenly.
            for (const auto normalised : { 0.0f, 0.1f, 0.37f, 0.5f, 0.83f, 1.0f })
            {
                const auto shown = parameter->getText (normalised, 64);
                const auto plain = ranged->convertFrom0to1 (normalised);
                // getValueForText gives a position from 0 to 1, so both sides are converted and
                // compared in plain units.
                const auto typed = ranged->convertFrom0to1 (parameter->getValueForText (shown));

                // The text rounds to three significant digits or two decimals.
                EXPECT_NEAR (typed, plain, std::max (0.006f, std::abs (plain) * 0.006f))
                    << ranged->getParameterID() << " shows '" << shown << "'";
            }
        }
    }

    TEST (ValueText, ATypedValueWithNoNumberLeavesTheParameterAsItWas)
    {
        TestProcessor p;
        auto* frequency = p.getParameters()[1];
        // A known position to fall back on: text without a number has to return exactly this, so
        // NaN cannot reach the parameter.
        frequency->setValueNotifyingHost (0.42f);

        for (const auto* text : { "nan", "inf", "-inf", "NaN Hz", "loud", "" })
        {
            EXPECT_FLOAT_EQ (frequency->getValueForText (text), 0.42f) << "'" << text << "'";
            EXPECT_TRUE (std::isfinite (frequency->getValueForText (text)));
        }

        EXPECT_FLOAT_EQ (frequency->getValueForText ("99999 kHz"), 1.0f) << "numbers out of range are clamped";
    }

    struct SkewCase { float min, max, centre; bool skewed; };

    TEST (AddFloat, CentreSitsMidwayOnlyInsideTheRange)
    {
        // The centre must lie strictly between the ends. On either end or outside the range it is
        // ignored and the range stays linear.
        const SkewCase cases[] = {
            { 20.0f, 20000.0f, 1000.0f, true }, { 0.001f, 10.0f, 0.5f, true },
            { 0.0f, 100.0f, -1.0f, false },      { 0.0f, 100.0f, 0.0f, false },
            { 0.0f, 100.0f, 100.0f, false },     { 0.0f, 100.0f, 150.0f, false },
        };

        for (const auto& c : cases)
        {
            juce::AudioProcessorValueTreeState::ParameterLayout layout;
            ambient::addFloat (layout, "p", "P", c.min, c.max, c.min, "Hz", c.centre);
            // The tree state needs a processor to hold its parameters. The layout is moved at each
            // step because it cannot be copied.
            struct Holder : testing_support::BareProcessor
            {
                explicit Holder (juce::AudioProcessorValueTreeState::ParameterLayout l) : state (*this, nullptr, "S", std::move (l)) {}
                juce::AudioProcessorValueTreeState state;
            } holder (std::move (layout));

            auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (holder.getParameters()[0]);
            ASSERT_NE (parameter, nullptr);

            const auto& range = parameter->getNormalisableRange();
            EXPECT_EQ (range.interval, 0.0f);

            // With a skew, the middle of the control's travel gives the centre: position 0.5 of 20
            // to 20000 Hz is 1000 Hz.
            if (c.skewed)
                EXPECT_NEAR (range.convertFrom0to1 (0.5f), c.centre, c.centre * 1.0e-4f);
            else
                EXPECT_FLOAT_EQ (range.skew, 1.0f);

            // The unit is already part of the value's text, so a label would make a host show it
            // twice.
            EXPECT_EQ (parameter->getLabel(), juce::String());
            // Goes through the base class because AudioParameterFloat does not make getText
            // public.
            EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (parameter)->getText (parameter->convertTo0to1 (c.max), 32),
                       ambient::formatValue (c.max, "Hz"));
        }
    }
}
