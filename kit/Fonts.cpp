/*
 * Supplies the fonts of the interface from embedded data and finds substitutes for characters they
 * lack. The font functions go through fontOf() to a shared set of typefaces, loaded together when
 * the set is built. fontToDraw() recognises one of these typefaces by its pointer, checks the text
 * against that face's glyph coverage and, where an installed family can help, swaps in a mixed
 * typeface. The arrays of names, faces, coverage and mixed faces share one index, the value of
 * Face.
 */
#include "kit/Fonts.h"

#include "kit/MixedTypeface.h"
#include "kit/Resources.h"
#include "kit/SharedUntilShutdown.h"
#include "kit/SystemFace.h"

#include <array>
#include <map>

namespace zt
{

namespace
{
    // The order must follow enum Face, whose values index this array: Face::soraLight is 4 and
    // picks "SoraLight_ttf". A cut added to one must be added at the same place in the other.
    constexpr std::array<const char*, 10> resourceNames {
        "ArchivoRegular_ttf", "ArchivoMedium_ttf", "ArchivoItalic_ttf", "ArchivoExpandedSemiBold_ttf",
        "SoraLight_ttf", "SoraRegular_ttf", "SoraMedium_ttf", "SoraSemiBold_ttf",
        "JetBrainsMonoRegular_ttf", "JetBrainsMonoMedium_ttf"
    };

    juce::Typeface::Ptr loadTypeface (Face face)
    {
        const auto resource = findResource (resourceNameOf (face));
        if (! resource.exists())
            return nullptr;

        auto typeface = juce::Typeface::createSystemTypefaceFor (resource.data, resource.size);
        // FreeType hands back a typeface even for data it cannot read; such a face has no name.
        if (typeface == nullptr || typeface->getName().isEmpty())
            return nullptr;
        return typeface;
    }

    /** The installed family for characters our faces lack, asked of the system once per character. */
    juce::String familyFor (const juce::String& text)
    {
        static std::map<juce::String, juce::String> families;
        // The cache is emptied whole once it holds more than 512 entries, before the search, so
        // that the iterator found below stays valid.
        if (families.size() > 512)
            families.clear();

        const auto known = families.find (text);
        if (known != families.end())
            return known->second;
        // An empty answer is stored too, so a character that no installed family has is not asked
        // for again while the cache lasts.
        return families[text] = systemFamilyFor (text);
    }

    /** Every cut, loaded once. */
    struct EmbeddedTypefaces
    {
        EmbeddedTypefaces()
        {
            for (size_t i = 0; i < faces.size(); ++i)
            {
                faces[i] = loadTypeface ((Face) i);
                // A face that failed to load keeps an empty coverage; fontToDraw() skips it by its
                // null pointer.
                if (const auto resource = findResource (resourceNames[i]); faces[i] != nullptr)
                    coverage[i] = GlyphCoverage (resource.data, resource.size);
            }
        }

        /** Our face completed by installed ones, made once. */
        juce::Typeface::Ptr mixed (size_t face)
        {
            // A reference to the slot, so that the typeface made below stays there for the next
            // call.
            auto& made = mixedFaces[face];
            if (made == nullptr)
                made = new MixedTypeface (faces[face], coverage[face], [] (juce::juce_wchar c) -> juce::Typeface::Ptr
                {
                    const auto family = familyFor (juce::String::charToString (c));
                    // Only the typeface is taken from this font, so its height of 1 does not
                    // matter. A null result means that no installed family was found.
                    return family.isNotEmpty() ? juce::Font (family, 1.0f, juce::Font::plain).getTypefacePtr() : nullptr;
                });
            return made;
        }

        std::array<juce::Typeface::Ptr, resourceNames.size()> faces;
        std::array<GlyphCoverage, resourceNames.size()> coverage;
        std::array<juce::Typeface::Ptr, resourceNames.size()> mixedFaces;
    };


    juce::Font fontOf (Face face, float height, int fallbackStyle)
    {
        // Without the embedded face, the default font in the nearest style stands in, so text
        // still appears.
        if (auto typeface = getTypeface (face))
            return juce::Font (typeface).withHeight (height);
        return juce::Font (height, fallbackStyle);
    }
}

const char* resourceNameOf (Face face)
{
    return resourceNames[(size_t) face];
}

juce::Typeface::Ptr getTypeface (Face face)
{
    return sharedUntilShutdown<EmbeddedTypefaces>().faces[(size_t) face];
}

juce::Font fontToDraw (const juce::Font& font, const juce::String& text)
{
    auto& embedded = sharedUntilShutdown<EmbeddedTypefaces>();
    const auto typeface = font.getTypefacePtr();

    for (size_t i = 0; i < embedded.faces.size(); ++i)
    {
        // Comparing pointers works because fontOf() builds its fonts from these same shared
        // typefaces. A font of any other typeface, a mixed one included, matches nothing and is
        // returned as it came.
        if (embedded.faces[i] == nullptr || embedded.faces[i] != typeface)
            continue;

        const auto& coverage = embedded.coverage[i];
        if (coverage.coversAll (text))
            return font;

        // Completed only when the system has a face for some character ours lacks.
        bool anyFound = false;
        for (auto p = text.getCharPointer(); ! p.isEmpty() && ! anyFound;)
            if (const auto c = p.getAndAdvance(); c >= 0x20 && ! coverage.covers (c))
                anyFound = familyFor (juce::String::charToString (c)).isNotEmpty();
        if (! anyFound)
            return font;

        // A font made from a typeface starts with default settings, so height, kerning and
        // horizontal scale are carried over; otherwise a spaced heading would close up as soon as
        // one character needed a substitute.
        return juce::Font (embedded.mixed (i)).withHeight (font.getHeight())
            .withExtraKerningFactor (font.getExtraKerningFactor())
            .withHorizontalScale (font.getHorizontalScale());
    }

    return font;
}

juce::Font uiFont (float height)        { return fontOf (Face::archivoRegular, height, juce::Font::plain); }
juce::Font uiMediumFont (float height)  { return fontOf (Face::archivoMedium, height, juce::Font::bold); }
juce::Font uiItalicFont (float height)  { return fontOf (Face::archivoItalic, height, juce::Font::italic); }
juce::Font titleFont (float height)     { return fontOf (Face::archivoExpandedSemiBold, height, juce::Font::bold); }

juce::Font monoFont (float height, bool medium)
{
    return fontOf (medium ? Face::monoMedium : Face::monoRegular, height, juce::Font::plain);
}

juce::Font brandFont (float height, int weight)
{
    static constexpr Face byWeight[] { Face::soraLight, Face::soraRegular, Face::soraMedium, Face::soraSemiBold };
    // A weight of 7 becomes 3, SemiBold, and -1 becomes 0, Light. The limit also keeps the array
    // index in range.
    const auto w = juce::jlimit (0, 3, weight);
    return fontOf (byWeight[w], height, w >= 2 ? juce::Font::bold : juce::Font::plain);
}

juce::Font headingFont (float height)
{
    // The letters are smaller than the height asked for, with wide spacing: 20 gives a font height
    // of 17.2 and about 4.1 extra between letters, as the kerning factor is a share of the font's
    // height.
    return brandFont (0.86f * height, 3).withExtraKerningFactor (0.24f);
}

juce::Font brandWordFont (float height)
{
    return brandFont (0.74f * height, 0).withExtraKerningFactor (0.34f);
}

} // namespace zt
