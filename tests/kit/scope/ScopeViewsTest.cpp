// The animated scope views: the frame clock, the trace's history, the wave's region
// handles and the curve's clamping.

#include "kit/scope/Curve.h"
#include "kit/scope/Trace.h"
#include "kit/scope/Wave.h"
#include "../KitTestSupport.h"

#include <gtest/gtest.h>

namespace
{

/** Records every step the clock hands over. */
struct ClockProbe : zt::AnimatedComponent
{
    std::vector<double> steps;
    // Each call is kept, a step of zero included, so the tests can check both how often the clock
    // fires and how long each step is.
    void advance (double dt) override { steps.push_back (dt); }
};

TEST (FrameClock, StepsFollowTheDisplayRefreshWithinBounds)
{
    ClockProbe probe;
    // With no earlier frame to measure from, the first step is a nominal 1/60 s, whatever the time
    // stamp says.
    probe.displayFrame (10.0, 10.0);
    probe.displayFrame (10.016, 10.016);
    probe.displayFrame (10.010, 10.02);   // time stamp went backwards
    // The last time stamp was 10.010, so 1.99 s have passed, yet the step handed over is 0.1 s.
    probe.displayFrame (12.0, 12.0);      // a stall: capped
    // ASSERT rather than EXPECT: with fewer steps the test has to end here, or the indexing below
    // would read past the end of the vector.
    ASSERT_EQ (probe.steps.size(), 4u);
    EXPECT_DOUBLE_EQ (probe.steps[0], 1.0 / 60.0);
    EXPECT_NEAR (probe.steps[1], 0.016, 1e-9);
    EXPECT_DOUBLE_EQ (probe.steps[2], 0.0);
    EXPECT_DOUBLE_EQ (probe.steps[3], 0.1);
}

TEST (FrameClock, FallbackTakesOverOnlyAfterTheDisplayRefreshStops)
{
    ClockProbe probe;
    probe.displayFrame (5.0, 5.0);
    // Ticks 0.1 s and 0.19 s after the last display frame add no step. The tick at 0.25 s does, so
    // the changeover has to lie between 0.19 s and 0.25 s of silence.
    probe.fallbackTick (5.1);
    probe.fallbackTick (5.19);
    EXPECT_EQ (probe.steps.size(), 1u);

    probe.fallbackTick (5.25);
    probe.fallbackTick (5.3);
    ASSERT_EQ (probe.steps.size(), 3u);
    // A fallback step has a fixed length: the two ticks are 0.05 s apart, but both hand over 1/30
    // s.
    EXPECT_DOUBLE_EQ (probe.steps[1], 1.0 / 30.0);
    EXPECT_DOUBLE_EQ (probe.steps[2], 1.0 / 30.0);
}

//==============================================================================
/** A trace whose clock the test drives. */
struct DrivenTrace : zt::scope::Trace
{
    using Trace::Trace;
    // Calls advance directly, so dt reaches the trace exactly as the test gives it, with no
    // display or fallback timing in between.
    void step (double dt) { advance (dt); }
};

TEST (Trace, StoresOnlyNewSerialsAndKeepsAtMostItsCapacity)
{
    int serial = 0;
    std::vector<double> phases;
    // The sampler holds serial by reference, so the test publishes a new reading just by changing
    // the variable between steps. It also logs the phase it is asked for.
    DrivenTrace trace ([&] (double phase)
    {
        phases.push_back (phase);
        return zt::scope::Sample { 3.0f, serial, true, {} };
    }, juce::Colours::green);

    trace.step (0.01);
    EXPECT_EQ (trace.getCount(), 0);       // serial 0 is no reading

    serial = 1;
    trace.step (0.01);
    trace.step (0.01);                      // same serial again
    EXPECT_EQ (trace.getCount(), 1);
    EXPECT_NEAR (phases.back(), 0.01, 1e-12); // the phase restarted at the new reading

    // Serials 2 to 601 follow the one already stored, making 601 distinct readings. The final
    // check therefore also needs a capacity of no more than 601.
    for (int i = 0; i < 600; ++i)
    {
        serial = i + 2;
        trace.step (0.001);
    }
    EXPECT_EQ (trace.getCount(), zt::scope::Trace::capacity);
}

TEST (Trace, DrawsValuesClampedInsideTheWell)
{
    int serial = 0;
    // Raising the serial on each call makes every poll a new reading, so the steps below build up
    // a history to draw.
    DrivenTrace trace ([&] (double) { return zt::scope::Sample { 5.0f, ++serial, true, { -7.0f } }; }, juce::Colours::white);
    trace.setSize (200, 48);
    for (int i = 0; i < 100; ++i)
        trace.step (0.01);

    const auto image = kit_testing::render (200, 48, [&] (juce::Graphics& g) { trace.paint (g); });
    // value 5 clamps to 1 (y = 24 - 40 * 0.46), extra -7 to -1 (y = 24 + 40 * 0.46)
    const auto brightest = [&] (int x, int y0, int y1)
    {
        // The search covers rows y0 up to but not including y1, and a tie keeps the upper row.
        // Splitting the column into 0-23 and 25-47 keeps the two lines from competing: they are
        // expected near rows 5.6 and 42.4.
        int best = y0;
        for (int y = y0; y < y1; ++y)
            if (image.getPixelAt (x, y).getBrightness() > image.getPixelAt (x, best).getBrightness())
                best = y;
        return best;
    };
    EXPECT_NEAR (brightest (190, 0, 24), 24 - 40 * 0.46, 2.0);
    EXPECT_NEAR (brightest (190, 25, 48), 24 + 40 * 0.46, 2.0);
}

//==============================================================================
struct WaveFixture : ::testing::Test
{
    WaveFixture()
    {
        // The callbacks read and write the fixture's own region, so a drag changes what the wave
        // is told next, and a test can move the handles by assigning to region.
        source.region = [this] { return region; };
        source.setRegion = [this] (float s, float e) { region = { s, e }; };
        source.dragStarted = [this] (int h) { events.add ("start " + juce::String (h)); };
        source.dragEnded = [this] (int h) { events.add ("end " + juce::String (h)); };
    }

