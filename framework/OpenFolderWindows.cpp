#include "framework/OpenFolder.h"

namespace ambient
{

bool openFolderInFileBrowser (const juce::File& folder)
{
    // JUCE hands the folder to ShellExecute as the document to open, with no parameters, and
    // the shell shows it in Explorer.
    return folder.isDirectory() && folder.startAsProcess();
}

} // namespace ambient
