/*
 * Gives tests Windows paths that name pipes and devices instead of regular files. A pipe is opened
 * here and its handle kept in Held, so its name lasts until the SpecialFiles object is destroyed;
 * device paths are only put together, and nothing is created for them.
 */
#include "tests/support/SpecialFiles.h"

#include <windows.h>

#include <vector>

namespace testing_support
{

/** A pipe's name exists only while a server end is open. */
struct SpecialFiles::Held
{
    ~Held()
    {
        for (auto pipe : pipes)
            CloseHandle (pipe);
    }

    std::vector<HANDLE> pipes;
};

const bool systemLetsUsersMakeLinks = false;

SpecialFiles::SpecialFiles (const juce::File& f) : folder (f), held (std::make_unique<Held>()) {}
SpecialFiles::~SpecialFiles() = default;

juce::File SpecialFiles::namedPipe (const juce::String& fileName)
{
    const auto path = "\\\\.\\pipe\\" + fileName;
    const auto pipe = CreateNamedPipeW (path.toWideCharPointer(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT,
                                        PIPE_UNLIMITED_INSTANCES, 0, 0, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE)
        return {};

    held->pipes.push_back (pipe);
    return juce::File (path);
}

juce::File SpecialFiles::endlessDevice (const juce::String& fileName)
{
    // Only the extension of fileName survives: "zero.wav" becomes COM1.wav in the folder.
    return folder.getChildFile ("COM1" + juce::File (fileName).getFileExtension());
}

juce::File SpecialFiles::emptyDevice (const juce::String& fileName)
{
    return folder.getChildFile ("NUL" + juce::File (fileName).getFileExtension());
}

} // namespace testing_support
