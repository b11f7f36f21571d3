#include "LiveApp.h"
#include "Pointer.h"

#include "editor/StandaloneKeyboard.h"

#include "../host/ScreenGrab.h"
#include "../support/TestHelpers.h"

#include <gtest/gtest.h>

namespace mouse
{

namespace
{

constexpr int designWidth = 872, designHeight = 592;
constexpr int smallestWidth = 523;  // the editor at 0.6 of its design size

/** A window that is still being mapped, or has just gone, refuses to be read; that is a
    picture not taken, not a reason to end the process (Xlib's default). */
int ignoreXErrors (Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

LiveApp::LiveApp()
{
    XSetErrorHandler (ignoreXErrors);
    display = XOpenDisplay (nullptr);
    ready = display != nullptr && launch (true);
}

bool LiveApp::relaunch()
{
    quit();
    window = 0;
    ready = launch (false);
    return ready;
}

bool LiveApp::launch (bool measureFrame)
{
    if (! app.start (juce::StringArray { TAVRIN_STANDALONE_APP }, 0))
        return false;

    if (! testing_support::waitUntil ([this] { return (window = screen::findClient (display, "Quorvelle Tavrin")) != 0; }, 30000))
        return false;

    // A new window settles for a while: the application sizes it, gives it its resizable border
    // and may centre it again after it is shown. Only a window that has kept its place and its
    // size for a moment is measured.
    auto hasSettled = [this, last = std::pair<juce::Point<int>, juce::Rectangle<int>>(), since = juce::uint32()] () mutable
    {
        const auto now = std::make_pair (windowOrigin(), windowSize());
        const auto time = juce::Time::getMillisecondCounter();
        if (now != last)
        {
            last = now;
            since = time;
        }
        return time - since >= 400 && now.second.getWidth() >= smallestWidth;
    };
    if (! testing_support::waitUntil (hasSettled, 15000))
        return false;

    // In the top left corner the editor has the whole screen to grow into. The move is asked for
    // until the window has settled there.
    if (! testing_support::waitUntil ([this, &hasSettled]
        {
            if (windowOrigin().x < 10 && windowOrigin().y < 40)
                return hasSettled();
            XMoveWindow (display, window, 0, 0);
            XSync (display, False);
            return false;
        }, 15000))
        return false;

    // The window frames the editor: a border all round, a title bar on top and the on-screen
    // keyboard under it. A fresh application opens at the design size, which tells the frame.
    if (measureFrame)
    {
        const auto size = windowSize();
        const auto border = (size.getWidth() - designWidth) / 2;
        offset = { border, size.getHeight() - designHeight - velunde::StandaloneKeyboard::heightFor (designWidth) - border };
        if (border < 0 || offset.y < border)
            return false;
    }

    return testing_support::waitUntil ([this] { const auto picture = editorPicture(); return screen::editorHasDrawn (picture, picture.getBounds(), 1.0); }, 20000);
}

LiveApp::~LiveApp()
{
    if (app.isRunning())
        app.kill();
    if (display != nullptr)
        XCloseDisplay (display);
}

juce::Point<int> LiveApp::windowOrigin() const
{
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
    return { x, y };
}

juce::Rectangle<int> LiveApp::windowSize() const
{
    XWindowAttributes attributes {};
    XGetWindowAttributes (display, window, &attributes);
    return { attributes.width, attributes.height };
}

juce::Rectangle<int> LiveApp::editorOnScreen() const
{
    const auto size = windowSize();
    const auto width = size.getWidth() - 2 * offset.x;
    return { windowOrigin() + offset,
             juce::Point<int> (width, size.getHeight() - offset.y - offset.x - velunde::StandaloneKeyboard::heightFor (width))
                 + windowOrigin() + offset };
}

juce::Image LiveApp::editorPicture() const
{
    const auto size = windowSize();
    const auto whole = screen::grab (window, size.getWidth(), size.getHeight());
    const auto editor = editorOnScreen() - windowOrigin();
    return whole.isValid() ? whole.getClippedImage (editor).createCopy() : juce::Image();
}

juce::Image LiveApp::windowPicture() const
{
    const auto size = windowSize();
    return screen::grab (window, size.getWidth(), size.getHeight());
}

juce::MemoryBlock LiveApp::quit()
{
    // What the window manager sends when the close button of the frame is pressed.
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (display, window, False, NoEventMask, &event);
    XFlush (display);

    if (! app.waitForProcessToFinish (20000) || app.getExitCode() != 0)
        return {};

    const auto settings = home.get().getChildFile (".config").getChildFile ("Quorvelle Tavrin.settings");
    juce::MemoryBlock state;
    if (const auto xml = juce::XmlDocument::parse (settings))
        for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == "filterState")
                state.fromBase64Encoding (value->getStringAttribute ("val"));
    return state;
}

void launchForTest (std::unique_ptr<LiveApp>& app, juce::Point<int> parking)
{
    ASSERT_TRUE (screen::windowManagerRuns()) << "these tests need a window manager on the display (scripts/test.sh starts one)";
    ASSERT_TRUE (pointerAvailable()) << "these tests need xdotool on the display";
    moveTo (parking);
    app = std::make_unique<LiveApp>();
    ASSERT_TRUE (app->isReady()) << "the application's window never showed its editor";
}

} // namespace mouse
