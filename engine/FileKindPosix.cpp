/*
 * Asks stat, which follows symbolic links; a failed lookup counts as not regular.
 */
#include "engine/FileKind.h"

#include <sys/stat.h>

namespace ambient
{

bool isRegularFile (const juce::File& file)
{
    struct stat info {};
    return stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

} // namespace ambient
