/*
 * Checks the colours, slider fills, button texts and font sizes of two looks: the kit's own and
 * the family look of the framework. Colours and fonts are asked for directly, while fills and
 * chevrons are painted off screen and judged by their pixels. Where a component is painted, it is
 * given the look first and releases it at the end.
 */
#include "KitTestSupport.h"

#include "framework/LookAndFeel.h"
#include "kit/Fonts.h"
#include "kit/Palette.h"
#include "kit/Properties.h"

#include <gtest/gtest.h>

namespace
{

using kit_testing::render;

TEST (KitLookAndFeel, SetsTheFamilyColours)
{
    zt::LookAndFeel kit;
    ambient::LookAndFeel family;
    // The alpha values are cast to a byte because withAlpha also takes a float, and a plain int
    // would be ambiguous between the two. 0x59 is 89 of 255, about 35 percent. The label text
    // colour appears for both looks, since they differ there.
    const std::tuple<juce::LookAndFeel*, int, juce::uint32> cases[] {
        { &kit, juce::ResizableWindow::backgroundColourId, 0xff0c0d10 },
        { &kit, juce::Label::textColourId, zt::palette::sand.getARGB() },
        { &kit, juce::Slider::textBoxHighlightColourId, zt::palette::accent.withAlpha ((juce::uint8) 0x59).getARGB() },
        { &kit, juce::ComboBox::outlineColourId, 0x00000000 },
        { &kit, juce::PopupMenu::backgroundColourId, 0xff18191d },
        { &kit, juce::ScrollBar::thumbColourId, zt::palette::edgeHover.withAlpha ((juce::uint8) 0x99).getARGB() },
        { &family, juce::Label::textColourId, zt::palette::cream.withAlpha ((juce::uint8) 0xd9).getARGB() },
        { &family, juce::ToggleButton::textColourId, zt::palette::cream.withAlpha ((juce::uint8) 0xd9).getARGB() },
        { &family, juce::ToggleButton::tickColourId, zt::palette::accent.getARGB() },
    };
    for (const auto& [lf, id, argb] : cases)
        EXPECT_EQ (lf->findColour (id).getARGB(), argb) << std::hex << id;
}

/** A linear slider painted with the kit look, read back along its track. */
struct LinearFixture : ::testing::Test
{
    // Declared before the slider, so it is destroyed after it.
    zt::LookAndFeel lf;
    juce::Slider slider { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };

    void SetUp() override
    {
        slider.setLookAndFeel (&lf);
        slider.setBounds (0, 0, 200, 20);
    }
    void TearDown() override { slider.setLookAndFeel (nullptr); }

