#include "../HostDisplay.h"

#include <dlfcn.h>

#include <cstdlib>

namespace hosted
{

namespace
{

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

} // namespace

juce::Result displayForHostWindows()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return juce::Result::fail ("needs an X display: run under xvfb-run -a");
    return windowManagerAtoms ? juce::Result::ok() : juce::Result::fail ("the display's window-manager atoms could not be made");
}

} // namespace hosted
