// Text in scripts our embedded faces lack is drawn with an installed face that has the glyphs;
// text they can draw keeps them.

#include "kit/Fonts.h"
#include "kit/GlyphCoverage.h"
#include "kit/Resources.h"
#include "kit/SystemFace.h"
#include "../support/GlyphOutline.h"
#include "../support/Requirements.h"

#include <gtest/gtest.h>

namespace
{

// The UTF-8 bytes are spelled out and wrapped in CharPointer_UTF8 because a juce::String built
// from a plain char pointer expects ASCII. A hex escape swallows every hex digit after it, so the
// character that follows must not be one; here the full stop ends it.
const juce::String rain (juce::CharPointer_UTF8 ("\xe9\x9b\xa8.wav"));           // 雨.wav
const juce::String omega (juce::CharPointer_UTF8 ("Dark \xce\xa9 Drone"));        // Dark Ω Drone

using testing_support::outlineOf;

TEST (FallbackFace, OurFacesKnowWhichCharactersTheyHave)
{
#if TAVRIN_ALL_ASSETS_EMBEDDED
    const auto resource = zt::findResource (zt::resourceNameOf (zt::Face::archivoRegular));
    const zt::GlyphCoverage coverage (resource.data, resource.size);
    EXPECT_TRUE (coverage.coversAll ("Night rain.wav"));
    EXPECT_TRUE (coverage.coversAll (juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 \xe2\x80\x94 ok"))));
    EXPECT_FALSE (coverage.covers (0x96e8));
    EXPECT_FALSE (coverage.coversAll (omega));
    EXPECT_TRUE (coverage.coversAll ("line\nbreak")) << "control characters are not drawn";

    // A font cut short anywhere is read as far as it goes, never past its end.
    for (size_t cut = 0; cut < resource.size; cut += resource.size / 97 + 1)
    {
        // The copy is exactly as long as the cut, so a read past it leaves the heap block instead
        // of quietly finding the rest of the font. The step is never zero, and the first cut, at
        // 0, tries an empty font.
        juce::HeapBlock<char> part (cut);
        std::memcpy (part.get(), resource.data, cut);
        EXPECT_FALSE (zt::GlyphCoverage (part.get(), cut).covers (0x96e8)) << cut;
    }
#else
    TAVRIN_CANNOT_RUN ("this build left some fonts out; the fallback test shows which");
#endif
    EXPECT_FALSE (zt::GlyphCoverage ("not a font at all", 17).covers ('a')) << "a map that cannot be read covers nothing";
}

TEST (FallbackFace, TextOurFacesLackIsDrawnWithAnInstalledFaceThatHasIt)
{
#if TAVRIN_ALL_ASSETS_EMBEDDED
    if (zt::systemFamilyFor (juce::String (juce::CharPointer_UTF8 ("\xe9\x9b\xa8"))).isEmpty())
    {
        TAVRIN_CANNOT_RUN ("no installed face has CJK glyphs (scripts/setup.sh installs fonts-droid-fallback)");
    }

    // Each row gives one of our fonts, a text, and the character in that text which an installed
    // face has to supply.
    for (const auto& [ours, text, character] : { std::make_tuple (zt::uiFont (14.0f), rain, (juce::juce_wchar) 0x96e8),
                                                std::make_tuple (zt::uiMediumFont (13.0f), omega, (juce::juce_wchar) 0x3a9) })
    {
        SCOPED_TRACE (text);
        const auto drawn = zt::fontToDraw (ours, text);
        EXPECT_NE (drawn.getTypefacePtr(), ours.getTypefacePtr());
        EXPECT_FLOAT_EQ (drawn.getHeight(), ours.getHeight());

        const auto glyph = outlineOf (drawn, character);
        const auto missing = outlineOf (drawn, 0x10fffd);   // a private-use code no face maps: the box
        const auto boxed = outlineOf (ours, character);
        EXPECT_FALSE (glyph.isEmpty());
        EXPECT_NE (glyph.toString(), missing.toString()) << "the glyph itself, not the missing-glyph box";
        // Differing from what our own face draws for the same code shows that the outline came
        // from elsewhere.
        EXPECT_NE (glyph.toString(), boxed.toString());
        // At 14 px the glyph must be wider than 4.2, which rules out a sliver.
        EXPECT_GT (glyph.getBounds().getWidth(), 0.3f * ours.getHeight());
        // The typeface pointer has changed, yet Latin letters must keep our outlines, so the
        // returned face has to serve both sets of glyphs.
        EXPECT_EQ (outlineOf (drawn, 'w').toString(), outlineOf (ours, 'w').toString()) << "our face keeps the letters it has";
    }

    EXPECT_EQ (zt::fontToDraw (zt::uiFont (14.0f), "Night rain.wav").getTypefacePtr(), zt::uiFont (14.0f).getTypefacePtr())
        << "text our face can draw keeps it";
    EXPECT_EQ (zt::fontToDraw (zt::monoFont (12.0f), "0.02 s").getTypefacePtr(), zt::monoFont (12.0f).getTypefacePtr());
#else
    TAVRIN_CANNOT_RUN ("this build left some fonts out; the fallback test shows which");
#endif
}

} // namespace
