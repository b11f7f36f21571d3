#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>

namespace velunde::lv2
{

/** What the bundle's description and the binary must agree on: the URIs hosts key saved
    sessions and presets on (those of the first LV2 release, kept), and the port layout. */
struct Bundle
{
    static juce::String pluginUri()             { return TAVRIN_LV2_URI; }
    static juce::String uiUri()                 { return pluginUri() + ":UI"; }

    /** The state: the processor's saved bytes, as JUCE's base64 text. */
    static juce::String stateKey()              { return pluginUri() + ":StateString"; }

    /** A factory preset's state: the index of the host program it loads. */
    static juce::String programKey()            { return pluginUri() + ":Program"; }

    static juce::String presetUri (int program) { return pluginUri() + ":preset" + juce::String (program + 1); }

    static constexpr uint32_t leftOutputPort = 0;
    static constexpr uint32_t rightOutputPort = 1;
    static constexpr uint32_t midiInputPort = 2;

    /** Control ports follow in the parameter table's order. */
    static constexpr uint32_t firstControlPort = 3;
};

} // namespace velunde::lv2
