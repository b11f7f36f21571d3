/*
 * Copies argv, program name included, into strings and writes text bytes to the stream
 * unconverted.
 */
#include "tools/render/SystemArguments.h"

namespace tavrin
{

std::vector<std::string> systemArguments (int argc, char** argv)
{
    return { argv, argv + argc };
}

void writeText (std::FILE* stream, const std::string& utf8)
{
    std::fwrite (utf8.data(), 1, utf8.size(), stream);
}

} // namespace tavrin
