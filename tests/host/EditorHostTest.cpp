// The editor opened and closed again and again while the audio thread renders, in a window of
// its own as a host shows it.

#include "HostDisplay.h"
#include "HostedAudio.h"
#include "HostedBundle.h"

#include <thread>

namespace
{
    using HostedEditor = HostedBundle;

    TEST_F (HostedEditor, OpenedAndClosedRepeatedlyWhileAudioRuns)
    {
        // Comes before the instance and the audio thread exist, so a missing display ends the test
        // with its reason instead of failing later at the window.
        const auto display = hosted::displayForHostWindows();
        ASSERT_TRUE (display.wasOk()) << display.getErrorMessage();

        auto p = create (48000.0, 256);
        ASSERT_NE (p, nullptr);
        ASSERT_TRUE (p->hasEditor());

        std::atomic<bool> done { false };
        hosted::Level level;
        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            for (int b = 0; ! done.load(); ++b)
            {
                juce::MidiBuffer midi;
                // Each note lasts ten blocks, and b - 10 leads the note-off back to the block that
                // started it: block 20 starts note 48 + 20 = 68, and block 30 ends 48 + (30 - 10)
                // % 24 = 68.
                if (b % 20 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 48 + b % 24, (juce::uint8) 100), 0);
                if (b % 20 == 10)
                    midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (b - 10) % 24), 0);
                buffer.clear();
                p->processBlock (buffer, midi);
                level.add (buffer, 256);
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        });

        // The fixed seed gives the same waits, parameters and values on every run.
        juce::Random random (1401);
        constexpr int openings = 12;
        int shown = 0;

        for (int i = 0; i < openings; ++i)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr) << i;
            EXPECT_GT (editor->getWidth(), 0);
            EXPECT_GT (editor->getHeight(), 0);

            editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            editor->setVisible (true);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (40 + random.nextInt (120));
            shown += editor->isOnDesktop() ? 1 : 0;

            // A parameter moved while the editor is open, as a user or automation would.
            p->getParameters()[random.nextInt (18)]->setValueNotifyingHost (random.nextFloat());
            juce::MessageManager::getInstance()->runDispatchLoopUntil (random.nextInt (40));

            editor.reset();
            // createEditorIfNeeded hands back the active editor while there is one, so the
            // processor has to forget this one before the next pass can get a new one.
            EXPECT_EQ (p->getActiveEditor(), nullptr) << i;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (random.nextInt (40));
        }

        done = true;
        // level is plain data that the audio thread writes without a lock, so it is read only
        // after the join.
        audio.join();

        EXPECT_EQ (shown, openings);
        EXPECT_TRUE (level.finite);
        EXPECT_LT (level.peak, hosted::runawayPeak);
        EXPECT_GT (level.peak, 1.0e-3f);
    }
}
