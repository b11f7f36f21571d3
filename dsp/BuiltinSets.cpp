/*
 * Builds the table of built-in sets from small functions that each return one instrument by value.
 * The table is made on the first call of builtinSets() and shared by later callers. Initialisers
 * are positional, so their order must follow the struct declarations in the header.
 */
#include "dsp/BuiltinSets.h"

#include <cstddef>

namespace velunde
{
namespace
{

// Fields: kind, weight, decay, brightness, fmRatio, fmIndex, partials, attackMs, click.
BuiltinInstrument glass()
{
    // A partial's decayScale multiplies the decay: at the base 3.0 s, the 2.32 partial gets 3.0 *
    // 0.5 = 1.5 s.
    return { builtinKindModal, 1.0f, 3.0f, 0.8f, 0.0f, 0.0f,
             { { 1.0f, 1.0f, 1.0f }, { 2.32f, 0.5f, 0.5f }, { 4.25f, 0.3f, 0.3f }, { 6.63f, 0.15f, 0.2f } },
             0.6f, 0.05f };
}

BuiltinInstrument kalimba()
{
    return { builtinKindModal, 1.0f, 1.8f, 0.5f, 0.0f, 0.0f,
             { { 1.0f, 1.0f, 1.0f }, { 5.4f, 0.25f, 0.18f }, { 12.0f, 0.08f, 0.08f } },
             2.0f, 0.15f };
}

BuiltinInstrument softPluck()
{
    // Pluck and FM instruments leave the partials empty, as only the modal kind uses them.
    return { builtinKindPluck, 1.0f, 2.5f, 0.35f, 0.0f, 0.0f, {}, 0.0f, 0.0f };
}

BuiltinInstrument bell()
{
    return { builtinKindFm, 1.0f, 5.0f, 0.7f, 3.51f, 2.5f, {}, 1.0f, 0.0f };
}

BuiltinInstrument wood()
{
    return { builtinKindModal, 1.0f, 0.5f, 0.4f, 0.0f, 0.0f,
             { { 1.0f, 1.0f, 1.0f }, { 3.93f, 0.35f, 0.3f }, { 9.2f, 0.12f, 0.15f } },
             0.5f, 0.3f };
}

BuiltinInstrument musicBox()
{
    return { builtinKindModal, 1.0f, 2.2f, 0.6f, 0.0f, 0.0f,
             { { 1.0f, 1.0f, 1.0f }, { 2.0f, 0.3f, 0.6f }, { 3.0f, 0.12f, 0.4f }, { 5.2f, 0.08f, 0.3f } },
             0.5f, 0.04f };
}

BuiltinInstrument chime()
{
    return { builtinKindFm, 1.0f, 8.0f, 0.4f, 1.4f, 1.8f, {}, 3.0f, 0.0f };
}

BuiltinInstrument softPluckMix()
{
    // Weights count only relative to the set: in Prism they sum to 3.8, so this one's share is 1.2
    // / 3.8, about 32 %.
    return { builtinKindPluck, 1.2f, 2.5f, 0.55f, 0.0f, 0.0f, {}, 0.0f, 0.0f };
}

BuiltinInstrument bellMix()
{
    return { builtinKindFm, 0.6f, 3.5f, 0.7f, 3.51f, 2.5f, {}, 1.0f, 0.0f };
}

// The number of rows must equal builtinCount, since clampBuiltinIndex() limits indices by that
// constant and not by the vector's size.
std::vector<BuiltinSet> makeSets()
{
    // Fields: name, category, instruments, density, irregularity, lowOctave, highOctave, spread, seed.
    return {
        { "Glass Drops", "Glass", { glass() }, 4.0f, 0.8f, 0, 2, 0.9f, 4097 },
        { "Kalimba Rain", "Kalimba", { kalimba() }, 5.0f, 0.75f, -1, 1, 0.8f, 8194 },
        { "Soft Plucks", "Pluck", { softPluck() }, 4.5f, 0.7f, -1, 1, 0.8f, 12291 },
        { "Bright Bells", "Bell", { bell() }, 3.0f, 0.85f, 0, 2, 0.9f, 16388 },
        { "Wood Taps", "Wood", { wood() }, 8.0f, 0.9f, -1, 1, 0.7f, 20485 },
        { "Music Box", "Music box", { musicBox() }, 4.0f, 0.6f, 1, 2, 0.8f, 24582 },
        { "Deep Chimes", "Chime", { chime() }, 1.6f, 0.9f, -2, 0, 0.9f, 28679 },
        { "Prism", "Mixed", { glass(), softPluckMix(), bellMix(), kalimba() }, 6.0f, 0.85f, -1, 2, 1.0f, 32776 },
    };
}

} // namespace

const std::vector<BuiltinSet>& builtinSets()
{
    // A local static is initialised once even when several threads call at the same time.
    static const std::vector<BuiltinSet> sets = makeSets();
    return sets;
}

const char* builtinName (int index)
{
    // Clamping keeps the lookup in range: -1 gives "Glass Drops", 99 gives "Prism".
    return builtinSets()[(std::size_t) clampBuiltinIndex (index)].name;
}

} // namespace velunde
