// Opens the plug-in's own window through VST3 hosting, as a DAW does, at several scales and
// keeps a picture of each in the build folder. The window has to be on a display: the plug-in
// draws into its own embedded native window, which only the display holds. JUCE's windows
// need a window manager there, so the test script runs one inside the virtual display.

#include "HostedAudio.h"
#include "HostedBundle.h"
#include "HostedState.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
    /** Runs the host's message loop, which also drives the plug-in's timers and repaints. */
    void pump (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    /** The pixels of a window as the display shows them, embedded windows included. */
    juce::Image grab (juce::Component& window)
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return {};

        const auto handle = (::Window) (juce::pointer_sized_uint) window.getWindowHandle();
        const auto w = window.getWidth(), h = window.getHeight();
        juce::Image image (juce::Image::RGB, w, h, true);

        if (auto* x = XGetImage (display, handle, 0, 0, (unsigned int) w, (unsigned int) h, AllPlanes, ZPixmap))
        {
            for (int yy = 0; yy < h; ++yy)
                for (int xx = 0; xx < w; ++xx)
                {
                    const auto pixel = XGetPixel (x, xx, yy);
                    image.setPixelAt (xx, yy, juce::Colour ((juce::uint8) ((pixel >> 16) & 0xff),
                                                            (juce::uint8) ((pixel >> 8) & 0xff),
                                                            (juce::uint8) (pixel & 0xff)));
                }
            XDestroyImage (x);
        }
        XCloseDisplay (display);
        return image;
    }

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
        pump (200);
        EXPECT_EQ (editor->getWidth(), 872);
        EXPECT_EQ (editor->getHeight(), 592);

        Window window;
        window.addAndMakeVisible (*editor);
        window.setBounds (0, 0, editor->getWidth(), editor->getHeight());
        window.addToDesktop (0);
        window.setVisible (true);

        const auto folder = juce::File (QT_SCREENSHOT_DIR);
        folder.createDirectory();
        const auto texture = writeTexture (folder);
        ASSERT_TRUE (texture.existsAsFile());
        loadIntoLayerB (*p, texture);
        p->prepareToPlay (48000.0, 512);
        pump (800);

        for (auto scale : { 0.6, 1.0, 1.5, 2.5 })
        {
            const auto w = juce::roundToInt (872 * scale), h = juce::roundToInt (592 * scale);
            window.setSize (w, h);
            pump (300);

            // a few notes, so drops fall, the depth glows and held notes light up
            hosted::play (*p, 4096, 512, hosted::chordOn ({ 36, 55, 67, 79 }, 120));
            for (int i = 0; i < 6; ++i)
            {
                hosted::play (*p, 2048, 512);
                pump (40);
            }
            hosted::play (*p, 2048, 512, hosted::chordOn ({ 62, 86 }, 70));
            pump (150);
            // the plug-in keeps its aspect ratio, which may move the height by a pixel
            EXPECT_EQ (editor->getWidth(), w) << scale;
            EXPECT_NEAR (editor->getHeight(), h, 1) << scale;

            const auto image = grab (window);
            ASSERT_TRUE (image.isValid());

            // the header band is dark and the panels are lit: the plug-in has drawn
            const auto header = image.getPixelAt (w / 3, juce::roundToInt (18 * scale)).getPerceivedBrightness();
            EXPECT_LT (header, 0.25f) << scale;

            juce::int64 lit = 0;
            for (int y = 0; y < h; y += 4)
                for (int x = 0; x < w; x += 4)
                    lit += image.getPixelAt (x, y).getPerceivedBrightness() > 0.5f ? 1 : 0;
            EXPECT_GT (lit, 20) << scale;

            juce::PNGImageFormat png;
            auto file = folder.getChildFile ("editor-" + juce::String (scale, 1) + ".png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            EXPECT_TRUE (png.writeImageToStream (image, out));
        }

        // JUCE's embedding posts a resize call that holds a plain pointer to itself; with the
        // window hidden first no new one comes, and the pending ones run before the editor goes
        window.setVisible (false);
        pump (300);
        window.removeChildComponent (editor.get());
        editor.reset();
        pump (100);
        window.removeFromDesktop();
    }
}
