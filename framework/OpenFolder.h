#pragma once

#include <juce_core/juce_core.h>

namespace ambient
{

/** Shows a folder in the desktop's file browser: xdg-open on Linux (OpenFolderPosix.cpp), the
    shell on Windows (OpenFolderWindows.cpp). The path reaches the browser as the one thing to
    open, never inside a command line, so no character in it can change the command.
    Returns false when the folder does not exist or the browser could not be started. */
bool openFolderInFileBrowser (const juce::File& folder);

} // namespace ambient
