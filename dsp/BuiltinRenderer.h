#pragma once

// Renders the built-in textures: a deterministic "rain" of short pitched
// events per set, three detuned and time-shifted passes, then normalised.
// Plain C++ (no JUCE); the caller wraps the result in its sample data.

#include "dsp/BuiltinSets.h"

#include <cstdint>
#include <vector>

namespace velunde
{

// The one 32-bit xorshift generator (13, 17, 5) of a render. Every random
// value of a set comes from it in a fixed order, so renders repeat exactly.
class BuiltinRandom
{
public:
    explicit BuiltinRandom (int seed) noexcept
        : x (seed == 0 ? 1u : (std::uint32_t) seed) {}

    // Advances the state and returns the full 32-bit state.
    std::uint32_t step() noexcept
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    }

    // Advances and returns u = (x >> 8) / 2^24 in [0, 1); exact in double.
    double uniform() noexcept { return (double) (step() >> 8) * (1.0 / 16777216.0); }

    // 2u - 1 in [-1, 1).
    double bipolar() noexcept { return 2.0 * uniform() - 1.0; }

    std::uint32_t state() const noexcept { return x; }

private:
    std::uint32_t x;
};

struct BuiltinEvent
{
    double time;     // seconds, in [0, 20)
    int instrument;  // index into the set's instruments
    int octave;      // relative to middle C
    double amplitude;
    double pan;      // 0 = left, 1 = right
};

// Event list of a set. The overload taking a generator continues from (and
// advances) it, as the renderer does; the other starts from the set's seed.
std::vector<BuiltinEvent> generateEvents (const BuiltinSet& set, BuiltinRandom& random);
std::vector<BuiltinEvent> generateEvents (const BuiltinSet& set);

// The three passes over the event list: detune, time offset (taken modulo the
// 20 s event span), gain, and whether the pan is mirrored.
struct BuiltinPass
{
    double cents;
    double offsetSeconds;
    double gain;
    bool mirrorPan;
};

constexpr int builtinPassCount = 3;
const BuiltinPass& builtinPass (int pass); // pass 0..2

// First sample of an event in a pass: trunc (fmod (offset + time, 20) * 44100).
int builtinStartSample (double eventTime, int pass);

// One sounding note (an event in a pass) as the renderer will play it, in
// render order. Notes too short to sound are left out.
struct BuiltinNote
{
    int pass;
    int event;          // index into generateEvents (set)
    int kind;
    int start;          // first sample
    int length;         // samples, cut at the buffer end
    double frequency;   // Hz
    double decay;       // seconds
    double gainLeft, gainRight;
    int oscillators;    // modal partials kept (below 19845 Hz)
};

std::vector<BuiltinNote> planBuiltinNotes (const BuiltinSet& set);

// Renders a set into builtinLength samples per channel (overwriting them),
// including the final normalisation, in stretches played on `parts` threads at
// once. Bit-identical on every call, whatever the parts.
void renderBuiltinSet (const BuiltinSet& set, float* left, float* right, int parts);

// The parts a set renders in on this machine: about half its processors, as
// the two default sets render at the same time, and at most four.
int builtinRenderParts() noexcept;

// renderBuiltinSet for set clampBuiltinIndex (index), in builtinRenderParts().
void renderBuiltin (int index, float* left, float* right);

} // namespace velunde
