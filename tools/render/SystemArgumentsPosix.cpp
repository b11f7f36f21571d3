/*
 * Copies the arguments unchanged into strings that own their bytes.
 */
#include "tools/render/SystemArguments.h"

namespace tavrin
{

std::vector<std::string> systemArguments (int argc, char** argv)
{
    return { argv, argv + argc };
}

} // namespace tavrin
