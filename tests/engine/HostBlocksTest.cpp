// Blocks a host announces one way and sends another, at every common rate: on the processor
// itself, since a VST3 host may not exceed the size it announced (JUCE's VST3 wrapper renders
// into scratch memory of that size), while other wrappers and hosts may.

#include "tests/support/TestHelpers.h"

#include <cstring>
#include <limits>

using namespace testing_support;

namespace
{
    struct BlockCase { int announced, sent; };

    TEST (HostBlocks, LongerShorterAndEmptyBlocksThanAnnouncedAtEveryRate)
    {
        const double rates[] = { 8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0 };
        const BlockCase cases[] = { { 1, 8192 }, { 64, 4097 }, { 512, 1025 }, { 4096, 8192 }, { 8192, 1 }, { 100, 0 } };

        for (const auto rate : rates)
            for (const auto& c : cases)
            {
                const auto what = juce::String (rate) + " Hz, announced " + juce::String (c.announced) + ", sent " + juce::String (c.sent);
                velunde::VelundeProcessor p;
                p.prepareToPlay (rate, c.announced);

                float peak = 0.0f;
                bool finite = true;
                for (int b = 0; b < 4; ++b)
                {
                    auto block = b == 0 ? renderBlock (p, c.sent, { { 0, noteOn (60, 120) }, { c.sent / 2, noteOn (67, 90) } })
                                        : renderBlock (p, c.sent);
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < block.getNumSamples(); ++i)
                            finite = finite && std::isfinite (block.getSample (ch, i));
                    peak = std::max (peak, c.sent > 0 ? block.getMagnitude (0, c.sent) : 0.0f);
                }

                EXPECT_TRUE (finite) << what;
                EXPECT_LT (peak, 8.0f) << what;
                if (c.sent >= 1000)
                {
                    EXPECT_GT (peak, 1.0e-4f) << what << ": the notes sound";
                }
            }
    }

    //==============================================================================
    // Hosts hand over buffers holding whatever was there before: none of it reaches the output,
    // before preparation, in skipped silence, in computed chunks, around events or in blocks
    // longer than announced.

    juce::AudioBuffer<float> renderInto (juce::AudioProcessor& p, int numSamples, float leftover,
                                         std::initializer_list<std::pair<int, juce::MidiMessage>> events = {})
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), leftover, numSamples);
        juce::MidiBuffer midi;
        for (const auto& [position, message] : events)
            midi.addEvent (message, position);
        p.processBlock (buffer, midi);
        return buffer;
    }

    TEST (HostBlocks, WhatABufferHeldBeforeNeverReachesTheOutput)
    {
        const auto leftover = std::numeric_limits<float>::quiet_NaN();

        velunde::VelundeProcessor unprepared;
        const auto before = renderInto (unprepared, 64, leftover);
        EXPECT_EQ (before.findMinMax (0, 0, 64), juce::Range<float>()) << "a block before preparation is silence";
        EXPECT_EQ (before.findMinMax (1, 0, 64), juce::Range<float>());

        velunde::VelundeProcessor dirty, clean;
        for (auto* p : { &dirty, &clean })
        {
            p->setSeed (5);
            p->prepareToPlay (48000.0, 256);
        }

        const auto compare = [&] (int numSamples, std::initializer_list<std::pair<int, juce::MidiMessage>> events, const char* what)
        {
            const auto a = renderInto (dirty, numSamples, leftover, events);
            const auto b = renderInto (clean, numSamples, 0.0f, events);
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_EQ (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) numSamples), 0)
                    << what << ": channel " << ch;
        };

        compare (256, {}, "silence before any note");
        compare (256, { { 0, noteOn (60, 120) }, { 100, noteOn (67, 90) } }, "notes at and inside a block");
        compare (700, { { 300, noteOn (72, 100) } }, "a block longer than announced");
        compare (1, {}, "a single sample");
        for (int b = 0; b < 20; ++b)
            compare (256, {}, "the notes ringing on");
    }

    //==============================================================================
    // JUCE's VST3 wrapper resets the processor from setProcessing (false), which hosts may
    // call on their audio thread.

    /** A processor ringing with loud chords through a full Abyss, as a host would leave it. */
    std::unique_ptr<velunde::VelundeProcessor> ringingProcessor (double rate)
    {
        auto p = std::make_unique<velunde::VelundeProcessor>();
        p->setSeed (17);
        p->prepareToPlay (rate, 32);
        setPlain (*p, "mix", 100.0f);
        setPlain (*p, "size", 100.0f);
        setPlain (*p, "attack", 0.001f);
        renderBlock (*p, 32, { { 0, noteOn (48, 127) }, { 0, noteOn (55, 127) }, { 0, noteOn (64, 127) } });
        for (int done = 0; done < (int) (rate * 0.5); done += 32)
            renderBlock (*p, 32);
        return p;
    }

    TEST (HostReset, SilenceInIsSilenceOutAfterAResetInTheMiddleOfTheSound)
    {
        juce::Random random (23);
        auto p = ringingProcessor (48000.0);
        p->reset();

        for (int done = 0; done < 96000;)
        {
            const auto n = 1 + random.nextInt (random.nextBool() ? 16 : 600);
            const auto block = renderBlock (*p, n);
            ASSERT_EQ (block.getMagnitude (0, n), 0.0f) << "at sample " << done;
            done += n;
        }

        const auto note = renderBlock (*p, 24000, { { 0, noteOn (60, 127) } });
        EXPECT_GT (note.getMagnitude (0, 24000), 1.0e-3f) << "a new note is heard";
    }
}
