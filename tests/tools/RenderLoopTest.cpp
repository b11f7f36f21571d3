/*
 * Runs renderTimeline with a real processor and checks the length, the levels and the ways a
 * render ends. The helper render builds a processor for the call, seeds it, applies the test's own
 * set-up and then collects through the write and progress hooks what comes out. The settings are
 * sample rate, block size and tail; a tail left out asks for the automatic end, one second after
 * the sound falls below the silence threshold. A hook that returns false stops the render.
 * LevelMeter is also tested alone, on a buffer filled by hand.
 */
#include "engine/VelundeProcessor.h"
#include "tests/tools/RenderTestSupport.h"
#include "tools/render/RenderLoop.h"

using namespace render_testing;
using namespace tavrin;

namespace
{
    /** What one render produced, kept whole. */
    struct Rendered
    {
        juce::Result result = juce::Result::ok();
        std::vector<float> left, right;
        LevelMeter levels;
        juce::int64 lastProgress = 0, progressLimit = 0;
    };

    Rendered render (const Timeline& timeline, RenderSettings settings, juce::uint32 seed = 7,
                     std::function<void (velunde::VelundeProcessor&)> setUp = {})
    {
        // Nothing carries over from an earlier render, so two calls with the same arguments can be
        // compared sample by sample.
        velunde::VelundeProcessor processor;
        processor.setSeed (seed);
        if (setUp)
            setUp (processor);

        Rendered r;
        RenderHooks hooks;
        hooks.write = [&r] (const juce::AudioBuffer<float>& b, int n)
        {
            r.left.insert (r.left.end(), b.getReadPointer (0), b.getReadPointer (0) + n);
            r.right.insert (r.right.end(), b.getReadPointer (1), b.getReadPointer (1) + n);
            return true;
        };
        hooks.progress = [&r] (juce::int64 done, juce::int64 atMost)
        {
            r.lastProgress = done;
            r.progressLimit = atMost;
            return true;
        };
        r.result = renderTimeline (processor, timeline, settings, hooks, r.levels);
        return r;
    }

    Timeline shortPhrase()
    {
        testing_support::TemporaryFolder folder ("tavrin-loop");
        // The file is deleted on return, so it is read before that; std::get throws if the reading
        // was refused.
        auto read = readMidiFile (writeShortPhrase (folder.get().getChildFile ("phrase.mid")));
        return std::get<Timeline> (read);
    }

    float peakOf (const Rendered& r, size_t from, size_t to)
    {
        float p = 0.0f;
        for (size_t i = from; i < std::min (to, r.left.size()); ++i)
            p = std::max ({ p, std::abs (r.left[i]), std::abs (r.right[i]) });
        return p;
    }

    TEST (RenderLoop, PlaysAMidiFileAtEachRateAndStopsAfterASecondOfSilence)
    {
        const auto phrase = shortPhrase();
        ASSERT_NEAR (phrase.endSeconds(), 1.0, 1.0e-9);

        for (const double rate : { 44100.0, 96000.0 })
        {
            SCOPED_TRACE (rate);
            const auto r = render (phrase, { rate, 512, std::nullopt });
            ASSERT_TRUE (r.result.wasOk()) << r.result.getErrorMessage();

            const auto frames = (juce::int64) r.left.size();
            // For F frames the quiet second covers F - rate to F - 1, and the sample at F - rate -
            // 1 must still reach the threshold; the two checks together fix the end to the sample.
            const auto second = (juce::int64) rate;
            EXPECT_EQ (r.levels.frames(), frames);
            EXPECT_TRUE (r.levels.allFinite());

            // The notes sound, the tail goes on past the last event, and the file ends exactly
            // one quiet second after the last sample above -90 dBFS, within the 20 s tail.
            EXPECT_GT (peakOf (r, 0, (size_t) second), 0.01f);
            EXPECT_GT (frames, 2 * second) << "the Abyss rings on after the notes";
            EXPECT_LE (frames, second + 20 * second);
            EXPECT_LT (peakOf (r, (size_t) (frames - second), (size_t) frames), silenceThreshold);
            EXPECT_GE (peakOf (r, (size_t) (frames - second - 1), (size_t) (frames - second)), silenceThreshold)
                << "the sample just before the quiet second is the last audible one";

            EXPECT_EQ (r.lastProgress, frames) << "progress ends at the length written";
            EXPECT_EQ (r.progressLimit, frames);
        }
    }

    TEST (RenderLoop, TheLengthDoesNotDependOnTheBlockSize)
    {
        const auto phrase = shortPhrase();
        const auto a = render (phrase, { 48000.0, 512, std::nullopt });
        // Blocks of 37 put the block edges elsewhere against the events and the end of the sound;
        // the length must agree exactly, the RMS level to 0.1 %.
        const auto b = render (phrase, { 48000.0, 37, std::nullopt });

        ASSERT_EQ (a.left.size(), b.left.size());
        EXPECT_NEAR (a.levels.rms(), b.levels.rms(), a.levels.rms() * 1.0e-3);
    }

