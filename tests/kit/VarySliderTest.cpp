/*
 * Drives a rotary slider that carries a second value, a range around its main value, by calling
 * its mouse and timer handlers directly with built events. The fixture stands in for the owner:
 * the slider reads and writes the range through callbacks, reports the start and end of each
 * gesture, and mirrors what it reads into component properties. The tests check that Alt gestures
 * touch only the range and that plain ones touch only the value.
 */
#include "KitTestSupport.h"

#include "kit/Properties.h"
#include "kit/VarySlider.h"

#include <gtest/gtest.h>

namespace
{

using kit_testing::mouseEvent;

/** A vary slider wired to a plain float range, counting its gestures. */
struct VarySliderGestures : ::testing::Test
{
    // Declared before the slider, so the slider is destroyed first and can still leave its parent.
    juce::Component parent;
    zt::VarySlider slider;
    float range = 0.0f, live = 0.0f;
    int starts = 0, ends = 0;

    void SetUp() override
    {
        parent.setSize (200, 200);
        parent.addAndMakeVisible (slider);
        slider.setBounds (0, 0, 100, 100);
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider.setRange (0.0, 1.0);
        slider.setValue (0.3, juce::dontSendNotification);
        // The reset value differs from the starting 0.3, so a double-click that resets the value
        // can be told from one that does not.
        slider.setDoubleClickReturnValue (true, 0.5);
        slider.getVaryRange = [this] { return range; };
        slider.setVaryRange = [this] (float r) { range = r; };
        slider.onGestureStart = [this] { ++starts; };
        slider.onGestureEnd = [this] { ++ends; };
        slider.getLive = [this] { return live; };
    }

    // Plays one whole gesture: press, a single move by dy, release. The starting range is stored
    // before the press, so the slider finds it there when the drag begins.
    void altDrag (float startRange, float dy, bool shift)
    {
        range = startRange;
        const juce::Point<float> down (50.0f, 50.0f);
        const auto mods = juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier
                                              | (shift ? juce::ModifierKeys::shiftModifier : 0));
        slider.mouseDown (mouseEvent (slider, down, mods, down));
        // The press point is passed along as the mouse-down position, so the event itself carries
        // the distance dragged.
        slider.mouseDrag (mouseEvent (slider, down.translated (0.0f, dy), mods, down));
        slider.mouseUp (mouseEvent (slider, down.translated (0.0f, dy), mods, down));
    }
};

TEST_F (VarySliderGestures, AltDragSetsTheRangeByDistance)
{
    // A plain drag changes the range by 1/400 per pixel and a Shift drag by 1/2000. So 50 down
    // from 0.2 gives 0.2 - 0.125 = 0.075, and 300 up from 0.1 with Shift gives 0.1 + 0.15 = 0.25.
    const std::tuple<float, float, bool, float> cases[] {
        // start range, vertical move (negative is up), shift, expected range
        { 0.0f, -100.0f, false, 0.25f },
        { 0.0f, -100.0f, true, 0.05f },
        { 0.0f, -200.0f, false, 0.5f },
        { 0.0f, -300.0f, false, 0.5f },     // clamps at 0.5
        { 0.1f, -300.0f, true, 0.25f },
        { 0.2f, 50.0f, false, 0.075f },
        { 0.2f, 200.0f, false, 0.0f },      // clamps at 0
    };
    for (const auto& [start, dy, shift, expected] : cases)
    {
        altDrag (start, dy, shift);
        EXPECT_NEAR (range, expected, 1.0e-6f) << start << " " << dy << " " << shift;
        EXPECT_NEAR ((float) (double) slider.getProperties()[zt::props::varyRange], expected, 1.0e-6f);
        EXPECT_DOUBLE_EQ (slider.getValue(), 0.3);  // the value never moves
    }
    // One slider serves all seven cases, so the counts add up to one start and one end for each
    // drag.
    EXPECT_EQ (starts, 7);
    EXPECT_EQ (ends, 7);
    EXPECT_FALSE (slider.isEditingVary());
}

TEST_F (VarySliderGestures, AltDragNeedsBothRangeHooksAndAnEnabledSlider)
{
    slider.setEnabled (false);
    altDrag (0.0f, -100.0f, false);
    EXPECT_EQ (range, 0.0f);
    EXPECT_EQ (starts, 0);

    slider.setEnabled (true);
    // With the setter gone and the getter still in place, an Alt press must not begin a range
    // edit. The release afterwards closes the press.
    slider.setVaryRange = nullptr;
    const juce::Point<float> down (50.0f, 50.0f);
    slider.mouseDown (mouseEvent (slider, down, juce::ModifierKeys::altModifier, down));
    EXPECT_FALSE (slider.isEditingVary());
    slider.mouseUp (mouseEvent (slider, down, juce::ModifierKeys::altModifier, down));
}

TEST_F (VarySliderGestures, AltDoubleClickClearsOnlyTheRange)
{
    range = 0.3f;
    const juce::Point<float> at (50.0f, 50.0f);
    // The last argument is the click count. Clearing the range is wrapped in a complete gesture,
    // just as a drag is.
    slider.mouseDoubleClick (mouseEvent (slider, at, juce::ModifierKeys::altModifier, at, 2));
    EXPECT_EQ (range, 0.0f);
    EXPECT_EQ ((double) slider.getProperties()[zt::props::varyRange], 0.0);
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.3);
    EXPECT_EQ (starts, 1);
    EXPECT_EQ (ends, 1);

    range = 0.3f;
    slider.mouseDoubleClick (mouseEvent (slider, at, {}, at, 2));
    EXPECT_EQ (range, 0.3f);
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.5);  // a plain double-click resets the value
}

TEST_F (VarySliderGestures, RefreshMirrorsRangeAndLiveIntoProperties)
{
    range = 0.2f;
    live = -0.5f;
    // Called by hand, so the test need not wait for the timer.
    slider.timerCallback();
    EXPECT_FLOAT_EQ ((float) (double) slider.getProperties()[zt::props::varyRange], 0.2f);
    EXPECT_FLOAT_EQ ((float) (double) slider.getProperties()[zt::props::varyLive], -0.5f);

    // Without the hook the live property goes back to 0 instead of keeping the last -0.5.
    slider.getLive = nullptr;
    slider.timerCallback();
    EXPECT_EQ ((double) slider.getProperties()[zt::props::varyLive], 0.0);
}

TEST_F (VarySliderGestures, VaryTextShowsWholePercent)
{
    // The literals are split after the sign's bytes, because a hex escape takes in every hex digit
    // that follows and would swallow the number. The last case shows rounding, not cutting off:
    // 12.6 becomes 13.
    const std::pair<float, const char*> cases[] { { 0.25f, "Vary \xc2\xb1" "25 %" }, { 0.0f, "Vary \xc2\xb1" "0 %" }, { 0.126f, "Vary \xc2\xb1" "13 %" } };
    for (const auto& [r, text] : cases)
    {
        range = r;
        EXPECT_EQ (slider.getVaryText(), juce::String::fromUTF8 (text));
    }
    // A slider without hooks has no range to ask for and shows 0.
    zt::VarySlider bare;
    EXPECT_EQ (bare.getVaryText(), juce::String::fromUTF8 ("Vary \xc2\xb1" "0 %"));
}

} // namespace
