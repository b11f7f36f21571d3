#pragma once

// Pictures of windows as the display shows them, for tests that look at the real editor.

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace screen
{

/** The pixels of a window, embedded windows included; invalid when the display is gone. */
inline juce::Image grab (::Window window, int w, int h)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr || w <= 0 || h <= 0)
        return {};

    juce::Image image (juce::Image::RGB, w, h, true);
    if (auto* x = XGetImage (display, window, 0, 0, (unsigned int) w, (unsigned int) h, AllPlanes, ZPixmap))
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

/** Whether a window manager runs on the display. */
inline bool windowManagerRuns()
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    bool found = false;
    const auto check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check != None)
    {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty (display, DefaultRootWindow (display), check, 0, 1, False, XA_WINDOW,
                                &type, &format, &items, &remaining, &data) == Success)
        {
            found = items == 1;
            if (data != nullptr)
                XFree (data);
        }
    }
    XCloseDisplay (display);
    return found;
}

/** Whether the editor in the area has drawn: a dark header band (read left of the title, where
    no control sits) and lit panels below it. */
inline bool editorHasDrawn (const juce::Image& image, juce::Rectangle<int> editor, double scale)
{
    if (! image.isValid() || ! image.getBounds().contains (editor))
        return false;
    const auto header = image.getPixelAt (editor.getX() + juce::roundToInt (8 * scale),
                                          editor.getY() + juce::roundToInt (18 * scale)).getPerceivedBrightness();
    juce::int64 lit = 0;
    for (int y = editor.getY(); y < editor.getBottom(); y += 4)
        for (int x = editor.getX(); x < editor.getRight(); x += 4)
            lit += image.getPixelAt (x, y).getPerceivedBrightness() > 0.5f ? 1 : 0;
    return header < 0.25f && lit > 20;
}

/** The editor in the area has drawn: a dark header band and lit panels below it. */
inline void expectDrawnEditor (const juce::Image& image, juce::Rectangle<int> editor, double scale)
{
    ASSERT_TRUE (image.isValid());
    const auto header = image.getPixelAt (editor.getX() + juce::roundToInt (8 * scale),
                                          editor.getY() + juce::roundToInt (18 * scale)).getPerceivedBrightness();
    EXPECT_LT (header, 0.25f) << scale;

    juce::int64 lit = 0;
    for (int y = editor.getY(); y < editor.getBottom(); y += 4)
        for (int x = editor.getX(); x < editor.getRight(); x += 4)
            lit += image.getPixelAt (x, y).getPerceivedBrightness() > 0.5f ? 1 : 0;
    EXPECT_GT (lit, 20) << scale;
}

inline bool save (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

/** The client window whose title is the name, from the window manager's list; 0 when none. */
inline ::Window findClient (Display* display, const juce::String& name)
{
    const auto list = XInternAtom (display, "_NET_CLIENT_LIST", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ::Window found = 0;
    if (XGetWindowProperty (display, DefaultRootWindow (display), list, 0, 1024, False, XA_WINDOW,
                            &type, &format, &count, &after, &data) == Success && data != nullptr)
    {
        const auto* windows = reinterpret_cast<const ::Window*> (data);
        for (unsigned long i = 0; i < count && found == 0; ++i)
        {
            // JUCE stores the title as UTF-8, which XFetchName does not return.
            XTextProperty title {};
            if (XGetWMName (display, windows[i], &title) != 0 && title.value != nullptr)
            {
                if (name == juce::String::fromUTF8 (reinterpret_cast<const char*> (title.value), (int) title.nitems))
                    found = windows[i];
                XFree (title.value);
            }
        }
        XFree (data);
    }
    return found;
}

} // namespace screen
