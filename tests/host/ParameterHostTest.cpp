// Every parameter at its extremes, its default and random values while notes play, and
// automation arriving from another thread while the host renders.

#include "HostedAudio.h"
#include "HostedBundle.h"

#include <thread>

namespace
{
    using HostedParameters = HostedBundle;
    using hosted::chordOn;
    using hosted::chordOff;
    using hosted::play;

    // The loops below index the first 18 parameters of the host's list. That list may be longer,
    // which is why its size is checked with "at least".
    constexpr int parameterCount = 18;

    /** Moves a parameter, then plays a chord with it and lets the chord go. */
    hosted::Level playWith (juce::AudioPluginInstance& p, juce::AudioProcessorParameter& parameter, float value)
    {
        // Set before the chord, so the notes start with the new value instead of being moved to it
        // halfway.
        parameter.setValue (value);
        auto level = play (p, 9600, 480, chordOn());
        const auto released = play (p, 4800, 480, chordOff());
        // Merges both phases into one result: the larger peak, and finite only if both were, so
        // trouble that appears only in the release is not lost.
        level.peak = juce::jmax (level.peak, released.peak);
        level.finite = level.finite && released.finite;
        return level;
    }

    TEST_F (HostedParameters, EachAtMinimumMaximumDefaultAndRandomValuesWhileNotesPlay)
    {
        auto p = create (48000.0, 480);
        ASSERT_NE (p, nullptr);
        ASSERT_GE (p->getParameters().size(), parameterCount);

        // A fixed seed gives the same values on every run, so a failure can be repeated.
        juce::Random random (1201);

        for (int i = 0; i < parameterCount; ++i)
        {
            auto& parameter = *p->getParameters()[i];
            const auto name = parameter.getName (64);
            const float values[] = { 0.0f, 1.0f, parameter.getDefaultValue(), random.nextFloat(), random.nextFloat() };

            for (const auto value : values)
            {
                const auto level = playWith (*p, parameter, value);
                EXPECT_TRUE (level.finite) << name << " at " << value;
                EXPECT_LT (level.peak, hosted::runawayPeak) << name << " at " << value;
            }

            // Puts the parameter back so that the next one is tested against defaults; otherwise
            // the last random value of each would pile up in the later cases.
            parameter.setValue (parameter.getDefaultValue());
        }
    }

    TEST_F (HostedParameters, AllTogetherAtTheirExtremesAndAtRandom)
    {
        auto p = create (48000.0, 512);
        ASSERT_NE (p, nullptr);
        juce::Random random (1202);

        // The function maps a parameter's index to its value; "alternating" gives 0 to even
        // indices and 1 to odd ones. The random settings share one generator by reference, so each
        // continues the sequence and gets different values.
        struct Setting { const char* name; std::function<float (int)> value; };
        const Setting settings[] = {
            { "all minimum", [] (int) { return 0.0f; } },
            { "all maximum", [] (int) { return 1.0f; } },
            { "alternating", [] (int i) { return (float) (i % 2); } },
            { "random 1", [&random] (int) { return random.nextFloat(); } },
            { "random 2", [&random] (int) { return random.nextFloat(); } },
            { "random 3", [&random] (int) { return random.nextFloat(); } },
        };

        for (const auto& setting : settings)
        {
            // All 18 are overwritten each time, so no reset is needed between settings.
            for (int i = 0; i < parameterCount; ++i)
                p->getParameters()[i]->setValue (setting.value (i));

            // Long enough for the Abyss feedback to build up, if it ran away.
            auto level = play (*p, 48000 * 3, 512, chordOn ({ 36, 48, 60, 67, 72, 79, 84, 91 }, 127));
            // The same eight notes are released and two more seconds rendered, to catch feedback
            // that keeps growing once the notes have ended.
            const auto tail = play (*p, 48000 * 2, 512, chordOff ({ 36, 48, 60, 67, 72, 79, 84, 91 }));
            EXPECT_TRUE (level.finite && tail.finite) << setting.name;
            EXPECT_LT (level.peak, hosted::runawayPeak) << setting.name;
            EXPECT_LT (tail.peak, hosted::runawayPeak) << setting.name;
        }
    }

    TEST_F (HostedParameters, AutomationFromAnotherThreadDuringProcessing)
    {
        auto p = create (48000.0, 256);
        ASSERT_NE (p, nullptr);

        std::atomic<bool> done { false };
        std::atomic<int> moves { 0 };
        std::thread automation ([&]
        {
            // The thread has its own generator because juce::Random is not made for concurrent
            // use; the note generator below belongs to the rendering thread.
            juce::Random random (1203);
            while (! done.load())
            {
                const auto index = random.nextInt (parameterCount);
                // Jumps to the ends as often as values between them.
                const auto r = random.nextInt (4);
                // A quarter of the moves go to 0, a quarter to 1 and the rest to a value between.
                const auto value = r == 0 ? 0.0f : r == 1 ? 1.0f : random.nextFloat();
                p->getParameters()[index]->setValue (value);
                ++moves;
                std::this_thread::sleep_for (std::chrono::microseconds (100));
            }
        });

        hosted::Level level;
        juce::AudioBuffer<float> buffer (2, 256);
        juce::Random notes (1204);

        // 750 blocks, four seconds of audio. No fatal assertion may leave the test before the
        // join: destroying a running std::thread terminates the program.
        for (int b = 0; b < 48000 * 4 / 256; ++b)
        {
            juce::MidiBuffer midi;
            // Velocity is 1 to 127, since a note-on with velocity 0 means note-off.
            if (b % 6 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 30 + notes.nextInt (70), (juce::uint8) (1 + notes.nextInt (127))), notes.nextInt (256));
            if (b % 6 == 3)
                midi.addEvent (juce::MidiMessage::noteOff (1, 30 + notes.nextInt (70)), notes.nextInt (256));
            // The note-offs draw their own random notes and often match nothing held, so every
            // 40th block releases whatever has accumulated.
            if (b % 40 == 39)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);

            buffer.clear();
            p->processBlock (buffer, midi);
            level.add (buffer, 256);
        }

        // Must come before the join, as the thread loops until it sees this flag.
        done = true;
        automation.join();

        EXPECT_GT (moves.load(), 100) << "automation ran alongside";
        EXPECT_TRUE (level.finite);
        EXPECT_LT (level.peak, hosted::runawayPeak);
        EXPECT_GT (level.peak, 1.0e-3f);
    }
}
