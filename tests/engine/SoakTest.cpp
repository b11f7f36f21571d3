// A bounded soak: the instrument renders flat out on its own audio thread while automation
// arrives from another thread and the message thread (and now and then a host thread) plays
// the user: sources (built-in and audio files through the loader thread), programs, presets,
// Random, dice, undo and redo, Vary and state restores.
// The audio thread must use no heap and no lock; memory must stay flat after warm-up; the
// worst block's time against its real-time budget is reported.
//
// CI runs it for 40 s, and shorter under the sanitizers, which cannot count heap and lock calls
// (the rest holds there too); TAVRIN_SOAK_SECONDS sets another length, e.g.
//     TAVRIN_SOAK_SECONDS=1800 build/quorvelle_tests --gtest_filter=Soak.*

#include "engine/BuiltinLibrary.h"
#include "tests/support/RealtimeCounters.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestHelpers.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <thread>

using namespace testing_support;
using velunde::SourceId;
using velunde::VelundeProcessor;

namespace
{
    int soakSeconds()
    {
        const auto* text = std::getenv ("TAVRIN_SOAK_SECONDS");
        const auto seconds = text != nullptr ? std::atoi (text) : 0;
        return seconds > 0 ? seconds : 40;
    }

    /** What the audio thread saw and how long it took. */
    struct AudioReport
    {
        std::atomic<juce::int64> blocks { 0 };
        juce::int64 samples = 0;
        double worstRatio = 0.0, worstLargeRatio = 0.0;
        int worstSize = 0;
        std::vector<float> ratios;
        float peak = 0.0f;
        bool finite = true;

        /** Every sample of a block: one that is not finite fails the soak, and never hides
            behind a peak (a NaN compares false with everything). */
        void listen (const juce::AudioBuffer<float>& block)
        {
            for (int ch = 0; ch < block.getNumChannels(); ++ch)
                for (int i = 0; i < block.getNumSamples(); ++i)
                {
                    const auto sample = block.getSample (ch, i);
                    if (std::isfinite (sample))
                        peak = std::max (peak, std::abs (sample));
                    else
                        finite = false;
                }
        }
    };

    /** How many user actions of every kind the soak takes at least, however slowly it runs,
        and how many blocks the audio thread renders at least meanwhile. */
    constexpr int actionKinds = 14, actionsOfEachKind = 5;
    constexpr juce::int64 minimumBlocks = 2000;

    /** Random MIDI of one block: notes, releases, the pedal, all-notes-off, pitch bends and SysEx. */
    void randomMidi (juce::MidiBuffer& midi, juce::Random& random, int numSamples, const juce::MidiMessage& sysex)
    {
        midi.clear();
        for (int e = random.nextInt (4); --e >= 0;)
        {
            const auto at = random.nextInt (numSamples);
            switch (random.nextInt (12))
            {
                case 0: case 1: case 2: case 3:
                    midi.addEvent (noteOn (24 + random.nextInt (84), 1 + random.nextInt (127)), at); break;
                case 4: case 5: case 6:
                    midi.addEvent (noteOff (24 + random.nextInt (84)), at); break;
                case 7:
                    midi.addEvent (controller (64, random.nextBool() ? 127 : 0), at); break;
                case 8:
                    midi.addEvent (controller (random.nextBool() ? 123 : 120, 0), at); break;
                case 9:
                    midi.addEvent (juce::MidiMessage::pitchWheel (1, random.nextInt (16384)), at); break;
                case 10:
                    midi.addEvent (sysex, at); break;
                default:
                    midi.addEvent (juce::MidiMessage::noteOn (1 + random.nextInt (16), random.nextInt (128), (juce::uint8) 0), at); break;
            }
        }
    }

