#pragma once

#include <juce_core/juce_core.h>

namespace zt
{

/** The bytes of an asset embedded at build time ("backdrop_jpg", "ArchivoRegular_ttf", ...),
    or an empty block when the build could not make it. */
struct Resource
{
    const void* data = nullptr;
    size_t size = 0;

    bool exists() const noexcept { return data != nullptr && size > 0; }
};

Resource findResource (const char* name);

} // namespace zt
