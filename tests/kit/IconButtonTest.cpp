/*
 * Checks when an icon button shows its pill and what its glyph looks like in different states. The
 * painting tests call paintButton directly on an off-screen image with the hover and press flags
 * given, so no window or real mouse is needed. The resulting pixels are then reduced to one
 * figure: a count of visible pixels, the brightest opaque colour or the mean row of the glyph.
 */
#include "KitTestSupport.h"

#include "kit/IconButton.h"
#include "kit/Palette.h"
#include "kit/Properties.h"

#include <gtest/gtest.h>

namespace
{

using kit_testing::render;

TEST (IconButton, PillOnlyAboveTwentyPixelsOffDarkAndWhenAskedFor)
{
    const std::tuple<int, int, bool, bool, bool> cases[] {
        // width, height, ztIconPill, on dark, pill shown
        { 20, 20, true, false, false },
        { 21, 21, true, false, true },
        { 40, 21, true, false, true },
        { 40, 20, true, false, false },   // the shorter side decides
        { 21, 21, false, false, false },
        { 32, 32, true, true, false },
    };
    for (const auto& [w, h, pill, dark, shown] : cases)
    {
        zt::IconButton button ("save");
        button.setSize (w, h);
        button.getProperties().set (zt::props::iconPill, pill);
        button.getProperties().set (zt::props::onDark, dark);
        EXPECT_EQ (button.showsPill(), shown) << w << "x" << h << " pill " << pill << " dark " << dark;
    }
}

/** Paints a button off screen in the given state and returns the picture. */
juce::Image paintIcon (zt::IconButton& b, bool highlighted, bool down)
{
    // The lambda may capture by reference because render runs it before returning.
    return render (b.getWidth(), b.getHeight(), [&] (juce::Graphics& g) { b.paintButton (g, highlighted, down); });
}

juce::Colour brightestPixel (const juce::Image& image)
{
    // Starts as transparent black, so an image with no fully opaque pixel above zero brightness
    // returns ARGB 0. The test of the disabled state relies on that.
    juce::Colour best;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto c = image.getPixelAt (x, y); c.getAlpha() == 255 && c.getBrightness() > best.getBrightness())
                best = c;
    return best;
}

TEST (IconButton, EveryKnownIconDrawsAGlyphAndUnknownOnesDrawNothing)
{
    // Runs one step past both ends of the valid range, so -1 and numIcons stand for the unknown
    // icons.
    for (int icon = -1; icon <= zt::IconButton::numIcons; ++icon)
    {
        zt::IconButton button ("icon");
        button.setSize (24, 24);
        button.icon = icon;
        const auto known = icon >= 0 && icon < zt::IconButton::numIcons;
        EXPECT_EQ (kit_testing::countVisiblePixels (paintIcon (button, false, false)) > 10, known) << icon;
    }
}

TEST (IconButton, HoverColourDependsOnTheArea)
{
    // Columns are on dark, hovered and expected colour. Hovering lifts the glyph one step: cream
    // to white on dark areas, sand to cream elsewhere.
    const std::tuple<bool, bool, juce::uint32> cases[] {
        { true, false, zt::palette::cream.getARGB() },
        { true, true, 0xffffffff },
        { false, false, zt::palette::sand.getARGB() },
        { false, true, zt::palette::cream.getARGB() },
    };
    for (const auto& [dark, hovered, expected] : cases)
    {
        zt::IconButton button ("add");
        button.icon = zt::IconButton::add;
        button.setSize (40, 40);
        button.getProperties().set (zt::props::onDark, dark);
        // Antialiased edge pixels are partly transparent, so the brightest opaque pixel gives the
        // glyph's true colour.
        EXPECT_EQ (brightestPixel (paintIcon (button, hovered, false)).getARGB(), expected) << dark << hovered;
    }
}

TEST (IconButton, PressingSinksTheGlyphNotThePill)
{
    zt::IconButton button ("close");
    button.icon = zt::IconButton::close;
    button.setSize (40, 40);
    button.getProperties().set (zt::props::iconPill, true);

    const auto up = paintIcon (button, false, false);
    const auto down = paintIcon (button, false, true);
    // The pill's top edge stays put; the glyph's lowest row moves down.
    EXPECT_EQ (up.getPixelAt (20, 1).getAlpha(), down.getPixelAt (20, 1).getAlpha());

    // Returns the mean row of the bright pixels, weighted by brightness, not the last row: equally
    // bright pixels in rows 18 and 20 give 19. Averaging makes shifts of less than a pixel
    // measurable. Pixels at or below half brightness are left out, and an image without brighter
    // ones gives 0 / 0, which fails the comparison below.
    const auto lowestGlyphRow = [] (const juce::Image& image)
    {
        float weighted = 0.0f, total = 0.0f;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto b = image.getPixelAt (x, y).getBrightness(); b > 0.5f)
                {
                    weighted += b * (float) y;
                    total += b;
                }
        return weighted / total;
    };
    // Pressing should move the glyph down by half a pixel; 0.3 to 0.7 passes, as antialiasing
    // blurs the measure.
    EXPECT_NEAR (lowestGlyphRow (down) - lowestGlyphRow (up), 0.5f, 0.2f);
}

TEST (IconButton, DisabledKeepsTheShapeAndDims)
{
    zt::IconButton button ("dice");
    button.icon = zt::IconButton::dice;
    button.setSize (30, 30);
    const auto enabled = paintIcon (button, false, false);
    button.setEnabled (false);
    const auto disabled = paintIcon (button, false, false);
    const auto before = kit_testing::countVisiblePixels (enabled), after = kit_testing::countVisiblePixels (disabled);
    // The integer division allows five percent: 400 visible pixels may change by 20.
    EXPECT_NEAR (after, before, before / 20); // the same shape, give or take faint edge pixels
    EXPECT_EQ (brightestPixel (disabled).getARGB(), 0u); // nothing fully opaque any more
}

} // namespace
