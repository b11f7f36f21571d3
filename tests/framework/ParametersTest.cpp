#include "framework/Parameters.h"

#include <gtest/gtest.h>

namespace
{
    struct TextCase { float value; const char* unit; const char* expected; };

    TEST (ValueText, FormatsByMagnitudeAndUnit)
    {
        const TextCase cases[] = {
            { 2500.0f, "Hz", "2.50 kHz" },  { 20000.0f, "Hz", "20.00 kHz" }, { -1500.0f, "Hz", "-1.50 kHz" },
            { 999.0f, "Hz", "999 Hz" },     { 0.004f, "%", "0.00 %" },       { -0.004f, "%", "0.00 %" },
            { 150.0f, "", "150" },          { 9.999f, "s", "10.00 s" },      { 12.34f, "st", "12.3 st" },
            { 0.02f, "s", "0.02 s" },       { -15.0f, "", "-15.0" },         { 100.0f, "%", "100 %" },
        };

        for (const auto& c : cases)
            EXPECT_EQ (ambient::formatValue (c.value, c.unit), juce::String (c.expected)) << c.value << " " << c.unit;
    }

    TEST (ValueText, ParsesTheLeadingNumber)
    {
        EXPECT_FLOAT_EQ (ambient::parseValue ("  2.5 kHz"), 2.5f);
        EXPECT_FLOAT_EQ (ambient::parseValue ("-12 st"), -12.0f);
        EXPECT_FLOAT_EQ (ambient::parseValue ("abc"), 0.0f);
    }

    struct SkewCase { float min, max, centre; bool skewed; };

    TEST (AddFloat, CentreSitsMidwayOnlyInsideTheRange)
    {
        const SkewCase cases[] = {
            { 20.0f, 20000.0f, 1000.0f, true }, { 0.001f, 10.0f, 0.5f, true },
            { 0.0f, 100.0f, -1.0f, false },      { 0.0f, 100.0f, 0.0f, false },
            { 0.0f, 100.0f, 100.0f, false },     { 0.0f, 100.0f, 150.0f, false },
        };

        for (const auto& c : cases)
        {
            juce::AudioProcessorValueTreeState::ParameterLayout layout;
            ambient::addFloat (layout, "p", "P", c.min, c.max, c.min, "Hz", c.centre);
            struct Holder : juce::AudioProcessor
            {
                explicit Holder (juce::AudioProcessorValueTreeState::ParameterLayout l) : state (*this, nullptr, "S", std::move (l)) {}
                const juce::String getName() const override { return {}; }
                void prepareToPlay (double, int) override {}
                void releaseResources() override {}
                void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
                double getTailLengthSeconds() const override { return 0; }
                bool acceptsMidi() const override { return false; }
                bool producesMidi() const override { return false; }
                juce::AudioProcessorEditor* createEditor() override { return nullptr; }
                bool hasEditor() const override { return false; }
                int getNumPrograms() override { return 1; }
                int getCurrentProgram() override { return 0; }
                void setCurrentProgram (int) override {}
                const juce::String getProgramName (int) override { return {}; }
                void changeProgramName (int, const juce::String&) override {}
                void getStateInformation (juce::MemoryBlock&) override {}
                void setStateInformation (const void*, int) override {}
                juce::AudioProcessorValueTreeState state;
            } holder (std::move (layout));

            auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (holder.getParameters()[0]);
            ASSERT_NE (parameter, nullptr);

            const auto& range = parameter->getNormalisableRange();
            EXPECT_EQ (range.interval, 0.0f);

            if (c.skewed)
                EXPECT_NEAR (range.convertFrom0to1 (0.5f), c.centre, c.centre * 1.0e-4f);
            else
                EXPECT_FLOAT_EQ (range.skew, 1.0f);

            EXPECT_EQ (parameter->getLabel(), juce::String());
            EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (parameter)->getText (parameter->convertTo0to1 (c.max), 32),
                       ambient::formatValue (c.max, "Hz"));
        }
    }
}
