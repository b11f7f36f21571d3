#include "kit/Fonts.h"
#include "kit/LookAndFeel.h"
#include "kit/Resources.h"
#include "../support/Requirements.h"

#include <gtest/gtest.h>

namespace
{

using zt::Face;

// The getter is a plain function pointer, so the table's lambdas must stay without captures to
// convert to it.
struct FaceCase
{
    Face face;
    juce::Font (*getter)();
    const char* name; // each embedded cut carries a name of its own
};

// The brand rows pass weights -3, 1, 2 and 7 and expect light, regular, medium and semi-bold, so
// numbers well outside the middle pair must still land on a cut.
const FaceCase faceCases[] {
    { Face::archivoRegular, [] { return zt::uiFont (12.0f); }, "Tavrin ArchivoRegular" },
    { Face::archivoMedium, [] { return zt::uiMediumFont (12.0f); }, "Tavrin ArchivoMedium" },
    { Face::archivoItalic, [] { return zt::uiItalicFont (12.0f); }, "Tavrin ArchivoItalic" },
    { Face::archivoExpandedSemiBold, [] { return zt::titleFont (12.0f); }, "Tavrin ArchivoExpandedSemiBold" },
    { Face::soraLight, [] { return zt::brandFont (12.0f, -3); }, "Tavrin SoraLight" },
    { Face::soraRegular, [] { return zt::brandFont (12.0f, 1); }, "Tavrin SoraRegular" },
    { Face::soraMedium, [] { return zt::brandFont (12.0f, 2); }, "Tavrin SoraMedium" },
    { Face::soraSemiBold, [] { return zt::brandFont (12.0f, 7); }, "Tavrin SoraSemiBold" },
    { Face::monoRegular, [] { return zt::monoFont (12.0f); }, "Tavrin JetBrainsMonoRegular" },
    { Face::monoMedium, [] { return zt::monoFont (12.0f, true); }, "Tavrin JetBrainsMonoMedium" },
};

TEST (Fonts, EachGetterUsesItsEmbeddedTypefaceOrFallsBackToTheDefault)
{
    for (const auto& c : faceCases)
    {
        const auto font = c.getter();
        EXPECT_FLOAT_EQ (font.getHeight(), 12.0f);
        // A null typeface is an accepted outcome here: the build may lack the font, and then the
        // default family must show up instead.
        if (auto typeface = zt::getTypeface (c.face))
        {
            // Both sides are typeface pointers, so this asks for the same shared object and not
            // merely an equal name.
            EXPECT_EQ (font.getTypefacePtr(), typeface) << zt::resourceNameOf (c.face);
            EXPECT_EQ (typeface->getName(), juce::String (c.name));
        }
        else
        {
            std::cout << "falls back to the default font: " << zt::resourceNameOf (c.face) << '\n';
            EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
        }
    }
}

TEST (Fonts, EveryTypefaceLoadsFromTheEmbeddedData)
{
#if TAVRIN_ALL_ASSETS_EMBEDDED
    for (const auto& c : faceCases)
    {
        EXPECT_TRUE (zt::findResource (zt::resourceNameOf (c.face)).exists()) << zt::resourceNameOf (c.face);
        EXPECT_NE (zt::getTypeface (c.face), nullptr) << zt::resourceNameOf (c.face);
    }
    // Distinct cuts really are distinct: the expanded title is wider, the medium heavier.
    const auto width = [] (const juce::Font& f) { return f.getStringWidthFloat ("QUORVELLE"); };
    // The factor demands at least a tenth more width, so a title font that fell back to the
    // ordinary cut would fail.
    EXPECT_GT (width (zt::titleFont (20.0f)), 1.1f * width (zt::uiFont (20.0f)));
    EXPECT_NE (zt::getTypeface (Face::soraLight), zt::getTypeface (Face::soraSemiBold));
#else
    TAVRIN_CANNOT_RUN ("this build left some fonts out; the fallback test shows which");
#endif
}

/** The ascender and descender of a font file's horizontal header, in font units. */
std::pair<int, int> horizontalHeaderBox (const zt::Resource& font)
{
    // The last argument tells the stream not to copy, so the resource's bytes must stay alive
    // while it reads.
    juce::MemoryInputStream in (font.data, font.size, false);
    // A font file starts with a four-byte version; the 16-bit table count follows it.
    in.setPosition (4);
    const auto tables = in.readShortBigEndian();
    for (int i = 0; i < tables; ++i)
    {
        // The file header takes 12 bytes and a table record 16, so record 2 starts at 12 + 32 =
        // 44. Setting the position afresh also makes it irrelevant how much of the previous record
        // was read.
        in.setPosition (12 + 16 * i);
        char tag[4] {};
        in.read (tag, 4);
        // Skips the record's checksum to reach the table's offset.
        in.skipNextBytes (4);
        const auto offset = in.readIntBigEndian();
        if (juce::String (tag, 4) == "hhea")
        {
            // Skips the table's own four-byte version; ascender and descender follow as adjacent
            // signed 16-bit values.
            in.setPosition (offset + 4);
            const auto ascender = in.readShortBigEndian();
            return { ascender, in.readShortBigEndian() };
        }
    }
    // Without the table the result is 0 and 0, which the caller's check for a positive height
    // rejects.
    return {};
}

// Text must have one size on every system: the typeface measures a font by the box its
// horizontal header gives, whichever system's font engine reads it, and is our embedded cut
// rather than an installed font of the same family.
TEST (Fonts, EveryCutIsMeasuredByItsHorizontalHeader)
{
    for (const auto& c : faceCases)
    {
        const auto data = zt::findResource (zt::resourceNameOf (c.face));
        const auto typeface = zt::getTypeface (c.face);
        if (typeface == nullptr || ! data.exists())
            continue;

        const auto [ascender, descender] = horizontalHeaderBox (data);
        // The descender is normally negative, so the difference is the full height of the box.
        // Asserting it first keeps the next line from dividing by zero.
        ASSERT_GT (ascender - descender, 0) << c.name;
        // The ascent is a share of the box: with an ascender of 900 and a descender of -300 it
        // would be 900 / 1200 = 0.75.
        EXPECT_NEAR (typeface->getAscent(), (float) ascender / (float) (ascender - descender), 1.0e-3f) << c.name;
    }
}

TEST (Fonts, HeadingAndBrandWordFontsAreScaledAndSpaced)
{
    // From a nominal 10 the heading shrinks to 0.86 and the brand word to 0.74 of the size; the
    // kerning factors are shares of the font height.
    EXPECT_FLOAT_EQ (zt::headingFont (10.0f).getHeight(), 8.6f);
    EXPECT_FLOAT_EQ (zt::headingFont (10.0f).getExtraKerningFactor(), 0.24f);
    EXPECT_FLOAT_EQ (zt::brandWordFont (10.0f).getHeight(), 7.4f);
    EXPECT_FLOAT_EQ (zt::brandWordFont (10.0f).getExtraKerningFactor(), 0.34f);
}

TEST (Fonts, DefaultFamilyMapsStylesToArchivoCuts)
{
    zt::LookAndFeel lf;
    const auto sans = juce::Font::getDefaultSansSerifFontName();
    // Bold maps to the medium cut, and a style that is both bold and slanted takes the italic one,
    // so slant wins over weight.
    const std::pair<juce::String, Face> cases[] {
        { "Regular", Face::archivoRegular },
        { "Bold", Face::archivoMedium },
        { "Italic", Face::archivoItalic },
        { "Bold Oblique", Face::archivoItalic },
    };
    for (const auto& [style, face] : cases)
    {
        if (auto expected = zt::getTypeface (face))
        {
            EXPECT_EQ (lf.getTypefaceForFont (juce::Font (sans, style, 12.0f)), expected) << style;
        }
    }

    // Another family is left to JUCE.
    EXPECT_NE (lf.getTypefaceForFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 12.0f, 0)),
               zt::getTypeface (Face::archivoRegular));
}

} // namespace

