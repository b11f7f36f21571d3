#pragma once

// What both benchmark programs play at full load, and how they report a set of timed runs.
// Header-only: the processor's benchmarks and the hosted ones each compile it with their own JUCE.

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <vector>

namespace fullload
{

/** The held notes: a minor third apart from C1, one sample apart. */
inline void addChord (juce::MidiBuffer& midi, int notes)
{
    for (int v = 0; v < notes; ++v)
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + 3 * v, (juce::uint8) 100), v);
}

/** Two seconds: past the default envelope's attack and decay (1.52 s), so that every block after
    plays at the sustain level, whatever share of the run an instance gets. */
inline int warmUpBlocks (double sampleRate, int samplesPerBlock)
{
    return 2 * (int) sampleRate / samplesPerBlock;
}

/** The median and the worst of the runs in milliseconds, and the aim over the median. */
inline void reportMilliseconds (benchmark::State& state, std::vector<double> seconds, double aimSeconds)
{
    if (seconds.empty())
        return;

    std::sort (seconds.begin(), seconds.end());
    const auto median = seconds[seconds.size() / 2];
    state.counters["median_ms"] = median * 1000.0;
    state.counters["worst_ms"] = seconds.back() * 1000.0;
    state.counters["x_target"] = aimSeconds / std::max (median, 1.0e-12);
}

} // namespace fullload
