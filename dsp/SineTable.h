#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "VectorPath.h"

namespace velunde
{

/** Sine and cosine of a 32-bit fixed-point phase (one full turn = 2^32), read from a
    4096-point table with linear interpolation.

    Why a table: the Abyss needs fourteen sines/cosines per stereo sample (eight LFOs,
    two grain windows, two pitch-shifter windows and their partners), which with
    std::sin would cost more than the rest of the effect. Linear interpolation over
    4096 points is off by at most (2*pi/4096)^2 / 8 = 2.9e-7 plus float rounding, far
    inside the 1e-5 we allow against the exact formula.

    Why a fixed-point phase: it wraps by itself, never loses resolution however long
    it runs, and advancing it by n steps at once (phase += n * increment) gives
    bit-for-bit the same phase as n single steps, which the idle fast path relies on.
*/
class SineTable
{
public:
    static constexpr int bits = 12;
    static constexpr int size = 1 << bits;

    /** The process-wide table, built on first use (call it once off the audio thread). */
    static const SineTable& get()
    {
        static const SineTable table;
        return table;
    }

    /** sin (2 pi phase / 2^32) */
    float sinPhase (uint32_t phase) const noexcept
    {
        const uint32_t index = phase >> (32 - bits);
        const float frac = (float) (phase & fracMask) * fracScale;
        const float a = values[index];
        const float b = values[index + 1];
        return a + frac * (b - a);
    }

    /** cos (2 pi phase / 2^32) */
    float cosPhase (uint32_t phase) const noexcept { return sinPhase (phase + quarterTurn); }

    /** A phase in turns (0..1) as fixed point; values outside wrap. */
    static uint32_t phaseFromTurns (double turns) noexcept
    {
        const double wrapped = turns - std::floor (turns);
        return (uint32_t) (uint64_t) std::llround (wrapped * 4294967296.0);
    }

    static constexpr uint32_t quarterTurn = 0x40000000u;
    static constexpr uint32_t halfTurn = 0x80000000u;

    static constexpr uint32_t fracMask = (1u << (32 - bits)) - 1u;
    static constexpr float fracScale = 1.0f / (float) (1u << (32 - bits));

    /** The size + 1 table values, for vector readers that do sinPhase's steps lane by lane. */
    const float* data() const noexcept { return values.data(); }

   #if VELUNDE_SIMD128
    /** sinPhase of four phases, lane by lane the same operations. */
    [[gnu::always_inline]] static __m128 sinPhase4 (const float* table, __m128i phase) noexcept
    {
        alignas (16) int32_t index[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (index), _mm_srli_epi32 (phase, 32 - bits));

        const auto frac = _mm_mul_ps (_mm_cvtepi32_ps (_mm_and_si128 (phase, _mm_set1_epi32 ((int) fracMask))),
                                      _mm_set1_ps (fracScale));
        const auto a = _mm_setr_ps (table[index[0]], table[index[1]], table[index[2]], table[index[3]]);
        const auto b = _mm_setr_ps (table[index[0] + 1], table[index[1] + 1], table[index[2] + 1], table[index[3] + 1]);
        return _mm_add_ps (a, _mm_mul_ps (frac, _mm_sub_ps (b, a)));
    }
   #endif

private:
    SineTable()
    {
        // Built so that the second half is the exact negative of the first: two Hann
        // windows half a turn apart then sum to one up to float rounding.
        constexpr double twoPi = 6.283185307179586476925286766559;
        for (int i = 0; i < size / 2; ++i)
        {
            values[(size_t) i] = (float) std::sin (twoPi * i / size);
            values[(size_t) (i + size / 2)] = -values[(size_t) i];
        }
        values[size] = values[0];
    }

    std::array<float, size + 1> values {};
};

} // namespace velunde