/** The closed outlines of one glyph of an embedded cut. */
static int outlinesOf (Face face, juce::juce_wchar character)
{
    const auto typeface = zt::getTypeface (face);
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface->getGlyphPositions (juce::String::charToString (character), glyphs, offsets);
    juce::Path path;
    typeface->getOutlineForGlyph (glyphs[0], path);
    int outlines = 0;
    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType == juce::Path::Iterator::closePath)
            ++outlines;
    return outlines;
}

// In a value read-out the dotted zero's dot fills the counter: "0.02" read as "8.82". The
// mono cuts draw numbers only, so their zero is a plain ring, the outline and its counter.
TEST (Fonts, TheMonoCutsDrawZeroWithoutItsDot)
{
#if TAVRIN_ALL_ASSETS_EMBEDDED
    for (const auto face : { Face::monoRegular, Face::monoMedium })
    {
        SCOPED_TRACE (zt::resourceNameOf (face));
        EXPECT_EQ (outlinesOf (face, '0'), 2);
        EXPECT_EQ (outlinesOf (face, '8'), 3) << "the other digits keep their shapes";
        EXPECT_EQ (outlinesOf (face, 'O'), 2);
    }
#else
    TAVRIN_CANNOT_RUN ("this build left some fonts out; the fallback test shows which");
#endif
}
