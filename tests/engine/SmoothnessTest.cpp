// Changes that must never be heard as clicks or zipper noise: a layer's source swapped under
// held notes, and the reverb size and filter resonance swept a block at a time.

#include "dsp/Abyss.h"
#include "engine/SampleLoader.h"
#include "dsp/StereoFilter.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestHelpers.h"

#include <juce_audio_formats/juce_audio_formats.h>

using namespace testing_support;
using velunde::SourceId;
using velunde::VelundeProcessor;

namespace
{
    // Renders audio into vectors of samples and measures how far neighbouring samples jump or
    // bend, so a click shows up as a number. Each test compares a changing signal with a steady
    // one made by the same code, and allows the change only a small factor more, so no absolute
    // loudness is assumed. The source test runs the whole processor and needs the loader and the
    // message loop drained before it renders on. The two sweep tests drive one effect directly, in
    // blocks of 128 samples.
    constexpr double rate = 48000.0;

    /** A stereo sine file of whole periods, so its loop point is seamless. */
    juce::File writeSine (const juce::File& file, double frequency, int periods)
    {
        // The period count must make this a whole number of samples: 441 periods give 88200
        // samples at 220.5 Hz and 58800 at 330.75 Hz. Rounding any other length would leave a step
        // at the loop point, which the test would take for a click.
        const auto length = (int) std::lround (periods * 44100.0 / frequency);
        juce::AudioBuffer<float> sine (2, length);
        for (int i = 0; i < length; ++i)
            for (int ch = 0; ch < 2; ++ch)
                sine.setSample (ch, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / 44100.0));