    TEST (Soak, RenderingThroughEverythingAUserAndAHostDo)
    {
        const auto seconds = soakSeconds();
        const auto warmUpSeconds = juce::jmin (10, seconds / 4);
        constexpr double rate = 48000.0;
        constexpr int maxBlock = 1024;

        VelundeProcessor p;
        p.setSeed (2026);
        p.prepareToPlay (rate, maxBlock);

        // Every built-in is made before warm-up ends: they are process-wide and kept.
        for (int i = 0; i < velunde::builtinCount; ++i)
            velunde::makeBuiltin (i);

        // Presets to load: snapshots of programs, written as a user's preset files.
        TemporaryFolder folder ("quorvelle-soak");
        juce::Array<juce::File> presets;
        std::vector<juce::MemoryBlock> states;
        for (const auto program : { 1, 3, 5, 7 })
        {
            p.setCurrentProgram (program);
            presets.add (folder.get().getChildFile ("Soak " + juce::String (program) + ".ztpreset"));
            ASSERT_TRUE (p.captureState().createXml()->writeTo (presets.getLast()));
            states.emplace_back();
            p.getStateInformation (states.back());
        }

        // A short audio file as a user's sample: every load decodes it anew on the loader thread.
        const auto sample = folder.get().getChildFile ("drop.wav");
        {
            juce::AudioBuffer<float> noise (2, 4800);
            juce::Random generator (2);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < noise.getNumSamples(); ++i)
                    noise.setSample (ch, i, (generator.nextFloat() * 2.0f - 1.0f) * 0.25f);

            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (sample), 48000.0, 2, 24, {}, 0));
            ASSERT_NE (writer, nullptr);
            ASSERT_TRUE (writer->writeFromAudioSampleBuffer (noise, 0, noise.getNumSamples()));
        }

        std::atomic<bool> done { false };
        const auto heapBefore = realtime_counters::heapCalls();
        const auto locksBefore = realtime_counters::lockCalls();

        AudioReport audio;
        std::thread audioThread ([&]
        {
            juce::Random random (11);
            juce::AudioBuffer<float> buffer (2, maxBlock);
            juce::MidiBuffer midi;
            midi.ensureSize (8192);
            std::vector<juce::uint8> bytes (48, 0x33);
            const auto sysex = juce::MidiMessage::createSysExMessage (bytes.data(), (int) bytes.size());
            audio.ratios.reserve (1 << 22);
            const int sizes[] = { 1, 17, 64, 128, 256, 333, 512, 1000, maxBlock };

            while (! done.load())
            {
                const auto n = sizes[random.nextInt (juce::numElementsInArray (sizes))];
                randomMidi (midi, random, n, sysex);
                juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);

                const auto start = juce::Time::getHighResolutionTicks();
                {
                    const realtime_counters::ScopedCounting counting;
                    p.processBlock (view, midi);
                }
                const auto elapsed = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);

                const auto ratio = elapsed / ((double) n / rate);
                if (ratio > audio.worstRatio)
                {
                    audio.worstRatio = ratio;
                    audio.worstSize = n;
                }
                if (n >= 256)
                    audio.worstLargeRatio = std::max (audio.worstLargeRatio, ratio);
                if (audio.ratios.size() < audio.ratios.capacity())
                    audio.ratios.push_back ((float) ratio);
                audio.listen (view);
                ++audio.blocks;
                audio.samples += n;
            }
        });

        std::thread automation ([&]
        {
            juce::Random random (12);
            const auto& all = p.getParameters();
            while (! done.load())
            {
                auto* parameter = all[random.nextInt (all.size())];
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost (random.nextFloat());
                parameter->endChangeGesture();
                std::this_thread::sleep_for (std::chrono::microseconds (500));
            }
        });

        // A host restoring and saving on a thread of its own, every so often.
        std::thread host ([&]
        {
            juce::Random random (13);
            while (! done.load())
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (50 + random.nextInt (200)));
                if (random.nextBool())
                {
                    const auto& state = states[(size_t) random.nextInt ((int) states.size())];
                    p.setStateInformation (state.getData(), (int) state.getSize());
                }
                else
                {
                    juce::MemoryBlock saved;
                    p.getStateInformation (saved);
                }
            }
        });

        // This thread is the message thread: the user's actions, and the loop that carries
        // posted calls and timers (source hand-overs, the release of retired data).
        juce::Random random (14);
        const juce::StringArray filterSection { "ftype", "cutoff", "reso" };
        std::vector<double> heapAfterWarmUp;
        const auto start = juce::Time::getMillisecondCounter();
        auto nextSample = start + (juce::uint32) warmUpSeconds * 1000;
        long actions = 0;
        std::array<int, actionKinds> actionsByKind {};
        const auto enough = [&]
        {
            return *std::min_element (actionsByKind.begin(), actionsByKind.end()) >= actionsOfEachKind
                && audio.blocks.load() >= minimumBlocks;
        };

        // The soak lasts its time, and longer on a slow machine until every kind of action
        // and enough audio have been through it (within a generous deadline): what it asserts
        // is counted, not timed.
        const auto length = (juce::uint32) seconds * 1000, deadline = 10 * length + 60000;
        for (auto now = start; (now - start < length || ! enough()) && now - start < deadline; now = juce::Time::getMillisecondCounter())
        {
            const auto kind = random.nextInt (actionKinds);
            ++actionsByKind[(size_t) kind];
            switch (kind)
            {
                case 0:  p.setSource (random.nextInt (2), SourceId::builtin (random.nextInt (velunde::builtinCount))); break;
                case 1:  p.diceSources(); break;
                case 2:  p.stepSource (random.nextInt (2), random.nextBool() ? 1 : -1); break;
                case 3:  p.setCurrentProgram (random.nextInt (p.getNumPrograms())); break;
                case 4:  p.loadUserPreset (presets[random.nextInt (presets.size())]); break;
                case 5:  p.undo(); break;
                case 6:  p.redo(); break;
                case 7:  p.randomize(); break;
                case 8:  p.randomizeSection (filterSection); break;
                case 9:  p.getVaryModel().setDepth (random.nextInt (18), random.nextFloat() * 0.5f); break;
                case 10: p.setRandomAmount (random.nextFloat()); break;
                case 11:
                {
                    const auto& state = states[(size_t) random.nextInt ((int) states.size())];
                    p.setStateInformation (state.getData(), (int) state.getSize());
                    break;
                }
                case 12: p.getVaryModel().setRateIndex (random.nextInt (17)); break;
                default: p.setSource (random.nextInt (2), random.nextBool() ? SourceId::file (sample) : SourceId::none()); break;
            }
            ++actions;
            pumpMessages (1 + random.nextInt (8));

            if (now >= nextSample)
            {
                heapAfterWarmUp.push_back (realtime_counters::heapBytesInUse());
                nextSample += 1000;
            }
        }

        done = true;
        audioThread.join();
        automation.join();
        host.join();
        pumpMessages (50);

        ASSERT_GE (heapAfterWarmUp.size(), 2u);
        const auto [low, high] = std::minmax_element (heapAfterWarmUp.begin(), heapAfterWarmUp.end());
        const auto growth = heapAfterWarmUp.back() - heapAfterWarmUp.front();

        std::sort (audio.ratios.begin(), audio.ratios.end());
        const auto percentile = [&audio] (double q) { return audio.ratios.empty() ? 0.0 : (double) audio.ratios[(size_t) (q * (double) (audio.ratios.size() - 1))]; };

        const auto took = (double) (juce::Time::getMillisecondCounter() - start) / 1000.0;
        const auto report = juce::String ("soak ") + juce::String (took, 1) + " s: "
                          + juce::String ((double) audio.samples / rate, 1) + " s of audio in " + juce::String (audio.blocks.load()) + " blocks, "
                          + juce::String (actions) + " user actions (" + juce::String ((double) actions / took, 1)
                          + " a second); worst block " + juce::String (audio.worstRatio * 100.0, 2)
                          + " % of its real-time budget (" + juce::String (audio.worstSize) + " samples; of blocks of 256 or more "
                          + juce::String (audio.worstLargeRatio * 100.0, 2) + " %; 99.9th percentile " + juce::String (percentile (0.999) * 100.0, 2)
                          + " %, median " + juce::String (percentile (0.5) * 100.0, 3) + " %); "
                          + (realtime_counters::countsCalls()
                                 ? "heap calls on the audio thread " + juce::String (realtime_counters::heapCalls() - heapBefore)
                                       + ", locks " + juce::String (realtime_counters::lockCalls() - locksBefore)
                                 : juce::String ("heap and lock calls not counted in a sanitizer build"))
                          + "; heap after warm-up "
                          + juce::String (heapAfterWarmUp.front() / 1048576.0, 2) + " MB, at the end "
                          + juce::String (heapAfterWarmUp.back() / 1048576.0, 2) + " MB (range "
                          + juce::String ((*high - *low) / 1048576.0, 2) + " MB)";
        std::cout << report << std::endl;
        ::testing::Test::RecordProperty ("soak", report.toStdString());

        if (realtime_counters::countsCalls())
        {
            EXPECT_EQ (realtime_counters::heapCalls() - heapBefore, 0);
            EXPECT_EQ (realtime_counters::lockCalls() - locksBefore, 0);
        }
        EXPECT_TRUE (audio.finite);
        EXPECT_LT (audio.peak, 8.0f);
        EXPECT_GT (audio.peak, 1.0e-3f);
        EXPECT_TRUE (enough()) << "every kind of action at least " << actionsOfEachKind << " times";
        EXPECT_LT (std::abs (growth), 2.0 * 1048576.0) << "memory is flat after warm-up";
    }
}
