#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace zt
{

/** The characters a TrueType or OpenType font maps to glyphs, read from its character map (the
    Unicode subtables of format 4 and 12). A font whose map cannot be read covers nothing. */
class GlyphCoverage
{
public:
    GlyphCoverage() = default;
    GlyphCoverage (const void* fontData, size_t size);

    bool covers (juce::juce_wchar character) const;

    /** Whether every character of the text that is drawn at all (not a line break or a
        control character) has a glyph. */
    bool coversAll (const juce::String& text) const;

private:
    void readFormat4 (const juce::uint8* table, size_t size);
    void readFormat12 (const juce::uint8* table, size_t size);
    void mergeRanges();

    std::vector<std::pair<juce::uint32, juce::uint32>> ranges;  // first and last code, sorted
};

} // namespace zt
