/*
 * Checks the knob from its parts up: painting and its minimum sizes, the state read from a slider,
 * the measurements per role, the splitting of value texts and the cache of body images. The
 * painter is given a hand-made state, while knobStateOf is tested separately on a real slider and
 * its properties. The cache tests look at its entry count as well as at the images, since clamping
 * and eviction show up there.
 */
#include "KitTestSupport.h"

#include "framework/LookAndFeel.h"
#include "kit/KnobBody.h"
#include "kit/KnobPainter.h"
#include "kit/KnobText.h"
#include "kit/Properties.h"

#include <gtest/gtest.h>

namespace
{

using kit_testing::countVisiblePixels;
using kit_testing::render;

// The position differs from the default, so this is a knob that has been moved but is neither
// hovered nor pressed.
zt::KnobState restingKnob()
{
    zt::KnobState s;
    s.position = 0.6f;
    s.startAngle = -2.5f;
    s.endAngle = 2.5f;
    s.defaultPosition = 0.5f;
    return s;
}

TEST (KnobPainter, NothingBelowThreeByThreeSomethingAbove)
{
    // The side must exceed 3: exactly 3 still draws nothing, and 4 is the first size that does.
    const std::pair<int, bool> cases[] { { 1, false }, { 2, false }, { 3, false }, { 4, true }, { 8, true }, { 60, true } };
    for (const auto& [side, drawn] : cases)
    {
        // The size is copied into a variable of its own because a C++17 lambda cannot capture a
        // structured binding.
        const auto image = render (side, side, [extent = (float) side] (juce::Graphics& g)
        {
            zt::paintKnob (g, { 0.0f, 0.0f, extent, extent }, restingKnob(), 0);
        });
        EXPECT_EQ (countVisiblePixels (image) > 0, drawn) << side;
    }
}

TEST (KnobPainter, RotarySliderWithoutRoleNeedsEightPixels)
{
    ambient::LookAndFeel lf;
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&lf);
    const std::pair<int, bool> cases[] { { 7, false }, { 8, true } };
    for (const auto& [side, drawn] : cases)
    {
        // The height stays at 40, so the narrower side alone decides: 7 draws nothing and 8 does.
        slider.setSize (side, 40);
        const auto image = render (side, 40, [&] (juce::Graphics& g) { slider.paintEntireComponent (g, false); });
        EXPECT_EQ (countVisiblePixels (image) > 0, drawn) << side;
    }
    // The slider must drop the look before it goes out of scope.
    slider.setLookAndFeel (nullptr);
}

TEST (KnobPainter, StateComesFromTheSlider)
{
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    // Zero lies 12 of 18 units into this range, which gives the 12 / 18 expected below for both
    // the origin and the default position.
    slider.setRange (-12.0, 6.0, 0.0);
    slider.setValue (0.0, juce::dontSendNotification);
    slider.setDoubleClickReturnValue (true, 0.0);
    auto& p = slider.getProperties();
    // Preview state 2 means pressed, and it must report hover as well.
    p.set (zt::props::knobPreviewState, 2);
    p.set (zt::props::varyRange, 0.3);
    // The property type has no unsigned 32-bit form, so the colour is stored as an int and must
    // come back with the same bits.
    p.set (zt::props::arcColour, (int) 0xff79a8b8);

    const auto s = zt::knobStateOf (slider, 12.0f / 18.0f, -2.0f, 2.0f);
    EXPECT_NEAR (s.origin, 12.0f / 18.0f, 1.0e-6f);       // a range around 0 is bipolar
    EXPECT_NEAR (s.defaultPosition, 12.0f / 18.0f, 1.0e-6f);
    EXPECT_TRUE (s.atDefault);
    EXPECT_TRUE (s.pressed);
    EXPECT_TRUE (s.hover);
    EXPECT_FALSE (s.hasModulation);
    EXPECT_FLOAT_EQ (s.varyRange, 0.3f);
    ASSERT_TRUE (s.arcColour.has_value());
    EXPECT_EQ (s.arcColour->getARGB(), 0xff79a8b8u);

    // An explicit property beats the range: the origin moves to the start although the range still
    // spans zero.
    p.set (zt::props::bipolar, false);
    EXPECT_EQ (zt::knobStateOf (slider, 0.5f, -2.0f, 2.0f).origin, 0.0f);
    slider.setRange (2.0, 6.0, 0.0);
    // Without the removal the property set above would still decide, and the range of 2 to 6 would
    // not be tested.
    p.remove (zt::props::bipolar);
    EXPECT_EQ (zt::knobStateOf (slider, 0.5f, -2.0f, 2.0f).origin, 0.0f);
}

