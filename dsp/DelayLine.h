#pragma once

#include <algorithm>
#include <vector>

namespace velunde
{

/** Smallest power of two not below n (at least 1). */
inline int nextPowerOfTwo (int n) noexcept
{
    int p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

/** A power-of-two float ring buffer: every index wraps with a mask, memory is only
    allocated in allocate(), never while audio runs.

    Reads are measured from the newest sample: tap (0) is the sample pushed last,
    tap (1) the one before it, and so on.
*/
struct DelayLine
{
    std::vector<float> data;
    int mask = 0;
    int writeIndex = 0;

    void allocate (int minimumLength)
    {
        const int length = nextPowerOfTwo (std::max (2, minimumLength));
        data.assign ((size_t) length, 0.0f);
        mask = length - 1;
        writeIndex = 0;
    }

    void clear() noexcept { std::fill (data.begin(), data.end(), 0.0f); }
    int length() const noexcept { return mask + 1; }

    void push (float x) noexcept
    {
        data[(size_t) writeIndex] = x;
        writeIndex = (writeIndex + 1) & mask;
    }

    float tap (int samplesBack) const noexcept
    {
        return data[(size_t) ((writeIndex - 1 - samplesBack) & mask)];
    }

    /** Linear interpolation between tap (floor (delay)) and the sample before it; delay >= 0. */
    float tapLinear (float delay) const noexcept
    {
        return tapLinearFrom (writeIndex - 1, delay);
    }

    /** tapLinear as it was when the newest sample was the one at index newest (unmasked). */
    float tapLinearFrom (int newest, float delay) const noexcept
    {
        const int whole = (int) delay;
        const float frac = delay - (float) whole;
        const float a = data[(size_t) ((newest - whole) & mask)];
        const float b = data[(size_t) ((newest - whole - 1) & mask)];
        return a + frac * (b - a);
    }

    /** Moves the write position on as if numSamples values had been pushed (contents unchanged). */
    void skip (long long numSamples) noexcept
    {
        writeIndex = (int) (((long long) writeIndex + numSamples) & (long long) mask);
    }
};

} // namespace velunde
