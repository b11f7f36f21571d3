// The stereo state-variable filter: magnitudes measured with sines against the analog
// prototype it is built to match, the resonance compensation, the cutoff limits, the
// 16-sample coefficient clock and the silent skip that must leave that clock intact.

#include "dsp/StereoFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <random>
#include <string>
#include <vector>

using velunde::StereoFilter;

namespace
{
    constexpr double pi = 3.14159265358979323846;

    /** The resonance setting (percent) that gives the wanted Q: Q = 0.707 · 17^(r/100). */
    float resonanceForQ (double q)
    {
        return (float) (100.0 * std::log (q / 0.707) / std::log (17.0));
    }

    // The gain that low pass and high pass are scaled by: 1 at Q 0.707, falling as Q rises, to
    // about 0.425 at Q 12.
    double compensationFor (double q)
    {
        return 1.0 / ((q - 0.707) * 0.12 + 1.0);
    }

    /** The analog prototype seen through the bilinear transform with the cutoff prewarped
        (which a trapezoidal state-variable filter is exactly): gain at f for a cutoff fc. */
    double expectedGain (int type, double q, double rate, double fc, double f)
    {
        // The ratio of the two tangents is 1 when f equals fc. There s * s + 1 cancels and the
        // denominator is just s / q, so the low and high pass give q times the compensation. Both
        // f and fc must stay below half the rate, where the tangent blows up.
        const auto omega = std::tan (pi * f / rate) / std::tan (pi * fc / rate);
        const std::complex<double> s (0.0, omega);
        const auto denominator = s * s + s / q + 1.0;
        switch (type)
        {
            // The s / q numerator already holds the peak at 1 whatever the Q, so this type takes
            // no compensation.
            case StereoFilter::bandPass: return std::abs ((s / q) / denominator);
            case StereoFilter::highPass: return std::abs ((s * s) / denominator) * compensationFor (q);
            default:                     return std::abs (1.0 / denominator) * compensationFor (q);
        }
    }

    struct Measured
    {
        double left, right;
    };

    /** Gain of each channel for a steady sine (left) and the same sine inverted and halved
        (right): half a second to settle, then a least-squares fit of sine and cosine over
        half a second, which needs no whole number of cycles. */
    Measured measure (StereoFilter& filter, double rate, float cutoff, double f)
    {
        const auto settle = (int) (rate * 0.5), length = (int) (rate * 0.5);
        const auto w = 2.0 * pi * f / rate;
        double ss = 0.0, cc = 0.0, sc = 0.0, ls = 0.0, lc = 0.0, rs = 0.0, rc = 0.0;

        // One loop covers both halves, so the sine's phase and the filter's state run on unbroken
        // from settling into measuring.
        for (int i = 0; i < settle + length; ++i)
        {
            const auto x = 0.5 * std::sin (w * i);
            // The channels get different levels and signs so that a mix-up between them shows as a
            // wrong gain. The process call then overwrites l and r with the output.
            auto l = (float) x, r = (float) (-0.5 * x);
            filter.process (cutoff, l, r);

            if (i < settle)
                continue;

            // The sine and cosine use the same phase as the input, and the sums collected here are
            // all that the fit needs; no samples are stored.
            const auto s = std::sin (w * i), c = std::cos (w * i);
            ss += s * s; cc += c * c; sc += s * c;
            ls += l * s; lc += l * c;
            rs += r * s; rc += r * c;
        }

        // Solves the two normal equations for y = a * sin + b * cos and returns the length of (a,
        // b). The sc terms correct for the sine and cosine not being orthogonal over a partial
        // cycle. The sign is lost in the square root, so the right channel's inversion is not
        // checked, only its size.
        const auto amplitude = [&] (double ys, double yc)
        {
            const auto det = ss * cc - sc * sc;
            const auto a = (ys * cc - yc * sc) / det;
            const auto b = (yc * ss - ys * sc) / det;
            return std::sqrt (a * a + b * b);
        };

        // Each amplitude is divided by that channel's input peak, 0.5 on the left and 0.5 * 0.5 =
        // 0.25 on the right, so both results are plain gains.
        return { amplitude (ls, lc) / 0.5, amplitude (rs, rc) / 0.25 };
    }

    const char* typeName (int type)
    {
        return type == StereoFilter::lowPass ? "LP" : type == StereoFilter::bandPass ? "BP" : "HP";
    }

