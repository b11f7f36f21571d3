// The voice engine: start points, looped cubic reads, pitch, velocity, the stolen-voice
// fade, silent layers and per-note Vary; then the processor-level guarantees built on them
// (finite output at every rate and block size, and the idle fast path changing nothing).

#include "tests/support/ProcessorTestAccess.h"
#include "tests/support/TestHelpers.h"
#include "tests/support/VoiceWork.h"
#include "tests/support/TemporaryHome.h"
#include "dsp/Abyss.h"
#include "dsp/LayerRead.h"
#include "engine/SampleLoader.h"
#include "engine/Voice.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace testing_support;
using velunde::SourceId;
using velunde::ProcessorTestAccess;
using velunde::VelundeProcessor;
using velunde::Voice;
using velunde::VoiceContext;

namespace
{
    using Shape = std::function<float (int)>;

    /** Hand-made source data: two channels of the given shapes (silence where none is given). */
    std::shared_ptr<ambient::SampleData> makeSource (int length, double rate, const Shape& left = {}, const Shape& right = {})
    {
        auto data = std::make_shared<ambient::SampleData>();
        data->buffer.setSize (2, length);
        // setSize does not promise zeroed memory, so the clear is what makes a channel without a
        // shape silent.
        data->buffer.clear();
        data->sourceRate = rate;

        for (int i = 0; i < length; ++i)
        {
            // An empty std::function tests false and throws when called, so a shape left out is
            // skipped here and its channel keeps the zeros from the clear.
            if (left)
                data->buffer.setSample (0, i, left (i));
            if (right)
                data->buffer.setSample (1, i, right (i));
        }

        return data;
    }

    // A cubic read of a constant is the constant, so the rendered sample is the gain itself. That
    // holds only outside the loop crossfade, where the two equal-power weights add up to as much
    // as 1.41, so tests that rely on it stop short of the end of the source.
    std::shared_ptr<ambient::SampleData> constantSource (int length, double rate, float value = 1.0f)
    {
        const Shape c = [value] (int) { return value; };
        return makeSource (length, rate, c, c);
    }

    /** The xorshift32 step of the start-point generator. */
    juce::uint32 nextRandom (juce::uint32& x)
    {
        // The shifts work on 32 bits and drop what overflows. Zero maps to zero, so the generator
        // needs a non-zero seed; the tests start from non-zero ones.
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    }

    /** One layer channel read the way playback is meant to work, in double precision:
        4-point cubic with clamped indices, equal-power crossfade from the end into the
        beginning, and the loop over [crossfade, n). */
    struct ReferenceLayer
    {
        // Samples are held in double, so the reference's own rounding stays far below the
        // tolerances it is compared with.
        std::vector<double> y;
        int n = 0, crossfade = 0;
        double loop = 0.0, step = 0.0;

        // n is declared before the members worked out from it, so it is already set when the body
        // copies the samples and derives the crossfade.
        ReferenceLayer (const ambient::SampleData& data, int channel, double stepSize)
            : n (data.length()), step (stepSize)
        {
            for (int i = 0; i < n; ++i)
                y.push_back (data.buffer.getSample (channel, i));
            // The crossfade is a quarter of the source or 150 ms, whichever is shorter: 8 samples
            // give min (2, 6615) = 2, and 1000 samples at 1 kHz give min (250, 150) = 150. The
            // floor of 1 keeps the division in read() from meeting zero for sources under four
            // samples.
            crossfade = std::max (1, std::min (n / 4, (int) (data.sourceRate * 0.15)));
            // Subtracting this from a position at the end n lands exactly on crossfade, the point
            // the blended-in beginning has reached by then, so the jump back is not heard.
            loop = (double) (n - crossfade);
        }

        // The polynomial passes through the samples: f = 0 gives y0, and at f = 1 the coefficients
        // add up to y1. p must not be negative, because the cast cuts towards zero and f would
        // then be negative.
        double cubic (double p) const
        {
            const auto i = (int) p;
            const auto f = p - (double) i;
            // Beyond either edge the outermost sample is repeated. With n = 8 and p = 7.5, both y1
            // and y2 read index 7; with p = 0.5, ym1 reads index 0.
            const auto at = [this] (int k) { return y[(size_t) std::clamp (k, 0, n - 1)]; };
            const auto ym1 = at (i - 1), y0 = at (i), y1 = at (i + 1), y2 = at (i + 2);
            const auto c1 = 0.5 * (y1 - ym1);
            const auto c2 = ym1 - 2.5 * y0 + 2.0 * y1 - 0.5 * y2;
            const auto c3 = 1.5 * (y0 - y1) + 0.5 * (y2 - ym1);
            return ((c3 * f + c2) * f + c1) * f + y0;
        }

        // Within the last crossfade samples the end fades out while the beginning, one loop length
        // earlier, fades in. With n = 8 and crossfade 2, p = 7 gives t = 0.5, so the result is
        // 0.707 * cubic (7) + 0.707 * cubic (1).
        double read (double p) const
        {
            auto s = cubic (p);
            if ((int) p >= n - crossfade)
            {
                // The clamp keeps both square roots defined should p fall a rounding error outside
                // the crossfade.
                const auto t = std::clamp ((p - (n - crossfade)) / crossfade, 0.0, 1.0);
                s = s * std::sqrt (1.0 - t) + cubic (p - loop) * std::sqrt (t);
            }
            return s;
        }

        // Adds one step and takes off whole loops until the position is inside the source again.
        // With n = 8, loop 6 and step 13.25, position 3 goes to 16.25, then 10.25, then 4.25.
        // After a wrap the result lies in [crossfade, n), so the first crossfade samples are
        // played directly only on the first pass.
        double advance (double p) const
        {
            p += step;
            // A loop and not a single test, since a step longer than the loop can pass the end
            // several times.
            while (p >= n)
                p -= loop;
            return p;
        }
    };

    /** One voice outside the processor with its own four work channels. By default it plays
        at full level from the first sample (zero attack and decay, sustain 1), velocity
        sensitivity 1 and a one-sample fade-in, so a rendered sample is the layer read itself. */
    struct VoiceRig : ::testing::Test, VoiceWork
    {
        VoiceContext context;
        Voice voice;

        // Each test gets a rig at 44.1 kHz. One that needs another rate, or a fresh voice for its
        // next case, calls configure() again.
        void SetUp() override { configure (44100.0f); }

        // Puts the rig back to its defaults and replaces the voice. The layer pointers in the
        // context are left as they were, so a test points them at its own data, which must outlive
        // the renders that read it.
        void configure (float hostRate, int capacity = 16384)
        {
            context.sampleRate = hostRate;
            context.blockVelSens = 1.0f;
            context.blockTune = 0.0f;
            // With a one-sample fade-in the first rendered sample has gain 0 and the second
            // already has gain 1, which is why the tests treat sample 0 apart.
            context.fadeInSamples = 1;
            // In order: attack, decay and release in seconds, with the sustain level third. Zero
            // attack and decay put the level at the sustain value from the first sample.
            context.blockEnvelope = { 0.0f, 0.0f, 1.0f, 0.05f };
            context.startSeed = 0x2545F491u;
            attach (context, capacity);

            // The assignment overwrites every member, so the context pointer and the envelope's
            // sample rate have to be set after it.
            voice = Voice();
            voice.context = &context;
            voice.envelope.setSampleRate (hostRate);
        }

        /** Clears the work channels and renders n samples into them. */
        void render (int n)
        {
            // Clearing first means that whatever the channels hold afterwards comes from this
            // render alone, and a layer that plays nothing reads as exact zeros.
            clear (n);
            voice.render (n);
        }

