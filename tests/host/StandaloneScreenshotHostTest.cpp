// Starts the standalone application as a user does, finds its window through the window
// manager, sizes it to several scales of the editor and keeps a picture of each.

#include "Pump.h"
#include "ScreenGrab.h"
#include "../../editor/KeyboardHeight.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{

/** The window's size as the window manager sees it. */
juce::Rectangle<int> sizeOf (Display* display, ::Window window)
{
    XWindowAttributes attributes {};
    XGetWindowAttributes (display, window, &attributes);
    return { 0, 0, attributes.width, attributes.height };
}

bool sameContent (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); y += 3)
        for (int x = 0; x < a.getWidth(); x += 3)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

TEST (StandaloneApp, OpensItsEditorAtEveryScaleWithPictures)
{
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);

    juce::ChildProcess app;
    ASSERT_TRUE (app.start (juce::StringArray { TAVRIN_STANDALONE_APP }, 0));

    ::Window window = 0;
    for (int i = 0; i < 200 && window == 0; ++i)
    {
        screen::pump (50);
        window = screen::findClient (display, "Quorvelle Tavrin");
    }
    ASSERT_NE (window, 0u) << "the application's window never appeared; still running: " << app.isRunning();

    const auto folder = juce::File (TAVRIN_SCREENSHOT_DIR);
    folder.createDirectory();
    // The application's window frames the editor: a border all round, a title bar on top and
    // the on-screen keyboard under it.
    const auto first = sizeOf (display, window);
    const auto border = (first.getWidth() - 872) / 2;
    const auto titleBar = first.getHeight() - 592 - velunde::standaloneKeyboardHeight (872) - 2 * border;
    EXPECT_GE (border, 0);
    EXPECT_GE (titleBar, 0);

    // Up to the largest scale whose window, keyboard and all, the test screen holds.
    for (auto scale : { 0.6, 1.0, 1.5, 2.0 })
    {
        const auto editorWidth = juce::roundToInt (872 * scale);
        const auto w = editorWidth + 2 * border;
        const auto h = juce::roundToInt (592 * scale) + velunde::standaloneKeyboardHeight (editorWidth) + titleBar + 2 * border;
        const juce::Rectangle<int> editorArea (border, titleBar + border, editorWidth, juce::roundToInt (592 * scale));
        // Grown or shrunk, then drawn at the new size: two drawn pictures in a row agree. A
        // window the window manager is still placing may let the first request go, so it is
        // asked again while the size is not there.
        juce::Image image, previous;
        juce::Rectangle<int> shown;
        for (const auto end = juce::Time::getMillisecondCounter() + 20000; juce::Time::getMillisecondCounter() < end;)
        {
            if (std::abs (sizeOf (display, window).getWidth() - w) > 2)
            {
                XMoveResizeWindow (display, window, 0, 0, (unsigned int) w, (unsigned int) h);
                XSync (display, False);
            }
            screen::pump (100);
            shown = sizeOf (display, window);
            previous = image;
            image = screen::grab (window, shown.getWidth(), shown.getHeight());
            if (std::abs (shown.getWidth() - w) <= 2 && previous.isValid() && previous.getBounds() == image.getBounds()
                && screen::editorHasDrawn (image, editorArea, scale)
                && sameContent (previous, image))
                break;
        }
        EXPECT_NEAR (shown.getWidth(), w, 2) << scale;
        screen::expectDrawnEditor (image, editorArea, scale);
        EXPECT_TRUE (screen::save (image, folder.getChildFile ("standalone-" + juce::String (scale, 1) + ".png")));
    }

    EXPECT_TRUE (app.isRunning());
    app.kill();
    XCloseDisplay (display);
}

} // namespace