    //==============================================================================
    TEST (StereoFilter, ResonanceMapsToQAndCompensation)
    {
        struct Case { float reso; float q; };
        // At 50 percent the factor is 17 to the power 0.5, giving a Q of about 2.92; the ends give
        // 0.707 and about 12.02.
        const Case cases[] = { { 0.0f, 0.707f }, { 50.0f, 0.707f * std::sqrt (17.0f) }, { 100.0f, 0.707f * 17.0f } };

        StereoFilter f;
        for (const auto& c : cases)
        {
            f.setSettings (0, c.reso);
            EXPECT_NEAR (f.getQ(), c.q, c.q * 1.0e-5f) << c.reso;
            EXPECT_NEAR (f.getCompensation(), 1.0f / ((c.q - 0.707f) * 0.12f + 1.0f), 1.0e-5f) << c.reso;
        }
    }

    TEST (StereoFilter, TypeIndexIsClamped)
    {
        struct Case { int index, type; };
        // Indices outside 0 to 2 go to the nearest end, so -3 acts as low pass and 7 as high pass.
        const Case cases[] = { { -3, StereoFilter::lowPass }, { 0, StereoFilter::lowPass }, { 1, StereoFilter::bandPass },
                               { 2, StereoFilter::highPass }, { 7, StereoFilter::highPass } };
        StereoFilter f;
        for (const auto& c : cases)
        {
            f.setSettings (c.index, 10.0f);
            EXPECT_EQ (f.getType(), c.type) << c.index;
        }
    }

    TEST (StereoFilter, AtQ12BandPassPassesTheCentreAtUnityAndTheOthersAreCompensated)
    {
        // About 12 / 2.355 = 5.1, the gain low and high pass should show right at the cutoff.
        const auto compensated = 12.0 / ((12.0 - 0.707) * 0.12 + 1.0);   // Q times the compensation
        struct Case { int type; double gain; };
        const Case cases[] = { { StereoFilter::bandPass, 1.0 }, { StereoFilter::lowPass, compensated }, { StereoFilter::highPass, compensated } };

        for (const double rate : { 44100.0, 96000.0 })
            for (const auto& c : cases)
            {
                SCOPED_TRACE (std::string (typeName (c.type)) + " at " + std::to_string (rate));
                StereoFilter f;
                f.prepare (rate);
                f.setSettings (c.type, resonanceForQ (12.0));
                // Stops here if the resonance did not give the intended Q, since every gain below
                // depends on it.
                ASSERT_NEAR (f.getQ(), 12.0f, 1.0e-4f);

                // The sine sits exactly on the cutoff, where the response is most sensitive to Q
                // and to a mistuned centre.
                const auto m = measure (f, rate, 1000.0f, 1000.0);
                EXPECT_NEAR (m.left, c.gain, c.gain * 2.0e-3);
                EXPECT_NEAR (m.right, c.gain, c.gain * 2.0e-3);
            }
    }

    struct ResponseCase
    {
        int type;
        double q;
        double rate;
        float cutoff;      // as set
        // Differs from cutoff only in the rows that test the limits; measure is given cutoff,
        // while expectedGain is given this one.
        double effective;  // the cutoff the filter must act on
        double frequency;
    };