    TEST (RenderLoop, AFixedTailGivesAnExactLengthAndAZeroTailStopsAtTheLastEvent)
    {
        const auto phrase = shortPhrase();
        // At 48000 Hz the phrase takes 48000 samples and 2.5 s of tail add 120000. The 30 s case
        // shows that a tail asked for is not held to the 20 s of the automatic one.
        const struct { double tail; juce::int64 frames; } cases[] { { 2.5, 48000 + 120000 }, { 0.0, 48000 }, { 30.0, 48000 + 1440000 } };

        for (const auto& c : cases)
        {
            const auto r = render (phrase, { 48000.0, 500, c.tail });
            EXPECT_EQ ((juce::int64) r.left.size(), c.frames) << c.tail;
        }
    }

    TEST (RenderLoop, NotesLeftHangingAreReleasedAtTheLastEvent)
    {
        // A note-on with no note-off, a pedal held down, then an unrelated controller later:
        // the render must still fall silent and end well before the 20 s limit.
        Timeline hanging ({ { 0.0, juce::MidiMessage::controllerEvent (1, 64, 127) },
                            { 0.0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) },
                            { 0.5, juce::MidiMessage::controllerEvent (1, 7, 100) } });
        // The controller at 0.5 s sets the end of the piece; the pedal (controller 64) and the key
        // are still down at that point.
        RenderSettings settings { 48000.0, 512, std::nullopt };
        const auto r = render (hanging, settings, 7, [] (velunde::VelundeProcessor& p)
        {
            // A short release and a dry output keep the natural end short.
            for (auto* param : p.getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
                {
                    if (ranged->getParameterID() == "release") ranged->setValueNotifyingHost (ranged->convertTo0to1 (0.05f));
                    if (ranged->getParameterID() == "mix")     ranged->setValueNotifyingHost (0.0f);
                }
        });

        ASSERT_TRUE (r.result.wasOk());
        EXPECT_GT (peakOf (r, 0, 24000), 0.01f);
        // 144000 samples are 3 s; running to the 20 s limit would give 0.5 + 20 s, or 984000.
        EXPECT_LT (r.left.size(), (size_t) (48000 * 3)) << "released at 0.5 s, quiet a second later";
    }

    TEST (RenderLoop, AFailedWriteOrAnInterruptionStopsTheRender)
    {
        const auto phrase = shortPhrase();
        velunde::VelundeProcessor processor;
        LevelMeter levels;
        int blocks = 0;

        RenderHooks failingWrite;
        // Accepts two blocks and refuses the third; a count above 3 would mean that the render
        // wrote on after the refusal.
        failingWrite.write = [&blocks] (const juce::AudioBuffer<float>&, int) { return ++blocks < 3; };
        const auto written = renderTimeline (processor, phrase, { 48000.0, 512, std::nullopt }, failingWrite, levels);
        EXPECT_TRUE (written.failed());
        EXPECT_EQ (blocks, 3);

        RenderHooks interrupted;
        // With blocks of 512 the eighth brings the count to 4096, the first value refused; that
        // block has been metered by then, so frames() shows 4096 too.
        interrupted.progress = [] (juce::int64 done, juce::int64) { return done < 4096; };
        LevelMeter stopped;
        const auto result = renderTimeline (processor, phrase, { 48000.0, 512, std::nullopt }, interrupted, stopped);
        EXPECT_EQ (result.getErrorMessage(), "interrupted");
        EXPECT_EQ (stopped.frames(), 4096);
    }

    TEST (RenderLoop, TheSameSeedPlaysAlikeAndAnotherSeedDoesNot)
    {
        const auto phrase = shortPhrase();
        // The fixed tail gives the three renders 96000 samples each, so the inequality below must
        // come from the samples and not from the length.
        const RenderSettings settings { 48000.0, 256, 1.0 };
        const auto a = render (phrase, settings, 11);
        const auto b = render (phrase, settings, 11);
        const auto c = render (phrase, settings, 12);

        EXPECT_EQ (a.left, b.left);
        EXPECT_EQ (a.right, b.right);
        EXPECT_NE (a.left, c.left) << "another seed draws other start points";
    }

    TEST (LevelMeter, MeasuresPeakRmsAndFiniteness)
    {
        juce::AudioBuffer<float> b (2, 4);
        const float l[] { 0.5f, -0.5f, 0.5f, -0.5f }, r[] { 0.0f, 0.0f, -1.0f, 0.0f };
        b.copyFrom (0, 0, l, 4);
        b.copyFrom (1, 0, r, 4);

        LevelMeter m;
        // The fourth sample is left out. The peak comes from -1.0 by its magnitude, and the RMS
        // takes both channels as one set: three squares of 0.25 and one of 1.0 over 6 samples,
        // about 0.54.
        m.add (b, 3);
        EXPECT_EQ (m.frames(), 3);
        EXPECT_EQ (m.peak(), 1.0f);
        EXPECT_NEAR (m.rms(), std::sqrt ((3 * 0.25 + 1.0) / 6.0), 1.0e-9);
        EXPECT_TRUE (m.allFinite());

        b.setSample (1, 0, std::numeric_limits<float>::quiet_NaN());
        m.add (b, 1);
        EXPECT_FALSE (m.allFinite());
    }
}
