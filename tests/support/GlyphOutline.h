#pragma once

#include <juce_graphics/juce_graphics.h>

namespace testing_support
{

/** The outline a font draws for one character: the glyph itself, or the box of a missing one. */
inline juce::Path outlineOf (const juce::Font& font, juce::juce_wchar character)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, juce::String::charToString (character), 0.0f, 0.0f);
    juce::Path path;
    if (glyphs.getNumGlyphs() > 0)
        glyphs.getGlyph (0).createPath (path);
    return path;
}

} // namespace testing_support
