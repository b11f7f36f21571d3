#pragma once

#include "DelayLine.h"
#include "SineTable.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace velunde
{

/** Replays the recent past backwards in two overlapping Hann-windowed grains.

    Each grain, when it restarts, remembers the write position and then reads
    backwards from there, so it plays the audio that preceded its restart in
    reverse. The two grains always run with the same length n and exactly n / 2
    apart, so their windows add up to a constant gain of one.

    Keeping them aligned when the length changes: only grain 1 picks up a new
    segment length (at its own restart), and at that moment grain 2 - which is at the
    top of its window - is re-timed to sit exactly half the new length behind grain 1.
    Its read position is kept, so the splice is seamless: the weight is 1 on both
    sides and the audio it reads continues sample by sample. Grain 2 restarts with
    grain 1's length. Segment lengths are kept even so that "half" is exact.

    A grain reads at most 2 * n samples back (a re-timed grain at most
    n_old + n_new), which the length limit of bufferLength / 2 - 8 keeps inside the
    buffer.
*/
class Reverser
{
public:
    Reverser() = default;
    Reverser (const Reverser&) = delete;
    Reverser& operator= (const Reverser&) = delete;

    /** Allocates for the rate and resets, with the first segment of 0.4 s. */
    void prepare (double sampleRate)
    {
        const int length = nextPowerOfTwo (16 + (int) (1.24 * sampleRate));
        left.assign ((size_t) length, 0.0f);
        right.assign ((size_t) length, 0.0f);
        mask = length - 1;
        // The length is set before the reset so both grains start with it.
        segmentLength = clampLength (std::max (16, (int) (0.4 * sampleRate)));
        reset();
    }

    /** Clears the audio and restarts both grains with the current segment length. */
    void reset() noexcept
    {
        clearAudio();
        writeIndex = 0;
        grain1 = makeGrain (0, 0, segmentLength);
        grain2 = makeGrain (0, segmentLength / 2, segmentLength);
    }

    /** Zeroes the stored audio only; the grain timing keeps running. */
    void clearAudio() noexcept
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
    }

    /** The length given to grain 1 at its next restart (grain 2 follows it); clamped
        to 16 .. bufferLength / 2 - 8 and made even. */
    void setSegmentLength (int samples) noexcept { segmentLength = clampLength (samples); }

    void process (float inL, float inR, float& outL, float& outR) noexcept
    {
        left[(size_t) writeIndex] = inL;
        right[(size_t) writeIndex] = inR;

        const float w1 = weight (grain1);
        const float w2 = weight (grain2);
        const size_t r1 = (size_t) ((grain1.start - grain1.position) & mask);
        const size_t r2 = (size_t) ((grain2.start - grain2.position) & mask);
        outL = w1 * left[r1] + w2 * left[r2];
        outR = w1 * right[r1] + w2 * right[r2];

        ++grain1.position;
        ++grain2.position;
        handleRestarts (writeIndex);
        writeIndex = (writeIndex + 1) & mask;
    }

    /** Advances the grain timing and write position exactly as numSamples calls of
        process() would (the stored audio is not touched). Used while the Abyss idles
        so that the grains are where they would have been when sound comes back. */
    void skip (long long numSamples) noexcept
    {
        while (numSamples > 0)
        {
            // Jump straight to the next restart of either grain (or to the end).
            const long long toEvent = std::min (grain1.length - grain1.position,
                                                grain2.length - grain2.position);
            const int step = (int) std::min (numSamples, toEvent);
            const int lastWrite = (writeIndex + step - 1) & mask;
            grain1.position += step;
            grain2.position += step;
            handleRestarts (lastWrite);
            writeIndex = (writeIndex + step) & mask;
            numSamples -= step;
        }
    }

    int getSegmentLength() const noexcept { return segmentLength; }
    int getBufferLength() const noexcept { return mask + 1; }
    int getMaxSegmentLength() const noexcept { return std::max (16, ((mask + 1) / 2 - 8) & ~1); }

    struct Grain
    {
        int start = 0;     // write position at the restart; the grain reads start - position
        int position = 0;  // samples since the restart
        int length = 16;
        float phasePerSample = 268435456.0f; // 2^32 / length: the window phase step
    };

    const Grain& getGrain1() const noexcept { return grain1; }
    const Grain& getGrain2() const noexcept { return grain2; }

    float* leftData() noexcept { return left.data(); }
    float* rightData() noexcept { return right.data(); }

private:
    int clampLength (int samples) const noexcept
    {
        const int limit = getMaxSegmentLength();
        const int n = samples < 16 ? 16 : std::min (samples, limit);
        return n & ~1;
    }

    static Grain makeGrain (int start, int position, int length) noexcept
    {
        return { start, position, length, (float) (4294967296.0 / (double) length) };
    }

    float weight (const Grain& g) const noexcept
    {
        // 0.5 - 0.5 cos (2 pi p / n), with p / n as a fixed-point phase.
        const auto phase = (uint32_t) (int64_t) ((float) g.position * g.phasePerSample);
        return 0.5f - 0.5f * sine.cosPhase (phase);
    }

    void handleRestarts (int currentWrite) noexcept
    {
        if (grain1.position >= grain1.length)
        {
            grain1 = makeGrain (currentWrite, 0, segmentLength);

            // Re-time grain 2 to exactly half the (possibly new) length behind grain 1,
            // keeping the sample it reads next: start - position stays the same.
            const int half = segmentLength / 2;
            grain2 = makeGrain ((grain2.start + (half - grain2.position)) & mask, half, segmentLength);
        }

        if (grain2.position >= grain2.length)
            grain2 = makeGrain (currentWrite, 0, grain1.length);
    }

    const SineTable& sine = SineTable::get();
    std::vector<float> left, right;
    int mask = 0;
    int writeIndex = 0;
    int segmentLength = 16;
    Grain grain1, grain2;
};

} // namespace velunde
