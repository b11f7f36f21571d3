/*
 * Asks fontconfig for the installed fonts in order of preference and returns the first family that
 * covers the whole text and that JUCE lists by name. The text becomes a character set, the set
 * goes into a search pattern, and the sorted result is tested font by font.
 */
#include "kit/SystemFace.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace zt
{

juce::String systemFamilyFor (const juce::String& text)
{
    if (FcInit() == FcFalse)
        return {};

    const std::unique_ptr<FcCharSet, decltype (&FcCharSetDestroy)> wanted (FcCharSetCreate(), FcCharSetDestroy);
    // Control characters are left out, since a line break without a glyph would rule a font out.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (const auto c = p.getAndAdvance(); c >= 0x20)
            FcCharSetAddChar (wanted.get(), (FcChar32) c);

    const std::unique_ptr<FcPattern, decltype (&FcPatternDestroy)> pattern (FcPatternCreate(), FcPatternDestroy);
    FcPatternAddString (pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*> ("sans-serif"));
    FcPatternAddCharSet (pattern.get(), FC_CHARSET, wanted.get());
    FcPatternAddBool (pattern.get(), FC_SCALABLE, FcTrue);
    // FcFontSort expects both substitutions to have been applied to the pattern first.
    FcConfigSubstitute (nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute (pattern.get());

    FcResult result = FcResultNoMatch;
    // FcFalse turns trimming off. Trimming drops fonts that add no new characters, so one covering
    // both A and B could vanish behind one with A and another with B.
    const std::unique_ptr<FcFontSet, decltype (&FcFontSetDestroy)> fonts (FcFontSort (nullptr, pattern.get(), FcFalse, nullptr, &result),
                                                                         FcFontSetDestroy);
    if (fonts == nullptr)
        return {};

    // JUCE opens only some of the installed files (no font collections, .ttc): the best match
    // by the user's own preferences that has every glyph, not merely most, among those.
    static const auto openable = juce::Font::findAllTypefaceNames();

    for (int i = 0; i < fonts->nfont; ++i)
    {
        FcCharSet* has = nullptr;
        FcChar8* family = nullptr;
        // has and family point into the font's pattern and must not be freed here.
        if (FcPatternGetCharSet (fonts->fonts[i], FC_CHARSET, 0, &has) == FcResultMatch
            && FcCharSetIsSubset (wanted.get(), has) == FcTrue
            && FcPatternGetString (fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
            if (const auto name = juce::String::fromUTF8 (reinterpret_cast<const char*> (family)); openable.contains (name))
                return name;
    }

    return {};
}

} // namespace zt
