#pragma once

#include <juce_core/juce_core.h>

namespace zt
{

/** Turns an all-capitals label into title case, keeping known abbreviations in capitals
    ("FILTER CUTOFF" -> "Filter Cutoff", "LFO RATE" -> "LFO Rate"); text that already has
    lower-case letters is left alone. */
juce::String labelCase (const juce::String& text);

} // namespace zt
