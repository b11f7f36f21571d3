#pragma once

// The built standalone application, started as a user starts it, on the test display.

#include "../support/TemporaryHome.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The X11 headers define names (None, Status) that clash with GoogleTest's; only the .cpp sees them.
typedef struct _XDisplay Display;

namespace mouse
{

/** One run of the standalone application with a home folder of its own (so it starts from
    its defaults), its window found through the window manager. */
class LiveApp
{
public:
    LiveApp();
    ~LiveApp();

    /** The window is up and its editor has drawn. */
    bool isReady() const noexcept { return ready; }

    /** The editor's area on the screen. */
    juce::Rectangle<int> editorOnScreen() const;
    juce::Point<int> toScreen (juce::Point<int> inEditor) const { return editorOnScreen().getPosition() + inEditor; }

    /** A picture of the editor as the display shows it. */
    juce::Image editorPicture() const;
    /** A picture of the whole window, the keyboard under the editor included. */
    juce::Image windowPicture() const;

    /** The application window's size, frame included. */
    juce::Rectangle<int> windowSize() const;
    /** Where the window's top left corner is on the screen. */
    juce::Point<int> windowOrigin() const;

    /** Quits as quit() does and starts the application again, in the same home; true when it
        came up again. */
    bool relaunch();

    /** Closes the window as its close button does and returns the state the application saved
        on the way out; empty when it did not end cleanly. */
    juce::MemoryBlock quit();

    bool isRunning() const { return app.isRunning(); }

    /** The home folder the application runs with (its documents and settings are below it). */
    juce::File homeFolder() const { return home.get(); }

private:
    bool launch (bool measureFrame);

    testing_support::ScopedTemporaryHome home;
    juce::Point<int> offset;
    juce::ChildProcess app;
    Display* display = nullptr;
    unsigned long window = 0;   // the X11 window id
    bool ready = false;

    JUCE_DECLARE_NON_COPYABLE (LiveApp)
};

/** Starts the application for a test, the pointer parked at `parking` off its window first; a
    display without a window manager or xdotool, or a window that never shows its editor, fails
    the test with that reason (check HasFatalFailure after it). */
void launchForTest (std::unique_ptr<LiveApp>& app, juce::Point<int> parking);

} // namespace mouse