TEST (KnobRoleMetrics, RowsPerRoleAndLargeForUnknownRoles)
{
    // Roles 3 and -1 do not exist and must give the same 60 as role 0.
    const std::pair<int, float> diameters[] { { 0, 60.0f }, { 1, 46.0f }, { 2, 34.0f }, { 3, 60.0f }, { -1, 60.0f } };
    for (const auto& [role, diameter] : diameters)
        EXPECT_EQ (zt::knobRoleMetrics (role).diameter, diameter) << role;
    const auto small = zt::knobRoleMetrics (2);
    EXPECT_EQ (small.cellWidth, 64.0f);
    EXPECT_EQ (small.valueTop, 58.0f);
    EXPECT_EQ (small.valueHeight, 16.0f);
}

TEST (KnobText, SplitsNumberAndUnitAndRoundsNumbers)
{
    // Columns are text, split at the last space, round, number and unit. "1 2 ms" shows the
    // second: the last space gives "1 2" and "ms", the first gives "1" and "2 ms". Rounding turns
    // 2.6 into 3 but leaves a word such as "Low" alone. The literal with the plus-minus sign is
    // written in two pieces because a hex escape would otherwise swallow the digits 25.
    const std::tuple<const char*, bool, bool, const char*, const char*> cases[] {
        { "-12.4 dB", true, true, "-12", "dB" },
        { "-12.4 dB", true, false, "-12.4", "dB" },
        { "440", true, true, "440", "" },
        { "2.6", true, true, "3", "" },
        { "Low pass", true, true, "Low", "pass" },
        { "1 2 ms", true, false, "1 2", "ms" },
        { "1 2 ms", false, false, "1", "2 ms" },
        { " ms", true, true, " ms", "" },       // a space at index 0 does not split
        { "Vary \xc2\xb1" "25 %", true, true, "Vary \xc2\xb1" "25", "%" },
    };
    for (const auto& [text, last, round, number, unit] : cases)
    {
        // The texts contain UTF-8 bytes beyond ASCII, so they need fromUTF8 instead of the plain
        // string constructor.
        const auto parts = zt::splitValueText (juce::String::fromUTF8 (text), last, round);
        EXPECT_EQ (parts.number, juce::String::fromUTF8 (number)) << text;
        EXPECT_EQ (parts.unit, juce::String::fromUTF8 (unit)) << text;
    }
}

TEST (KnobBodyCache, ClampsSizesAndReusesImages)
{
    zt::KnobBodyCache cache;
    // Pairs of asked and delivered size: requests are limited to 8 at the bottom and 1024 at the
    // top, and sizes between come back unchanged.
    const std::pair<int, int> sizes[] { { 1, 8 }, { 8, 8 }, { 40, 40 }, { 96, 96 }, { 97, 97 }, { 300, 300 }, { 5000, 1024 } };
    for (const auto& [asked, made] : sizes)
    {
        const auto image = cache.get (asked);
        EXPECT_EQ (image.getWidth(), made) << asked;
        EXPECT_EQ (image.getHeight(), made) << asked;
        // Comparing images tests for shared pixel data, so an equal but newly rendered body would
        // fail.
        EXPECT_TRUE (image == cache.get (asked)) << "same pixels object for " << asked;
    }
    EXPECT_EQ (cache.size(), 6u); // 1 and 8 share one entry
}

TEST (KnobBodyCache, EmptiesCompletelyWhenFullAndANewSizeIsNeeded)
{
    zt::KnobBodyCache cache;
    // Fills the cache exactly to its limit with distinct sizes starting at 10.
    for (int n = 10; n < 10 + zt::KnobBodyCache::maxSizes; ++n)
        cache.get (n);
    EXPECT_EQ (cache.size(), (size_t) zt::KnobBodyCache::maxSizes);
    // A hit must not evict anything, even when the cache is full.
    cache.get (10);
    EXPECT_EQ (cache.size(), (size_t) zt::KnobBodyCache::maxSizes);
    // This size must lie outside the filled range to count as new. The cache then drops all its
    // entries and keeps just this one.
    cache.get (200);
    EXPECT_EQ (cache.size(), 1u);
}

TEST (KnobBodyCache, ProceduralBodyIsADiscWithTransparentCorners)
{
    const auto body = zt::KnobBodyCache::render (64);
    // The pixel is about 43 from the centre, well outside a disc that fits a 64 pixel image with
    // radius 32.
    EXPECT_EQ (body.getPixelAt (1, 1).getAlpha(), 0);
    EXPECT_EQ (body.getPixelAt (32, 32).getAlpha(), 255);
}

TEST (KnobBodyCache, EmbeddedBodiesAreTransparentOutsideTheDisc)
{
    zt::KnobBodyCache cache;
    // The same corner and centre checks apply to a small and a large body obtained through the
    // cache.
    for (const auto n : { 64, 256 })
    {
        const auto body = cache.get (n);
        EXPECT_EQ (body.getPixelAt (0, 0).getAlpha(), 0) << n;
        EXPECT_EQ (body.getPixelAt (n / 2, n / 2).getAlpha(), 255) << n;
    }
}

} // namespace
