/*
 * Holds the factory sounds and derives the host's program list from them. Each entry pairs
 * parameter values with two built-in set indices, one per layer. factoryPrograms walks the same
 * table, so both lists share one order and an index means the same sound in either.
 */
#include "engine/FactoryPresets.h"

namespace velunde
{

const std::vector<FactoryPreset>& factoryPresets()
{
    // The two closing numbers are sourceA and sourceB: 0, 3 in the first entry picks Glass Drops
    // and Bright Bells.
    static const std::vector<FactoryPreset> presets {
        { "Glass Monsoon",
          { { "abyss", 55 }, { "size", 70 }, { "mix", 40 }, { "release", 4 }, { "l2vol", 60 } }, 0, 3 },
        { "Kalimba Drizzle",
          { { "abyss", 25 }, { "size", 45 }, { "mix", 28 }, { "release", 2.5f }, { "cutoff", 9000 }, { "reso", 15 } }, 1, 2 },
        { "Abyssal Chimes",
          { { "abyss", 90 }, { "size", 90 }, { "mix", 60 }, { "cutoff", 5000 }, { "release", 8 }, { "attack", 0.4f } }, 6, 0 },
        { "Wooden Eaves",
          { { "ftype", 1 }, { "cutoff", 900 }, { "reso", 22 }, { "volume", 5 }, { "abyss", 30 }, { "mix", 30 },
            { "l2vol", 55 }, { "release", 1.5f } }, 4, 5 },
        { "Night Shower",
          { { "attack", 1.5f }, { "decay", 4 }, { "sustain", 90 }, { "release", 6 }, { "abyss", 50 }, { "mix", 45 },
            { "cutoff", 6000 } }, 2, 7 },
        { "Frozen Gutter",
          { { "ftype", 2 }, { "cutoff", 350 }, { "reso", 20 }, { "abyss", 75 }, { "size", 55 }, { "mix", 50 } }, 5, 0 },
        { "Prism Storm",
          { { "abyss", 40 }, { "size", 60 }, { "mix", 35 }, { "width", 150 }, { "l1vol", 75 }, { "l2vol", 75 },
            { "l1pan", -40 }, { "l2pan", 40 } }, 7, 3 },
    };
    return presets;
}

// Returns a fresh list on each call. The source indices are left out, so they have to be read from
// factoryPresets.
std::vector<ambient::FactoryPreset> factoryPrograms()
{
    std::vector<ambient::FactoryPreset> programs;
    for (const auto& p : factoryPresets())
        programs.push_back ({ p.name, p.values });
    return programs;
}

} // namespace velunde
