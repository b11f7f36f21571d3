#include "engine/FileKind.h"

#include <windows.h>

namespace ambient
{

bool isRegularFile (const juce::File& file)
{
    // The wide-character call, so that paths outside the user's code page are asked as named.
    const auto attributes = GetFileAttributesW (file.getFullPathName().toWideCharPointer());
    return attributes != INVALID_FILE_ATTRIBUTES
        && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

} // namespace ambient
