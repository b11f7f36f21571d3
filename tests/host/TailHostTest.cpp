// The reported tail and latency against what the sound does: every program falls by 60 dB
// within the 20 s tail after its notes end, and silence in gives silence out once it has.

#include "HostedAudio.h"
#include "HostedBundle.h"

namespace
{
    using HostedTail = HostedBundle;

    constexpr double rate = 48000.0;

    /** Peaks of consecutive seconds. */
    std::vector<float> secondPeaks (juce::AudioPluginInstance& p, int seconds, juce::MidiBuffer first = {})
    {
        std::vector<float> peaks;
        for (int s = 0; s < seconds; ++s)
            peaks.push_back (hosted::play (p, (juce::int64) rate, 512, s == 0 ? first : juce::MidiBuffer()).peak);
        return peaks;
    }

    TEST_F (HostedTail, EveryProgramFallsBySixtyDecibelsWithinTheReportedTail)
    {
        auto p = create (rate, 512);
        ASSERT_NE (p, nullptr);
        const auto tail = p->getTailLengthSeconds();
        ASSERT_DOUBLE_EQ (tail, 20.0);

        for (int program = 0; program < p->getNumPrograms(); ++program)
        {
            const auto name = p->getProgramName (program);
            p->setCurrentProgram (program);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
            p->reset();

            const auto playing = hosted::play (*p, (juce::int64) rate * 2, 512, hosted::chordOn());
            const auto after = secondPeaks (*p, (int) tail, hosted::chordOff());

            // The Abyss keeps building after the keys are let go: the sound's peak may come then.
            const auto loudest = juce::jmax (playing.peak, *std::max_element (after.begin(), after.end()));
            EXPECT_GT (playing.peak, 0.05f) << name;
            EXPECT_LT (after.back(), loudest * 1.0e-3f) << name << ": still sounding at the end of the tail";
            EXPECT_LT (after.back(), after[after.size() / 2]) << name << ": decaying";
        }
    }

    TEST_F (HostedTail, SilenceInSilenceOutOnceTheTailHasRun)
    {
        auto p = create (rate, 512);
        ASSERT_NE (p, nullptr);

        hosted::play (*p, (juce::int64) rate, 512, hosted::chordOn());
        secondPeaks (*p, (int) p->getTailLengthSeconds(), hosted::chordOff());

        // Nothing comes back: no noise, no denormal hum, no feedback rising again.
        const auto after = secondPeaks (*p, 8);
        for (size_t s = 0; s < after.size(); ++s)
        {
            EXPECT_LT (after[s], 1.0e-6f) << "second " << s;
            if (s > 0)
            {
                EXPECT_LE (after[s], after[s - 1]) << "second " << s;
            }
        }

        // And a fresh instance that never played is silent from the start.
        auto fresh = create (rate, 512);
        ASSERT_NE (fresh, nullptr);
        EXPECT_EQ (hosted::play (*fresh, (juce::int64) rate, 512).peak, 0.0f);
    }
}
