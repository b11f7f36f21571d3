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
