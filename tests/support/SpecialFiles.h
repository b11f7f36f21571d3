#pragma once

#include <juce_core/juce_core.h>

namespace testing_support
{

/** A named pipe at the given path (by the system's mkfifo, so that tests need no platform
    headers); the returned file does not exist if it could not be made. */
inline juce::File makeNamedPipe (const juce::File& file)
{
    juce::ChildProcess mkfifo;
    if (mkfifo.start (juce::StringArray { "mkfifo", file.getFullPathName() }))
        mkfifo.waitForProcessToFinish (20000);
    return file;
}

/** A symbolic link at the given path to target (a device, a folder). */
inline juce::File makeLink (const juce::File& file, const juce::File& target)
{
    target.createSymbolicLink (file, true);
    return file;
}

} // namespace testing_support
