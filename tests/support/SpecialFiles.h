#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace testing_support
{

/** Paths named like audio files that are not regular files: whoever opened or read one as a
    file would wait for good, read without end, or talk to a device. Each is made where the
    system keeps such things; what had to be held open to make them lives as long as this
    object. A path that could not be made comes back as an empty File. */
class SpecialFiles
{
public:
    explicit SpecialFiles (const juce::File& folder);
    ~SpecialFiles();

    /** A named pipe nobody writes to. On Windows it lives in the pipe namespace (\\.\pipe\),
        not in the folder. */
    juce::File namedPipe (const juce::String& fileName);

    /** A device that never runs dry: /dev/zero linked under this name on Linux; on Windows a
        serial port's reserved name with this name's extension, which opens the port from any
        folder. */
    juce::File endlessDevice (const juce::String& fileName);

    /** A device that is always empty: /dev/null linked under this name, or Windows' NUL. */
    juce::File emptyDevice (const juce::String& fileName);

private:
    struct Held;
    juce::File folder;
    std::unique_ptr<Held> held;
};

/** Whether a user's program can make symbolic links: on Windows only administrators, or
    machines in developer mode, may, and Wine makes none. */
extern const bool systemLetsUsersMakeLinks;

/** A symbolic link at the given path to target (a folder, a file). */
inline juce::File makeLink (const juce::File& file, const juce::File& target)
{
    target.createSymbolicLink (file, true);
    return file;
}

} // namespace testing_support
