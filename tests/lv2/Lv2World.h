/*
 * Loads one plug-in bundle into a lilv world and keeps the URID table shared by everything that
 * uses this object. The feature structs carry `this` as their handle, so a plug-in's or UI's calls
 * to map and unmap land in that table. The object must therefore stay at its address and outlive
 * whatever was given its features, as well as the plug-ins looked up through it.
 */
#pragma once

// The host side of the LV2 tests: lilv's world with the built bundle loaded, and the features a
// host offers every instance (URID map and unmap, the largest block, bounded blocks).

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <map>
#include <string>
#include <vector>

namespace lv2_host
{

class Lv2World
{
public:
    static constexpr int32_t maxBlock = 512;

    explicit Lv2World (const std::string& bundleFolder)
        : world (lilv_world_new())
    {
        // lilv wants a bundle as a folder URI, which has to end in a slash.
        LilvNode* bundle = lilv_new_file_uri (world, nullptr, (bundleFolder + "/").c_str());
        lilv_world_load_specifications (world);
        lilv_world_load_plugin_classes (world);
        lilv_world_load_bundle (world, bundle);
        lilv_node_free (bundle);

        options[0] = { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), map (LV2_ATOM__Int), &maxBlock };
    }

    ~Lv2World() { lilv_world_free (world); }

    const LilvPlugin* plugin (const char* uri) const
    {
        LilvNode* node = lilv_new_uri (world, uri);
        const auto* found = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), node);
        lilv_node_free (node);
        return found;
    }

    LV2_URID map (const char* uri)
    {
        // Ids start at 1, since LV2 keeps 0 for no id. The constructor's two calls make
        // maxBlockLength 1 and Int 2, stored at uris[0] and uris[1]. A URI seen before keeps its
        // id.
        const auto [it, added] = urids.emplace (uri, (LV2_URID) urids.size() + 1);
        if (added)
            uris.push_back (uri);
        return it->second;
    }

    const char* unmap (LV2_URID urid) const { return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr; }

    const LV2_Feature* const* features() const { return featureList; }
    LV2_URID_Map* uridMap() { return &mapFeature; }
    LV2_URID_Unmap* uridUnmap() { return &unmapFeature; }
    LilvWorld* get() const { return world; }

    /** A URI of lilv's as a node the caller frees. */
    LilvNode* node (const char* uri) const { return lilv_new_uri (world, uri); }

private:
    LilvWorld* world;
    std::map<std::string, LV2_URID> urids;
    std::vector<std::string> uris;
    LV2_URID_Map mapFeature { this, [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<Lv2World*> (h)->map (uri); } };
    LV2_URID_Unmap unmapFeature { this, [] (LV2_URID_Unmap_Handle h, LV2_URID u) { return static_cast<Lv2World*> (h)->unmap (u); } };
    // The second entry stays zero and ends the list.
    LV2_Options_Option options[2] {};
    const LV2_Feature mapF { LV2_URID__map, &mapFeature }, unmapF { LV2_URID__unmap, &unmapFeature },
                      optionsF { LV2_OPTIONS__options, options }, boundedF { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    // The map has to stay first: the UI test passes on that entry alone.
    const LV2_Feature* featureList[5] { &mapF, &unmapF, &optionsF, &boundedF, nullptr };
};

} // namespace lv2_host