        // Looks only at the first n samples, so n should not exceed the last render's length;
        // beyond that the channel may hold older sound. Returns 0 when n is 0.
        float peak (int channel, int n) const
        {
            float m = 0.0f;
            for (int i = 0; i < n; ++i)
                m = std::max (m, std::abs (work[(size_t) channel][(size_t) i]));
            return m;
        }
    };

    //==============================================================================
    struct StartCase
    {
        const char* name;
        double rate;
        int length;
        double limit;   // starts fall in [0, limit) source samples
    };

    // The limit in each case is the larger of half the length and the length less five seconds.
    // For 30 s that is max (15, 25) = 25 s, for 4 s it is half, 2 s, and at 10 s both rules give 5
    // s.
    TEST (VoiceStart, StartsCoverTheAllowedRangeAndAvoidTheLastFiveSeconds)
    {
        const StartCase cases[] = {
            { "4 s at 44.1 kHz: first half",     44100.0, 4 * 44100,   2.0 * 44100 },
            { "30 s at 44.1 kHz: all but 5 s",   44100.0, 30 * 44100, 25.0 * 44100 },
            { "10 s at 48 kHz: both rules meet", 48000.0, 10 * 48000,  5.0 * 48000 },
            { "24 s at 48 kHz",                  48000.0, 24 * 48000, 19.0 * 48000 },
            { "12 s at 96 kHz",                  96000.0, 12 * 96000,  7.0 * 96000 },
            { "8 samples",                       44100.0, 8,           4.0 },
            { "1 s at 8 kHz",                     8000.0, 8000,     4000.0 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            const auto data = makeSource (c.length, c.rate);
            VoiceContext ctx;
            ctx.layerData[0] = data.get();
            // A fixed seed makes the 4000 draws repeatable, and a new context per case makes each
            // case begin from the same generator state.
            ctx.startSeed = 0xC0FFEEu;

            // Each starts at the opposite end of the range, so the first draw replaces both.
            double lowest = c.limit, highest = 0.0;
            bool fractional = false;

            for (int i = 0; i < 4000; ++i)
            {
                const auto s = velunde::drawStart (ctx, 0);
                // The upper bound is exclusive: a start equal to the limit would already break the
                // rule.
                ASSERT_GE (s, 0.0);
                ASSERT_LT (s, c.limit);
                EXPECT_EQ (ctx.lastStart[0], s);
                lowest = std::min (lowest, s);
                highest = std::max (highest, s);
                fractional = fractional || s != std::floor (s);
            }

            // With 4000 even draws, the chance that none falls in the first hundredth of the range
            // is 0.99 to the power 4000, about 3e-18, so a failure points at the distribution and
            // not at bad luck.
            EXPECT_LT (lowest, 0.01 * c.limit) << "the start of the range is reachable";
            EXPECT_GT (highest, 0.99 * c.limit) << "the end of the range is reachable";
            EXPECT_TRUE (fractional) << "starts fall between samples too";
        }
    }

    // Rebuilds the draw by hand. The top 24 bits of the first generator step are divided by 2^24
    // and the top 24 bits of the second by 2^48, so u has 48 random bits and stays below 1. A
    // first step of 0x80000000, for instance, contributes exactly 0.5.
    TEST (VoiceStart, StartFollowsTheTwoStepGeneratorWith48RandomBits)
    {
        const auto data = makeSource (30 * 44100, 44100.0);
        VoiceContext ctx;
        // Layer 1 is used here, so a start recorded under the wrong index would show.
        ctx.layerData[1] = data.get();

        for (const juce::uint32 seed : { 1u, 0xDEADBEEFu, 0x80000000u, 123456789u })
        {
            ctx.startSeed = seed;
            auto x = seed;
            const auto c = nextRandom (x);
            const auto d = nextRandom (x);
            const auto u = (double) (c >> 8) / 16777216.0 + (double) (d >> 8) / 281474976710656.0;

            const auto start = velunde::drawStart (ctx, 1);
            // Without the second step the start would be off by up to 1102500 / 2^24, about 0.066
            // samples, far more than the 1e-6 allowed, so the low bits are really checked.
            EXPECT_NEAR (start, u * 25.0 * 44100.0, 1.0e-6) << seed;
            // The next draw continues from this state. If the first step were kept instead, the
            // next draw's first value would repeat this draw's second.
            EXPECT_EQ (ctx.startSeed, d) << "the generator keeps the second step";
            EXPECT_EQ (ctx.lastStart[1], start) << "recorded for the layer it was drawn for";
        }
    }

    TEST (VoiceStart, TheSameNoteTenTimesStartsAtTenPlaces)
    {
        const auto data = makeSource (24 * 44100, 44100.0);
        VoiceContext ctx;
        ctx.layerData[0] = data.get();
        ctx.startSeed = 99;

        std::vector<double> starts;
        for (int i = 0; i < 10; ++i)
            starts.push_back (velunde::drawStart (ctx, 0));

        // adjacent_find sees only neighbours, so sorting is what lets it find two equal starts
        // drawn at different times.
        std::sort (starts.begin(), starts.end());
        EXPECT_EQ (std::adjacent_find (starts.begin(), starts.end()), starts.end());
    }

    TEST (VoiceStart, UnplayableLayersStartAtZero)
    {
        VoiceContext ctx;
        // Seven samples is one below the shortest length that plays; the range test above draws
        // real starts from eight. The non-zero content shows that the length decides, not silence.
        const auto seven = makeSource (7, 44100.0, [] (int) { return 0.5f; });
        // The casts give both entries one type, without which the braced list could not be deduced
        // for the loop.
        for (const auto* data : { (const ambient::SampleData*) nullptr, (const ambient::SampleData*) seven.get() })
        {
            ctx.layerData[0] = data;
            EXPECT_EQ (velunde::drawStart (ctx, 0), 0.0);
        }
    }

    //==============================================================================
    struct LoopCase
    {
        // The step is in source samples per output sample; chunk is the number of outputs rendered
        // per call, so that wraps fall at different places within a call.
        double step;
        int chunk;
    };

    // Renders an 8-sample source through several laps and compares every output with
    // ReferenceLayer, which follows the same position in double. After each chunk the voice's own
    // position is compared too, so drift shows even where the sound happens to agree.
    TEST_F (VoiceRig, EightSampleSourceLoopsInsideTheBufferWithItsCrossfade)
    {
        const float values[] = { 0.1f, -0.4f, 0.9f, 0.3f, -0.7f, 0.5f, -0.2f, 0.8f };
        const auto data = makeSource (8, 44100.0, [&] (int i) { return values[i]; },
                                                  [&] (int i) { return 0.1f - 0.5f * values[i]; });

        // The steps are picked around the loop length of 6. At 5.5 nearly every output wraps, at
        // 6.0 the position returns to the same place once it has wrapped, and 13.25 passes more
        // than two loops at once.
        const LoopCase cases[] = { { 0.3, 1 }, { 1.0, 7 }, { 1.7, 64 }, { 5.5, 3 }, { 6.0, 1 }, { 13.25, 50 }, { 0.01, 100 } };

        for (const auto& c : cases)
        {
            SCOPED_TRACE ("step " + std::to_string (c.step));
            configure (44100.0f);
            context.layerData[0] = data.get();
            // The note is 60 and the source runs at the host rate, so the tune alone sets the
            // step: 2 to the power tune / 12 brings back c.step.
            context.blockTune = (float) (12.0 * std::log2 (c.step));

            voice.start (60, 127);
            // The tune is a float, so it gives a slightly different step from c.step. The
            // reference must use the rounded one, or the two positions would drift apart sample by
            // sample.
            const auto actualStep = std::pow (2.0, (double) context.blockTune / 12.0);
            const ReferenceLayer refL (*data, 0, actualStep), refR (*data, 1, actualStep);
            ASSERT_EQ (refL.crossfade, 2);
            ASSERT_EQ (refL.loop, 6.0);

            // The start is random, so the reference takes it over from the voice. For 8 samples it
            // lies in the first half, [0, 4).
            auto p = voice.position[0];
            ASSERT_GE (p, 0.0);
            ASSERT_LT (p, 4.0);
            bool wrapped = false;
            // 12 / step outputs travel twelve source samples, two loops of six, so even the
            // slowest case wraps: step 0.01 needs about 1200 outputs, while the faster ones run at
            // least 400.
            const auto total = std::max (400, (int) (12.0 / c.step));

            for (int done = 0; done < total; done += c.chunk)
            {
                render (c.chunk);

                for (int i = 0; i < c.chunk; ++i)
                {
                    const auto gain = (done + i == 0) ? 0.0 : 1.0;   // the one-sample fade-in
                    // The tolerance covers the voice working in float where the reference works in
                    // double.
                    ASSERT_NEAR (work[0][(size_t) i], gain * refL.read (p), 2.0e-5) << "sample " << done + i << " at " << p;
                    ASSERT_NEAR (work[1][(size_t) i], gain * refR.read (p), 2.0e-5) << "sample " << done + i << " at " << p;
                    ASSERT_EQ (work[2][(size_t) i], 0.0f) << "layer B has no data";
                    const auto next = refL.advance (p);
                    // An advance that gains less than a whole step must have jumped back: from 7.5
                    // with step 1 the next position is 2.5, not 8.5. The 1e-9 keeps rounding from
                    // counting as a wrap.
                    wrapped = wrapped || next < p + actualStep - 1.0e-9;
                    p = next;
                }

                // Before the first wrap the position may be anywhere from 0. After it, nothing
                // below the crossfade length of 2 may come up again.
                ASSERT_GE (voice.position[0], wrapped ? 2.0 : 0.0) << "after a lap, play resumes where the crossfade ended";
                ASSERT_LT (voice.position[0], 8.0);
                ASSERT_NEAR (voice.position[0], p, 1.0e-6);
            }

            EXPECT_TRUE (wrapped);
        }
    }

    TEST_F (VoiceRig, LongSourceCrossfadesItsEndIntoItsBeginning)
    {
        // 1 s at 1 kHz: crossfade min(250, 150) = 150 samples, loop length 850.
        const auto data = makeSource (1000, 1000.0, [] (int i) { return std::sin (0.05f * (float) i); },
                                                     [] (int i) { return std::cos (0.031f * (float) i); });
        // With the host at the source's own 1 kHz, note 60 steps one sample per output and the
        // tune below makes that 1.37.
        configure (1000.0f);
        context.layerData[1] = data.get();
        context.blockTune = 12.0f * std::log2 (1.37f);
        voice.start (60, 127);

        const auto step = std::pow (2.0, (double) context.blockTune / 12.0);
        const ReferenceLayer refL (*data, 0, step), refR (*data, 1, step);
        ASSERT_EQ (refL.crossfade, 150);

        auto p = voice.position[1];
        int crossfaded = 0;
        // Six thousand outputs at 1.37 cover about 8200 source samples, some nine passes through
        // the end. The voice is not restarted between blocks, so the reference position runs on
        // across them.
        for (int block = 0; block < 6; ++block)
        {
            render (1000);
            for (int i = 0; i < 1000; ++i)
            {
                const auto gain = (block == 0 && i == 0) ? 0.0 : 1.0;
                ASSERT_NEAR (work[2][(size_t) i], gain * refL.read (p), 2.0e-5) << block << ":" << i;
                ASSERT_NEAR (work[3][(size_t) i], gain * refR.read (p), 2.0e-5) << block << ":" << i;
                // Counts the reads inside the crossfade, which begins at 1000 - 150 = 850. Each
                // pass spends about 150 / 1.37 = 109 outputs there, so the 500 asked for below
                // shows that the crossfade was compared, not just the plain reads.
                crossfaded += (int) p >= 850 ? 1 : 0;
                p = refL.advance (p);
            }
        }
        EXPECT_GT (crossfaded, 500);
    }

    //==============================================================================
    struct PitchCase
    {
        // The two layers have rates of their own, so a step worked out from the wrong layer's rate
        // or shared between them shows in the cases where the rates differ.
        int note;
        double rateA, rateB, hostRate;
    };

    // Measures each layer's step twice, from the slope of the output and from the position itself.
    // In the first case note 72 doubles the speed, so layer A must move 2 * 48000 / 44100 = 2.177
    // source samples per output and layer B half of that.
    TEST_F (VoiceRig, EachLayerStepsByNoteRatioTimesItsOwnRateOverTheHostRate)
    {
        const PitchCase cases[] = {
            { 72, 48000.0, 24000.0, 44100.0 },
            { 60, 44100.0, 44100.0, 44100.0 },
            { 48, 96000.0, 48000.0, 48000.0 },
            { 84, 22050.0, 11025.0, 88200.0 },
            { 61, 44100.0, 96000.0,  8000.0 },
            { 30, 48000.0, 44100.0, 192000.0 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE ("note " + std::to_string (c.note) + " host " + std::to_string (c.hostRate));
            configure ((float) c.hostRate);

            // Linear ramps: the cubic read of a straight line is the line, so the output
            // is the play position itself, scaled.
            const auto a = makeSource ((int) c.rateA, c.rateA, [n = c.rateA] (int i) { return (float) (i / n); },
                                                                [n = c.rateA] (int i) { return (float) (1.0 - i / n); });
            const auto b = makeSource ((int) c.rateB, c.rateB, [n = c.rateB] (int i) { return (float) (i / n); });
            context.layerData[0] = a.get();
            context.layerData[1] = b.get();

            voice.start (c.note, 127);
            const auto ratio = std::pow (2.0, (c.note - 60) / 12.0);
            const double expected[] = { ratio * c.rateA / c.hostRate, ratio * c.rateB / c.hostRate };
            const double startPos[] = { voice.position[0], voice.position[1] };

            // Stay clear of the crossfade at 85 % of each one-second source.
            const auto n = (int) std::min (1024.0, std::min (0.3 * c.rateA / expected[0], 0.3 * c.rateB / expected[1]));
            // Starts fall in the first half of a one-second source and n steps add at most 0.3 of
            // it, so the reads end before 0.8 and meet neither crossfade nor wrap. Fewer than 100
            // outputs would make a poor slope.
            ASSERT_GT (n, 100);
            render (n);

            for (int layer = 0; layer < 2; ++layer)
            {
                const auto rate = layer == 0 ? c.rateA : c.rateB;
                const auto& out = work[(size_t) layer * 2];
                // Sample 0 is faded to zero, so the slope is taken from sample 1 to sample n - 1,
                // which are n - 2 steps apart. The ramp rises by 1 / rate per source sample, and
                // multiplying by the rate turns the slope into source samples per output.
                const auto measured = (double) (out[(size_t) n - 1] - out[1]) * rate / (double) (n - 2);
                EXPECT_NEAR (measured, expected[layer], expected[layer] * 2.0e-4) << "layer " << layer << ", from the output";
                // The position is kept in double and can be held to 1e-9, while the slope from
                // float output above allows 2e-4.
                EXPECT_NEAR ((voice.position[layer] - startPos[layer]) / n, expected[layer], expected[layer] * 1.0e-9)
                    << "layer " << layer << ", from the position";
            }

            // The right channel holds the falling ramp, so the same step appears with its sign
            // reversed.
            const auto slopeR = (double) (work[1][(size_t) n - 1] - work[1][1]) * c.rateA / (double) (n - 2);
            EXPECT_NEAR (slopeR, -expected[0], expected[0] * 2.0e-4) << "the right channel is read at the same place";
        }
    }

    // Source and host rate are equal and the note is 60, so the tune alone sets the step. The data
    // may be silent because only the position is read.
    TEST_F (VoiceRig, TuneShiftsThePitchInSemitones)
    {
        const auto data = makeSource (44100, 44100.0);
        context.layerData[0] = data.get();

        for (const float tune : { -12.0f, -0.5f, 0.0f, 7.0f, 12.0f })
        {
            context.blockTune = tune;
            // Ends the previous note first, so the next start is a plain one and not a stolen
            // voice with a fade.
            voice.silence();
            voice.start (60, 100);
            const auto before = voice.position[0];
            render (100);
            // The start lies below 22050 and 100 outputs move at most 200 samples, so no wrap
            // disturbs the difference.
            EXPECT_NEAR ((voice.position[0] - before) / 100.0, std::pow (2.0, tune / 12.0), 1.0e-9) << tune;
        }
    }

    //==============================================================================
    struct VelocityCase
    {
        float sensitivity;
        int velocity;
        float gain;
    };

    // The gain is sensitivity * velocity / 127 plus 1 - sensitivity. For 0.7 and velocity 100 that
    // is 0.551 + 0.3 = 0.851; at sensitivity 0 every velocity gives 1.
    TEST_F (VoiceRig, VelocityGainFollowsTheSensitivity)
    {
        const VelocityCase cases[] = {
            { 1.0f, 127, 1.0f },
            { 1.0f,   1, 1.0f / 127.0f },
            { 0.0f, 127, 1.0f },
            { 0.0f,   1, 1.0f },
            { 0.5f,  64, 0.5f * 64.0f / 127.0f + 0.5f },
            { 0.7f, 100, 0.7f * 100.0f / 127.0f + 0.3f },
        };

        const auto data = constantSource (44100, 44100.0, 0.5f);
        context.layerData[0] = data.get();

        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::to_string (c.sensitivity) + " / " + std::to_string (c.velocity));
            context.blockVelSens = c.sensitivity;
            voice.silence();
            voice.start (60, c.velocity);
            EXPECT_NEAR (voice.velocityGain, c.gain, 1.0e-6f);

            render (4);
            // The last of the four samples is read because the first is still silent from the
            // fade-in.
            EXPECT_NEAR (work[0][3], 0.5f * c.gain, 1.0e-6f) << "the gain reaches the output";
        }
    }

