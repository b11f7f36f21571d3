#include "engine/FileKind.h"

#include <windows.h>

namespace ambient
{

namespace
{

/** Windows opens the device of a reserved name in any folder and with any extension:
    "COM1.wav" is the serial port, "CON.flac" the console. Their attributes read like a file's. */
bool hasReservedDeviceName (const juce::File& file)
{
    const auto stem = file.getFileName().upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" || stem == "CONOUT$")
        return true;

    const auto numbered = stem.startsWith ("COM") || stem.startsWith ("LPT");
    return numbered && stem.length() == 4 && juce::CharacterFunctions::isDigit (stem[3]);
}

} // namespace

bool isRegularFile (const juce::File& file)
{
    if (hasReservedDeviceName (file))
        return false;

    // The wide-character call, so that paths outside the user's code page are asked as named.
    const auto attributes = GetFileAttributesW (file.getFullPathName().toWideCharPointer());
    return attributes != INVALID_FILE_ATTRIBUTES
        && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

} // namespace ambient
