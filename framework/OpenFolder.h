#pragma once

#include <juce_core/juce_core.h>

namespace ambient
{

/** Shows a folder in the desktop's file browser (xdg-open). The path goes to the program as
    one argument, never through a shell, so no character in it can change the command.
    Returns false when the folder does not exist or the browser could not be started. */
bool openFolderInFileBrowser (const juce::File& folder);

} // namespace ambient
