#include "kit/SystemFace.h"

namespace zt
{

juce::String systemFamilyFor (const juce::String& text)
{
    // Windows' own interface faces, Latin first, then the ones for the scripts Segoe UI
    // leaves out. A face lacks a character when it gives it glyph 0 (the missing-glyph box)
    // or GDI's mark of a glyph that does not exist.
    static const char* const faces[] { "Segoe UI", "Microsoft YaHei UI", "Yu Gothic UI", "Malgun Gothic",
                                       "Microsoft JhengHei UI", "Nirmala UI", "Leelawadee UI", "Ebrima",
                                       "Segoe UI Historic", "Segoe UI Symbol", "Segoe UI Emoji" };

    for (const auto* face : faces)
    {
        const juce::Font font (face, 12.0f, juce::Font::plain);
        auto typeface = font.getTypefacePtr();
        if (typeface == nullptr || ! typeface->getName().equalsIgnoreCase (face))
            continue;

        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        typeface->getGlyphPositions (text, glyphs, offsets);
        if (! glyphs.isEmpty() && ! glyphs.contains (0) && ! glyphs.contains (0xffff))
            return face;
    }

    return {};
}

} // namespace zt
