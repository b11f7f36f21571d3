#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zt
{

/** The family of an installed face that has a glyph for every one of the characters, those
    our embedded faces lack (the 雨 of 雨.wav, the Ω of a name); empty when the system has none.
    The one place that asks the platform: fontconfig on Linux, the system UI faces on Windows. */
juce::String systemFamilyFor (const juce::String& text);

} // namespace zt
