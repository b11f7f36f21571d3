/*
 * Checks the envelope and filter curve functions against values worked out by hand. Both take a
 * horizontal position in 0..1 and return a height.
 */
#include "editor/Curves.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace velunde;

TEST (EnvelopeCurve, ShortestEnvelopeSpansTheFixedPlateau)
{
    // attack 0, decay 0, sustain 1, release 0: 0.02 + 0.02 + 0.5 + 0.02 = 0.56 s
    struct Case { float seconds, level; };
    // Dividing by 0.56 turns seconds into a position. 0.01 is halfway up the attack, and 0.55 is
    // halfway through the release, where the level is 0.5 to the power 2.5, about 0.177.
    for (auto c : { Case { 0.0f, 0.0f }, Case { 0.01f, 0.5f }, Case { 0.03f, 1.0f }, Case { 0.3f, 1.0f },
                    Case { 0.55f, std::pow (0.5f, 2.5f) }, Case { 0.56f, 0.0f } })
        EXPECT_NEAR (envelopeLevel (c.seconds / 0.56f, 0.0f, 0.0f, 1.0f, 0.0f), c.level, 1e-4f) << c.seconds;
}

TEST (EnvelopeCurve, DecayFallsToTheSustainLevel)
{
    // attack 0 (0.02), decay 1 (1.02), sustain 0.25, release 1 (1.02): 2.56 s in all
    const auto at = [] (float t) { return envelopeLevel (t / 2.56f, 0.0f, 1.0f, 0.25f, 1.0f); };
    EXPECT_NEAR (at (0.02f), 1.0f, 1e-4f);
    // 0.53 is halfway through the decay, 0.02 + 0.51, giving 0.177 * 0.75 + 0.25 = 0.383.
    EXPECT_NEAR (at (0.53f), std::pow (0.5f, 2.5f) * 0.75f + 0.25f, 1e-3f);
    EXPECT_NEAR (at (1.3f), 0.25f, 1e-6f);
    EXPECT_LT (at (2.0f), 0.25f);
}

TEST (FilterCurve, LowPassIsFlatBelowAndFallsAboveTheCutoff)
{
    // Heights run from -36 dB at 0 to +18 dB at 1, so 0 dB lies at 36 / 54.
    const auto flat = 36.0f / 54.0f;
    EXPECT_NEAR (filterResponse (0.0f, 20000.0f, 0.0f, 0), flat, 1e-3f);
    EXPECT_NEAR (filterResponse (0.0f, 1000.0f, 0.0f, 0), flat, 1e-3f);
    EXPECT_NEAR (filterResponse (1.0f, 100.0f, 0.0f, 0), 0.0f, 1e-6f);
    // more resonance lowers the flat part by 1 / ((q - 0.707) * 0.12 + 1)
    const auto q = 0.707 * std::pow (17.0, 0.5);
    // Here q is about 2.92, the gain about -2.04 dB and the height about 0.629.
    const auto lowered = (20.0 * std::log10 (1.0 / ((q - 0.707) * 0.12 + 1.0)) + 36.0) / 54.0;
    EXPECT_NEAR (filterResponse (0.0f, 20000.0f, 50.0f, 0), (float) lowered, 1e-3f);
}

TEST (FilterCurve, HighAndBandPassShapes)
{
    EXPECT_NEAR (filterResponse (1.0f, 200.0f, 0.0f, 2), 36.0f / 54.0f, 1e-3f);
    EXPECT_LT (filterResponse (0.0f, 2000.0f, 0.0f, 2), 0.2f);
    // The axis is logarithmic from 20 Hz to 20 kHz, which puts 1000 Hz at about 0.566.
    const auto centre = std::log10 (1000.0f / 20.0f) / 3.0f;
    EXPECT_GT (filterResponse (centre, 1000.0f, 0.0f, 1), filterResponse (0.0f, 1000.0f, 0.0f, 1));
    EXPECT_GT (filterResponse (centre, 1000.0f, 0.0f, 1), filterResponse (1.0f, 1000.0f, 0.0f, 1));
}
