// The voice's vector reads against its scalar reference. Two voices play the same phrase
// (starts, a stolen note, a source hand-over, a release, notes far up and down) from the
// same data, one reading its layers through a vector path (each one this processor has)
// and one through the scalar reference.
//
// Bound: exactly equal. Each vector lane performs the scalar code's operations in the same
// order on the same values (positions in double, the cubic and the gains in float), and an
// SSE lane rounds exactly like a scalar SSE operation; nothing is fused or reordered. So any
// difference at all is a fault in the fast path, not rounding.

#include "dsp/LayerRead.h"
#include "tests/support/VectorPaths.h"
#include "engine/Voice.h"
#include "tests/support/VoiceWork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

using velunde::VectorPath;
using velunde::Voice;
using velunde::VoiceContext;

namespace
{
    std::shared_ptr<ambient::SampleData> noiseSource (int length, double rate, unsigned seed)
    {
        auto data = std::make_shared<ambient::SampleData>();
        data->buffer.setSize (2, length);
        data->sourceRate = rate;

        std::mt19937 random (seed);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                data->buffer.setSample (ch, i, noise (random));
        return data;
    }

    /** One voice with its own context and work channels. */
    struct Player : testing_support::VoiceWork
    {
        VoiceContext context;
        Voice voice;

        Player (float hostRate, const ambient::SampleData* a, const ambient::SampleData* b, int capacity)
        {
            context.sampleRate = hostRate;
            context.fadeInSamples = (int) (hostRate * 0.005f);
            context.blockEnvelope = { 0.01f, 0.05f, 0.6f, 0.05f };
            context.startSeed = 0x2545F491u;
            context.layerData[0] = a;
            context.layerData[1] = b;
            attach (context, capacity);

            voice.context = &context;
            voice.envelope.setSampleRate (hostRate);
        }

        /** Clears the work channels and renders n samples into them. */
        void render (int n, VectorPath path)
        {
            clear (n);
            voice.renderWith (n, path);
        }
    };

    struct PhraseCase
    {
        const char* name;
        float hostRate;
        double sourceRate;
        float tune;
    };
}

TEST (VoiceReference, VectorReadsMatchTheScalarReferenceThroughAPhrase)
{
    const PhraseCase cases[] = {
        { "44.1 kHz source at 48 kHz", 48000.0f, 44100.0, 0.0f },
        { "96 kHz source at 44.1 kHz, detuned", 44100.0f, 96000.0, 0.37f },
        { "22.05 kHz source at 192 kHz", 192000.0f, 22050.0, -5.5f },
    };
    const int chunks[] = { 128, 1, 7, 64, 333, 512, 3 };
    constexpr int capacity = 512;

    const auto paths = testing_support::vectorPathsToTest();
    ASSERT_FALSE (paths.empty()) << "every build has the 128-bit path";

    for (const auto path : paths)
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.name << ", " << testing_support::nameOf (path));

        // Layer A long, layer B so short that reads keep meeting its edges and its loop
        // crossfade, and a replacement for B handed over under a sounding note.
        const auto longSource = noiseSource ((int) (3.0 * c.sourceRate), c.sourceRate, 11);
        const auto shortSource = noiseSource (50, c.sourceRate, 12);
        const auto replacement = noiseSource ((int) (0.4 * c.sourceRate), c.sourceRate, 13);

        Player fast (c.hostRate, longSource.get(), shortSource.get(), capacity);
        Player reference (c.hostRate, longSource.get(), shortSource.get(), capacity);
        for (auto* p : { &fast, &reference })
            p->context.blockTune = c.tune;

        // Each step acts on both voices, then both render for the given time.
        struct Step
        {
            std::function<void (Player&)> act;
            double seconds;
        };
        const Step phrase[] = {
            { [] (Player& p) { p.voice.start (48, 100); }, 0.3 },
            { [&] (Player& p) { p.context.layerData[1] = replacement.get(); p.voice.switchSource (1, shortSource.get()); }, 0.2 },
            { [] (Player& p) { p.voice.start (95, 64); }, 0.25 },      // stolen while sounding
            { [] (Player& p) { p.voice.start (20, 127); }, 0.25 },
            { [] (Player& p) { p.voice.release(); }, 0.1 },
        };

        long long samples = 0, mismatches = 0, firstMismatch = -1;
        float peak = 0.0f;
        size_t chunk = 0;

        for (const auto& step : phrase)
        {
            step.act (fast);
            step.act (reference);

            for (auto left = (int) (step.seconds * c.hostRate); left > 0;)
            {
                const int n = std::min (chunks[chunk++ % std::size (chunks)], left);
                fast.render (n, path);
                reference.render (n, VectorPath::scalar);

                for (size_t ch = 0; ch < 4; ++ch)
                {
                    for (size_t i = 0; i < (size_t) n; ++i)
                    {
                        const auto a = fast.work[ch][i], b = reference.work[ch][i];
                        peak = std::max (peak, std::abs (b));
                        if (a != b && mismatches++ == 0)
                            firstMismatch = samples + (long long) i;
                    }
                }

                samples += n;
                left -= n;
            }
        }

        EXPECT_EQ (mismatches, 0) << "first at sample " << firstMismatch;
        EXPECT_GT (peak, 0.1f) << "the phrase must actually sound";
        EXPECT_FALSE (fast.voice.isSounding());
        EXPECT_FALSE (reference.voice.isSounding());
    }
}

namespace
{
    velunde::layers::Layer plainLayer (int length, double step)
    {
        velunde::layers::Layer layer;
        layer.length = length;
        layer.crossfade = length / 4;
        layer.loopLength = (double) (length - layer.crossfade);
        layer.step = step;
        return layer;
    }

