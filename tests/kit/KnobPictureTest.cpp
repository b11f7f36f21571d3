/*
 * Checks that a knob's kept picture never shows an outdated state and is held at whole pixel
 * scales but not at 1.5. One slider is painted before and after a change, so it has a picture that
 * could go stale; a second is painted only after the same change and serves as the reference. Both
 * go through the same setUp and paint helpers, so a pixel difference points to the kept picture.
 */
#include "KitTestSupport.h"

#include "framework/LookAndFeel.h"
#include "kit/Properties.h"
#include "kit/VarySlider.h"
#include "tests/support/Pictures.h"

#include <gtest/gtest.h>

namespace
{

/** Rotary vary sliders in the kit's look, painted the way their knob component paints them. */
struct KnobPictureTest : ::testing::Test
{
    ambient::LookAndFeel lookAndFeel;

    // Called by the tests for each case, unlike the framework's own SetUp. It restores range,
    // value, role and bounds, but neither the enabled state nor other properties.
    void setUp (zt::VarySlider& slider)
    {
        slider.setLookAndFeel (&lookAndFeel);
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        slider.setRange (0.0, 10.0);
        slider.setDoubleClickReturnValue (true, 5.0);
        // Starts away from the default of 5, so that moving to the default is a visible change.
        slider.setValue (3.0, juce::dontSendNotification);
        slider.getProperties().set (zt::props::knobRole, 1);
        slider.setBounds (0, 0, 64, 64);
    }

    static juce::Image paint (zt::VarySlider& slider, float scale)
    {
        // The image grows with the scale while the slider keeps its logical size: 64 at scale 1.5
        // gives 96 pixels.
        return kit_testing::render (juce::roundToInt ((float) slider.getWidth() * scale), juce::roundToInt ((float) slider.getHeight() * scale),
                                    [&] (juce::Graphics& g)
        {
            // The scale reaches the slider through the graphics context, as it would on a
            // high-density display.
            g.addTransform (juce::AffineTransform::scale (scale));
            slider.paintEntireComponent (g, false);
        });
    }

    void TearDown() override
    {
        // JUCE expects components to let go of a look before it is destroyed.
        for (auto* s : { &kept, &fresh })
            s->setLookAndFeel (nullptr);
    }

    zt::VarySlider kept, fresh;
};

TEST_F (KnobPictureTest, EveryChangeOfTheKnobShowsAtTheNextPaint)
{
    using Change = std::function<void (zt::VarySlider&)>;
    auto& props = zt::props::knobPreviewState;
    // The preview states 1, 2 and 3 stand in for hover, press and focus, so no mouse or keyboard
    // is involved. A new property that affects the knob's appearance belongs in this list.
    const std::pair<const char*, Change> changes[] {
        { "value",        [] (zt::VarySlider& s) { s.setValue (7.0, juce::dontSendNotification); } },
        { "at default",   [] (zt::VarySlider& s) { s.setValue (5.0, juce::dontSendNotification); } },
        { "hover",        [&] (zt::VarySlider& s) { s.getProperties().set (props, 1); } },
        { "pressed",      [&] (zt::VarySlider& s) { s.getProperties().set (props, 2); } },
        { "focus",        [&] (zt::VarySlider& s) { s.getProperties().set (props, 3); } },
        { "disabled",     [] (zt::VarySlider& s) { s.setEnabled (false); } },
        { "vary range",   [] (zt::VarySlider& s) { s.getProperties().set (zt::props::varyRange, 0.2); } },
        { "arc colour",   [] (zt::VarySlider& s) { s.getProperties().set (zt::props::arcColour, (int) 0xff79a8b8); } },
        { "bypassed",     [] (zt::VarySlider& s) { s.getProperties().set (zt::props::bypassed, true); } },
        { "modulation",   [] (zt::VarySlider& s) { s.getProperties().set (zt::props::modDepth, 0.3); } },
        { "role",         [] (zt::VarySlider& s) { s.getProperties().set (zt::props::knobRole, 0); } },
        { "size",         [] (zt::VarySlider& s) { s.setBounds (0, 0, 52, 64); } },
    };

    for (const auto& [name, change] : changes)
    {
        setUp (kept);
        const auto before = paint (kept, 1.0f);
        change (kept);
        const auto after = paint (kept, 1.0f);

        setUp (fresh);
        change (fresh);
        // Fails if the kept slider reused its earlier picture after the change.
        EXPECT_TRUE (testing_support::samePixels (after, paint (fresh, 1.0f))) << name;
        // Guards the check above: a change that altered nothing would make it pass without proving
        // anything.
        EXPECT_FALSE (testing_support::samePixels (after, before)) << name;

        // Undoes what setUp leaves alone; otherwise a disabled knob or a leftover property would
        // leak into the following cases.
        for (auto* s : { &kept, &fresh })
        {
            s->setEnabled (true);
            s->getProperties().clear();
        }
    }
}

TEST_F (KnobPictureTest, APictureIsKeptPerPixelScaleAndNotAtFractionalOnes)
{
    // The bytes are width times height times four per pixel: 64 x 64 x 4 = 16384 at scale 1 and
    // 65536 at scale 2. At 1.5 nothing is kept, hence 0.
    const std::tuple<float, size_t> cases[] { { 1.0f, 64u * 64u * 4u }, { 2.0f, 128u * 128u * 4u }, { 1.5f, 0u } };
    for (const auto& [scale, bytes] : cases)
    {
        setUp (kept);
        kept.picture = {};
        // Leaves a picture made for scale 1 behind, which the next paint must not stretch to
        // another scale.
        paint (kept, 1.0f);
        const auto scaled = paint (kept, scale);

        setUp (fresh);
        fresh.picture = {};
        EXPECT_TRUE (testing_support::samePixels (scaled, paint (fresh, scale))) << scale;
        // Measured on the fresh slider, which has painted at this scale alone since its picture
        // was emptied.
        EXPECT_EQ (fresh.picture.bytes(), bytes) << scale;
    }
}

} // namespace
