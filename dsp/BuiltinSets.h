#pragma once

// The table of built-in texture sets: which instruments each set uses, how
// densely and over which octaves. Plain C++ (no JUCE), so the renderer and its
// tests can be built on their own.

#include <vector>

namespace velunde
{

// Synthesis method of a built-in instrument.
constexpr int builtinKindPluck = 0; // plucked string (delay-line loop)
constexpr int builtinKindFm = 1;    // two-operator FM
constexpr int builtinKindModal = 2; // sum of decaying sine partials

struct Partial
{
    float ratio;      // of the event frequency
    float amplitude;
    float decayScale; // multiplies the event decay
};

struct BuiltinInstrument
{
    int kind;
    float weight;     // relative probability within its set
    float decay;      // base decay time, seconds
    float brightness; // 0..1
    float fmRatio;    // modulator / carrier (FM only)
    float fmIndex;    // modulation index (FM only)
    std::vector<Partial> partials; // modal only
    float attackMs;
    float click;      // initial level of the noise burst
};

struct BuiltinSet
{
    const char* name;
    const char* category;
    std::vector<BuiltinInstrument> instruments;
    float density;      // mean events per 3 seconds
    float irregularity; // 0..1 share of randomness in the intervals
    int lowOctave, highOctave; // relative to middle C (261.63 Hz)
    float spread;       // 0..1 stereo spread
    int seed;
};

constexpr int builtinCount = 8;
constexpr int builtinRate = 44100;
constexpr int builtinLength = 1058400; // 24 s at builtinRate

// The eight sets in index order; built on first use and never changed.
const std::vector<BuiltinSet>& builtinSets();

// Clamps a set index to 0..builtinCount - 1.
constexpr int clampBuiltinIndex (int index) noexcept
{
    return index < 0 ? 0 : (index >= builtinCount ? builtinCount - 1 : index);
}

// Display name of set clampBuiltinIndex (index).
const char* builtinName (int index);

} // namespace velunde
