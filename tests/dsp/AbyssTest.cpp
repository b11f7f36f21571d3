/*
 * Tests the Abyss reverb as a whole, and LinearRamp, SineTable and Reverser on their own. Seeded
 * noise, sines, clicks and silence go in, and the output is held against computed values or
 * against a second instance driven in another way. An Abyss is prepared for a sample rate before
 * it is given sound, and its mix moves along a 50 ms ramp, so several tests run silence or noise
 * before they measure. Where idle skipping is under test, a reference with skipping disabled
 * receives the same input and the same parameter changes, and the two must agree.
 */
#include "dsp/Abyss.h"
#include "dsp/LinearRamp.h"
#include "dsp/Reverser.h"
#include "dsp/SineTable.h"
#include "tests/support/FlushDenormals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

using velunde::Abyss;
using velunde::LinearRamp;
using velunde::Reverser;
using velunde::SineTable;

namespace
{

constexpr double pi = 3.14159265358979323846;

using testing_support::ScopedFlushDenormals;

// A fixed seed gives the same sequence on each run, so a failure can be repeated. Each call
// advances the generator by one draw; a stereo pair therefore takes two.
struct Noise
{
    explicit Noise (unsigned seed) : rng (seed) {}
    float operator()() { return dist (rng); }

    std::mt19937 rng;
    // The range is half open: -1 can occur, +1 is the excluded end.
    std::uniform_real_distribution<float> dist { -1.0f, 1.0f };
};

/** Power of a Hann-windowed DFT bin at frequency f. */
double binPower (const std::vector<float>& x, double sampleRate, double f)
{
    // Correlates the signal with a cosine and a sine at f, which need not be a whole number of
    // cycles in the vector. The sum is not normalised and grows with the length, so only ratios
    // between results from the same vector mean anything.
    double re = 0.0, im = 0.0;
    const auto n = (double) x.size();
    for (size_t i = 0; i < x.size(); ++i)
    {
        // The window is 0 at the first sample and 1 in the middle. Without this fade at the ends,
        // leakage from a strong tone could hide a weak one an octave below.
        const double w = 0.5 - 0.5 * std::cos (2.0 * pi * (double) i / n);
        const double phase = 2.0 * pi * f * (double) i / sampleRate;
        re += w * x[i] * std::cos (phase);
        im -= w * x[i] * std::sin (phase);
    }
    return re * re + im * im;
}

/** Largest power within +-3 Hz of f (1 Hz steps). */
double bandPower (const std::vector<float>& x, double sampleRate, double f)
{
    // Tries seven frequencies, for example 217 to 223 Hz for 220, and keeps the strongest, so a
    // tone that is shifted slightly is still found.
    double best = 0.0;
    for (double g = f - 3.0; g <= f + 3.0; g += 1.0)
        best = std::max (best, binPower (x, sampleRate, g));
    return best;
}

// The factor is 10 because the argument is a ratio of powers: 0.01 gives -20 dB. The tiny addend
// turns a ratio of zero into -3000 dB instead of minus infinity.
double toDb (double powerRatio) { return 10.0 * std::log10 (powerRatio + 1e-300); }

void process (Abyss& abyss, float inL, float inR, float& outL, float& outR)
{
    abyss.processSample (inL, inR, outL, outR);
}

void runSilence (Abyss& abyss, int numSamples)
{
    // The output is discarded. Callers use this to let the parameter ramps finish before the input
    // that matters.
    float l, r;
    for (int i = 0; i < numSamples; ++i)
        process (abyss, 0.0f, 0.0f, l, r);
}

// Line delays at a size factor of 1, kept here separately from the reverb so that the geometry
// test has something independent to compare with. At size 100 the factor is 2.6, so 29.7 ms
// becomes 77.22 ms.
const std::array<double, 8> lineBaseMs { 29.7, 37.1, 41.1, 43.7, 53.3, 59.9, 67.1, 73.3 };

} // namespace

//==============================================================================
// LinearRamp

TEST (LinearRamp, StepsEvenlyToTheTargetAndHoldsIt)
{
    // Four steps from 0 to 1 are 0.25 each, which floats hold exactly. The fourth read is the
    // target itself, and the two reads after it show that the ramp does not overshoot.
    LinearRamp ramp;
    ramp.reset (4);
    ramp.setCurrentAndTargetValue (0.0f);
    ramp.setTargetValue (1.0f);

    EXPECT_TRUE (ramp.isSmoothing());
    const float expected[] = { 0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f };
    for (float e : expected)
        EXPECT_FLOAT_EQ (ramp.getNextValue(), e);

    EXPECT_FALSE (ramp.isSmoothing());
    // Compared exactly, since a ramp that only came close to its target would leave a mix of zero
    // slightly audible for good.
    EXPECT_EQ (ramp.getCurrentValue(), 1.0f);
    EXPECT_EQ (ramp.getTargetValue(), 1.0f);
}

TEST (LinearRamp, OnlyANewTargetRestartsTheRampFromTheCurrentValue)
{
    // Ten steps of 0.1 are begun and four taken. Setting the same target again must give 0.5 next;
    // a restart from 0.4 would give 0.46, because the remaining 0.6 would be spread over ten new
    // steps.
    LinearRamp ramp;
    ramp.reset (10);
    ramp.setTargetValue (1.0f);      // from 0 after construction
    for (int i = 0; i < 4; ++i)
        ramp.getNextValue();
    ASSERT_NEAR (ramp.getCurrentValue(), 0.4f, 1e-6f);

    ramp.setTargetValue (1.0f);      // same target: keeps going
    EXPECT_NEAR (ramp.getNextValue(), 0.5f, 1e-6f);

    // Five steps of the old ramp were left, but the new target gets all ten: 0.5 / 10 = 0.05 per
    // step.
    ramp.setTargetValue (0.0f);      // new target: full length again from 0.5
    for (int i = 1; i <= 10; ++i)
        EXPECT_NEAR (ramp.getNextValue(), 0.5f - 0.05f * (float) i, 1e-6f) << "step " << i;
    EXPECT_EQ (ramp.getCurrentValue(), 0.0f);
}

TEST (LinearRamp, WithoutStepsANewTargetIsTakenAtOnce)
{
    // A length of zero leaves no step in which to move, so the value must already have changed
    // before the first read.
    LinearRamp ramp (0.3f);
    ramp.reset (0);
    ramp.setTargetValue (0.8f);
    EXPECT_FALSE (ramp.isSmoothing());
    EXPECT_EQ (ramp.getCurrentValue(), 0.8f);
    EXPECT_EQ (ramp.getNextValue(), 0.8f);
}

