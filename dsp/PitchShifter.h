#pragma once

#include "DelayLine.h"
#include "SineTable.h"

#include <cmath>
#include <cstdint>

namespace velunde
{

/** A two-tap delay-line pitch shifter with Hann-weighted taps.

    The delay of each tap sweeps through the window W; with a ratio of 0.5 it grows by
    half a sample per sample, so the taps play an octave down. The two taps sit half
    a window apart, so one is always at full weight while the other jumps back
    silently (its weight is zero at the jump).

    The phase is 32-bit fixed point (see SineTable): exact over any running time and
    exactly skippable while the Abyss is idle.
*/
class PitchShifter
{
public:
    void prepare (double sampleRate, float ratio)
    {
        window = (float) (0.09 * sampleRate);
        line.allocate ((int) (0.09 * sampleRate) + 12);
        phase = 0;
        setRatio (ratio);
    }

    /** (1 - ratio) / W turns per sample; a ratio above 1 wraps to a negative step, as it should. */
    void setRatio (float ratio) noexcept
    {
        const double turnsPerSample = (1.0 - (double) ratio) / (double) window;
        increment = (uint32_t) (int64_t) std::llround (turnsPerSample * 4294967296.0);
    }

    /** Zeroes the line; the phase keeps running so a cleared shifter stays in step. */
    void clear() noexcept { line.clear(); }

    /** The delays and weights of the two taps for one sample. */
    struct Taps
    {
        float d1, d2, h1, h2;
    };

    float process (float x, const SineTable& sine) noexcept
    {
        return read (x, nextTaps (sine));
    }

    /** Advances the phase by one sample and returns the taps there. Shifters prepared,
        cleared and skipped together stay in step and share them: see follow(). */
    Taps nextTaps (const SineTable& sine) noexcept
    {
        phase += increment;

        const uint32_t phase2 = phase + SineTable::halfTurn;
        const float d1 = turns (phase) * window + 1.0f;
        const float d2 = turns (phase2) * window + 1.0f;
        const float h1 = 0.5f - 0.5f * sine.cosPhase (phase);
        // The second window is the first shifted by half a turn, i.e. 1 - h1 exactly
        // in theory; computing it that way saves a lookup.
        const float h2 = 1.0f - h1;
        return { d1, d2, h1, h2 };
    }

    /** Advances the phase by one sample, for a shifter that reads another's taps. */
    void follow() noexcept { phase += increment; }

    /** Pushes x and reads the two taps. */
    float read (float x, const Taps& taps) noexcept
    {
        line.push (x);
        return readFrom (line.writeIndex - 1, taps);
    }

    /** read() of n samples in a row, for two shifters that run in step. A tap reaches back
        at least one sample, so every input is pushed first and each sample's taps are read
        as they were after its own push: the later pushes must not reach them, which holds
        while n + window + 4 stays within the buffer. */
    static void readPairRun (PitchShifter& left, PitchShifter& right, const float* xL, const float* xR,
                             float* yL, float* yR, int n, const SineTable& sine) noexcept
    {
        const int start = left.line.writeIndex;
        for (int i = 0; i < n; ++i)
        {
            left.line.push (xL[i]);
            right.line.push (xR[i]);
        }

        for (int i = 0; i < n; ++i)
        {
            const auto taps = left.nextTaps (sine);
            right.follow();
            yL[i] = left.readFrom (start + i, taps);
            yR[i] = right.readFrom (start + i, taps);
        }
    }

    /** The longest run readPairRun can take. */
    int longestRun() const noexcept { return line.length() - (int) window - 4; }

    /** Advances phase and write position as if numSamples silent samples had been processed. */
    void skip (long long numSamples) noexcept
    {
        phase += (uint32_t) ((uint64_t) numSamples * (uint64_t) increment);
        line.skip (numSamples);
    }

    float getWindow() const noexcept { return window; }
    int getBufferLength() const noexcept { return line.length(); }
    uint32_t getPhase() const noexcept { return phase; }
    float* bufferData() noexcept { return line.data.data(); }

private:
    float readFrom (int newest, const Taps& taps) const noexcept
    {
        return taps.h1 * line.tapLinearFrom (newest, taps.d1) + taps.h2 * line.tapLinearFrom (newest, taps.d2);
    }

    static float turns (uint32_t p) noexcept { return (float) p * (1.0f / 4294967296.0f); }

    DelayLine line;
    float window = 1.0f;
    uint32_t phase = 0;
    uint32_t increment = 0;
};

} // namespace velunde
