// Opens the plug-in's own window through VST3 hosting, as a DAW does, at several scales and
// keeps a picture of each in the build folder. The window has to be on a display: the plug-in
// draws into its own embedded native window, which only the display holds. JUCE's windows
// need a window manager there, so the test script runs one inside the virtual display.

#include "HostedAudio.h"
#include "HostedBundle.h"
#include "HostedState.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include "Pump.h"
#include "ScreenGrab.h"

namespace
{
    struct Window : juce::Component
    {
        void resized() override
        {
            if (auto* child = getChildComponent (0))
                child->setBounds (getLocalBounds());
        }
    };

    /** A short two-tone texture, written as a WAV file for layer B. */
    juce::File writeTexture (const juce::File& folder)
    {
        const auto file = folder.getChildFile ("Harbour bells.wav");
        juce::AudioBuffer<float> buffer (2, 96000);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto t = (float) i / 48000.0f;
                const auto swell = std::pow (std::sin (juce::MathConstants<float>::pi * std::fmod (t * 1.5f, 1.0f)), 3.0f);
                buffer.setSample (ch, i, 0.6f * swell * std::sin (t * (ch == 0 ? 2764.6f : 3455.8f)));
            }
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 2, 16, {}, 0));
        if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()))
            return {};
        return file;
    }

    /** Points layer B at a file through the state, the only way a host reaches the sources. */
    void loadIntoLayerB (juce::AudioPluginInstance& p, const juce::File& file)
    {
        juce::MemoryBlock saved;
        p.getStateInformation (saved);
        hosted::ComponentState state (saved);
        ASSERT_NE (state.ours, nullptr);
        std::function<juce::XmlElement* (juce::XmlElement&)> find = [&find] (juce::XmlElement& e) -> juce::XmlElement*
        {
            if (e.hasAttribute ("layerB"))
                return &e;
            for (auto* child : e.getChildIterator())
                if (auto* found = find (*child))
                    return found;
            return nullptr;
        };
        auto* sources = find (*state.ours);
        ASSERT_NE (sources, nullptr);
        sources->setAttribute ("layerB", file.getFullPathName());
        const auto edited = state.rebuild();
        p.setStateInformation (edited.getData(), (int) edited.getSize());
    }

    using HostedEditor = HostedBundle;

    TEST_F (HostedEditor, OwnWindowAtEveryScaleWithPictures)
    {
        auto p = create();
        ASSERT_NE (p, nullptr);

        std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (dynamic_cast<juce::GenericAudioProcessorEditor*> (editor.get()), nullptr);
        screen::pump (200);
        EXPECT_EQ (editor->getWidth(), 872);
        EXPECT_EQ (editor->getHeight(), 592);

        Window window;
        window.addAndMakeVisible (*editor);
        window.setBounds (0, 0, editor->getWidth(), editor->getHeight());
        window.addToDesktop (0);
        window.setVisible (true);

        const auto folder = juce::File (TAVRIN_SCREENSHOT_DIR);
        folder.createDirectory();
        const auto texture = writeTexture (folder);
        ASSERT_TRUE (texture.existsAsFile());
        loadIntoLayerB (*p, texture);
        p->prepareToPlay (48000.0, 512);
        screen::pump (800);

        for (auto scale : { 0.6, 1.0, 1.5, 2.5 })
        {
            const auto w = juce::roundToInt (872 * scale), h = juce::roundToInt (592 * scale);
            window.setSize (w, h);
            screen::pump (300);

            // a few notes, so drops fall, the depth glows and held notes light up
            hosted::play (*p, 4096, 512, hosted::chordOn ({ 36, 55, 67, 79 }, 120));
            for (int i = 0; i < 6; ++i)
            {
                hosted::play (*p, 2048, 512);
                screen::pump (40);
            }
            hosted::play (*p, 2048, 512, hosted::chordOn ({ 62, 86 }, 70));
            screen::pump (150);
            // the plug-in keeps its aspect ratio, which may move the height by a pixel
            EXPECT_EQ (editor->getWidth(), w) << scale;
            EXPECT_NEAR (editor->getHeight(), h, 1) << scale;

            const auto image = screen::grab ((::Window) (juce::pointer_sized_uint) window.getWindowHandle(), w, h);
            screen::expectDrawnEditor (image, { 0, 0, w, h }, scale);
            EXPECT_TRUE (screen::save (image, folder.getChildFile ("editor-" + juce::String (scale, 1) + ".png")));
        }

        // JUCE's embedding posts a resize call that holds a plain pointer to itself; with the
        // window hidden first no new one comes, and the pending ones run before the editor goes
        window.setVisible (false);
        screen::pump (300);
        window.removeChildComponent (editor.get());
        editor.reset();
        screen::pump (100);
        window.removeFromDesktop();
    }
}
