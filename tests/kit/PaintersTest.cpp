/*
 * Checks the kit's drawing functions in two ways: by the numbers they return, such as arc angles,
 * font heights and header widths, and by the pixels they leave in a small image. Each pixel test
 * draws through a lambda handed to the shared render helper and then reads single pixels back. The
 * panel and tab tests render twice with one argument changed and compare the results, so no stored
 * reference image is needed.
 */
#include "KitTestSupport.h"

#include "kit/BrandHeader.h"
#include "kit/Fonts.h"
#include "kit/KnobPainter.h"
#include "kit/Painters.h"
#include "kit/Palette.h"

#include <gtest/gtest.h>

namespace
{

using kit_testing::render;

TEST (ModulationArc, ReadableArcsAreAtLeastEightDegreesAndStayInRange)
{
    constexpr float degree = juce::MathConstants<float>::pi / 180.0f;
    // Angles are in radians. The travel is 5 radians long and the minimum is about 0.14, so only
    // the cases next to an end of the travel meet its limits.
    constexpr float start = -2.5f, end = 2.5f, minimum = 8.0f * degree;
    // A short readable arc grows around its own middle: 0 to 1 degree has its middle at 0.5, so it
    // becomes -3.5 to 4.5 degrees. Swapping from and to gives the same arc, because the result
    // runs from the lower to the higher angle.
    const std::tuple<float, float, bool, float, float> cases[] {
        // from, to, readable, expected start, expected end
        { 0.0f, 1.0f * degree, true, 0.5f * degree - minimum / 2.0f, 0.5f * degree + minimum / 2.0f },
        { 0.0f, 1.0f * degree, false, 0.0f, 1.0f * degree },
        { 1.0f * degree, 0.0f, true, 0.5f * degree - minimum / 2.0f, 0.5f * degree + minimum / 2.0f },
        { start, start + degree, true, start, start + minimum },        // pushed inside at the bottom
        { end - degree, end, true, end - minimum, end },                // and at the top
        { 0.0f, 0.5f, true, 0.0f, 0.5f },                               // long arcs are left alone
        { 0.3f, 0.3f, true, 0.3f, 0.3f },                               // an empty arc stays empty
    };
    for (const auto& [from, to, readable, lo, hi] : cases)
    {
        const auto arc = zt::modulationArc (from, to, start, end, readable);
        EXPECT_NEAR (arc.getStart(), lo, 1.0e-5f) << from << " " << to;
        EXPECT_NEAR (arc.getEnd(), hi, 1.0e-5f) << from << " " << to;
    }
    // A travel shorter than the minimum is never exceeded.
    const auto tiny = zt::modulationArc (0.0f, 0.01f, 0.0f, 0.05f, true);
    // The travel of 0.05 radians is less than 8 degrees, so the 0.01 arc grows to the whole travel
    // and stops there.
    EXPECT_NEAR (tiny.getLength(), 0.05f, 1.0e-6f);
}

TEST (SectionCaption, ShrinksToFitButNeverBelowNineUnits)
{
    const auto text = juce::String ("A CAPTION FAR TOO WIDE FOR ITS AREA");
    // Measured at the full 11.5 size, so the cases can give their width as a share of it. A share
    // of 0.9 asks for 10.35, which is above the floor; a share of 0.1 would ask for 1.15, so the
    // floor of 9 times u holds instead.
    const auto natural = zt::headingFont (11.5f).getStringWidthFloat (text);
    const std::tuple<float, float, float> cases[] {
        // area width, u, expected heading size before its 0.86 scaling
        { 1000.0f, 1.0f, 11.5f },
        { 0.0f, 1.0f, 11.5f },                              // no width: no shrinking
        { natural * 0.9f, 1.0f, 11.5f * 0.9f },
        { natural * 0.1f, 1.0f, 9.0f },
        { natural * 0.1f, 2.0f, 18.0f },
    };
    for (const auto& [width, u, size] : cases)
        EXPECT_NEAR (zt::sectionCaptionFont (text, width, u).getHeight(), 0.86f * size, 0.02f) << width << " " << u;
}

TEST (Painters, PanelWithoutTitleDrawsNoCaption)
{
    const auto withTitle = render (200, 80, [] (juce::Graphics& g) { zt::drawPanel (g, { 10.0f, 10.0f, 180.0f, 60.0f }, "Filter", 1.0f); });
    const auto without = render (200, 80, [] (juce::Graphics& g) { zt::drawPanel (g, { 10.0f, 10.0f, 180.0f, 60.0f }, {}, 1.0f); });

    // Counts changed pixels in the 100 by 24 block at the panel's top left, where the title is
    // drawn.
    int different = 0;
    for (int y = 12; y < 36; ++y)
        for (int x = 20; x < 120; ++x)
            different += withTitle.getPixelAt (x, y) != without.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (different, 20);

    // Without a title the caption row is plain card: it matches the row below it.
    EXPECT_EQ (without.getPixelAt (40, 24).getARGB(), without.getPixelAt (100, 24).getARGB());
}

TEST (Painters, InactiveBandTabHasNoTopBarAndDimTitle)
{
    const auto colour = zt::sectionColour (0);
    const juce::Rectangle<float> area (10.0f, 10.0f, 80.0f, 24.0f);
    const auto active = render (100, 40, [&] (juce::Graphics& g) { zt::drawBandTab (g, area, 6.0f, colour, true, {}, zt::uiFont (12.0f), 1.0f); });
    const auto inactive = render (100, 40, [&] (juce::Graphics& g) { zt::drawBandTab (g, area, 6.0f, colour, false, {}, zt::uiFont (12.0f), 1.0f); });

    // The bar sits on the top edge between the corners; the inactive tab has only its faint outline there.
    const auto lightAt = [] (const juce::Image& image, int x, int y)
    {
        // Weighting brightness by alpha keeps a bright but nearly transparent pixel, such as one
        // of a faint outline, from counting as light.
        const auto c = image.getPixelAt (x, y);
        return c.getBrightness() * c.getFloatAlpha();
    };
    // The area starts at y 10 and spans x 10 to 90, so this point is one pixel below the top edge
    // and halfway along it.
    EXPECT_GT (lightAt (active, 50, 11), 0.4f);
    EXPECT_LT (lightAt (inactive, 50, 11), 0.15f);
}

TEST (BrandHeader, WidthIsWordPlusMarkAndPlacementFollowsJustification)
{
    const auto h = 20.0f;
    const auto needed = zt::brandHeaderWidth (h);
    // Whatever the header draws besides the word takes three times the height, which is 60 units
    // here.
    EXPECT_NEAR (needed, zt::brandWordFont (h).getStringWidthFloat ("QUORVELLE AUDIO") + 3.0f * h, 0.01f);

    // Scans column by column, so the first pixel with any alpha gives the smallest x; an image
    // without ink gives -1.
    const auto leftmostInk = [] (const juce::Image& image)
    {
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    return x;
        return -1;
    };

    // Written inside the render callbacks and read after them, so each check must follow its own
    // render call.
    float used = 0.0f;
    const auto right = render (600, 40, [&] (juce::Graphics& g)
    {
        used = zt::drawBrandHeader (g, { 0.0f, 10.0f, 600.0f, h }, zt::palette::cream, juce::Justification::centredRight);
    });
    EXPECT_NEAR (used, needed, 0.01f);
    EXPECT_NEAR ((float) leftmostInk (right), 600.0f - needed, 3.0f);

    const auto narrow = render (100, 40, [&] (juce::Graphics& g)
    {
        used = zt::drawBrandHeader (g, { 0.0f, 10.0f, 100.0f, h }, zt::palette::cream, juce::Justification::left);
    });
    // The area is narrower than the header needs, and the returned width is capped at the area's.
    EXPECT_FLOAT_EQ (used, 100.0f);
    EXPECT_LE (leftmostInk (narrow), 2);
}

} // namespace
