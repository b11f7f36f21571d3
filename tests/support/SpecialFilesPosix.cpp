/*
 * Makes the pipe and the device links as entries in the given folder, which stay after the call
 * returns, so nothing has to be held open.
 */
#include "tests/support/SpecialFiles.h"

#include <sys/stat.h>

namespace testing_support
{

namespace
{
    juce::File ifMade (const juce::File& file)
    {
        // lstat examines the link itself and not the device it points to; where no entry exists
        // the caller gets an empty File.
        struct stat info {};
        return lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? file : juce::File();
    }
}

struct SpecialFiles::Held {};

const bool systemLetsUsersMakeLinks = true;

SpecialFiles::SpecialFiles (const juce::File& f) : folder (f), held (std::make_unique<Held>()) {}
SpecialFiles::~SpecialFiles() = default;

juce::File SpecialFiles::namedPipe (const juce::String& fileName)
{
    const auto file = folder.getChildFile (fileName);
    mkfifo (file.getFullPathName().toRawUTF8(), 0600);
    return ifMade (file);
}

juce::File SpecialFiles::endlessDevice (const juce::String& fileName)
{
    return ifMade (makeLink (folder.getChildFile (fileName), juce::File ("/dev/zero")));
}

juce::File SpecialFiles::emptyDevice (const juce::String& fileName)
{
    return ifMade (makeLink (folder.getChildFile (fileName), juce::File ("/dev/null")));
}

} // namespace testing_support
