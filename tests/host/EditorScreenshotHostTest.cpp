// Opens the plug-in's own window through VST3 hosting, as a DAW does, at several scales and
// keeps a picture of each in the build folder. The window has to be on a display: the plug-in
// draws into its own embedded native window, which only the display holds. JUCE's windows
// need a window manager there, so the test script runs one inside the virtual display.

#include "HostedBundle.h"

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

        for (auto scale : { 0.6, 1.0, 1.5, 2.5 })
        {
            const auto w = juce::roundToInt (872 * scale), h = juce::roundToInt (592 * scale);
            window.setSize (w, h);
            pump (600);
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
