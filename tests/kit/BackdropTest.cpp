/*
 * Checks that backdrop images are scaled to cover a requested size, cropped about the centre, and
 * kept for reuse up to 25 sizes. The cache tests use a generated gradient, so they need no
 * embedded picture; the last test looks at the real one. Comparing two images with == asks whether
 * they share the same pixel data, which tells a cached image from a new one.
 */
#include "kit/Backdrop.h"
#include "kit/Resources.h"

#include <gtest/gtest.h>

namespace
{

juce::Image gradientSource()
{
    juce::Image image (juce::Image::RGB, 300, 200, true);
    juce::Graphics g (image);
    g.setGradientFill ({ juce::Colours::white, 0.0f, 0.0f, juce::Colours::black, 300.0f, 0.0f, false });
    g.fillAll();
    return image;
}

TEST (BackdropCache, SameSizeGivesTheSameImage)
{
    zt::BackdropCache cache (gradientSource());
    const auto first = cache.get (120, 80);
    EXPECT_TRUE (first == cache.get (120, 80));
    EXPECT_FALSE (first == cache.get (121, 80));
    EXPECT_EQ (cache.size(), 2u);
}

TEST (BackdropCache, TwentySixthSizeEvictsTheOldest)
{
    zt::BackdropCache cache (gradientSource());
    // Holding this image keeps its pixels alive after eviction, so a remade one can't be mistaken
    // for it.
    const auto oldest = cache.get (10, 10);
    const auto second = cache.get (11, 10);
    // Widths 12 to 34 add 23 sizes to the two above, filling the cache to exactly 25.
    for (int w = 12; w < 12 + 23; ++w)
        cache.get (w, 10);
    ASSERT_EQ (cache.size(), 25u);
    EXPECT_TRUE (oldest == cache.get (10, 10));    // still there: no new entry made

    cache.get (100, 10);                           // the 26th distinct size
    EXPECT_EQ (cache.size(), 25u);
    // Must come before the 10 by 10 lookup, which adds an entry and so evicts again. That 10 by 10
    // went first despite its recent hit shows that age counts, not last use.
    EXPECT_TRUE (second == cache.get (11, 10));
    EXPECT_FALSE (oldest == cache.get (10, 10));   // made anew
}

TEST (BackdropCache, CoversTheRequestedSizeFromTheCentre)
{
    zt::BackdropCache cache (gradientSource());
    const std::pair<int, int> sizes[] { { 150, 100 }, { 100, 100 }, { 40, 200 }, { 600, 100 }, { 1, 1 } };
    for (const auto& [w, h] : sizes)
    {
        const auto image = cache.get (w, h);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), w);
        EXPECT_EQ (image.getHeight(), h);
    }
    // A narrow request crops the middle of the left-to-right gradient: mid grey, not white.
    const auto narrow = cache.get (40, 200);
    // At 40 by 200 the source keeps its scale and columns 130 to 169 remain, so x = 20 is source
    // column 150 of 300.
    EXPECT_NEAR (narrow.getPixelAt (20, 100).getBrightness(), 0.5f, 0.1f);
}

TEST (BackdropCache, NullForNonPositiveSizesOrMissingSource)
{
    zt::BackdropCache cache (gradientSource());
    EXPECT_FALSE (cache.get (0, 10).isValid());
    EXPECT_FALSE (cache.get (10, -1).isValid());
    zt::BackdropCache empty ({});
    EXPECT_FALSE (empty.get (10, 10).isValid());
}

TEST (Backdrop, EmbeddedPictureIsDarkBelowAndLitAbove)
{
    if (! zt::findResource ("backdrop_jpg").exists())
    {
        ASSERT_FALSE (TAVRIN_ALL_ASSETS_EMBEDDED) << "the normal build embeds the backdrop";
        GTEST_SKIP() << "built without the backdrop picture";
    }

    const auto image = zt::getBackdrop (384, 256);
    ASSERT_TRUE (image.isValid());
    EXPECT_TRUE (image == zt::getBackdrop (384, 256));

    const auto meanBrightness = [&] (int y0, int y1)
    {
        double sum = 0.0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                sum += image.getPixelAt (x, y).getBrightness();
        return sum / ((y1 - y0) * image.getWidth());
    };
    // Rows 171 to 255 and 0 to 84 are the bottom and top thirds of 256, 85 rows each.
    EXPECT_LT (meanBrightness (171, 256), 0.06);                           // almost black lower third
    EXPECT_GT (meanBrightness (0, 85), 2.0 * meanBrightness (171, 256));   // light from above
}

} // namespace
