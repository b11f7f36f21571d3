#include "framework/OpenFolder.h"

#include <sys/wait.h>
#include <unistd.h>

namespace ambient
{

bool openFolderInFileBrowser (const juce::File& folder)
{
    if (! folder.isDirectory())
        return false;

    // Everything the child needs is made before fork: only async-signal-safe calls after it.
    const juce::String path = folder.getFullPathName();
    const char* const argv[] = { "xdg-open", path.toRawUTF8(), nullptr };

    const auto child = fork();
    if (child < 0)
        return false;

    if (child == 0)
    {
        // A grandchild runs the browser, so the host never keeps a zombie of it.
        setsid();
        if (fork() == 0)
        {
            execvp (argv[0], const_cast<char* const*> (argv));
            _exit (127);
        }
        _exit (0);
    }

    int status = 0;
    waitpid (child, &status, 0);
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

} // namespace ambient
