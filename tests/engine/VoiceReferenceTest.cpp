// The voice's vector reads against its scalar reference. Two voices play the same phrase
// (starts, a stolen note, a source hand-over, a release, notes far up and down) from the
// same data, one reading its layers through a vector path (each one this processor has)
// and one through the scalar reference.
//
// Bound: exactly equal. Each vector lane performs the scalar code's operations in the same
// order on the same values (positions in double, the cubic and the gains in float), and an
// SSE lane rounds exactly like a scalar SSE operation; nothing is fused or reordered. So any
// difference at all is a fault in the fast path, not rounding.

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

using velunde::ReadPath;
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
        void render (int n, ReadPath path)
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

    std::vector<ReadPath> paths;
    for (auto path : { ReadPath::sse2, ReadPath::avx2 })
        if (Voice::supports (path))
            paths.push_back (path);
    ASSERT_FALSE (paths.empty()) << "an x86-64 build always has a vector path";

    for (const auto path : paths)
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.name << (path == ReadPath::avx2 ? ", AVX2" : ", SSE2"));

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
                reference.render (n, ReadPath::scalar);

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