    //==============================================================================
    struct StealCase
    {
        float hostRate;
        float oldLevel;
        // In samples, rounded down: 0.006 * 44100 = 264.6 gives 264.
        int fadeLength;    // 6 ms; 0 = no fade expected
    };

    // The cases place the audible threshold just above 0.0001: an old level of exactly 0.0001 gets
    // no fade, 0.0002 gets the full one. Both layers play a constant, so each output is the fading
    // gain itself.
    TEST_F (VoiceRig, StolenVoiceFadesLinearlyOver6msOnlyWhenAudible)
    {
        const StealCase cases[] = {
            { 44100.0f, 0.00005f, 0 },
            { 44100.0f, 0.0001f,  0 },
            { 44100.0f, 0.0002f,  264 },
            { 44100.0f, 0.5f,     264 },
            { 48000.0f, 0.5f,     288 },
            {  8000.0f, 0.5f,      48 },
            { 96000.0f, 0.25f,    576 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::to_string (c.hostRate) + " Hz, level " + std::to_string (c.oldLevel));
            configure (c.hostRate);
            const auto data = constantSource ((int) c.hostRate * 2, c.hostRate);
            context.layerData[0] = data.get();
            context.layerData[1] = data.get();

            // With no attack or decay the old note sits at its sustain from the first sample, so
            // the sustain sets the level the steal finds.
            context.blockEnvelope = { 0.0f, 0.0f, c.oldLevel, 0.05f };
            voice.start (60, 64);
            // Read before the second start, which gives the voice the new note's velocity gain.
            // The fade has to go on with the old one, 64 / 127 here.
            const auto oldGain = voice.velocityGain;
            render (10);
            ASSERT_EQ (voice.level, c.oldLevel);

            // The new note holds at level 0, so what sounds is the old note's fade alone.
            context.blockEnvelope = { 0.0f, 0.0f, 0.0f, 0.05f };
            voice.start (72, 127);
            EXPECT_EQ (voice.fadeRemaining, c.fadeLength);

            // The 40 extra samples show that nothing is left once the fade has ended.
            const int n = c.fadeLength + 40;
            render (n);
            for (int i = 0; i < n; ++i)
            {
                // The fade begins at full gain and its last sample still has 1 / fadeLength. At
                // 44.1 kHz and level 0.5, sample 0 is 0.5 * 64 / 127 = 0.252, sample 132 half of
                // that, and sample 264 is 0.
                const auto expected = i < c.fadeLength ? (float) (c.fadeLength - i) / (float) c.fadeLength * c.oldLevel * oldGain : 0.0f;
                ASSERT_NEAR (work[0][(size_t) i], expected, 1.0e-6f + expected * 1.0e-5f) << i;
                ASSERT_NEAR (work[2][(size_t) i], expected, 1.0e-6f + expected * 1.0e-5f) << "layer B " << i;
            }

            EXPECT_FALSE (voice.isFading());
            EXPECT_TRUE (voice.isSounding()) << "the new note keeps its voice";
        }
    }