    // Paints the whole slider again for each probe, so it reflects the current range, value and
    // properties. The probe reads row 10, the middle of the 20 pixel height.
    bool filledAt (int x)
    {
        const auto image = render (200, 20, [&] (juce::Graphics& g) { slider.paintEntireComponent (g, false); });
        const auto c = image.getPixelAt (x, 10);
        return c.getRed() > 150 && c.getBlue() < 100; // the accent, not the grey track
    }
};

TEST_F (LinearFixture, BipolarRangeFillsFromTheCentreUnipolarFromTheMinimum)
{
    // On a 200 pixel track the centre is near 100. In the range -1 to 1 the value 0.5 sits near
    // 150, so 120 is filled and 30 is not; -0.6 sits near 40, so 60 is filled and 140 is not. The
    // probes keep well away from the thumb and the ends, so small insets do not matter.
    const std::tuple<double, double, double, int, bool> cases[] {
        // min, max, value, probe x, filled there
        { -1.0, 1.0, 0.5, 30, false },   // left of centre stays empty
        { -1.0, 1.0, 0.5, 120, true },
        { -1.0, 1.0, -0.6, 60, true },
        { -1.0, 1.0, -0.6, 140, false },
        { 0.0, 1.0, 0.5, 30, true },     // unipolar fills from the left end
        { 0.0, 1.0, 0.5, 150, false },
    };
    for (const auto& [lo, hi, value, x, filled] : cases)
    {
        // The range has to come first, because the slider clips a value to the range it has at
        // that moment.
        slider.setRange (lo, hi);
        slider.setValue (value, juce::dontSendNotification);
        EXPECT_EQ (filledAt (x), filled) << lo << ".." << hi << " = " << value << " at " << x;
    }
}

TEST_F (LinearFixture, BipolarPropertyOverridesTheRange)
{
    slider.setRange (-1.0, 1.0);
    slider.setValue (0.5, juce::dontSendNotification);
    slider.getProperties().set (zt::props::bipolar, false);
    // With the same range and value the point at 30 was empty; switching bipolar off makes the
    // fill start at the left end.
    EXPECT_TRUE (filledAt (30));
}

TEST (KitLookAndFeel, ChevronTextDrawsAChevronNotAGlyph)
{
    zt::LookAndFeel lf;
    juce::TextButton button;
    button.setLookAndFeel (&lf);
    button.setSize (30, 30);

    // Returns the picture rather than a count. Calling drawButtonText alone leaves the button's
    // background out, so the visible pixels belong to the chevron.
    const auto textPixels = [&] (const juce::String& text)
    {
        button.setButtonText (text);
        const auto image = render (30, 30, [&] (juce::Graphics& g) { lf.drawButtonText (g, button, false, false); });
        return image;
    };
    const auto chevron = textPixels (">");
    const auto left = textPixels ("<");
    EXPECT_GT (kit_testing::countVisiblePixels (chevron), 10);
    // Mirror images of each other about the vertical centre line.
    int mismatches = 0;
    // Column x is compared with column 29 - x, so 0 meets 29. Alpha may differ by up to 40, and
    // three pixels may differ by more, since antialiasing need not be symmetrical.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            mismatches += std::abs (chevron.getPixelAt (x, y).getAlpha() - left.getPixelAt (29 - x, y).getAlpha()) > 40 ? 1 : 0;
    EXPECT_LT (mismatches, 4);
    button.setLookAndFeel (nullptr);
}

TEST (KitLookAndFeel, TextButtonFontShrinksToFitButNotBelowEight)
{
    zt::LookAndFeel lf;
    juce::TextButton button ("A LONG BUTTON CAPTION");
    // At height 20 the size is 10.4, or 0.52 of the height. That share would give 20.8 at height
    // 40 and 5.2 at height 10, so 13 and 9 show the upper and lower limits. A caption too wide for
    // its button may shrink further, but stops at 8.
    const std::tuple<int, int, float> cases[] {
        // width, height, expected size
        { 400, 20, 10.4f },
        { 400, 40, 13.0f },
        { 400, 10, 9.0f },
        { 10, 20, 8.0f },
    };
    for (const auto& [w, h, size] : cases)
    {
        button.setSize (w, h);
        EXPECT_FLOAT_EQ (lf.getTextButtonFont (button, h).getHeight(), size) << w << "x" << h;
    }
    // A width between the extremes must give a size between them, which shows that the font
    // shrinks gradually instead of jumping to 8.
    button.setSize (100, 20);
    const auto shrunk = lf.getTextButtonFont (button, 20).getHeight();
    EXPECT_GT (shrunk, 8.0f);
    EXPECT_LT (shrunk, 10.4f);
}

TEST (FamilyLookAndFeel, FontScaleDrivesButtonAndComboFonts)
{
    ambient::LookAndFeel lf;
    juce::TextButton button ("Init");
    button.setSize (200, 30);
    juce::ComboBox box;
    box.setSize (200, 30);

    // Without the scale, both fonts follow the height: 0.46 x 30 = 13.8.
    EXPECT_FLOAT_EQ (lf.getTextButtonFont (button, 30).getHeight(), 13.8f);
    EXPECT_FLOAT_EQ (lf.getComboBoxFont (box).getHeight(), 13.8f);
    // The switch must be on for the scale to count. A scale of 2 then gives 23 and 24 in place of
    // the height-based 13.8, while the popup menu font is 15.
    lf.useFontScale = true;
    lf.fontScale = 2.0f;
    EXPECT_FLOAT_EQ (lf.getTextButtonFont (button, 30).getHeight(), 23.0f);
    EXPECT_FLOAT_EQ (lf.getComboBoxFont (box).getHeight(), 24.0f);
    EXPECT_FLOAT_EQ (lf.getPopupMenuFont().getHeight(), 15.0f);
}

TEST (FamilyLookAndFeel, SliderValueBoxFontFollowsItsHeight)
{
    ambient::LookAndFeel lf;
    // At height 20 a rotary slider's value box uses 0.78 of the height and a linear one half. The
    // other rows show limits: half of 10 would be 5 but gives 9, and 0.78 of 80 would be 62.4 but
    // gives 40.
    const std::tuple<juce::Slider::SliderStyle, int, float> cases[] {
        { juce::Slider::RotaryHorizontalVerticalDrag, 20, 15.6f },
        { juce::Slider::LinearHorizontal, 20, 10.0f },
        { juce::Slider::LinearHorizontal, 10, 9.0f },
        { juce::Slider::RotaryVerticalDrag, 80, 40.0f },
    };
    for (const auto& [style, h, size] : cases)
    {
        juce::Slider slider (style, juce::Slider::TextBoxBelow);
        juce::Label label;
        // Being a child of the slider is what makes the label count as its value box, and the
        // parent's style picks the rule.
        slider.addAndMakeVisible (label);
        label.setSize (40, h);
        EXPECT_FLOAT_EQ (lf.getLabelFont (label).getHeight(), size) << h;
    }
    // A label without a slider as parent keeps the font it was given.
    juce::Label loose;
    loose.setFont (juce::Font (17.0f));
    EXPECT_FLOAT_EQ (lf.getLabelFont (loose).getHeight(), 17.0f);
}

} // namespace
