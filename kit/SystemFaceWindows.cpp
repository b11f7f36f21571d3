#include "kit/SystemFace.h"

namespace zt
{

namespace
{
    bool hasEveryGlyph (const juce::String& face, const juce::String& text)
    {
        const juce::Font font (face, 12.0f, juce::Font::plain);
        auto typeface = font.getTypefacePtr();
        if (typeface == nullptr || ! typeface->getName().equalsIgnoreCase (face))
            return false;

        // A face lacks a character when it gives it glyph 0 (the missing-glyph box) or GDI's
        // mark of a glyph that does not exist.
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        typeface->getGlyphPositions (text, glyphs, offsets);
        return ! glyphs.isEmpty() && ! glyphs.contains (0) && ! glyphs.contains (0xffff);
    }
}

juce::String systemFamilyFor (const juce::String& text)
{
    // Windows' own interface faces, Latin first, then the ones for the scripts Segoe UI
    // leaves out; then any installed face, for a system without them.
    static const char* const faces[] { "Segoe UI", "Microsoft YaHei UI", "Yu Gothic UI", "Malgun Gothic",
                                       "Microsoft JhengHei UI", "Nirmala UI", "Leelawadee UI", "Ebrima",
                                       "Segoe UI Historic", "Segoe UI Symbol", "Segoe UI Emoji" };

    for (const auto* face : faces)
        if (hasEveryGlyph (face, text))
            return face;

    for (const auto& face : juce::Font::findAllTypefaceNames())
        if (hasEveryGlyph (face, text))
            return face;

    return {};
}

} // namespace zt
