/*
 * Looks up an embedded asset by name, turning a failed lookup into an empty block.
 */
#include "kit/Resources.h"

#include <QuorvelleAssets.h>

namespace zt
{

Resource findResource (const char* name)
{
    int size = 0;
    if (const auto* data = QuorvelleAssets::getNamedResource (name, size); data != nullptr && size > 0)
        return { data, (size_t) size };
    return {};
}

} // namespace zt
