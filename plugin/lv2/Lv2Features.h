#pragma once

#include <lv2/core/lv2.h>
#include <cstring>

namespace velunde::lv2
{

/** The data of the host's feature with the URI, or null when the host offers none. */
template <typename Data>
Data featureData (const LV2_Feature* const* features, const char* uri) noexcept
{
    for (auto* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, uri) == 0)
            return static_cast<Data> ((*f)->data);

    return nullptr;
}

} // namespace velunde::lv2