    // The source is a ramp, so the position can be worked back from the sound: output divided by
    // gain, times the length. The new note is held at level 0, which leaves the old note's fade
    // alone in the output.
    TEST_F (VoiceRig, StolenSoundCarriesOnFromItsPositionAtTheNewNotesStep)
    {
        const auto n = 88200;
        const auto data = makeSource (n, 44100.0, [] (int i) { return (float) i / 88200.0f; });
        context.layerData[0] = data.get();
        context.blockEnvelope = { 0.0f, 0.0f, 0.5f, 0.05f };
        voice.start (60, 127);
        render (500);
        // Taken before the steal, because the new start gives the voice a new position.
        const auto oldPosition = voice.position[0];

        context.blockEnvelope = { 0.0f, 0.0f, 0.0f, 0.05f };
        voice.start (72, 127);   // an octave up: the old sound now moves two samples per sample
        ASSERT_EQ (voice.fadeRemaining, 264);
        render (264);

        // The stride of 13 ends at sample 260, where the gain is still 4 / 264 * 0.5 = 0.0076, so
        // the division below never comes near zero.
        for (int i = 0; i < 264; i += 13)
        {
            const auto gain = (264.0 - i) / 264.0 * 0.5;
            EXPECT_NEAR (work[0][(size_t) i] / gain * n, oldPosition + 2.0 * i, 0.05) << i;
        }
    }

    //==============================================================================
    struct SilentLayerCase
    {
        const char* name;
        int lengthA;       // -1: no data at all
        bool otherLayerPlays;
        bool layerAPlays;
    };