    TEST (StereoFilter, MagnitudeMatchesThePrototypeAcrossTypesRatesAndLimits)
    {
        const ResponseCase cases[] = {
            { StereoFilter::lowPass,  12.0,   48000.0,  1000.0f,  1000.0,   100.0 },
            { StereoFilter::lowPass,  12.0,   48000.0,  1000.0f,  1000.0,  5000.0 },
            { StereoFilter::highPass, 12.0,   48000.0,  1000.0f,  1000.0,   100.0 },
            { StereoFilter::highPass, 12.0,   48000.0,  1000.0f,  1000.0, 10000.0 },
            { StereoFilter::bandPass, 12.0,   48000.0,  1000.0f,  1000.0,  1100.0 },
            { StereoFilter::bandPass,  2.0,   44100.0,   300.0f,   300.0,   150.0 },
            { StereoFilter::lowPass,   0.707, 44100.0,  2000.0f,  2000.0,  2000.0 },
            { StereoFilter::highPass,  0.707,  8000.0,   500.0f,   500.0,   500.0 },
            { StereoFilter::lowPass,   4.0,  192000.0,  8000.0f,  8000.0,  8000.0 },
            { StereoFilter::lowPass,   0.707, 44100.0, 20000.0f, 20000.0,  1000.0 },   // open at the default
            { StereoFilter::lowPass,   0.707, 44100.0, 20000.0f, 20000.0, 15000.0 },
            // The cutoff is held at 0.48 times the rate: at 32 kHz, 20 kHz acts as 15360 Hz.
            { StereoFilter::lowPass,   0.707, 32000.0, 20000.0f, 15360.0, 15360.0 },
            { StereoFilter::lowPass,   0.707, 32000.0, 20000.0f, 15360.0, 10000.0 },
            { StereoFilter::highPass,  3.0,    8000.0, 20000.0f,  3840.0,  3000.0 },
            { StereoFilter::bandPass,  5.0,   22050.0, 15000.0f, 10584.0, 10584.0 },
            // ... and never goes below 10 Hz.
            { StereoFilter::lowPass,   0.707,  8000.0,     1.0f,    10.0,    10.0 },
            { StereoFilter::highPass,  0.707,  8000.0,     0.0f,    10.0,    40.0 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (typeName (c.type)) + " Q " + std::to_string (c.q) + " at " + std::to_string (c.rate)
                          + " Hz, cutoff " + std::to_string (c.cutoff) + ", sine " + std::to_string (c.frequency));
            StereoFilter f;
            f.prepare (c.rate);
            f.setSettings (c.type, resonanceForQ (c.q));

            const auto expected = expectedGain (c.type, c.q, c.rate, c.effective, c.frequency);
            const auto m = measure (f, c.rate, c.cutoff, c.frequency);
            // The small absolute term keeps the test meaningful deep in the stop band: the high
            // pass at 100 Hz expects only about 0.0043, so 0.3 percent of that is about 1.3e-5.
            EXPECT_NEAR (m.left, expected, expected * 3.0e-3 + 1.0e-5);
            EXPECT_NEAR (m.right, expected, expected * 3.0e-3 + 1.0e-5);
        }
    }

    TEST (StereoFilter, ChannelsAreIndependentAndShareCoefficients)
    {
        for (const int type : { 0, 1, 2 })
        {
            SCOPED_TRACE (typeName (type));
            StereoFilter f;
            f.prepare (48000.0);
            f.setSettings (type, 70.0f);
            std::mt19937 rng (3);
            std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

            for (int i = 0; i < 2000; ++i)
            {
                auto l = noise (rng), r = 0.0f;
                // The cutoff climbs 1 Hz per sample, so the channels are also compared while the
                // coefficients change.
                f.process (500.0f + (float) i, l, r);
                ASSERT_EQ (r, 0.0f) << "nothing leaks into the right channel, sample " << i;
            }

            // The first loop excited only the left channel. Without this reset its leftover
            // ringing would make the channels differ even with equal input.
            f.reset();
            for (int i = 0; i < 2000; ++i)
            {
                auto l = noise (rng), r = l;
                f.process (500.0f + (float) i, l, r);
                ASSERT_EQ (l, r) << "the same input gives the same output, sample " << i;
            }
        }
    }

    //==============================================================================
    /** A cutoff that moves every sample, so that when coefficients are taken shows. */
    float movingCutoff (int i)
    {
        // It grows about 6.6 percent per 16 samples. Even near sample 1100, the furthest the tests
        // go, it is about 16 kHz, below the 23040 Hz limit at 48 kHz, so clamping never hides a
        // difference.
        return 200.0f * std::pow (1.004f, (float) i);
    }