        // A FileOutputStream opens an existing file at its end, so a leftover file has to go first
        // or the new data would be appended to it.
        file.deleteFile();
        // The writer owns the stream. Both are destroyed on return, which completes the WAV file
        // before a caller loads it.
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            new juce::FileOutputStream (file), 44100.0, 2, 24, {}, 0));
        writer->writeFromAudioSampleBuffer (sine, 0, length);
        return file;
    }

    // The largest jump between neighbouring samples in [from, to). The range is clamped to the
    // vector and starts at 1 at the earliest, because each sample is compared with the one before;
    // an empty range gives 0.
    float largestStep (const std::vector<float>& x, size_t from, size_t to)
    {
        float worst = 0.0f;
        for (size_t i = std::max<size_t> (from, 1); i < std::min (to, x.size()); ++i)
            worst = std::max (worst, std::abs (x[i] - x[i - 1]));
        return worst;
    }

    /** RMS of the second difference: a sine's is tiny and smooth; steps stand out. */
    double roughness (const std::vector<float>& x, size_t from, size_t to)
    {
        double sum = 0.0;
        for (size_t i = from + 2; i < to; ++i)
        {
            const double d = (double) x[i] - 2.0 * x[i - 1] + x[i - 2];
            sum += d * d;
        }
        return std::sqrt (sum / (double) (to - from - 2));
    }

    TEST (Smoothness, ASourceChangeUnderHeldNotesCrossfades)
    {
        ScopedTemporaryHome home;
        TemporaryFolder files;
        const auto low = writeSine (files.get().getChildFile ("low.wav"), 220.5, 441);
        const auto high = writeSine (files.get().getChildFile ("high.wav"), 330.75, 441);

        VelundeProcessor p;
        p.setSeed (5);
        p.prepareToPlay (rate, 64);
        for (const auto& [id, value] : { std::pair { "mix", 0.0f }, std::pair { "l2vol", 0.0f }, std::pair { "attack", 0.001f } })
            setPlain (p, id, value);

        p.setSourceInternal (0, SourceId::file (low));
        // The load finishes on another thread and its result is handed over through the message
        // loop, so both waits are needed, in this order, before the layer has the file.
        ambient::SampleLoader::instance().waitUntilIdle();
        pumpMessages (50);
        ASSERT_EQ (p.getSources().getSourceData (0)->path, low.getFullPathName());

        std::vector<float> l, r;
        append (l, r, renderBlock (p, 64, { { 0, noteOn (60) }, { 0, noteOn (67) } }));
        for (int b = 0; b < 200; ++b)
            append (l, r, renderBlock (p, 64));

        // Nothing is rendered between here and the end of the hand-over, so this is the index of
        // the first sample that can carry the new source: 201 blocks of 64, or 12864.
        const auto changeAt = l.size();
        p.setSourceInternal (0, SourceId::file (high));
        ambient::SampleLoader::instance().waitUntilIdle();
        pumpMessages (50);
        // Without this check a load that never arrived would leave the old sine playing, and the
        // test would pass without any swap.
        ASSERT_EQ (p.getSources().getSourceData (0)->path, high.getFullPathName());

        for (int b = 0; b < 200; ++b)
            append (l, r, renderBlock (p, 64));

        // The first 2000 samples after the note start and after the swap are left out, so only
        // settled sound sets the yardstick. The larger side counts because a higher sine has
        // steeper steps: 330.75 Hz is 1.5 times 220.5 Hz.
        const auto steady = std::max (largestStep (l, 2000, changeAt), largestStep (l, changeAt + 2000, l.size()));
        ASSERT_GT (steady, 0.0f);
        EXPECT_LT (largestStep (l, changeAt - 64, changeAt + 2000), 2.0f * steady) << "the swap is not a click";
        EXPECT_LT (largestStep (r, changeAt - 64, changeAt + 2000), 2.0f * largestStep (r, 2000, changeAt));
    }

    TEST (Smoothness, ASizeSweepGlidesInsteadOfStepping)
    {
        // The Abyss fed a steady sine, its size moved once per 128-sample block as the
        // processor does; the sweep must be no rougher than a held size.
        const auto run = [] (bool sweep)
        {
            velunde::Abyss abyss;
            abyss.prepare (rate);
            abyss.setParameters (50.0f, 20.0f, 100.0f);

            std::vector<float> out;
            const int blocks = (int) (4.0 * rate / 128);
            float phase = 0.0f;

            for (int b = 0; b < blocks; ++b)
            {
                const auto t = (float) b / (float) blocks;
                // With 1500 blocks the size stays at 20 up to block 750, then grows by about 0.107
                // a block to just under 100.
                abyss.setParameters (50.0f, sweep && t > 0.5f ? 20.0f + 160.0f * (t - 0.5f) : 20.0f, 100.0f);

                for (int i = 0; i < 128; ++i)
                {
                    const auto x = 0.3f * std::sin (phase);
                    // The phase carries on across blocks, so the input itself has no steps, and
                    // wrapping it keeps the float precise over four seconds.
                    phase = std::fmod (phase + juce::MathConstants<float>::twoPi * 440.0f / (float) rate, juce::MathConstants<float>::twoPi);
                    float outL, outR;
                    abyss.processSample (x, x, outL, outR);
                    out.push_back (outL);
                }
            }
            return out;
        };

        const auto held = run (false), swept = run (true);
        // Sample 96000, where the sweep begins. Both runs get the same input and settings up to
        // here.
        const auto half = held.size() / 2;
        const auto heldRoughness = roughness (held, half, held.size());
        ASSERT_GT (heldRoughness, 0.0);
        EXPECT_LT (roughness (swept, half, swept.size()), 1.5 * heldRoughness);
    }

    /** The largest second difference: where a signal bends hardest, or steps. */
    double sharpestBend (const std::vector<float>& x, size_t from, size_t to)
    {
        double worst = 0.0;
        for (size_t i = from + 2; i < to; ++i)
            worst = std::max (worst, std::abs ((double) x[i] - 2.0 * x[i - 1] + x[i - 2]));
        return worst;
    }

    TEST (Smoothness, AResonanceSweepGlidesInsteadOfStepping)
    {
        // A low sine in the pass band while the resonance (and with it the gain compensation)
        // sweeps from 0 to 100 % in half a second, a block at a time.
        const auto run = [] (float from, float to)
        {
            velunde::StereoFilter filter;
            filter.prepare (rate);
            filter.setSettings (velunde::StereoFilter::lowPass, from);

            std::vector<float> out;
            const int blocks = (int) (0.5 * rate / 128);
            float phase = 0.0f;

            for (int b = 0; b < blocks; ++b)
            {
                // 187 blocks move the setting by about 0.53 each, ending near 99.5. The held run
                // makes the same calls with 0 throughout, so only the movement differs.
                filter.setSettings (velunde::StereoFilter::lowPass, from + (to - from) * (float) b / (float) blocks, true);

                for (int i = 0; i < 128; ++i)
                {
                    auto l = 0.3f * std::sin (phase), r = l;
                    phase = std::fmod (phase + juce::MathConstants<float>::twoPi * 200.0f / (float) rate, juce::MathConstants<float>::twoPi);
                    filter.process (1000.0f, l, r);
                    out.push_back (l);
                }
            }
            return out;
        };

        const auto held = run (0.0f, 0.0f), swept = run (0.0f, 100.0f);
        // Skips the first 2992 samples, about 62 ms, so the filter's response to the sine starting
        // from silence is not measured.
        const auto settled = held.size() / 8;
        const auto heldBend = sharpestBend (held, settled, held.size());
        ASSERT_GT (heldBend, 0.0);
        EXPECT_LT (sharpestBend (swept, settled, swept.size()), 1.5 * heldBend);
    }
}