    void press (zt::scope::Wave& wave, float x)
    {
        wave.mouseDown (kit_testing::mouseEvent (wave, { x, 20.0f }, {}, { x, 20.0f }));
    }

    void drag (zt::scope::Wave& wave, float x, float from)
    {
        // The last argument is where the button went down, which a drag event carries along with
        // its current position.
        wave.mouseDrag (kit_testing::mouseEvent (wave, { x, 20.0f }, juce::ModifierKeys::leftButtonModifier, { from, 20.0f }));
    }

    zt::scope::WaveSource source;
    std::pair<float, float> region { 0.25f, 0.75f };
    juce::StringArray events;
};

TEST_F (WaveFixture, HandlesDragWithinTheirReachAndNeverCross)
{
    zt::scope::Wave wave (source, juce::Colours::orange);
    wave.scale = 1.0f;
    wave.setSize (206, 48);   // inner span 200 from x = 3

    // The start handle stands at 3 + 0.25 * 200 = 53, so this press at 61 misses it by 8 pixels
    // and still takes hold.
    press (wave, 3.0f + 0.25f * 200.0f + 8.0f); // within 10 of the start handle
    EXPECT_EQ (wave.getDraggedHandle(), 0);
    drag (wave, 3.0f + 0.9f * 200.0f, 60.0f);    // past the end: stops at the end
    EXPECT_FLOAT_EQ (region.first, 0.75f);
    wave.mouseUp (kit_testing::mouseEvent (wave, { 100.0f, 20.0f }, {}, { 100.0f, 20.0f }));
    EXPECT_EQ (wave.getDraggedHandle(), -1);
    EXPECT_EQ (events.joinIntoString (", "), "start 0, end 0");

    region = { 0.5f, 0.5f };                     // a tie picks the end handle
    press (wave, 103.0f);
    EXPECT_EQ (wave.getDraggedHandle(), 1);
    // x = 0 lies left of the whole span, but the end handle may not pass the start, so it stays at
    // 0.5.
    drag (wave, 0.0f, 103.0f);
    EXPECT_FLOAT_EQ (region.second, 0.5f);
    wave.mouseUp (kit_testing::mouseEvent (wave, { 0.0f, 20.0f }, {}, { 0.0f, 20.0f }));

    // The log still holds the entries of the earlier drags, which would make the isEmpty check
    // fail.
    events.clear();
    press (wave, 190.0f);                        // far from both handles
    EXPECT_EQ (wave.getDraggedHandle(), -1);
    EXPECT_TRUE (events.isEmpty());
}

TEST_F (WaveFixture, WithoutRegionCallbacksOrAgainstTheHitTestTheMouseDoesNothing)
{
    zt::scope::WaveSource bare;
    zt::scope::Wave plain (bare, juce::Colours::orange);
    plain.setSize (206, 48);
    // 53 is where the start handle stands for a region beginning at 0.25, so a missed handle
    // cannot explain the result.
    press (plain, 53.0f);
    EXPECT_EQ (plain.getDraggedHandle(), -1);

    // This source has its region callbacks, so the refusal from hitTest is all that keeps the
    // press at 53 from taking the start handle.
    source.hitTest = [] (juce::Point<float>) { return false; };
    zt::scope::Wave vetoed (source, juce::Colours::orange);
    vetoed.setSize (206, 48);
    press (vetoed, 53.0f);
    EXPECT_EQ (vetoed.getDraggedHandle(), -1);
    EXPECT_EQ (region, (std::pair<float, float> { 0.25f, 0.75f }));
}

TEST (Wave, NonCurrentLanesAreDimmer)
{
    zt::scope::WaveSource source;
    source.laneCount = [] { return 2; };
    source.currentLane = [] { return 0; };
    // Both lanes get the same peaks, and pixels 51 and 151 each lie 48 pixels into their lane. Any
    // difference in brightness then comes from which lane is current, not from the shape of the
    // wave.
    source.peaks = [] (int, float* values, int count) { std::fill (values, values + count, 0.8f); };
    zt::scope::Wave wave (source, juce::Colours::orange);
    wave.setSize (206, 48);
    const auto image = kit_testing::render (206, 48, [&] (juce::Graphics& g) { wave.paint (g); });
    // bars stand every 2 pixels from each lane's left edge (3 and 103)
    EXPECT_GT (image.getPixelAt (51, 24).getBrightness(), image.getPixelAt (151, 24).getBrightness() + 0.05f);
}

//==============================================================================
TEST (Curve, ValuesOutsideTheRangeStayInsideTheWell)
{
    // For x from 0 to 1 this rises from -2 to 2, so a single curve overshoots at both ends.
    zt::scope::Curve curve ([] (float x) { return x * 4.0f - 2.0f; }, juce::Colours::white);
    const juce::Rectangle<float> inner { 4.0f, 4.0f, 192.0f, 40.0f };
    const auto path = curve.curvePath (inner);
    // The bounds are compared for equality, not just containment: the path must reach all four
    // edges of the well, from 4 to 196 across and 4 to 44 down, as well as stay within them.
    const auto bounds = path.getBounds();
    EXPECT_FLOAT_EQ (bounds.getY(), inner.getY());
    EXPECT_FLOAT_EQ (bounds.getBottom(), inner.getBottom());
    EXPECT_FLOAT_EQ (bounds.getX(), inner.getX());
    EXPECT_FLOAT_EQ (bounds.getRight(), inner.getRight());
}

} // namespace