    // Returns the outputs interleaved, left then right. The noise restarts from the seed on each
    // call, while from shifts only the index handed to cutoffAt, so two filters run with the same
    // arguments get identical input. The filter's state carries over between calls.
    std::vector<float> run (StereoFilter& f, int from, int n, const std::function<float (int)>& cutoffAt, unsigned seed = 11)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        std::vector<float> out;
        for (int i = from; i < from + n; ++i)
        {
            auto l = noise (rng), r = noise (rng);
            f.process (cutoffAt (i), l, r);
            out.push_back (l);
            out.push_back (r);
        }
        return out;
    }

    // Sixty percent resonance is a Q of about 3.9, enough ringing for a coefficient change to
    // leave a clear mark on the output.
    StereoFilter makeFilter (int type)
    {
        StereoFilter f;
        f.prepare (48000.0);
        f.setSettings (type, 60.0f);
        return f;
    }

    TEST (StereoFilter, CoefficientsFollowTheCutoffEvery16Samples)
    {
        for (const int type : { 0, 1, 2 })
        {
            SCOPED_TRACE (typeName (type));
            auto everySample = makeFilter (type);
            auto held16 = makeFilter (type);
            auto held32 = makeFilter (type);
            auto fixed = makeFilter (type);

            const auto a = run (everySample, 0, 800, movingCutoff);
            // Integer division rounds down to the block start, so sample 37 gets the cutoff of
            // sample 32. Had the filter read on any other sample, the moving and the held cutoff
            // would differ there.
            const auto b = run (held16, 0, 800, [] (int i) { return movingCutoff (i / 16 * 16); });
            const auto c = run (held32, 0, 800, [] (int i) { return movingCutoff (i / 32 * 32); });
            const auto d = run (fixed, 0, 800, [] (int) { return movingCutoff (0); });

            EXPECT_EQ (a, b) << "the cutoff is read on samples 0, 16, 32, ... and nowhere between";
            EXPECT_NE (a, c) << "every 16 samples, not less often";
            EXPECT_NE (a, d) << "the cutoff does reach the coefficients";
        }
    }

    TEST (StereoFilter, PrepareRestartsTheCoefficientClock)
    {
        auto used = makeFilter (0);
        // Five samples leave the clock partway through a block. If prepare did not restart it, the
        // next cutoff would be read 11 samples into the comparison instead of at its start. The
        // settings must survive both calls too, as they are not set again.
        run (used, 0, 5, movingCutoff);
        used.prepare (48000.0);
        used.reset();

        auto fresh = makeFilter (0);
        EXPECT_EQ (run (used, 0, 300, movingCutoff), run (fresh, 0, 300, movingCutoff));
    }

    TEST (StereoFilter, SkippingSilenceLeavesTheClockAndCoefficientsOfASampleBySampleRun)
    {
        // Starts on a block boundary (0, 16) and inside a block (3, 21). From 3, a skip of 12
        // stops one sample short of the boundary at 16, 13 lands on it and 15 passes it.
        const int lead[] = { 0, 3, 16, 21 };
        const int skips[] = { 0, 1, 5, 12, 13, 15, 16, 17, 31, 32, 33, 100, 1000 };

        for (const int type : { 0, 1, 2 })
            for (const int k : lead)
                for (const int n : skips)
                {
                    SCOPED_TRACE (std::string (typeName (type)) + ", lead " + std::to_string (k) + ", skip " + std::to_string (n));
                    auto stepped = makeFilter (type);
                    auto skipped = makeFilter (type);

                    for (auto* f : { &stepped, &skipped })
                        for (int i = 0; i < k; ++i)
                        {
                            // The lead is silent as well, so the filter has no ringing when the
                            // skip begins; skipping can match stepping only from an empty state.
                            float l = 0.0f, r = 0.0f;
                            f->process (movingCutoff (i), l, r);
                        }

                    for (int i = k; i < k + n; ++i)
                    {
                        float l = 0.0f, r = 0.0f;
                        stepped.process (movingCutoff (i), l, r);
                    }
                    // The callback receives an offset from the start of the skip, not an absolute
                    // index, hence k + j. With a lead of 3, the boundary at sample 16 is offset
                    // 13.
                    skipped.skipSilence (n, [k] (int j) { return movingCutoff (k + j); });

                    // Noise now exposes the coefficients held from before. After lead 3 and skip
                    // 33 the run begins at sample 36 and must use the cutoff of sample 32 until
                    // sample 48.
                    ASSERT_EQ (run (stepped, k + n, 80, movingCutoff), run (skipped, k + n, 80, movingCutoff));
                }
    }

    TEST (StereoFilter, SettlesOnlyOnceItsStateHasDiedAway)
    {
        auto f = makeFilter (1);
        run (f, 0, 100, [] (int) { return 2000.0f; });
        EXPECT_FALSE (f.settle()) << "still ringing";

        // One second of silence lets the resonance decay.
        for (int i = 0; i < 48000; ++i)
        {
            float l = 0.0f, r = 0.0f;
            f.process (2000.0f, l, r);
        }
        EXPECT_TRUE (f.settle());

        // A settled filter behaves like a fresh one.
        auto fresh = makeFilter (1);
        // The 48100 samples so far leave the clock 4 samples into a block, so prepare lines both
        // filters up. No reset is called, and the exact comparison fails if any trace of the old
        // state remains.
        for (auto* g : { &f, &fresh })
            g->prepare (48000.0);
        EXPECT_EQ (run (f, 0, 200, movingCutoff), run (fresh, 0, 200, movingCutoff));
    }
}
