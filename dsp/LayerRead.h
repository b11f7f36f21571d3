#pragma once

// How a voice reads a layer: the looped, crossfaded cubic read of a source, and its mix
// over a chunk in three forms: plain scalar code (the reference), four samples at a time
// with SSE2, and eight at a time with AVX2 on processors that have it. The vector forms do
// the reference's operations lane by lane in the same order and round exactly like it.
// Only Voice.cpp and its tests include this.

#include "dsp/SampleView.h"
#include "dsp/VectorPath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace velunde::layers
{

    /** A layer's source as one chunk sees it: fixed step and loop for the chunk. */
    struct Layer
    {
        const float* left;
        const float* right;
        int length;
        int crossfade;
        double loopLength;
        double step;

        /** A layer without data, which nothing reads. */
        Layer() noexcept : left (nullptr), right (nullptr), length (0), crossfade (1), loopLength (0.0), step (0.0) {}

        Layer (const SampleView& data, double ratio, float hostRate) noexcept
            : left (data.left),
              right (data.right),
              length (data.length),
              crossfade (std::max (1, std::min (length / 4, (int) (data.rate * 0.15)))),
              loopLength ((double) (length - crossfade)),
              step (ratio * data.rate / (double) hostRate)
        {
        }

        /** The 4-point cubic, written once for a float and for vectors of positions (one
            lane each), so that every read path shares the very same operations. The result
            goes out through a reference: a 256-bit vector must not be passed by value
            outside AVX code, and inlined into it, it never is. */
        template <typename Value>
        [[gnu::always_inline]] static void cubicOf (const Value& ym1, const Value& y0, const Value& y1, const Value& y2,
                                                    const Value& f, Value& result) noexcept
        {
            const Value c1 = 0.5f * (y1 - ym1);
            const Value c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
            const Value c3 = 1.5f * (y0 - y1) + 0.5f * (y2 - ym1);
            result = ((c3 * f + c2) * f + c1) * f + y0;
        }

        /** cubicOf's very operations for the two channels of one set of positions, their
            steps alternating, the longest chain first: the processor then works on both
            chains at once instead of filling its queues with the one waiting on the other.
            The reference tests hold every path that uses it to cubicOf bit for bit. */
        template <typename Value>
        [[gnu::always_inline]] static void cubicOfBoth (const Value (&a)[4], const Value (&b)[4], const Value& f,
                                                        Value& resultA, Value& resultB) noexcept
        {
            const Value a3 = 1.5f * (a[1] - a[2]) + 0.5f * (a[3] - a[0]);
            const Value b3 = 1.5f * (b[1] - b[2]) + 0.5f * (b[3] - b[0]);
            const Value a2 = a[0] - 2.5f * a[1] + 2.0f * a[2] - 0.5f * a[3];
            const Value b2 = b[0] - 2.5f * b[1] + 2.0f * b[2] - 0.5f * b[3];
            Value ra = a3 * f + a2;
            Value rb = b3 * f + b2;
            const Value a1 = 0.5f * (a[2] - a[0]);
            const Value b1 = 0.5f * (b[2] - b[0]);
            ra = ra * f + a1;
            rb = rb * f + b1;
            resultA = ra * f + a[1];
            resultB = rb * f + b[1];
        }

        static float cubic (float ym1, float y0, float y1, float y2, float f) noexcept
        {
            float result;
            cubicOf (ym1, y0, y1, y2, f, result);
            return result;
        }

        void interpolate (double p, float& outL, float& outR) const noexcept
        {
            const auto i = (int) p;
            const auto f = (float) (p - (double) i);

            if (i >= 1 && i + 2 < length)
            {
                outL = cubic (left[i - 1], left[i], left[i + 1], left[i + 2], f);
                outR = cubic (right[i - 1], right[i], right[i + 1], right[i + 2], f);
                return;
            }

            const auto at = [this] (int k) { return std::clamp (k, 0, length - 1); };
            const int a = at (i - 1), b = at (i), c = at (i + 1), d = at (i + 2);
            outL = cubic (left[a], left[b], left[c], left[d], f);
            outR = cubic (right[a], right[b], right[c], right[d], f);
        }

        /** The looped read: an equal-power crossfade from the end into the beginning. */
        void read (double p, float& outL, float& outR) const noexcept
        {
            interpolate (p, outL, outR);

            const auto fadeStart = length - crossfade;
            if ((int) p < fadeStart)
                return;

            const auto t = std::clamp ((float) ((p - fadeStart) / crossfade), 0.0f, 1.0f);
            float headL, headR;
            interpolate (p - loopLength, headL, headR);
            const auto out = std::sqrt (1.0f - t), in = std::sqrt (t);
            outL = outL * out + headL * in;
            outR = outR * out + headR * in;
        }

        double advance (double p) const noexcept
        {
            p += step;
            if (p >= length)
                p -= loopLength;
            return p < length ? p : wrapFar (p);
        }

        /** A position more than a loop past the end (a tiny source played high at a low host
            rate steps over many loops at once) taken back into the loop with one remainder,
            at a cost that does not grow with the step. */
        double wrapFar (double p) const noexcept
        {
            const auto loopStart = (double) crossfade;
            p = loopStart + std::fmod (p - loopStart, loopLength);
            return p < length ? p : p - loopLength;
        }

        /** Positions from here up to this bound need neither clamping nor the crossfade. */
        double plainEnd() const noexcept
        {
            return (double) std::min (length - crossfade, length - 2);
        }

       #if VELUNDE_SIMD128
        /** Whole parts (into index) and fractions of four positions, two lanes of doubles
            at a time; the same conversions as (int) p and (float) (p - i) one by one. The
            whole parts are widened to 64 bits, ready to address with. */
        static __m128 split4 (const double* p, std::int64_t* index) noexcept
        {
            const auto a = _mm_loadu_pd (p), b = _mm_loadu_pd (p + 2);
            const auto ia = _mm_cvttpd_epi32 (a), ib = _mm_cvttpd_epi32 (b);
            // Positions here are never negative, so zeros make the upper halves.
            _mm_store_si128 (reinterpret_cast<__m128i*> (index), _mm_unpacklo_epi32 (ia, _mm_setzero_si128()));
            _mm_store_si128 (reinterpret_cast<__m128i*> (index + 2), _mm_unpacklo_epi32 (ib, _mm_setzero_si128()));
            return _mm_movelh_ps (_mm_cvtpd_ps (_mm_sub_pd (a, _mm_cvtepi32_pd (ia))),
                                  _mm_cvtpd_ps (_mm_sub_pd (b, _mm_cvtepi32_pd (ib))));
        }

        /** Whether each of four positions is at least 1 and below the plain end, so that
            its read needs neither clamping nor the crossfade. A loop wrap between them
            does not matter: every lane reads from its own position. */
        static bool plain4 (const double* p, __m128d low, __m128d end) noexcept
        {
            const auto a = _mm_loadu_pd (p), b = _mm_loadu_pd (p + 2);
            const auto inA = _mm_and_pd (_mm_cmpge_pd (a, low), _mm_cmplt_pd (a, end));
            const auto inB = _mm_and_pd (_mm_cmpge_pd (b, low), _mm_cmplt_pd (b, end));
            return _mm_movemask_pd (_mm_and_pd (inA, inB)) == 3;
        }

        /** The cubic of four neighbouring positions at once, one lane per position. */
        static __m128 cubic4 (const float* channel, const std::int64_t* index, __m128 f) noexcept
        {
            __m128 ym1 = _mm_loadu_ps (channel + index[0] - 1);
            __m128 y0  = _mm_loadu_ps (channel + index[1] - 1);
            __m128 y1  = _mm_loadu_ps (channel + index[2] - 1);
            __m128 y2  = _mm_loadu_ps (channel + index[3] - 1);
            _MM_TRANSPOSE4_PS (ym1, y0, y1, y2);

            __m128 result;
            cubicOf (ym1, y0, y1, y2, f, result);
            return result;
        }
       #endif
    };


   #if VELUNDE_SIMD128
    /** The gains of four samples with the fade-in applied, stepping the fade as one by one.
        Once the fade is complete, gain * 1 is the gain itself, so the gains load directly. */
    inline __m128 fourGains (const float* gains, float& fade, float fadeStep) noexcept
    {
        if (fade >= 1.0f)
            return _mm_loadu_ps (gains);

        float g[4];
        for (auto& value : g)
        {
            value = *gains++ * fade;
            fade = std::min (fade + fadeStep, 1.0f);
        }
        return _mm_setr_ps (g[0], g[1], g[2], g[3]);
    }
   #endif

   #if VELUNDE_AVX2
    /** fourGains for eight samples. */
    VELUNDE_AVX2_FUNCTION inline __m256 eightGains (const float* gains, float& fade, float fadeStep) noexcept
    {
        const auto first = fourGains (gains, fade, fadeStep);
        const auto second = fourGains (gains + 4, fade, fadeStep);
        return _mm256_set_m128 (second, first);
    }

    /** The four taps around positions k and k + 4, one in each 128-bit half. */
    VELUNDE_AVX2_FUNCTION inline __m256 tapRow (const float* channel, const std::int64_t* index, int k) noexcept
    {
        return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (channel + index[k] - 1)),
                                     _mm_loadu_ps (channel + index[k + 4] - 1), 1);
    }

    /** The taps of Layer::cubic4 for eight positions: each 128-bit half is transposed on
        its own, so lane k of the low half is position k and lane k of the high half
        position k + 4. */
    VELUNDE_AVX2_FUNCTION inline void taps8 (const float* channel, const std::int64_t* index, __m256 (&tap)[4]) noexcept
    {
        const auto r0 = tapRow (channel, index, 0), r1 = tapRow (channel, index, 1);
        const auto r2 = tapRow (channel, index, 2), r3 = tapRow (channel, index, 3);
        const auto t0 = _mm256_unpacklo_ps (r0, r1), t1 = _mm256_unpackhi_ps (r0, r1);
        const auto t2 = _mm256_unpacklo_ps (r2, r3), t3 = _mm256_unpackhi_ps (r2, r3);
        tap[0] = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0));
        tap[1] = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2));
        tap[2] = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0));
        tap[3] = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2));
    }

    /** Eight positions: their whole parts as 64-bit indices and their fractions, and
        whether all eight reads are plain (see Layer::plain4). */
    struct EightPositions
    {
        alignas (32) std::int64_t index[8];
        __m256 fraction;

        VELUNDE_AVX2_FUNCTION static bool plain (const double* p, double plainEnd) noexcept
        {
            const auto low = _mm256_set1_pd (1.0), end = _mm256_set1_pd (plainEnd);
            const auto a = _mm256_loadu_pd (p), b = _mm256_loadu_pd (p + 4);
            const auto inA = _mm256_and_pd (_mm256_cmp_pd (a, low, _CMP_GE_OQ), _mm256_cmp_pd (a, end, _CMP_LT_OQ));
            const auto inB = _mm256_and_pd (_mm256_cmp_pd (b, low, _CMP_GE_OQ), _mm256_cmp_pd (b, end, _CMP_LT_OQ));
            return _mm256_movemask_pd (_mm256_and_pd (inA, inB)) == 15;
        }

        VELUNDE_AVX2_FUNCTION void from (const double* p) noexcept
        {
            from (_mm256_loadu_pd (p), _mm256_loadu_pd (p + 4));
        }

        VELUNDE_AVX2_FUNCTION void from (__m256d a, __m256d b) noexcept
        {
            const auto wholeLow = _mm256_cvttpd_epi32 (a), wholeHigh = _mm256_cvttpd_epi32 (b);
            _mm256_store_si256 (reinterpret_cast<__m256i*> (index), _mm256_cvtepi32_epi64 (wholeLow));
            _mm256_store_si256 (reinterpret_cast<__m256i*> (index + 4), _mm256_cvtepi32_epi64 (wholeHigh));
            fraction = fractionsOf (a, b, wholeLow, wholeHigh);
        }

        /** (float) (p - i) of eight positions, given their whole parts. */
        VELUNDE_AVX2_FUNCTION static __m256 fractionsOf (__m256d a, __m256d b, __m128i wholeLow, __m128i wholeHigh) noexcept
        {
            return _mm256_set_m128 (_mm256_cvtpd_ps (_mm256_sub_pd (b, _mm256_cvtepi32_pd (wholeHigh))),
                                    _mm256_cvtpd_ps (_mm256_sub_pd (a, _mm256_cvtepi32_pd (wholeLow))));
        }

        /** A group of a strided read, its taps loaded read by read. */
        VELUNDE_AVX2_FUNCTION void taps (const float* channel, __m256 (&tap)[4]) const noexcept
        {
            taps8 (channel, index, tap);
        }

        /** Where the group's data starts, for asking ahead of it. */
        std::int64_t first() const noexcept { return index[7]; }
    };

    /** The taps of eight reads whose positions lie close together, fetched from one
        window of neighbouring samples by permutes instead of sixteen loads and a
        transpose. The window starts at the first read's ym1; tap t of read k is the
        window's sample offset[t] in lane k. A window of sixteen samples is two
        registers: upper[t] picks the second where the offset reaches it. */
    template <int width>
    struct TapWindow
    {
        static_assert (width == 8 || width == 16, "one or two registers");

        std::int64_t start;
        __m256i offset[4];
        __m256 upper[4];
        __m256 fraction;

        /** Strides below this fit: the last of eight reads lies less than 7 * stride + 1
            samples past the first, and its four taps must end inside the window. Half a
            sample of margin keeps the rounding of the bound itself out of the question. */
        static constexpr double strideLimit = (width - 4.5) / 7.0;

        VELUNDE_AVX2_FUNCTION void from (__m256d a, __m256d b) noexcept
        {
            const auto wholeLow = _mm256_cvttpd_epi32 (a), wholeHigh = _mm256_cvttpd_epi32 (b);
            fraction = EightPositions::fractionsOf (a, b, wholeLow, wholeHigh);
            const auto first = _mm_cvtsi128_si32 (wholeLow);
            start = (std::int64_t) first - 1;
            const auto whole = _mm256_set_m128i (wholeHigh, wholeLow);
            const auto fromFirst = _mm256_sub_epi32 (whole, _mm256_set1_epi32 (first));

            for (int t = 0; t < 4; ++t)
            {
                offset[t] = _mm256_add_epi32 (fromFirst, _mm256_set1_epi32 (t));
                if constexpr (width == 16)
                    upper[t] = _mm256_castsi256_ps (_mm256_slli_epi32 (offset[t], 28));
            }
        }

        VELUNDE_AVX2_FUNCTION void taps (const float* channel, __m256 (&tap)[4]) const noexcept
        {
            const auto* at = channel + start;
            const auto low = _mm256_loadu_ps (at);
            __m256 high = low;
            if constexpr (width == 16)
                high = _mm256_loadu_ps (at + 8);

            for (int t = 0; t < 4; ++t)
            {
                tap[t] = _mm256_permutevar8x32_ps (low, offset[t]);
                if constexpr (width == 16)
                    tap[t] = _mm256_blendv_ps (tap[t], _mm256_permutevar8x32_ps (high, offset[t]), upper[t]);
            }
        }

        std::int64_t first() const noexcept { return start; }
    };

    /** out[0..8) += gain * value. */
    VELUNDE_AVX2_FUNCTION inline void addEight (float* out, __m256 gain, __m256 value) noexcept
    {
        _mm256_storeu_ps (out, _mm256_add_ps (_mm256_loadu_ps (out), _mm256_mul_ps (gain, value)));
    }

    /** Eight stereo reads from their taps, times the gains, added into both channels. */
    VELUNDE_AVX2_FUNCTION inline void addBoth (float* outL, float* outR, __m256 gain, const __m256 (&tapsL)[4],
                                               const __m256 (&tapsR)[4], __m256 fraction) noexcept
    {
        __m256 valueL, valueR;
        Layer::cubicOfBoth (tapsL, tapsR, fraction, valueL, valueR);
        addEight (outL, gain, valueL);
        addEight (outR, gain, valueR);
    }
   #endif

    /** The positions of a layer's next count reads from p on, each one advance() after
        the one before, and the position after them: count + 1 values. */
    inline void trace (const Layer& source, double p, double* positions, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            positions[i] = p;
            p = source.advance (p);
        }
        positions[count] = p;
    }

    inline std::uint64_t bitsOf (double x) noexcept
    {
        std::uint64_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        return bits;
    }

    inline double doubleOf (std::uint64_t bits) noexcept
    {
        double x;
        std::memcpy (&x, &bits, sizeof x);
        return x;
    }

    /** The chain of additions trace() runs, in closed form where that gives its very
        values. Every double in one binade is a multiple of the same ulp, so a rounded
        p + step adds the same multiple d of it each time, unless step lies exactly halfway
        between two multiples (then the rounding alternates). While no position reaches the
        wrap or the next binade, the count + 1 positions are therefore p + i * d, each one
        exact, and so is every sum of them. Returns d, or 0 where this does not hold. */
    inline double evenStride (const Layer& source, double p, int count) noexcept
    {
        if (! (p >= 1.0 && p < (double) source.length))
            return 0.0;

        // The binade's power of two, [top / 2, top), and its ulp, from p's exponent field.
        const auto exponent = bitsOf (p) & 0x7ff0000000000000ull;
        const auto top = doubleOf (exponent + (1ull << 52));
        const auto ulp = doubleOf (exponent - (52ull << 52));
        const auto next = p + source.step;

        if (! (source.step >= ulp && next < top))
            return 0.0;

        const auto d = next - p;                             // exact: both in one binade
        const auto last = p + (double) count * d;

        if (std::abs (source.step - d) == 0.5 * ulp || last >= top || last >= (double) source.length)
            return 0.0;

        return d;
    }

    /** Writes the count + 1 positions p + i * d of a stride evenStride() gave. */
    inline void fillEvenly (double p, double d, double* positions, int count) noexcept
    {
        for (int i = 0; i <= count; ++i)
            positions[i] = p + (double) i * d;
    }

    /** trace() by evenStride() where it holds; returns false, writing nothing, elsewhere. */
    inline bool traceEvenly (const Layer& source, double p, double* positions, int count) noexcept
    {
        const auto d = evenStride (source, p, count);
        if (d <= 0.0)
            return false;

        fillEvenly (p, d, positions, count);
        return true;
    }

    /** trace() for two layers at once: the chains of additions run side by side, so
        neither waits on the other's. */
    inline void trace (const Layer& a, double pa, double* positionsA,
                       const Layer& b, double pb, double* positionsB, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            positionsA[i] = pa;
            positionsB[i] = pb;
            pa = a.advance (pa);
            pb = b.advance (pb);
        }
        positionsA[count] = pa;
        positionsB[count] = pb;
    }

    /** Whether every read of a chunk whose positions are p + i * d (see evenStride) is plain. */
    inline bool plainThroughout (const Layer& source, double p, double d, int count) noexcept
    {
        return p >= 1.0 && p + (double) (count - 1) * d < source.plainEnd();
    }

    /** A layer's own read over a chunk: the gains times the fade-in, added into its two
        work channels. The positions were traced beforehand, or, with a stride, are
        start + i * stride (see evenStride) with every read plain. The fade is passed by
        value and returned, so the compiler keeps it in a register instead of reloading it
        after every float store. */
    struct LayerMix
    {
        const Layer& source;
        const double* positions;
        double start;
        double stride;
        const float* gains;
        int count;
        float fadeStep;
        float* outL;
        float* outR;

        float run (float fade, [[maybe_unused]] VectorPath path) const noexcept
        {
           #if VELUNDE_AVX2
            if (path == VectorPath::avx2)
                return stride > 0.0 ? runAvx2Even (fade) : runAvx2 (fade);
           #endif
           #if VELUNDE_SIMD128
            if (path != VectorPath::scalar)
                return runSse2 (fade, 0);
           #endif
            return runScalar (fade, 0);
        }

        /** The reference: one sample at a time from sample i on. */
        float runScalar (float fade, int i) const noexcept
        {
            for (; i < count; ++i)
                mixOne (fade, i);
            return fade;
        }

       #if VELUNDE_SIMD128
        /** Four samples at a time from sample i on where all four reads are plain, one at a
            time elsewhere. */
        float runSse2 (float fade, int i) const noexcept
        {
            const auto low = _mm_set1_pd (1.0), end = _mm_set1_pd (source.plainEnd());

            while (i + 4 <= count)
            {
                if (! Layer::plain4 (positions + i, low, end))
                {
                    mixOne (fade, i++);
                    continue;
                }

                alignas (16) std::int64_t index[4];
                const auto f = Layer::split4 (positions + i, index);
                const auto gv = fourGains (gains + i, fade, fadeStep);
                _mm_storeu_ps (outL + i, _mm_add_ps (_mm_loadu_ps (outL + i), _mm_mul_ps (gv, Layer::cubic4 (source.left, index, f))));
                _mm_storeu_ps (outR + i, _mm_add_ps (_mm_loadu_ps (outR + i), _mm_mul_ps (gv, Layer::cubic4 (source.right, index, f))));
                i += 4;
            }

            return runScalar (fade, i);
        }
       #endif

       #if VELUNDE_AVX2
        /** runSse2 eight samples at a time; the rest of the chunk goes on four at a time. */
        VELUNDE_AVX2_FUNCTION float runAvx2 (float fade) const noexcept
        {
            const auto plainEnd = source.plainEnd();
            int i = 0;

            while (i + 8 <= count)
            {
                if (! EightPositions::plain (positions + i, plainEnd))
                {
                    mixOne (fade, i++);
                    continue;
                }

                EightPositions at;
                at.from (positions + i);
                const auto gv = eightGains (gains + i, fade, fadeStep);
                __m256 tapsL[4], tapsR[4];
                taps8 (source.left, at.index, tapsL);
                taps8 (source.right, at.index, tapsR);
                addBoth (outL + i, outR + i, gv, tapsL, tapsR, at.fraction);
                i += 8;
            }

            return runSse2 (fade, i);
        }

        /** runAvx2 for a chunk with a stride: the positions step on in registers, every sum
            exact, and no block of eight needs checking. With a small stride the taps come
            from a window (see TapWindow). */
        VELUNDE_AVX2_FUNCTION float runAvx2Even (float fade) const noexcept
        {
            // The window reads up to fifteen samples past a read's ym1: the crossfade, which
            // no plain read enters, keeps that inside the source.
            if (source.crossfade >= 16)
            {
                if (stride < TapWindow<8>::strideLimit)
                    return runAvx2Strided<TapWindow<8>> (fade);
                if (stride < TapWindow<16>::strideLimit)
                    return runAvx2Strided<TapWindow<16>> (fade);
            }

            return runAvx2Strided<EightPositions> (fade);
        }

        /** The strided loop, with the way a group of eight reads finds its taps. */
        template <typename Group>
        VELUNDE_AVX2_FUNCTION float runAvx2Strided (float fade) const noexcept
        {
            const auto d = _mm256_set1_pd (stride), first = _mm256_set1_pd (start);
            auto low = _mm256_add_pd (first, _mm256_mul_pd (_mm256_setr_pd (0.0, 1.0, 2.0, 3.0), d));
            auto high = _mm256_add_pd (first, _mm256_mul_pd (_mm256_setr_pd (4.0, 5.0, 6.0, 7.0), d));
            const auto eight = _mm256_set1_pd (8.0 * stride);
            // The sources are far larger than the caches, and sixteen voices' streams are more
            // than the hardware prefetcher follows: each group of eight reads asks for the
            // data of the group eight further on.
            const auto ahead = (std::int64_t) (64.0 * stride) + 32;

            // Locals, not members: the float stores could otherwise change them.
            const float* const left = source.left;
            const float* const right = source.right;
            float* const intoL = outL;
            float* const intoR = outR;
            int i = 0;

            for (; i + 8 <= count; i += 8)
            {
                Group group;
                group.from (low, high);
                _mm_prefetch ((const char*) (left + group.first() + ahead), _MM_HINT_T0);
                _mm_prefetch ((const char*) (right + group.first() + ahead), _MM_HINT_T0);
                const auto gv = eightGains (gains + i, fade, fadeStep);
                __m256 tapsL[4], tapsR[4];
                group.taps (left, tapsL);
                group.taps (right, tapsR);
                addBoth (intoL + i, intoR + i, gv, tapsL, tapsR, group.fraction);
                low = _mm256_add_pd (low, eight);
                high = _mm256_add_pd (high, eight);
            }

            return runRest (fade, i);
        }

        /** The last samples of a chunk with a stride, one at a time. */
        float runRest (float fade, int i) const noexcept
        {
            for (; i < count; ++i)
                mixAt (fade, i, start + (double) i * stride);

            return fade;
        }
       #endif

        void mixOne (float& fade, int i) const noexcept
        {
            mixAt (fade, i, positions[i]);
        }

        void mixAt (float& fade, int i, double p) const noexcept
        {
            float l, r;
            source.read (p, l, r);
            const auto g = gains[i] * fade;
            fade = std::min (fade + fadeStep, 1.0f);
            outL[i] += g * l;
            outR[i] += g * r;
        }
    };

} // namespace velunde::layers