TEST (LinearRamp, ResetMidRampStandsAtTheTarget)
{
    // One step of 100 towards 2 stands at 0.02. The reset must jump to 2, not stay at 0.02 or
    // continue with the new length.
    LinearRamp ramp;
    ramp.reset (100);
    ramp.setTargetValue (2.0f);
    ramp.getNextValue();
    ramp.reset (50);
    EXPECT_FALSE (ramp.isSmoothing());
    EXPECT_EQ (ramp.getCurrentValue(), 2.0f);
    EXPECT_EQ (ramp.getRampLength(), 50);
}

TEST (LinearRamp, SkipEqualsRepeatedSteps)
{
    // The skips are chosen around the end of the ramp. In the first case 1 + 100 + 1000 steps are
    // inside it and the next 2000 run past 2205; the second stops one step short, lands, then goes
    // one beyond; the third includes a skip of 0, which must change nothing; the last passes the
    // end by one in a single call.
    struct Case { int length; float from, to; std::vector<int> skips; };
    const Case cases[] = {
        { 2205, 0.0f, 1.0f, { 1, 100, 1000, 2000, 5 } },
        { 2205, 0.7f, 0.1f, { 2204, 1, 1 } },
        { 7, -1.0f, 1.0f, { 3, 0, 3, 10 } },
        { 400, 0.25f, 0.5f, { 401 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.length);
        LinearRamp stepped (c.from), skipped (c.from);
        stepped.reset (c.length);
        skipped.reset (c.length);
        stepped.setTargetValue (c.to);
        skipped.setTargetValue (c.to);

        for (int n : c.skips)
        {
            for (int i = 0; i < n; ++i)
                stepped.getNextValue();
            const float v = skipped.skip (n);
            // Stepping accumulates one float rounding per step; skipping rounds once.
            EXPECT_NEAR (v, stepped.getCurrentValue(), 1e-6f + 6e-8f * (float) n * std::abs (c.to - c.from));
            // No tolerance here: both ramps must agree on the exact step at which they finish,
            // even though their values may differ by rounding.
            EXPECT_EQ (skipped.isSmoothing(), stepped.isSmoothing());
        }
    }
}

//==============================================================================
// SineTable

TEST (SineTable, MatchesTheExactSineAndCosineWithin1e6)
{
    // The phase is a 32-bit integer in which 2^32 is one full turn, so it wraps by itself. The
    // table is compared with the standard library's double-precision functions.
    const auto& table = SineTable::get();
    double worstSin = 0.0, worstCos = 0.0;
    std::mt19937 rng (7);

    for (int i = 0; i < 2000000; ++i)
    {
        // Half evenly spread, half random phases (which hit the interpolation midpoints).
        const uint32_t phase = (i & 1) ? (uint32_t) rng() : (uint32_t) ((uint64_t) i * 2147u * 1000u);
        // A phase of 2^30, a quarter of the range, becomes pi / 2, where the sine must be 1 and
        // the cosine 0.
        const double radians = 2.0 * pi * (double) phase / 4294967296.0;
        worstSin = std::max (worstSin, std::abs ((double) table.sinPhase (phase) - std::sin (radians)));
        worstCos = std::max (worstCos, std::abs ((double) table.cosPhase (phase) - std::cos (radians)));
    }

    EXPECT_LT (worstSin, 1e-6);
    EXPECT_LT (worstCos, 1e-6);
}

//==============================================================================
// Reverser

namespace
{
/** The segment length for a size in percent, as the Abyss maps it. */
int segmentFor (double sampleRate, float sizePercent)
{
    // Runs from 0.3 s at size 0 to 0.6 s at size 100 and truncates: size 33 at 44100 Hz is 0.399
    // s, or 17595.9 samples, which gives 17595. That odd number is useful to the test below.
    return (int) ((0.3f + 0.3f * sizePercent / 100.0f) * (float) sampleRate);
}
}

// A constant input makes the window sum visible. Played backwards it is still constant, so a dip
// or bump in the output can only come from overlapping grains whose weights do not add up to one,
// above all where the length changes.
TEST (Reverser, ConstantInputComesOutConstantAtEverySizeAndAcrossChanges)
{
    // Changes must be listed in rising order of atSample with no two at the same sample, because
    // the loop looks only at the next one and applies at most one per sample.
    struct Change { int atSample; int length; };
    struct Case { const char* name; double sampleRate; std::vector<Change> changes; };

    const double sr = 44100.0;
    // The last case asks for four new lengths between samples 30000 and 33500, so requests arrive
    // while grains of earlier lengths are still playing.
    const Case cases[] = {
        { "size 0", sr, { { 0, segmentFor (sr, 0.0f) } } },
        { "size 33", sr, { { 0, segmentFor (sr, 33.0f) } } },
        { "size 100", sr, { { 0, segmentFor (sr, 100.0f) } } },
        { "size 33 at 48 kHz (odd request)", 48000.0, { { 0, segmentFor (48000.0, 33.0f) } } },
        { "100 -> 0 while running", sr, { { 0, segmentFor (sr, 100.0f) }, { 70000, segmentFor (sr, 0.0f) } } },
        { "0 -> 100 while running", sr, { { 0, segmentFor (sr, 0.0f) }, { 50000, segmentFor (sr, 100.0f) } } },
        { "changes faster than a segment", sr,
          { { 0, 20001 }, { 30000, 13230 }, { 31000, 26460 }, { 33000, 17595 }, { 33500, 999 }, { 60000, 26460 }, { 61000, 13230 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Reverser reverser;
        reverser.prepare (c.sampleRate);

        const int total = 400000;
        // Every read reaches at most two maximal segments back, so after that (and the
        // initial 0.4 s segment) all reads see the constant input.
        int longest = (int) (0.4 * c.sampleRate);
        for (const auto& ch : c.changes)
            longest = std::max (longest, ch.length);
        // For size 100 at 44100 Hz the longest segment is 26460, so measuring begins at sample
        // 52922. Before that a grain may still read the empty start of the buffer.
        const int settled = 2 * longest + 2;

        size_t next = 0;
        double worst = 0.0;
        int lastChange = 0;
        for (int t = 0; t < total; ++t)
        {
            if (next < c.changes.size() && c.changes[next].atSample == t)
            {
                reverser.setSegmentLength (c.changes[next].length);
                lastChange = t;
                ++next;
            }

            float l, r;
            reverser.process (1.0f, -0.5f, l, r);

            if (t >= settled)
            {
                worst = std::max (worst, (double) std::abs (l - 1.0f));
                // The right channel carries half the level, so its error is doubled to make both
                // errors relative to the input.
                worst = std::max (worst, (double) std::abs (r + 0.5f) * 2.0);
            }
        }

        EXPECT_LT (worst, 2e-6);
        EXPECT_LT (lastChange, total - 3 * longest) << "the case must run well past its last change";
        // An odd request such as 17595 cannot be kept as it is; the length in use is even.
        EXPECT_EQ (reverser.getSegmentLength() % 2, 0);
    }
}

// Three falling samples are sent in as a marker. Each of the two grains replays them in reverse,
// scaled by its window, and as the marker starts with 1.0 the last sample of each replay is that
// grain's weight. Weights of 0.3 and 0.7 would come out as 0.075, 0.15, 0.3 and 0.175, 0.35, 0.7.
TEST (Reverser, PlaysEachStretchBackwardsInTwoGrainsThatSumToOne)
{
    const double sr = 44100.0;
    // After the first 0.4 s segment both grains run with the set length.
    const int offsets[] = { 18000, 24000, 31000, 45000, 60000 };

    for (int offset : offsets)
    {
        SCOPED_TRACE (offset);
        Reverser reverser;
        reverser.prepare (sr);
        reverser.setSegmentLength (segmentFor (sr, 60.0f));

        // A short falling staircase; backwards it must rise.
        const float pattern[] = { 1.0f, 0.5f, 0.25f };
        std::vector<float> out;
        for (int t = 0; t < offset + 3 * 44100; ++t)
        {
            // Counts from the start of the marker, and is negative before it, so input outside the
            // three samples is zero.
            const int k = t - offset;
            const float x = (k >= 0 && k < 3) ? pattern[k] : 0.0f;
            float l, r;
            reverser.process (x, 0.0f, l, r);
            out.push_back (l);
            // The right input stays silent, so an exact zero here shows that the channels do not
            // mix.
            EXPECT_EQ (r, 0.0f);
        }

        // Nothing before the stretch was played.
        for (int t = 0; t <= offset; ++t)
            ASSERT_EQ (out[(size_t) t], 0.0f) << "at " << t;

        // Collect clusters of non-zero output.
        std::vector<std::vector<float>> clusters;
        for (size_t t = 0; t < out.size(); ++t)
        {
            if (out[t] == 0.0f)
                continue;
            // The test for an empty list comes first, so out[t - 1] is not read at t = 0. An exact
            // zero separates clusters, which works because everything outside the marker is
            // exactly zero.
            if (clusters.empty() || out[t - 1] == 0.0f)
                clusters.emplace_back();
            clusters.back().push_back (out[t]);
        }

        ASSERT_EQ (clusters.size(), 2u) << "each of the two grains replays the stretch once";

        double weightSum = 0.0;
        for (const auto& cluster : clusters)
        {
            ASSERT_EQ (cluster.size(), 3u);
            const double w = cluster[2];  // the first sample written comes out last
            weightSum += w;
            // The window barely moves over three samples unless it is near its edge.
            if (w > 0.05)
            {
                EXPECT_NEAR (cluster[0] / w, 0.25, 2e-3);
                EXPECT_NEAR (cluster[1] / w, 0.5, 2e-3);
            }
            else
            {
                EXPECT_LT (cluster[0], cluster[1]);
                EXPECT_LT (cluster[1], cluster[2]);
            }
        }

        // The two grains together must give back the marker at its full level, wherever it fell
        // within them.
        EXPECT_NEAR (weightSum, 1.0, 1e-3);
    }
}

// One reverser processes zeros sample by sample and the other jumps the same distance with skip.
// Start, position and length of both grains must match after each jump, or sound arriving after an
// idle stretch would be cut into different segments.
TEST (Reverser, SkippingSilenceLandsOnTheSameGrainTiming)
{
    const double sr = 48000.0;
    struct Step { int samples; int newLength; };   // newLength 0: unchanged
    // The length is set before the samples of its step are run. The jumps go from a single sample
    // to 123456, which is more than four segments of 28800, so one call has to pass several grain
    // starts.
    const Step steps[] = { { 5000, 0 }, { 1, 20000 }, { 9999, 0 }, { 13, 14400 }, { 40000, 0 }, { 77, 28800 }, { 123456, 0 } };

    Reverser run, skip;
    run.prepare (sr);
    skip.prepare (sr);

    for (const auto& s : steps)
    {
        if (s.newLength > 0)
        {
            run.setSegmentLength (s.newLength);
            skip.setSegmentLength (s.newLength);
        }

        float l, r;
        for (int i = 0; i < s.samples; ++i)
            run.process (0.0f, 0.0f, l, r);
        skip.skip (s.samples);

        EXPECT_EQ (run.getGrain1().start, skip.getGrain1().start);
        EXPECT_EQ (run.getGrain1().position, skip.getGrain1().position);
        EXPECT_EQ (run.getGrain1().length, skip.getGrain1().length);
        EXPECT_EQ (run.getGrain2().start, skip.getGrain2().start);
        EXPECT_EQ (run.getGrain2().position, skip.getGrain2().position);
        EXPECT_EQ (run.getGrain2().length, skip.getGrain2().length);
    }

    // And the same audio from then on.
    Noise noise (3);
    // Both reversers have been given nothing but silence so far, so only grain timing could make
    // them differ. The samples are compared exactly, over more than three segments.
    for (int i = 0; i < 100000; ++i)
    {
        const float x = noise();
        float l1, r1, l2, r2;
        run.process (x, -x, l1, r1);
        skip.process (x, -x, l2, r2);
        ASSERT_EQ (l1, l2) << "at " << i;
        ASSERT_EQ (r1, r2) << "at " << i;
    }
}

//==============================================================================
// Abyss: mix and sub-octave

TEST (AbyssMix, ZeroMixPassesTheInputUnchangedAfterTheRamp)
{
    ScopedFlushDenormals ftz;
    struct Case { float abyss, size; };
    const Case cases[] = { { 0.0f, 0.0f }, { 100.0f, 100.0f }, { 40.0f, 60.0f } };
    const double sr = 44100.0;
    // 50 ms at 44100 Hz is 2205 samples, the length of the mix ramp.
    const int rampLength = (int) std::floor (0.05 * sr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.abyss);
        Abyss abyss;
        abyss.prepare (sr);
        // The noise at full mix fills the reverb, so there is a tail still sounding when the mix
        // is turned down.
        abyss.setParameters (c.abyss, c.size, 100.0f);

        Noise noise (11);
        float l, r;
        for (int i = 0; i < 10000; ++i)
            process (abyss, noise(), noise(), l, r);

        abyss.setParameters (c.abyss, c.size, 0.0f);

        int differentDuringRamp = 0;
        for (int i = 0; i < rampLength + 20000; ++i)
        {
            const float inL = noise(), inR = noise();
            process (abyss, inL, inR, l, r);

            // The 2205th step, at i = 2204, lands on a mix of zero. From there the output must
            // equal the input bit for bit, although the reverb is still ringing; a wet gain of
            // nearly zero would fail.
            if (i < rampLength - 1)
            {
                differentDuringRamp += (l != inL) ? 1 : 0;
            }
            else
            {
                ASSERT_EQ (l, inL) << "sample " << i;
                ASSERT_EQ (r, inR) << "sample " << i;
            }
        }

        // Counts samples instead of requiring each one to differ, since wet and dry may happen to
        // give the same float. Without this check a mix that jumped to zero would pass.
        EXPECT_GT (differentDuringRamp, rampLength / 2) << "the wet signal fades out over the ramp";
    }
}

// The same sine is run with abyss at 0 and at 100, and the power an octave below is measured
// relative to the tone itself. Using the ratio cancels the output level and the scale of the
// unnormalised DFT.
TEST (AbyssSubOctave, AnOctaveDownAppearsOnlyWithAbyssUp)
{
    ScopedFlushDenormals ftz;
    const double sr = 44100.0;
    const double frequencies[] = { 440.0, 1000.0 };

    for (double f : frequencies)
    {
        double subRelativeDb[2] {};
        const float amounts[] = { 0.0f, 100.0f };

        for (int which = 0; which < 2; ++which)
        {
            Abyss abyss;
            abyss.prepare (sr);
            abyss.setParameters (amounts[which], 60.0f, 100.0f);

            std::vector<float> out;
            for (int i = 0; i < (int) (4 * sr); ++i)
            {
                const auto x = (float) (0.25 * std::sin (2.0 * pi * f * i / sr));
                float l, r;
                process (abyss, x, x, l, r);
                // Three seconds pass before anything is kept, so ramps and build-up are over. The
                // remaining second gives a resolution of about 1 Hz, which suits the 1 Hz search
                // steps.
                if (i >= (int) (3 * sr))
                    out.push_back (l);
            }

            subRelativeDb[which] = toDb (bandPower (out, sr, f / 2.0) / bandPower (out, sr, f));
        }

        SCOPED_TRACE (f);
        EXPECT_LT (subRelativeDb[0], -50.0) << "abyss 0: no octave below";
        EXPECT_GT (subRelativeDb[1], -20.0) << "abyss 100: a clear octave below";
        EXPECT_GT (subRelativeDb[1] - subRelativeDb[0], 40.0);
    }
}

//==============================================================================
// Abyss: geometry

TEST (AbyssGeometry, FullSizeLineLengthsDecayAndSegments)
{
    // Geometry is read straight after setParameters with no sample processed, so it describes the
    // requested settings and does not wait for a ramp.
    const double rates[] = { 8000.0, 44100.0, 384000.0 };

    for (double sr : rates)
    {
        SCOPED_TRACE (sr);
        Abyss abyss;
        abyss.prepare (sr);

        abyss.setParameters (40.0f, 0.0f, 50.0f);
        EXPECT_EQ (abyss.getGeometry().segmentLength, (int) std::lround (0.3 * sr));

        abyss.setParameters (40.0f, 100.0f, 50.0f);
        const auto g = abyss.getGeometry();

        EXPECT_EQ (g.segmentLength, (int) std::lround (0.6 * sr));
        EXPECT_NEAR (g.modulationDepth, 0.0018 * sr, 1e-3 * sr * 0.0018);
        EXPECT_NEAR (g.preDelay, 0.010 * sr, 1e-4 * sr);
        EXPECT_NEAR (g.diffuserGain, 0.576f, 1e-6f);

        for (int k = 0; k < Abyss::numLines; ++k)
        {
            const double expected = 2.6 * lineBaseMs[(size_t) k] * sr / 1000.0;
            EXPECT_NEAR (g.lineLength[(size_t) k], expected, expected * 1e-5) << "line " << k;

            // 60 dB of loss in 16 s: per second the line applies sr / length passes.
            const double dbIn16s = 20.0 * std::log10 ((double) g.feedbackGain[(size_t) k]) * (16.0 * sr / g.lineLength[(size_t) k]);
            EXPECT_NEAR (dbIn16s, -60.0, 0.01) << "line " << k;
        }

        EXPECT_NEAR (g.lineLength[7], 0.1906 * sr, 0.0001 * sr);
    }
}

// Compares the deepest read of each delay with the size of its buffer, at ten sample rates and at
// the widest settings. Anyone who raises a size limit, a modulation depth or a pre-delay must
// enlarge the buffers to match, or a read would wrap round to newer samples.
TEST (AbyssGeometry, EveryReadStaysInsideItsBuffer)
{
    const double rates[] = { 8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0 };

    for (double sr : rates)
    {
        SCOPED_TRACE (sr);
        Abyss abyss;
        abyss.prepare (sr);

        auto check = [] (const Abyss::Geometry& g, const char* what)
        {
            SCOPED_TRACE (what);
            for (int k = 0; k < Abyss::numLines; ++k)
            {
                // The read reaches 1 + floor (L + 2 depth) + 1 samples behind the next write.
                const double deepest = std::floor ((double) g.lineLength[(size_t) k] + 2.0 * g.modulationDepth) + 2.0;
                EXPECT_LE (deepest, g.lineBufferLength) << "line " << k;
            }

            // A fractional pre-delay is read between two neighbouring samples: 22050.0 needs 22052
            // samples of buffer.
            EXPECT_LE (std::floor (g.preDelay) + 2.0, g.preDelayBufferLength);
            EXPECT_LE (g.pitchWindow + 3.0f, (float) g.pitchBufferLength);

            // A delay given as a time shrinks with the sample rate, so 8000 Hz is where one would
            // first round down to nothing.
            for (const auto& channel : g.diffuserDelay)
                for (int d : channel)
                    EXPECT_GE (d, 1);
            for (size_t ch = 0; ch < 2; ++ch)
                for (size_t i = 0; i < (size_t) Abyss::numDiffuserStages; ++i)
                    EXPECT_LE (g.diffuserDelay[ch][i], g.diffuserBufferLength[ch][i]);

            // A grain reads up to two segments back.
            EXPECT_LE (2 * g.segmentLength, g.reverserBufferLength);
            // The largest segment is checked as well as the current one, since the size can grow
            // later without a new prepare.
            EXPECT_LE (2 * g.maxSegmentLength, g.reverserBufferLength);
        };

        abyss.setParameters (100.0f, 100.0f, 100.0f);
        check (abyss.getGeometry(), "size 100");

        // The widest settings the reverb accepts.
        abyss.setReverb (3.0f, 20.0f, 7000.0f, 1.0f, 1.0f, 60.0f, 500.0f);
        const auto g = abyss.getGeometry();
        EXPECT_NEAR (g.lineLength[7], 3.0 * 73.3 * sr / 1000.0, 1e-3 * sr);
        EXPECT_NEAR (g.preDelay, 0.5 * sr, 1e-3 * sr);
        check (g, "largest reverb");

        // Modulation at full depth while running: output stays finite and sane.
        Noise noise (5);
        float l, r, peak = 0.0f;
        for (int i = 0; i < (int) (0.5 * sr); ++i)
        {
            process (abyss, noise(), noise(), l, r);
            ASSERT_TRUE (std::isfinite (l) && std::isfinite (r));
            peak = std::max ({ peak, std::abs (l), std::abs (r) });
        }
        // Shows that something came out, so the finite checks above were not made on silence
        // alone.
        EXPECT_GT (peak, 0.0f);
    }
}

//==============================================================================
// Abyss: reset, stability, decay

TEST (AbyssReset, OutputIsExactlyZeroUntilNewInput)
{
    ScopedFlushDenormals ftz;
    // Run with and without idle skipping, because reset clears the lines in a different way in
    // each mode.
    const bool idleSkip[] = { true, false };

    for (bool skip : idleSkip)
    {
        SCOPED_TRACE (skip);
        Abyss abyss;
        abyss.setIdleSkipEnabled (skip);
        abyss.prepare (44100.0);
        abyss.setParameters (70.0f, 80.0f, 60.0f);

        Noise noise (21);
        float l, r;
        for (int i = 0; i < 30000; ++i)
            process (abyss, noise(), noise(), l, r);
        // Without sound before the reset, the zeros checked below would prove nothing.
        ASSERT_NE (l, 0.0f);

        abyss.reset();

        // Two seconds is longer than two segments of 0.6 s, the furthest a grain reads back, so
        // old sound left in the reverser would have come out by then.
        for (int i = 0; i < 88200; ++i)
        {
            process (abyss, 0.0f, 0.0f, l, r);
            ASSERT_EQ (l, 0.0f) << "sample " << i;
            ASSERT_EQ (r, 0.0f) << "sample " << i;
        }

        // New input is heard again.
        process (abyss, 0.5f, 0.5f, l, r);
        float peak = std::abs (l);
        for (int i = 0; i < 44100; ++i)
        {
            process (abyss, 0.0f, 0.0f, l, r);
            peak = std::max (peak, std::abs (l));
        }
        EXPECT_GT (peak, 1e-3f);
    }
}

TEST (AbyssReset, SoundReturningWhileTheLinesAreStillBeingClearedIsAsAfterAWholeClear)
{
    // The reference never sleeps, so its reset clears every line at once.
    ScopedFlushDenormals ftz;
    // The number of silent samples between the reset and the new sound. At 0 the sound returns at
    // once; the larger values let the clearing get further before it is interrupted.
    const int silences[] = { 0, 1, 63, 4096, 30000 };
    // Uneven sizes make the sound return at different points within the clearing, down to blocks
    // of one sample.
    const int blockSizes[] = { 32, 1, 7, 256, 64 };

    for (const int silence : silences)
    {
        SCOPED_TRACE (silence);
        Abyss fast, reference;
        reference.setIdleSkipEnabled (false);

        Noise noise (41);
        std::vector<float> inL, inR;
        for (int i = 0; i < 50000; ++i)
        {
            inL.push_back (0.5f * noise());
            inR.push_back (0.5f * noise());
        }

        double worst = 0.0, peak = 0.0;
        // Reads the stored noise from its beginning on each call, so the sound after the reset
        // repeats the first 22050 samples of the sound before it. numSamples must not exceed the
        // 50000 stored.
        auto play = [&] (bool loud, int numSamples, bool measure)
        {
            for (int done = 0, block = 0; done < numSamples; ++block)
            {
                const int n = std::min (blockSizes[block % 5], numSamples - done);
                std::vector<float> fastL ((size_t) n), fastR ((size_t) n);
                for (int i = 0; i < n; ++i)
                {
                    fastL[(size_t) i] = loud ? inL[(size_t) (done + i)] : 0.0f;
                    fastR[(size_t) i] = loud ? inR[(size_t) (done + i)] : 0.0f;
                }
                // Copied before processBlock overwrites its buffers in place, so that the
                // reference starts from the same input.
                auto refL = fastL, refR = fastR;
                fast.processBlock (fastL.data(), fastR.data(), n);
                for (int i = 0; i < n; ++i)
                    reference.processSample (refL[(size_t) i], refR[(size_t) i], refL[(size_t) i], refR[(size_t) i]);

                for (int i = 0; measure && i < n; ++i)
                {
                    worst = std::max ({ worst, (double) std::abs (fastL[(size_t) i] - refL[(size_t) i]),
                                        (double) std::abs (fastR[(size_t) i] - refR[(size_t) i]) });
                    peak = std::max (peak, (double) std::abs (refL[(size_t) i]));
                }
                done += n;
            }
        };

        for (auto* abyss : { &fast, &reference })
        {
            abyss->prepare (44100.0);
            abyss->setParameters (80.0f, 90.0f, 100.0f);
        }

        play (true, 44100, false);
        fast.reset();
        reference.reset();
        // The silence is measured too, so leftovers of the old sound count even before the new
        // sound begins.
        play (false, silence, true);
        play (true, 22050, true);

        EXPECT_GT (peak, 1.0e-2) << "the new sound is heard";
        EXPECT_LT (worst, 1.0e-6) << "and nothing of the sound before the reset";
    }
}

// Tries combinations of the parameter limits from 8000 to 384000 Hz, with a fresh reverb and the
// same noise for each. At 0.75 s a run outlasts the longest segment of 0.6 s, so reversed sound
// has entered the network.
TEST (AbyssStability, FiniteAtEveryRateAndParameterExtreme)
{
    ScopedFlushDenormals ftz;
    const double rates[] = { 8000.0, 22050.0, 44100.0, 96000.0, 192000.0, 384000.0 };
    struct Setting { float abyss, size, mix; };
    const Setting settings[] = { { 0, 0, 0 }, { 100, 100, 100 }, { 0, 100, 100 }, { 100, 0, 100 }, { 100, 100, 0 }, { 0, 0, 100 } };

    for (double sr : rates)
    {
        for (const auto& s : settings)
        {
            SCOPED_TRACE (testing::Message() << sr << " Hz, " << s.abyss << "/" << s.size << "/" << s.mix);
            Abyss abyss;
            abyss.prepare (sr);
            abyss.setParameters (s.abyss, s.size, s.mix);

            Noise noise (9);
            float peak = 0.0f;
            for (int i = 0; i < (int) (0.75 * sr); ++i)
            {
                float l, r;
                process (abyss, noise(), noise(), l, r);
                ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << "sample " << i;
                peak = std::max ({ peak, std::abs (l), std::abs (r) });
            }
            // Input stays within 1, so the limit is loose on purpose: it is there to catch a loop
            // that runs away, not to fix the level.
            EXPECT_LT (peak, 50.0f);
        }
    }
}

// At size 100 the decay time is 16 s, so build-up from steady noise is practically over within the
// first 20 s. A loop gain above one would keep growing and show in the second half.
TEST (AbyssStability, LongLoudInputWithFullFeedbackStaysBounded)
{
    ScopedFlushDenormals ftz;
    const double sr = 44100.0;
    Abyss abyss;
    abyss.prepare (sr);
    abyss.setParameters (100.0f, 100.0f, 100.0f);

    Noise noise (13);
    float peakFirst = 0.0f, peakLast = 0.0f;
    for (int i = 0; i < (int) (40 * sr); ++i)
    {
        float l, r;
        process (abyss, noise(), noise(), l, r);
        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r));
        auto& peak = i < (int) (20 * sr) ? peakFirst : peakLast;
        peak = std::max ({ peak, std::abs (l), std::abs (r) });
    }

    // A stable network settles: the second 20 s grow no louder than the first.
    EXPECT_LT (peakLast, 1.5f * peakFirst);
}

namespace
{
/** Output energy in dB per quarter second, after a short full-scale noise burst. */
std::vector<double> burstDecayDb (float abyssPercent, float sizePercent, double seconds)
{
    // Entry k holds the mean square of both channels from k / 4 to (k + 1) / 4 seconds after the
    // burst. The 4410 silent samples first let the 50 ms mix ramp finish.
    const double sr = 44100.0;
    Abyss abyss;
    abyss.prepare (sr);
    abyss.setParameters (abyssPercent, sizePercent, 100.0f);
    runSilence (abyss, 4410);

    Noise noise (17);
    float l, r;
    for (int i = 0; i < 882; ++i)
        process (abyss, noise(), noise(), l, r);

    const int window = (int) (sr / 4);
    std::vector<double> db;
    double energy = 0.0;
    for (int i = 0; i < (int) (seconds * sr); ++i)
    {
        process (abyss, 0.0f, 0.0f, l, r);
        energy += (double) l * l + (double) r * r;
        // An entry is added only when its window of 11025 samples is full, so an incomplete one at
        // the end is dropped and cannot read too low.
        if ((i + 1) % window == 0)
        {
            db.push_back (toDb (energy / (2.0 * window)));
            energy = 0.0;
        }
    }
    return db;
}
}

// Measures the decay time from the slope of the whole tail, not from one crossing of -60 dB, so
// ripples in single windows matter little.
TEST (AbyssDecay, TailDecaysAtTheDecayTimeOfTheSize)
{
    ScopedFlushDenormals ftz;
    struct Case { float size, abyss; double maxLonger; };
    // At abyss 100 the sub-octave loop feeds a little energy back and may lengthen the tail.
    const Case cases[] = { { 0, 0, 1.15 }, { 50, 0, 1.15 }, { 100, 0, 1.15 }, { 0, 100, 1.3 }, { 50, 100, 1.3 }, { 100, 100, 1.3 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "size " << c.size << " abyss " << c.abyss);
        const double s = c.size / 100.0;
        // The decay time grows with the square of the size: 2 s at size 0, 5.5 s at 50 and 16 s at
        // 100. The tails recorded for them last 8, 18.5 and 40 s, the last held down by the cap.
        const double t60 = 2.0 + 14.0 * s * s;
        const auto db = burstDecayDb (c.abyss, c.size, std::min (40.0, 3.0 * t60 + 2.0));

        // Fit a line from 1 s on to where the level is 100 dB lower.
        const size_t first = 4;
        // Stops at the first window that is 100 dB down, so very faint levels do not bend the
        // line. The assertion below then makes sure that at least six points are left to fit.
        size_t last = first;
        while (last + 1 < db.size() && db[last + 1] > db[first] - 100.0)
            ++last;
        ASSERT_GT (last, first + 4);

        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        const auto n = (double) (last - first + 1);
        for (size_t i = first; i <= last; ++i)
        {
            const double x = 0.25 * (double) i;
            sx += x; sy += db[i]; sxx += x * x; sxy += x * db[i];
        }
        const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        // The least-squares slope is in dB per second, as x counts seconds: a slope of -30 means
        // 60 dB in 2 s.
        const double measured = -60.0 / slope;

        EXPECT_GT (measured, 0.85 * t60);
        EXPECT_LT (measured, c.maxLonger * t60);
    }
}

// A 16 s decay loses 75 dB in 20 s. The limit of -100 dB is counted from the full-scale click, so
// the rest depends on how far below the click the tail starts.
TEST (AbyssDecay, ImpulseResponseFallsBelowMinus100dBWithin20SecondsAtFullSize)
{
    ScopedFlushDenormals ftz;
    const double sr = 44100.0;
    const float amounts[] = { 0.0f, 40.0f, 100.0f };

    for (float amount : amounts)
    {
        SCOPED_TRACE (amount);
        Abyss abyss;
        abyss.prepare (sr);
        abyss.setParameters (amount, 100.0f, 100.0f);
        runSilence (abyss, 4410);

        float l, r;
        process (abyss, 1.0f, 1.0f, l, r);     // a full-scale click

        float peakEarly = 0.0f, peakAt20 = 0.0f;
        for (int i = 0; i < (int) (21 * sr); ++i)
        {
            process (abyss, 0.0f, 0.0f, l, r);
            const float m = std::max (std::abs (l), std::abs (r));
            if (i < (int) sr)
                peakEarly = std::max (peakEarly, m);
            // Watches a whole second, so a zero crossing or a quiet moment at exactly 20 s cannot
            // hide a tail that is too loud.
            if (i >= (int) (20 * sr))
                peakAt20 = std::max (peakAt20, m);
        }

        EXPECT_GT (peakEarly, 1e-3f) << "the click is heard";
        EXPECT_LT (20.0 * std::log10 ((double) peakAt20 + 1e-30), -100.0);
    }
}

//==============================================================================
// Abyss: the reverser comes first

namespace
{
/** Index of the first sample whose magnitude exceeds limit, or -1. */
int firstAbove (const std::vector<float>& x, float limit, int from = 0)
{
    // The comparison is strict, so a limit of 0 finds the first sample that is not zero. The start
    // index must not be negative, as it is converted to an unsigned type; one past the end gives
    // -1.
    for (size_t i = (size_t) from; i < x.size(); ++i)
        if (std::abs (x[i]) > limit)
            return (int) i;
    return -1;
}
}

// At full abyss and full mix neither the dry click nor a forward copy of it may be heard. The
// sound may start only once the reverser has replayed the click and the pre-delay has passed.
TEST (AbyssReverse, AtFullAbyssAnImpulseIsHeardOnlyAfterTheReverserReplaysIt)
{
    ScopedFlushDenormals ftz;
    const double sr = 44100.0;
    const int warmUp = (int) (0.2 * sr);     // the ramps reach abyss 1 and mix 1
    const int offsets[] = { 100, 4410, 13000, 21000, 39000 };

    for (int offset : offsets)
    {
        SCOPED_TRACE (offset);
        Abyss abyss;
        abyss.prepare (sr);
        abyss.setParameters (100.0f, 60.0f, 100.0f);
        const auto g = abyss.getGeometry();

        // The same reverser on its own tells when the impulse is replayed.
        Reverser reverser;
        reverser.prepare (sr);
        // This reverser runs from sample 0 with the same length as the one inside the reverb, so
        // the grains of both start together. Begun later, it would predict the wrong replay time.
        reverser.setSegmentLength (g.segmentLength);

        const int t0 = warmUp + offset;
        const int total = t0 + 2 * g.segmentLength + (int) sr;
        std::vector<float> out, reversed;
        for (int t = 0; t < total; ++t)
        {
            const float x = t == t0 ? 1.0f : 0.0f;
            float l, r, rl, rr;
            process (abyss, x, x, l, r);
            reverser.process (x, x, rl, rr);
            out.push_back (std::max (std::abs (l), std::abs (r)));
            reversed.push_back (rl);
        }

        // With a limit of 0 even the faint edge of a grain's window counts as a replay, which
        // gives the earliest moment the reverb could receive the click.
        const int replay = firstAbove (reversed, 0.0f);
        ASSERT_GT (replay, t0) << "the reverser never plays a sample forward";
        ASSERT_LE (replay - t0, g.segmentLength + 1);

        // Before the replay has passed the pre-delay, nothing at all comes out.
        const int earliest = replay + (int) std::floor (g.preDelay);
        for (int t = 0; t < earliest; ++t)
            ASSERT_LE (out[(size_t) t], 1e-9f) << "sample " << t << ", replay at " << replay;

        // Then it arrives.
        const int heard = firstAbove (out, 1e-4f, earliest);
        // Fails as well if nothing was heard, because firstAbove then returns -1.
        EXPECT_GE (heard, earliest);
        EXPECT_LT (heard, earliest + g.segmentLength + (int) (0.3 * sr));
    }
}

// With abyss at 0 the click is not reversed, so its arrival time can be computed from the
// geometry.
TEST (AbyssReverse, AtZeroAbyssTheForwardSignalArrivesAfterPreDelayAndTheFirstLine)
{
    ScopedFlushDenormals ftz;
    const double sr = 44100.0;
    Abyss abyss;
    abyss.prepare (sr);
    abyss.setParameters (0.0f, 60.0f, 100.0f);
    const auto g = abyss.getGeometry();
    runSilence (abyss, (int) (0.2 * sr));

    std::vector<float> out;
    // The click is at t = 0 of this loop, so an index in out is directly the delay in samples.
    for (int t = 0; t < (int) sr; ++t)
    {
        float l, r;
        process (abyss, t == 0 ? 1.0f : 0.0f, t == 0 ? 1.0f : 0.0f, l, r);
        out.push_back (std::max (std::abs (l), std::abs (r)));
    }

    const double shortest = std::min (g.lineLength[0], g.lineLength[1]);
    const int heard = firstAbove (out, 1e-6f);
    ASSERT_GE (heard, 0);
    EXPECT_GE (heard, (int) std::floor (g.preDelay + shortest));
    // Modulation can lengthen the line's read by up to twice its depth, which widens the window on
    // the late side only; the lower limit needs no allowance for it.
    EXPECT_LE (heard, (int) std::ceil (g.preDelay + shortest + 2.0 * g.modulationDepth) + 3);
}

//==============================================================================
// Abyss: idle fast path

TEST (AbyssIdle, FastPathMatchesFullProcessingThroughLongSilences)
{
    ScopedFlushDenormals ftz;
    struct Case
    {
        // The first three settings hold until the change and the later three from then on. Cases
        // that repeat the same values have no change at all.
        const char* name;
        float abyss, size, mix;
        double silenceSeconds;
        double changeAtSeconds;              // into the silence
        float laterAbyss, laterSize, laterMix;
        float hiss;                          // input level during the "silence" (below the threshold)
    };
    // In the case with moving ramps the change comes 20 ms before the silence ends. Sound returns
    // another 333 samples later, so at most 882 + 333 = 1215 of the 2205 steps of the mix ramp are
    // done, and waking must pick the ramp up midway.
    const Case cases[] = {
        { "small room, full abyss", 100, 0, 100, 30.0, 25.0, 100, 0, 100, 0.0f },
        { "default-like", 40, 50, 35, 30.0, 25.0, 40, 50, 35, 0.0f },
        { "size changes while idle, sub-threshold hiss", 60, 30, 50, 30.0, 25.0, 60, 80, 70, 2e-11f },
        { "ramps still moving when sound returns", 30, 40, 40, 30.0, 29.98, 90, 70, 80, 0.0f },
        { "full size needs a longer silence", 100, 100, 100, 70.0, 25.0, 100, 100, 100, 0.0f },
    };

    const double sr = 44100.0;
    const int blockSizes[] = { 512, 1, 100, 4096, 37, 2048 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Abyss fast, reference;
        reference.setIdleSkipEnabled (false);
        fast.prepare (sr);
        reference.prepare (sr);

        const int burst = (int) (0.3 * sr);
        const int silenceStart = burst;
        const int silenceEnd = silenceStart + (int) (c.silenceSeconds * sr);
        const int changeAt = silenceStart + (int) (c.changeAtSeconds * sr);
        const int secondBurstStart = silenceEnd + 333;   // not on a block boundary
        const int total = secondBurstStart + burst + (int) (3.0 * sr);

        // Hiss has a generator of its own, so the noise of the two bursts is the same whatever the
        // length of the silence between them.
        Noise noise (31), hiss (32);
        auto input = [&] (int t, float& l, float& r)
        {
            const bool loud = t < burst || (t >= secondBurstStart && t < secondBurstStart + burst);
            l = loud ? 0.5f * noise() : c.hiss * hiss();
            r = loud ? 0.5f * noise() : c.hiss * hiss();
        };

        std::vector<float> inL, inR;
        inL.resize ((size_t) total);
        inR.resize ((size_t) total);
        for (int t = 0; t < total; ++t)
            input (t, inL[(size_t) t], inR[(size_t) t]);

        // The fast instance overwrites these copies, while the reference reads the untouched
        // input.
        std::vector<float> fastL = inL, fastR = inR;
        double worst = 0.0, secondBurstPeak = 0.0;
        bool wasDormant = false, dormantInFirstBurst = false;
        int t = 0, blockIndex = 0;

        while (t < total)
        {
            const int n = std::min (blockSizes[blockIndex++ % 6], total - t);
            // A change takes effect at the first block that starts at or after changeAt. Both
            // instances get it at the same sample, or their ramps would differ and the comparison
            // with them.
            const bool later = t >= changeAt;
            const float amount = later ? c.laterAbyss : c.abyss;
            const float size = later ? c.laterSize : c.size;
            const float mix = later ? c.laterMix : c.mix;
            fast.setParameters (amount, size, mix);
            reference.setParameters (amount, size, mix);

            fast.processBlock (fastL.data() + t, fastR.data() + t, n);

            for (int i = t; i < t + n; ++i)
            {
                float l, r;
                reference.processSample (inL[(size_t) i], inR[(size_t) i], l, r);
                worst = std::max ({ worst, (double) std::abs (l - fastL[(size_t) i]), (double) std::abs (r - fastR[(size_t) i]) });
                if (i >= secondBurstStart)
                    secondBurstPeak = std::max (secondBurstPeak, (double) std::abs (l));
            }

            t += n;
            // Dormancy is looked at only at the ends of blocks: it must not occur there during the
            // first burst, and must occur at least once during the silence.
            if (t < burst)
                dormantInFirstBurst = dormantInFirstBurst || fast.isDormant();
            if (t > silenceStart && t < silenceEnd)
                wasDormant = wasDormant || fast.isDormant();
        }

        EXPECT_TRUE (wasDormant) << "the fast path must actually have been taken";
        EXPECT_FALSE (dormantInFirstBurst);
        EXPECT_FALSE (fast.isDormant()) << "still ringing after the second burst";
        EXPECT_FALSE (reference.isDormant());
        EXPECT_GT (secondBurstPeak, 1e-2);
        EXPECT_LT (worst, 1e-6);
    }
}

// Quiet output alone is no reason to sleep, since the reverser and the delay lines may still hold
// sound on its way out. The test counts the samples since the last input and those since the
// output was last above the threshold, and both must exceed idleMemory.
TEST (AbyssIdle, GoesDormantOnlyAfterTheWholeChainHasForgottenTheInput)
{
    ScopedFlushDenormals ftz;
    Abyss abyss;
    abyss.prepare (44100.0);
    abyss.setParameters (50.0f, 20.0f, 50.0f);
    EXPECT_TRUE (abyss.isDormant()) << "a freshly reset Abyss is known to be silent";

    float l, r;
    process (abyss, 1e-3f, -1e-3f, l, r);
    EXPECT_FALSE (abyss.isDormant());

    const long long memory = abyss.getGeometry().idleMemory;
    long long quietFor = 0;
    long long samples = 0;
    // The limit of 60 s keeps a reverb that never sleeps from looping for ever; the assertion
    // after the loop then reports it.
    while (! abyss.isDormant() && samples < 60LL * 44100)
    {
        process (abyss, 0.0f, 0.0f, l, r);
        ++samples;
        // One louder sample sets the count back to zero, so it measures an unbroken quiet stretch.
        quietFor = (std::abs (l) > Abyss::silenceThreshold || std::abs (r) > Abyss::silenceThreshold) ? 0 : quietFor + 1;
    }

    ASSERT_TRUE (abyss.isDormant());
    EXPECT_GT (samples, memory) << "never before the longest memory of the chain has passed";
    EXPECT_GT (quietFor, memory);

    // Any audible input wakes it at once and is processed.
    process (abyss, 0.25f, 0.25f, l, r);
    EXPECT_FALSE (abyss.isDormant());
}

// A dormant reverb still owes the host its dry signal, scaled by one minus the mix, and input this
// faint must not wake it.
TEST (AbyssIdle, DormantBlocksOnlyApplyTheDryGain)
{
    Abyss abyss;
    abyss.prepare (48000.0);
    abyss.setParameters (100.0f, 100.0f, 30.0f);
    runSilence (abyss, 4800);           // the mix ramp has reached 0.3
    ASSERT_TRUE (abyss.isDormant());

    std::vector<float> left (256), right (256);
    for (size_t i = 0; i < left.size(); ++i)
    {
        // Repeats -4e-10, 0 and 4e-10. The index is made an int before the subtraction, because 0
        // - 1 in an unsigned type would wrap to a huge number.
        left[i] = 4e-10f * (float) ((int) i % 3 - 1);
        right[i] = -left[i];
    }
    const auto inLeft = left, inRight = right;
    abyss.processBlock (left.data(), right.data(), (int) left.size());

    for (size_t i = 0; i < left.size(); ++i)
    {
        // Exact equality needs the gain formed as the same float expression, 1.0f - 0.3f; a
        // literal 0.7f might round differently.
        EXPECT_EQ (left[i], (1.0f - 0.3f) * inLeft[i]);
        EXPECT_EQ (right[i], (1.0f - 0.3f) * inRight[i]);
    }
    EXPECT_TRUE (abyss.isDormant());
}

// prepare is left out on purpose: until it is called, both the block and the single-sample entry
// must return the input unchanged.
TEST (AbyssIdle, UnpreparedAbyssPassesTheInputThrough)
{
    Abyss abyss;
    float left[4] = { 0.5f, -0.25f, 1.0f, 0.0f }, right[4] = { 0.1f, 0.2f, 0.3f, 0.4f };
    abyss.processBlock (left, right, 4);
    EXPECT_EQ (left[0], 0.5f);
    EXPECT_EQ (right[3], 0.4f);

    float l, r;
    abyss.processSample (0.75f, -0.75f, l, r);
    EXPECT_EQ (l, 0.75f);
    EXPECT_EQ (r, -0.75f);
}