    /** Traces evenly where it claims it can and says whether every position equals the
        chain of additions bit for bit. */
    bool tracesEvenly (const velunde::layers::Layer& layer, double p, int count, bool& taken)
    {
        std::vector<double> chained ((size_t) count + 1), even ((size_t) count + 1);
        velunde::layers::trace (layer, p, chained.data(), count);
        taken = velunde::layers::traceEvenly (layer, p, even.data(), count);
        return ! taken || std::equal (chained.begin(), chained.end(), even.begin());
    }
}

// The closed-form trace must give the chain's very values, or decline.
TEST (VoiceReference, EvenTraceEqualsTheChainOfAdditionsOrDeclines)
{
    struct Case
    {
        const char* name;
        double p, step;
        int count, length;
        bool taken;
    };
    const double ulpAt1000 = std::ldexp (1.0, -43);        // 1000 lies in [512, 1024)
    const Case cases[] = {
        { "ordinary chunk", 123456.789, 0.918, 128, 2000000, true },
        { "step with a long fraction", 1100.0, 1.0 / 3.0, 1024, 5000, true },
        { "ends just below the binade", 1024.0 - 129.0 * 0.5, 0.5, 128, 5000, true },
        { "crosses into the next binade", 1024.0 - 100.0 * 0.5, 0.5, 128, 5000, false },
        { "first step already crosses", 1023.9, 0.5, 4, 5000, false },
        { "reaches the wrap", 4000.0, 1.5, 128, 4100, false },
        { "step halfway between two ulps", 1000.0, 0.25 + 0.5 * ulpAt1000, 256, 5000, false },
        { "below one", 0.5, 0.01, 16, 5000, false },
        { "empty chunk", 300.0, 0.7, 0, 5000, true },
    };

    for (const auto& c : cases)
    {
        bool taken = false;
        EXPECT_TRUE (tracesEvenly (plainLayer (c.length, c.step), c.p, c.count, taken)) << c.name;
        EXPECT_EQ (taken, c.taken) << c.name;
    }

    // Positions and steps as voices meet them; most chunks must take the closed form.
    std::mt19937 random (20261214);
    std::uniform_real_distribution<double> position (1.0, 4.0e6), step (0.002, 8.0);
    std::uniform_int_distribution<int> count (1, 1024);
    int taken = 0, mismatches = 0;
    constexpr int trials = 20000;

    for (int t = 0; t < trials; ++t)
    {
        bool evenly = false;
        const auto p = position (random);
        if (! tracesEvenly (plainLayer ((int) p + 20000, step (random)), p, count (random), evenly))
            ++mismatches;
        taken += evenly ? 1 : 0;
    }

    EXPECT_EQ (mismatches, 0);
    EXPECT_GT (taken, trials * 9 / 10);
}

// A chunk read with a stride takes one of three forms on the AVX2 path, chosen by the stride:
// taps from one register's window, from two registers', or loaded one read at a time. The
// strides straddle where each form hands over, and where a window would no longer hold a
// group's taps (above 4 / 7 for one register, 12 / 7 for two); starts just below a whole
// sample make a group span as much as its stride allows.
TEST (VoiceReference, StridedReadsMatchTheScalarReferenceAtTheEdgesOfEachForm)
{
    const double strides[] = { 0.0013, 0.25, 0.5 - 1.0e-12, 0.5, 4.0 / 7.0 - 0.01, 4.0 / 7.0 + 0.01, 0.7, 1.0,
                               11.5 / 7.0 - 1.0e-12, 11.5 / 7.0, 12.0 / 7.0 + 0.01, 13.0 / 7.0 - 0.01, 2.0, 3.3 };
    const double starts[] = { 2100.0, 2101.0 - 1.0e-9, 2345.5, 40000.999999 };   // chunks inside one binade
    constexpr int count = 203;   // not a whole number of groups: the last reads go one by one

    const auto paths = testing_support::vectorPathsToTest();
    const auto data = noiseSource (100000, 48000.0, 21);
    std::vector<float> gains ((size_t) count);
    for (size_t i = 0; i < gains.size(); ++i)
        gains[i] = 0.2f + 0.003f * (float) i;

    for (const auto path : paths)
    for (const auto ratio : strides)
    for (const auto start : starts)
    {
        SCOPED_TRACE (testing::Message() << testing_support::nameOf (path) << ", stride " << ratio << ", from " << start);
        const velunde::layers::Layer layer (data->view(), ratio, 48000.0f);
        const auto d = velunde::layers::evenStride (layer, start, count);
        ASSERT_GT (d, 0.0) << "each case reads with a stride";
        ASSERT_TRUE (velunde::layers::plainThroughout (layer, start, d, count));

        std::vector<double> positions ((size_t) count + 1);
        velunde::layers::trace (layer, start, positions.data(), count);
        std::vector<float> fast (2 * (size_t) count, 0.1f), reference (fast);

        // A fade-in under way, so that the gains' steps are held to the reference too.
        const velunde::layers::LayerMix strided { layer, positions.data(), start, d, gains.data(), count, 0.01f,
                                                  fast.data(), fast.data() + count };
        const velunde::layers::LayerMix traced { layer, positions.data(), start, 0.0, gains.data(), count, 0.01f,
                                                 reference.data(), reference.data() + count };
        EXPECT_EQ (strided.run (0.3f, path), traced.runScalar (0.3f, 0));
        EXPECT_EQ (fast, reference);
    }
}
