// The editor opened and closed again and again while the audio thread renders, in a window of
// its own as a host shows it. Runs under a (virtual) X display.

#include "HostedAudio.h"
#include "HostedBundle.h"

#include <dlfcn.h>
#include <thread>

namespace
{
    using HostedEditor = HostedBundle;

    /** A bare virtual display has no window manager, so the window-manager atoms JUCE looks up
        (only if they exist) are missing, and JUCE 7.0.5 then sets window properties with atom 0,
        which X answers with a fatal error. Creating the atoms first stands in for the manager. */
    bool createWindowManagerAtoms()
    {
        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);
        using Sync = int (*) (void*, int);

        auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (x11 == nullptr)
            return false;

        const auto open = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
        const auto intern = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));
        const auto sync = reinterpret_cast<Sync> (dlsym (x11, "XSync"));
        auto* display = open != nullptr ? open (nullptr) : nullptr;
        if (display == nullptr || intern == nullptr || sync == nullptr)
            return false;

        for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                                  "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                                  "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_FRAME_EXTENTS", "_MOTIF_WM_HINTS" })
            intern (display, name, 0);

        // The connection stays open: a virtual server whose last client leaves starts afresh,
        // forgetting its atoms.
        sync (display, 0);
        return true;
    }

    // Before any test of this program opens the display through JUCE, which reads the atoms once.
    const bool windowManagerAtoms = createWindowManagerAtoms();

    TEST_F (HostedEditor, OpenedAndClosedRepeatedlyWhileAudioRuns)
    {
        ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "needs an X display: run under xvfb-run -a";
        ASSERT_TRUE (windowManagerAtoms);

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
            EXPECT_EQ (p->getActiveEditor(), nullptr) << i;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (random.nextInt (40));
        }

        done = true;
        audio.join();

        EXPECT_EQ (shown, openings);
        EXPECT_TRUE (level.finite);
        EXPECT_LT (level.peak, hosted::runawayPeak);
        EXPECT_GT (level.peak, 1.0e-3f);
    }
}
