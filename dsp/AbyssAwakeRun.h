#pragma once

// Only the Abyss's awake path includes this.

#include "Abyss.h"

namespace velunde
{

/** A run of samples on the awake path: what is worked out ahead of it, and what its network
    pass hands its output pass. */
struct Abyss::AwakeRun
{
    int length = 0;
    float reversedL[maxAwakeRun], reversedR[maxAwakeRun];
    float diffusedL[maxAwakeRun], diffusedR[maxAwakeRun];
    float wetL[maxAwakeRun], wetR[maxAwakeRun];
    float hpL[maxAwakeRun], hpR[maxAwakeRun];            // the wet signal after the low cut
    float shiftedL[maxAwakeRun], shiftedR[maxAwakeRun];  // and an octave down
    alignas (32) float lineOutputs[maxAwakeRun][numLines];
    bool surelyLoud[maxAwakeRun];

    // The lines' reads of every sample, taken ahead eight samples at a time.
    alignas (32) float lineReads[maxAwakeRun + 7][numLines];
};

inline void Abyss::mixBack (AwakeRun& run, int i) noexcept
{
    const float* e = run.lineOutputs[i];
    float sum = 0.0f;
    for (int k = 0; k < numLines; ++k)
        sum += e[k];

    // Householder mix back into the lines, even lines fed from the left.
    const float mix = -0.25f * sum;
    const float inEven = mix + 0.4f * run.diffusedL[i];
    const float inOdd = mix + 0.4f * run.diffusedR[i];
    float* const lines = network.data() + lineWrite;
    for (int k = 0; k < numLines; k += 2)
    {
        lines[k * lineBufferLength] = e[k] + inEven;
        lines[(k + 1) * lineBufferLength] = e[k + 1] + inOdd;
    }
    lineWrite = (lineWrite + 1) & lineMask;

    run.wetL[i] = 0.6f * (e[0] + e[2] - e[4] + e[6]);
    run.wetR[i] = 0.6f * (e[1] - e[3] + e[5] + e[7]);
}

} // namespace velunde
