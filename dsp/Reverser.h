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
        restart();
    }

    /** Restarts both grains with the current segment length from the start of the buffer,
        leaving the stored audio to an owner that clears it in pieces. */
    void restart() noexcept
    {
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
        readOne (0, outL, outR);

        ++grain1.position;
        ++grain2.position;
        handleRestarts (writeIndex);
        writeIndex = (writeIndex + 1) & mask;
    }

    /** process() over n samples, the same values bit for bit. Between two grain restarts
        the inputs are stored first and then read four at a time: a grain reads backwards
        from a sample written no later than the one it plays, and never reaches far enough
        back to meet a later write, so no read sees a value stored out of turn. */
    void processBlock (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
    {
        for (int done = 0; done < n;)
        {
            const int stretch = std::min ({ n - done, grain1.length - grain1.position, grain2.length - grain2.position });

            for (int k = 0; k < stretch; ++k)
            {
                const auto at = (size_t) ((writeIndex + k) & mask);
                left[at] = inL[done + k];
                right[at] = inR[done + k];
            }

            readStretch (outL + done, outR + done, stretch);

            grain1.position += stretch;
            grain2.position += stretch;
            handleRestarts ((writeIndex + stretch - 1) & mask);
            writeIndex = (writeIndex + stretch) & mask;
            done += stretch;
        }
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

    /** The grain's window k samples on: 0.5 - 0.5 cos (2 pi p / n), with p / n as a
        fixed-point phase. */
    float weight (const Grain& g, int k) const noexcept
    {
        const auto phase = (uint32_t) (int64_t) ((float) (g.position + k) * g.phasePerSample);
        return 0.5f - 0.5f * sine.cosPhase (phase);
    }

    /** The output k samples on, before either grain restarts. */
    void readOne (int k, float& outL, float& outR) const noexcept
    {
        const float w1 = weight (grain1, k);
        const float w2 = weight (grain2, k);
        const size_t r1 = (size_t) ((grain1.start - grain1.position - k) & mask);
        const size_t r2 = (size_t) ((grain2.start - grain2.position - k) & mask);
        outL = w1 * left[r1] + w2 * left[r2];
        outR = w1 * right[r1] + w2 * right[r2];
    }

    void readStretch (float* outL, float* outR, int count) const noexcept
    {
        int k = 0;
       #if VELUNDE_SIMD128
        for (; k + 4 <= count; k += 4)
        {
            const auto w1 = weight4 (grain1, k), w2 = weight4 (grain2, k);
            const int r1 = grain1.start - grain1.position - k, r2 = grain2.start - grain2.position - k;
            _mm_storeu_ps (outL + k, _mm_add_ps (_mm_mul_ps (w1, backwards4 (left.data(), r1)), _mm_mul_ps (w2, backwards4 (left.data(), r2))));
            _mm_storeu_ps (outR + k, _mm_add_ps (_mm_mul_ps (w1, backwards4 (right.data(), r1)), _mm_mul_ps (w2, backwards4 (right.data(), r2))));
        }
       #endif
        for (; k < count; ++k)
            readOne (k, outL[k], outR[k]);
    }

   #if VELUNDE_SIMD128
    /** weight() of the four samples from k on, lane by lane. */
    __m128 weight4 (const Grain& g, int k) const noexcept
    {
        const auto position = _mm_add_epi32 (_mm_set1_epi32 (g.position + k), _mm_setr_epi32 (0, 1, 2, 3));
        const auto x = _mm_mul_ps (_mm_cvtepi32_ps (position), _mm_set1_ps (g.phasePerSample));

        // (uint32_t) (int64_t) x, for 0 <= x < 2^32: a lane from 2^31 on converts with 2^31
        // taken off (exactly, as such a float is a whole multiple of 256) and put back.
        const auto twoTo31 = _mm_set1_ps (2147483648.0f);
        const auto high = _mm_cmpge_ps (x, twoTo31);
        const auto low31 = _mm_cvttps_epi32 (_mm_sub_ps (x, _mm_and_ps (high, twoTo31)));
        const auto phase = _mm_xor_si128 (low31, _mm_and_si128 (_mm_castps_si128 (high), _mm_set1_epi32 (INT32_MIN)));

        const auto cosine = SineTable::sinPhase4 (sine.data(), _mm_add_epi32 (phase, _mm_set1_epi32 ((int) SineTable::quarterTurn)));
        return _mm_sub_ps (_mm_set1_ps (0.5f), _mm_mul_ps (_mm_set1_ps (0.5f), cosine));
    }

    /** The values at newest, newest - 1, newest - 2 and newest - 3 (wrapped into the buffer). */
    __m128 backwards4 (const float* data, int newest) const noexcept
    {
        const int first = (newest - 3) & mask;
        if (first + 3 <= mask)
            return _mm_shuffle_ps (_mm_loadu_ps (data + first), _mm_loadu_ps (data + first), _MM_SHUFFLE (0, 1, 2, 3));

        return _mm_setr_ps (data[newest & mask], data[(newest - 1) & mask], data[(newest - 2) & mask], data[(newest - 3) & mask]);
    }
   #endif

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
