#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zt
{

/** The embedded cuts. Each is turned into a typeface on first use and kept until JUCE shuts down. */
enum class Face
{
    archivoRegular,
    archivoMedium,
    archivoItalic,
    archivoExpandedSemiBold,
    soraLight,
    soraRegular,
    soraMedium,
    soraSemiBold,
    monoRegular,
    monoMedium
};

/** The typeface of an embedded cut, or nullptr when its data is missing or unreadable. */
juce::Typeface::Ptr getTypeface (Face face);

/** Name of the embedded resource that holds a cut. */
const char* resourceNameOf (Face face);

/** The font to draw the text with: the given one when its embedded face has every glyph of
    the text; otherwise that face completed, for the characters it lacks, by an installed face
    that has them (a file named 雨.wav, a preset named with Ω), so that names in any script are
    drawn, never as boxes, and our face still draws all it can. Message thread only. */
juce::Font fontToDraw (const juce::Font& font, const juce::String& text);

juce::Font uiFont (float height);
juce::Font uiMediumFont (float height);
juce::Font uiItalicFont (float height);
juce::Font monoFont (float height, bool medium = false);
juce::Font titleFont (float height);

/** Sora by weight: 0 Light, 1 Regular, 2 Medium, 3 SemiBold (clamped). */
juce::Font brandFont (float height, int weight);
juce::Font headingFont (float height);
juce::Font brandWordFont (float height);

} // namespace zt
