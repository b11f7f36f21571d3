/*
 * Builds the fonts of the interface from embedded typefaces, with a system font as fallback. The
 * public font functions pick a Face and a fallback style, and fontOf() asks getTypeface() for the
 * face. The first such request loads all the faces together into one shared object.
 */
#include "kit/Fonts.h"

#include "kit/Resources.h"
#include "kit/SharedUntilShutdown.h"

#include <array>

namespace zt
{

namespace
{
    // The order must match the Face enum, since a Face is cast straight to an index here and in
    // EmbeddedTypefaces. A new cut needs its name at the same position.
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

    /** Every cut, loaded once. */
    struct EmbeddedTypefaces
    {
        EmbeddedTypefaces()
        {
            for (size_t i = 0; i < faces.size(); ++i)
                faces[i] = loadTypeface ((Face) i);
        }

        std::array<juce::Typeface::Ptr, resourceNames.size()> faces;
    };

    // A missing typeface still yields a usable font, with bold or italic imitated by the fallback
    // style.
    juce::Font fontOf (Face face, float height, int fallbackStyle)
    {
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
    // Out-of-range weights are clamped, so -1 gives Light and 7 gives SemiBold. The fallback has
    // just two weights, hence bold from 2 up.
    const auto w = juce::jlimit (0, 3, weight);
    return fontOf (byWeight[w], height, w >= 2 ? juce::Font::bold : juce::Font::plain);
}

juce::Font headingFont (float height)
{
    // The kerning factor is a share of the font height, so the spacing grows with the text. A
    // height of 20 gives a 17.2 font.
    return brandFont (0.86f * height, 3).withExtraKerningFactor (0.24f);
}

juce::Font brandWordFont (float height)
{
    // The extra spacing counts in measured string widths, which the brand header relies on for its
    // layout.
    return brandFont (0.74f * height, 0).withExtraKerningFactor (0.34f);
}

} // namespace zt