    // Eight samples are the least a layer plays. A shorter or absent one gives zeros, while the
    // envelope still runs through attack and release, so the note lives as long as it would with
    // sound.
    TEST_F (VoiceRig, LayersWithoutUsableDataAreSilentWhileTheEnvelopeRuns)
    {
        const SilentLayerCase cases[] = {
            { "no data",            -1, true,  false },
            { "empty",               0, true,  false },
            { "one sample",          1, true,  false },
            { "four samples",        4, true,  false },
            { "seven samples",       7, true,  false },
            { "eight samples",       8, true,  true },
            { "both layers silent",  7, false, false },
            { "neither has data",   -1, false, false },
        };

        const auto other = constantSource (44100, 44100.0, 0.25f);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            configure (44100.0f);
            // The shared_ptr stays in scope for the whole case, because the context holds only the
            // raw pointer.
            const auto a = c.lengthA >= 0 ? constantSource (c.lengthA, 44100.0, 0.5f) : nullptr;
            context.layerData[0] = a.get();
            context.layerData[1] = c.otherLayerPlays ? other.get() : nullptr;
            // At 44.1 kHz the attack takes 441 samples and the release 882. The first render of
            // 1000 therefore ends in full sustain.
            context.blockEnvelope = { 0.01f, 0.0f, 1.0f, 0.02f };

            voice.start (60, 127);
            if (! c.layerAPlays)
            {
                EXPECT_EQ (voice.position[0], 0.0);
            }

            render (1000);
            EXPECT_EQ (peak (0, 1000) > 0.0f, c.layerAPlays);
            EXPECT_EQ (peak (1, 1000) > 0.0f, c.layerAPlays);
            EXPECT_EQ (peak (2, 1000) > 0.0f, c.otherLayerPlays);
            EXPECT_TRUE (voice.isSounding());
            EXPECT_FLOAT_EQ (voice.level, 1.0f) << "the envelope went through its attack";

            voice.release();
            // 441 samples are half of the release, so the level should be near 0.5; the 1000 that
            // follow are more than the 441 still needed.
            render (441);
            EXPECT_TRUE (voice.isSounding());
            EXPECT_NEAR (voice.level, 0.5f, 0.01f) << "halfway through the release";
            render (1000);
            EXPECT_FALSE (voice.isSounding()) << "the release ends";
            EXPECT_TRUE (voice.isFree());
        }
    }

    struct EnvelopeCase
    {
        const char* name;
        juce::ADSR::Parameters parameters;
        // Counted in output samples from the start of the note.
        int releaseAt;     // sample of the note-off
    };

    // Steps a juce::ADSR of its own beside the voice and asks for equality, not closeness. The
    // cases include stages of no length, a decay hardly moving, and note-offs inside the attack
    // and the decay.
    TEST_F (VoiceRig, EnvelopeShapesEverySampleLikeAnADSRSteppedOnItsOwn)
    {
        const EnvelopeCase cases[] = {
            { "all stages",                  { 0.01f, 0.1f,  0.5f,  0.05f }, 8000 },
            { "straight to full sustain",    { 0.0f,  0.0f,  1.0f,  0.1f },  3000 },
            { "decay to silence",            { 0.0f,  0.2f,  0.0f,  0.05f }, 12000 },
            { "short everything",            { 0.001f, 0.001f, 0.85f, 0.001f }, 500 },
            { "decay too slow to move",      { 0.0f,  10.0f, 0.99f, 0.3f },  6000 },
            { "slow decay still moving",     { 0.0f,  10.0f, 0.9f,  0.05f }, 20000 },
            { "release during the attack",   { 0.5f,  0.1f,  0.7f,  0.02f }, 4000 },
            { "release during the decay",    { 0.0f,  1.0f,  0.2f,  0.5f },  9000 },
            { "no release time",             { 0.02f, 0.05f, 0.3f,  0.0f },  7000 },
        };

        // A constant source read at a slow step: every output sample is the gain itself.
        const auto data = constantSource (20000, 1000.0);
        // The fixed seed gives repeatable chunk lengths, and uneven ones put the stage changes at
        // different places within a render.
        juce::Random sizes (17);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            configure (44100.0f);
            // The source moves 1000 / 44100 = 0.023 samples per output, so a whole run covers
            // about 900. Starts lie below 15000 and the crossfade begins at 19850, so the reads
            // stay on the plain constant.
            context.layerData[0] = data.get();
            context.blockEnvelope = { c.parameters.attack, c.parameters.decay, c.parameters.sustain, c.parameters.release };
            voice.start (60, 127);

            // The sample rate goes in before the parameters, because juce::ADSR turns the times
            // into per-sample steps when the parameters are set.
            juce::ADSR reference;
            reference.setSampleRate (44100.0);
            reference.setParameters (c.parameters);
            reference.noteOn();

            int done = 0;
            while (done < 40000 && voice.isSounding())
            {
                auto n = 1 + sizes.nextInt (600);
                // Cuts the chunk so that one ends exactly at the note-off. release() acts between
                // renders, and the equality test at the end of this loop would miss a note-off
                // that a chunk had passed over.
                if (done < c.releaseAt)
                    n = std::min (n, c.releaseAt - done);     // the note-off falls between chunks
                render (n);

                float last = 0.0f;
                for (int i = 0; i < n; ++i)
                {
                    const auto expected = reference.isActive() ? reference.getNextSample() : 0.0f;
                    // Asked again after the step, because the step that ends the release also
                    // makes the reference idle, and an idle envelope counts as gain 0.
                    const auto gain = reference.isActive() ? expected : 0.0f;
                    if (done + i > 0)   // the very first sample is still faded in from 0
                    {
                        ASSERT_EQ (work[0][(size_t) i], gain) << "sample " << done + i;
                    }
                    last = gain;
                }

                // The level the voice keeps is the gain of the last sample rendered, which is what
                // a later steal would fade from.
                EXPECT_EQ (voice.level, last) << "after sample " << done + n;
                EXPECT_EQ (voice.isSounding(), reference.isActive()) << "after sample " << done + n;
                done += n;

                if (done == c.releaseAt)
                {
                    voice.release();
                    reference.noteOff();
                }
            }

            EXPECT_FALSE (voice.isSounding()) << "the release ended within the run";
        }
    }

    // Sample i has gain i / length until it reaches 1: with 240, sample 120 is at 0.5. A length of
    // 0 must behave like 1, so that case checks that no division by zero gets through.
    TEST_F (VoiceRig, LayersFadeInOverTheContextsFadeLength)
    {
        const auto data = constantSource (100000, 44100.0);
        context.layerData[0] = data.get();

        for (const int fade : { 1, 4, 240, 0 })
        {
            SCOPED_TRACE (fade);
            context.fadeInSamples = fade;
            // Without this the second and later notes would steal a sounding voice, and the old
            // sound's fade would be added to the ramp.
            voice.silence();
            voice.start (60, 127);
            render (600);
            const auto length = std::max (1, fade);
            for (int i = 0; i < 600; ++i)
                ASSERT_NEAR (work[0][(size_t) i], std::min (1.0f, (float) i / (float) length), 1.0e-5f) << i;
        }
    }

    //==============================================================================
    // The same engine inside the processor.

    std::unique_ptr<VelundeProcessor> makeProcessor (double rate, int block, juce::uint32 seed = 4242)
    {
        // Both random seeds come from the one given, so two processors made with the same seed
        // draw the same starts. The velocity and idle tests depend on that to compare outputs
        // sample by sample.
        auto p = std::make_unique<VelundeProcessor>();
        ProcessorTestAccess::setSeeds (*p, seed, seed * 31u + 7u);
        p->prepareToPlay (rate, block);
        return p;
    }

    /** How far a voice's layer moved between two readings, across at most one loop wrap. */
    double advanceOf (const VelundeProcessor& p, int layer, double before, double after)
    {
        const auto data = p.getSources().getSourceData (layer);
        const auto n = data->length();
        // The same rule as in ReferenceLayer: a quarter of the length or 150 ms, at least 1.
        const auto crossfade = std::max (1, std::min (n / 4, (int) (data->sourceRate * 0.15)));
        auto d = after - before;
        // A smaller second reading means one wrap, which took off a loop length. With n = 1000 and
        // crossfade 150, going from 900 to 70 is -830 + 850 = 20. The movement must stay shorter
        // than one loop, or whole laps would go missing.
        if (d < 0.0)
            d += (double) (n - crossfade);
        return d;
    }

    TEST (VoiceEngine, VaryOnTuneGivesEachNoteItsOwnLastingPitch)
    {
        auto p = makeProcessor (48000.0, 256);
        auto& model = p->getVaryModel();
        model.setDepth (model.indexOf ("tune"), 0.25f);   // up to a quarter of the 24-semitone range

        // The same key is struck twice without a note-off, so two voices hold note 60 and can
        // differ only by their Vary draw.
        renderBlock (*p, 256, { { 0, noteOn (60) } });
        renderBlock (*p, 256, { { 0, noteOn (60) } });

        // References into the processor, so they show the voices' current state after every later
        // block. Values to compare with must be copied first.
        const auto& first = ProcessorTestAccess::voice (*p, 0);
        const auto& second = ProcessorTestAccess::voice (*p, 1);
        ASSERT_TRUE (first.isSounding() && second.isSounding());
        ASSERT_TRUE (first.varyActive && second.varyActive);
        EXPECT_EQ (first.note, 60);
        EXPECT_EQ (second.note, 60);

        const float tunes[] = { first.tune, second.tune };
        EXPECT_GT (std::abs (tunes[0] - tunes[1]), 0.01f) << "the same key at two pitches";
        for (const auto t : tunes)
            EXPECT_LE (std::abs (t), 6.0f + 1.0e-4f);

        const auto rate = p->getSources().getSourceData (0)->sourceRate;

        for (int block = 0; block < 30; ++block)
        {
            const double before[] = { first.position[0], second.position[0] };
            // The third note checks that a new draw leaves the offsets of held notes alone; it
            // comes in a few samples into the block.
            if (block == 10)
                renderBlock (*p, 256, { { 3, noteOn (67) } });   // a later note draws its own offset
            else
                renderBlock (*p, 256);

            EXPECT_EQ (first.tune, tunes[0]) << "block " << block;
            EXPECT_EQ (second.tune, tunes[1]) << "block " << block;

            const double after[] = { first.position[0], second.position[0] };
            for (int v = 0; v < 2; ++v)
            {
                // A block moves the layer by 256 steps, each 2 to the power tune / 12 times the
                // source rate over 48000.
                const auto expected = 256.0 * std::pow (2.0, tunes[v] / 12.0) * rate / 48000.0;
                EXPECT_NEAR (advanceOf (*p, 0, before[v], after[v]), expected, expected * 1.0e-6)
                    << "voice " << v << " plays at its own pitch, block " << block;
            }
        }

        // Moving the knob moves every held note, each keeping its own offset.
        setPlain (*p, "tune", 3.0f);
        renderBlock (*p, 256);
        EXPECT_NEAR (first.tune, tunes[0] + 3.0f, 1.0e-3f) << "the offset is kept on a linear Tune range";
        EXPECT_NEAR (second.tune, tunes[1] + 3.0f, 1.0e-3f) << "the offset is kept on a linear Tune range";
    }

    TEST (VoiceEngine, WithoutVaryEveryNotePlaysAtTheTuneKnob)
    {
        auto p = makeProcessor (44100.0, 512);
        setPlain (*p, "tune", -5.0f);
        // Both notes start at the same sample, so voices 0 and 1 sound for the whole of every
        // later block.
        renderBlock (*p, 512, { { 0, noteOn (60) }, { 0, noteOn (60) } });

        const auto rate = p->getSources().getSourceData (1)->sourceRate;
        // At -5 semitones a step is 0.749 of its usual size, so with equal rates a block of 512
        // would move the layer 383.6 source samples.
        const auto expected = 512.0 * std::pow (2.0, -5.0 / 12.0) * rate / 44100.0;

        for (int v = 0; v < 2; ++v)
        {
            const auto& voice = ProcessorTestAccess::voice (*p, v);
            EXPECT_FALSE (voice.varyActive);
            // Read anew for each voice: both move in every block, so voice 1 is measured over the
            // block after voice 0's.
            const auto before = voice.position[1];
            renderBlock (*p, 512);
            EXPECT_NEAR (advanceOf (*p, 1, before, voice.position[1]), expected, expected * 1.0e-6) << v;
        }
    }

    struct ProcessorVelocityCase
    {
        float velsens;
        int velocity;
        double ratio;    // output level against velocity 127
    };

    // Renders the same phrase at velocity 127 and at the case's velocity and compares them sample
    // by sample. For sensitivity 50 and velocity 64 the ratio is 0.252 + 0.5 = 0.752.
    TEST (VoiceEngine, VelocityKnobScalesTheRenderedOutput)
    {
        const ProcessorVelocityCase cases[] = {
            { 100.0f, 1,  1.0 / 127.0 },
            { 100.0f, 64, 64.0 / 127.0 },
            {   0.0f, 1,  1.0 },
            {  50.0f, 64, 0.5 * 64.0 / 127.0 + 0.5 },
        };

        // A new processor each time, with the default seed, so both velocities start their layers
        // at the same places and the quotient of two samples is the gain alone.
        const auto render = [] (float velsens, int velocity)
        {
            auto p = makeProcessor (48000.0, 512);
            setPlain (*p, "mix", 0.0f);
            setPlain (*p, "velsens", velsens);
            for (int b = 0; b < 10; ++b)
                renderBlock (*p, 512);           // the Abyss mix glides to dry first
            std::vector<float> l, r;
            append (l, r, renderBlock (*p, 512, { { 0, noteOn (60, velocity) } }));
            for (int b = 0; b < 8; ++b)
                append (l, r, renderBlock (*p, 512));
            return l;
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::to_string (c.velsens) + " / " + std::to_string (c.velocity));
            const auto full = render (c.velsens, 127);
            const auto soft = render (c.velsens, c.velocity);
            ASSERT_GT (rms (full), 1.0e-3);

            int compared = 0;
            for (size_t i = 0; i < full.size(); ++i)
            {
                // Near a zero crossing the quotient would be mostly rounding error, or a division
                // by zero. The count below makes sure that enough of the 4608 samples remain.
                if (std::abs (full[i]) < 1.0e-3f)
                    continue;
                ASSERT_NEAR (soft[i] / full[i], c.ratio, c.ratio * 1.0e-4) << i;
                ++compared;
            }
            EXPECT_GT (compared, 1000);
        }
    }

    TEST (VoiceEngine, EmptyLayerLeavesTheOtherSoundingAndTheEnvelopeRunning)
    {
        auto p = makeProcessor (48000.0, 512);
        // With the mix dry, no reverb tail can hide a layer that has gone silent.
        setPlain (*p, "mix", 0.0f);
        setPlain (*p, "release", 0.05f);
        p->setSourceInternal (0, SourceId::none());

        renderBlock (*p, 512, { { 0, noteOn (60) } });
        float level = 0.0f;
        for (int b = 0; b < 10; ++b)
            level = std::max (level, renderBlock (*p, 512).getMagnitude (0, 512));
        EXPECT_GT (level, 1.0e-3f) << "layer B still plays";

        p->setSourceInternal (1, SourceId::none());
        renderBlock (*p, 512);                   // the filter's last ringing
        for (int b = 0; b < 4; ++b)
            EXPECT_LT (renderBlock (*p, 512).getMagnitude (0, 512), 1.0e-6f);
        EXPECT_TRUE (ProcessorTestAccess::voice (*p, 0).isSounding()) << "silent layers do not end the note";

        renderBlock (*p, 512, { { 0, noteOff (60) } });
        // The release of 0.05 s is 2400 samples at 48 kHz. The block with the note-off and these
        // six give 3584.
        for (int b = 0; b < 6; ++b)
            renderBlock (*p, 512);
        EXPECT_FALSE (ProcessorTestAccess::voice (*p, 0).isSounding()) << "the release still runs its course";
    }

    TEST (VoiceEngine, NewSourceRestartsSoundingVoicesFromAFreshStart)
    {
        auto p = makeProcessor (48000.0, 512);
        renderBlock (*p, 512, { { 0, noteOn (60) } });
        renderBlock (*p, 512, { { 0, noteOn (64) } });

        // Taking the source away first gives a known state: both voices stand at position 0 with
        // their fade-in at 0, so the next change has to set everything again.
        p->setSourceInternal (0, SourceId::none());
        renderBlock (*p, 16);
        EXPECT_EQ (ProcessorTestAccess::voice (*p, 0).position[0], 0.0);
        EXPECT_EQ (ProcessorTestAccess::voice (*p, 0).fadeIn[0], 0.0f);

        p->setSourceInternal (0, SourceId::builtin (0));
        renderBlock (*p, 16);

        const auto& ctx = ProcessorTestAccess::voiceContext (*p);
        const auto rate = p->getSources().getSourceData (0)->sourceRate;
        const auto fadeStep = 1.0f / (float) ctx.fadeInSamples;

        // Voice 1 drew last: its start is the layer's recorded one.
        const auto& v = ProcessorTestAccess::voice (*p, 1);
        // Voice 1 holds note 64, four semitones above the note that plays at the source's own
        // pitch.
        const auto step = std::pow (2.0, 4.0 / 12.0) * rate / 48000.0;
        // Sixteen samples have been rendered since the change, so the position is the recorded
        // start plus sixteen steps, and the fade-in has likewise taken sixteen steps from 0.
        EXPECT_NEAR (v.position[0], ctx.lastStart[0] + 16.0 * step, 1.0e-4);
        EXPECT_NEAR (v.fadeIn[0], 16.0f * fadeStep, 1.0e-5f) << "the layer fades in again";
        EXPECT_EQ (v.fadeIn[1], 1.0f) << "the other layer is untouched";
        EXPECT_GT (ProcessorTestAccess::voice (*p, 0).position[0], 0.0);
    }

    //==============================================================================
    // Finite output at every rate and block size.

    struct RateCase
    {
        double rate;
        // The size given to prepareToPlay. The blocks actually sent run up to 8192 samples
        // whatever was announced, so even a processor told to expect 1 gets very long ones.
        int announcedBlock;
    };

    TEST (VoiceEngine, OutputStaysFiniteAtEveryRateAndBlockSize)
    {
        const RateCase cases[] = {
            {   8000.0, 64 },  {  11025.0, 8192 }, {  22050.0, 1 },    {  32000.0, 512 },
            {  44100.0, 128 }, {  48000.0, 8192 }, {  88200.0, 256 },  {  96000.0, 1024 },
            { 176400.0, 512 }, { 192000.0, 32 },   { 384000.0, 8192 }, { 384000.0, 1 },
        };

        juce::AudioBuffer<float> buffer (2, 8192);
        juce::MidiBuffer midi;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::to_string (c.rate) + " Hz, announced " + std::to_string (c.announcedBlock));
            auto p = makeProcessor (c.rate, c.announcedBlock);
            setPlain (*p, "reso", 100.0f);
            setPlain (*p, "abyss", 100.0f);
            setPlain (*p, "size", 100.0f);
            setPlain (*p, "mix", 100.0f);
            setPlain (*p, "attack", 0.001f);
            setPlain (*p, "width", 200.0f);
            setPlain (*p, "volume", 6.0f);

            // The seed comes from the case, so a failing case replays with the same blocks, notes
            // and settings.
            juce::Random random (juce::int64 (c.rate) + c.announcedBlock);
            const auto total = (juce::int64) (c.rate * 0.6);
            float loudest = 0.0f;
            int blocks = 0;

            for (juce::int64 done = 0; done < total; ++blocks)
            {
                // Mostly small blocks, with the occasional very long one.
                const auto n = random.nextInt (6) == 0 ? 1 + random.nextInt (8192)
                                                       : 1 + random.nextInt (random.nextBool() ? 16 : 700);
                midi.clear();
                if (random.nextInt (4) == 0)
                    midi.addEvent (noteOn (random.nextInt (128), 1 + random.nextInt (127)), random.nextInt (n));
                // The key is drawn without regard to what is held, so many note-offs match no
                // sounding note.
                if (random.nextInt (6) == 0)
                    midi.addEvent (noteOff (random.nextInt (128)), random.nextInt (n));
                if (blocks % 40 == 39)
                {
                    setPlain (*p, "ftype", (float) random.nextInt (3));
                    // Even on a logarithmic scale from 20 to 20000: a draw of 0.5 gives 20 * 31.6
                    // = 632.
                    setPlain (*p, "cutoff", 20.0f * std::pow (1000.0f, random.nextFloat()));
                    setPlain (*p, "tune", random.nextFloat() * 24.0f - 12.0f);
                }

                // The view shares the big buffer's memory and copies nothing. The buffer is not
                // cleared between blocks, so the processor is handed earlier output as its input
                // and its result must not build on it.
                juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
                p->processBlock (view, midi);

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < n; ++i)
                    {
                        const auto x = view.getSample (ch, i);
                        ASSERT_TRUE (std::isfinite (x)) << "block " << blocks << " sample " << i;
                        loudest = std::max (loudest, std::abs (x));
                    }

                done += n;
            }

            EXPECT_GT (loudest, 1.0e-4f) << "something was played";
            EXPECT_LT (loudest, 1000.0f) << "nothing runs away";
        }
    }

    //==============================================================================
    // What a block costs must not grow with how far one step reaches.

    /** An 8-sample stereo file at the highest rate a source may have: played at a low host
        rate, each step of a high note spans hundreds of loops. */
    juce::File writeTinySource (const juce::File& folder)
    {
        // At a host rate of 8 kHz, 768 kHz data moves 96 source samples per output already at note
        // 60, which is 16 loops of 6.
        const auto file = folder.getChildFile ("tiny.wav");
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(),
                                                                              768000.0, 2, 16, {}, 0));
        if (writer == nullptr)
            return {};

        juce::AudioBuffer<float> samples (2, 8);
        for (int i = 0; i < 8; ++i)
        {
            samples.setSample (0, i, 0.5f * std::sin ((float) i));
            samples.setSample (1, i, 0.5f * std::cos ((float) i));
        }
        // The writer is destroyed when the function returns, and that completes the WAV file
        // before the caller opens it.
        writer->writeFromAudioSampleBuffer (samples, 0, 8);
        return file;
    }

    /** Sixteen held notes from firstNote up for a second, in 32-sample blocks as a host would
        ask for them; the loudest sample heard. */
    float playSecond (VelundeProcessor& p, int firstNote)
    {
        juce::AudioBuffer<float> buffer (2, 32);
        juce::MidiBuffer notes;
        for (int n = firstNote; n < firstNote + 16; ++n)
            notes.addEvent (noteOn (n), 0);
        p.processBlock (buffer, notes);

        float loudest = 0.0f;
        // 250 blocks of 32 samples are 8000, which is one second at the 8 kHz used here.
        for (int block = 0; block < 250; ++block)
        {
            const auto out = renderBlock (p, 32);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 32; ++i)
                {
                    EXPECT_TRUE (std::isfinite (out.getSample (c, i))) << "block " << block;
                    loudest = std::max (loudest, std::abs (out.getSample (c, i)));
                }
        }
        return loudest;
    }

    TEST (VoiceEngine, ATinySourcePlayedHighReadsInsideItsLoop)
    {
        // Declared before the processor and so destroyed after it, which keeps the folder there
        // for as long as the processor is.
        TemporaryFolder folder;
        const auto tiny = writeTinySource (folder.get());
        auto p = makeProcessor (8000.0, 32);
        p->setSourceInternal (0, SourceId::file (tiny));
        p->setSourceInternal (1, SourceId::file (tiny));
        ambient::SampleLoader::instance().waitUntilIdle();
        // The loader being idle is not enough: the sources still report loading until messages
        // have been pumped. The deadline of 20 seconds turns a load that never ends into a failure
        // of the length check below.
        for (const auto deadline = juce::Time::getMillisecondCounter() + 20000;
             (p->getSources().isSourceLoading (0) || p->getSources().isSourceLoading (1)) && juce::Time::getMillisecondCounter() < deadline;)
            pumpMessages (5);
        ASSERT_EQ (p->getSources().getSourceData (1)->length(), 8) << "both layers play the tiny file";
        // An octave on top of the notes: 127 then runs at 2 to the power 79 / 12, about 96 times
        // the speed of note 60, or some 9200 source samples per output.
        setPlain (*p, "tune", 12.0f);

        // Notes 112 to 127 step up to 1500 loops a sample.
        EXPECT_GT (playSecond (*p, 112), 1.0e-3f);
        // Looks at every voice, playing or not, since an idle one must hold a valid position too.
        for (int v = 0; v < VelundeProcessor::numVoices; ++v)
            for (int layer = 0; layer < 2; ++layer)
            {
                const auto position = ProcessorTestAccess::voice (*p, v).position[(size_t) layer];
                EXPECT_GE (position, 0.0) << v;
                EXPECT_LT (position, 8.0) << v;
            }
    }

    // One step that passes the end once wraps as it always did, bit for bit; a step over many
    // loops lands where as many subtractions would have taken it, in one remainder.
    TEST (LayerRead, AStepOverManyLoopsLandsWhereTheLoopWouldHaveTakenIt)
    {
        velunde::layers::Layer layer;
        layer.length = 8;
        layer.crossfade = 2;
        layer.loopLength = 6.0;

        // The steps run from a fraction of a sample to a million. 5.9, 6.0 and 6.1 lie on both
        // sides of the loop length, where one subtraction stops being enough for some starts.
        for (const auto step : { 0.37, 5.9, 6.0, 6.1, 13.7, 1499.123, 1.0e6 + 0.3 })
            for (const auto start : { 2.0, 5.25, 7.5 })
            {
                layer.step = step;
                auto expected = start + step;
                if (expected >= 8.0)
                    expected -= 6.0;
                const auto got = layer.advance (start);
                // With at most one wrap, the result must equal the plain subtraction bit for bit.
                // When one subtraction leaves the position past the end, only the remainder below
                // applies.
                if (expected < 8.0)
                {
                    EXPECT_EQ (got, expected) << step << " from " << start;
                }

                // Measures from the loop's start at 2 and takes the remainder by 6. Start 5.25
                // with step 13.7 gives 16.95, remainder 4.95, position 6.95, the same as 18.95
                // less two loops. It also holds without a wrap, as every start is at least 2.
                const auto exact = 2.0L + std::fmod ((long double) start + step - 2.0L, 6.0L);
                // The allowance grows with the step, because a larger sum leaves fewer bits for
                // the fraction.
                EXPECT_NEAR ((double) exact, got, 1.0e-9 * (1.0 + step)) << step << " from " << start;
                EXPECT_GE (got, 2.0);
                EXPECT_LT (got, 8.0);
            }
    }

    //==============================================================================
    // The idle fast path must not change the sound.

    TEST (IdleSkip, SkippingSilenceMatchesTheFullComputationBeforeAndAfterNewNotes)
    {
        constexpr double rate = 22050.0;
        auto fast = makeProcessor (rate, 512, 777);
        auto full = makeProcessor (rate, 512, 777);
        // The only difference between the two: this one computes every block in full and serves as
        // the reference.
        ProcessorTestAccess::setIdleSkipEnabled (*full, false);

        for (auto* p : { fast.get(), full.get() })
        {
            setPlain (*p, "size", 0.0f);
            setPlain (*p, "release", 0.2f);
            setPlain (*p, "reso", 60.0f);
            setPlain (*p, "cutoff", 3000.0f);
        }

        // How long the Abyss needs to hear silence before it may sleep, for a generous wait.
        velunde::Abyss probe;
        probe.prepare (rate);
        probe.setParameters (40.0f, 0.0f, 35.0f);
        // Counted in samples, which is why the long wait below divides it by the rate.
        const auto memory = probe.getGeometry().idleMemory;

        std::vector<float> fastL, fastR, fullL, fullR;
        juce::Random sizes (5);

        // Sends the same block length and events to both, so sample i of one recording always
        // belongs to sample i of the other.
        const auto both = [&] (int n, std::initializer_list<std::pair<int, juce::MidiMessage>> events = {})
        {
            append (fastL, fastR, renderBlock (*fast, n, events));
            append (fullL, fullR, renderBlock (*full, n, events));
        };
        // Uses random block lengths up to 2048, so it can run past the time asked for by most of
        // one block; both processors run past it alike.
        const auto silence = [&] (double seconds)
        {
            for (juce::int64 done = 0; done < (juce::int64) (seconds * rate);)
            {
                const auto n = 1 + sizes.nextInt (2048);
                both (n);
                done += n;
            }
        };
        const auto setBoth = [&] (const char* id, float value)
        {
            setPlain (*fast, id, value);
            setPlain (*full, id, value);
        };

        silence (0.5);                               // never played: both idle from the start
        // The length so far is the index where the first block with notes begins, used below to
        // demand exact zeros before it.
        const auto firstNotes = fastL.size();
        both (300, { { 17, noteOn (60, 90) }, { 200, noteOn (67, 70) } });
        silence (0.3);
        both (64, { { 0, noteOff (60) }, { 5, noteOff (67) } });

        // Thirty seconds for the tails to die away, then twice the time the Abyss must hear
        // silence, so that the fast one is asleep well before the parameter moves.
        silence (30.0 + 2.0 * (double) memory / rate);   // tails die away; the fast one goes to sleep

        // Parameter moves while asleep: the ramps and the filter clock keep running.
        setBoth ("volume", -6.0f);
        setBoth ("width", 150.0f);
        setBoth ("l1pan", 40.0f);
        // Only about 220 samples, so the notes arrive soon after the moves, when a ramp that had
        // stood still during sleep would make the two differ.
        silence (0.01);
        const auto secondNotes = fastL.size();
        setBoth ("cutoff", 800.0f);                   // a cutoff glide that starts before the note
        both (333, { { 101, noteOn (55, 127) } });
        // The smallest block there is, with a note at its only sample, while the note before it is
        // still sounding.
        both (1, { { 0, noteOn (72, 40) } });
        silence (0.5);
        // Controller 123 is MIDI's All Notes Off, so the held notes end halfway through this
        // block.
        both (100, { { 50, controller (123, 0) } });
        silence (2.0);

        ASSERT_EQ (fastL.size(), fullL.size());

        float loudest = 0.0f;
        for (const auto x : fullL)
            loudest = std::max (loudest, std::abs (x));
        // Without this, two silent recordings would agree and prove nothing.
        ASSERT_GT (loudest, 0.01f);

        // Relative to the loudest sample, about 94 dB below it.
        const auto tolerance = loudest * 2.0e-5f;
        for (size_t i = 0; i < fastL.size(); ++i)
        {
            ASSERT_NEAR (fastL[i], fullL[i], tolerance) << "left, sample " << i << (i >= secondNotes ? " (after waking)" : "");
            ASSERT_NEAR (fastR[i], fullR[i], tolerance) << "right, sample " << i << (i >= secondNotes ? " (after waking)" : "");
        }

        // Before the first notes the fast processor must give exact zeros, with no tolerance.
        for (size_t i = 0; i < firstNotes; ++i)
            ASSERT_EQ (fastL[i], 0.0f);
        EXPECT_GT (rms (fullL, secondNotes, secondNotes + 4000), 1.0e-3) << "the second notes were heard";
    }
}
