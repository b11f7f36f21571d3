#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <optional>

namespace ambient
{

/** A whole decimal number and nothing else (surrounding blanks allowed); nothing otherwise. */
std::optional<double> parseNumber (const juce::String& text);

/** Short plain numbers: 0.02, 1.5, 20000. */
juce::String plainNumber (float value);

/** The plain number followed by the unit, when there is one. */
juce::String withUnit (float value, const juce::String& unit);

/** A value typed for a parameter in its own units: the plain value, or why it cannot be used. */
struct TypedValue
{
    std::optional<float> plain;
    juce::String problem;
};

/** Reads a value as the renderer's --set and the editor's value pills take it: a choice by its
    name (any case) or its index, any other parameter as a decimal number within its range. The
    unit only names the range in the problem text. */
TypedValue readTypedValue (const juce::RangedAudioParameter& parameter, const juce::String& text,
                           const juce::String& unit = {});

} // namespace ambient
