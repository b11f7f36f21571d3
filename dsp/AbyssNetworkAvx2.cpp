// The Abyss network's pass over a run with its eight lines as one AVX2 vector, on processors
// that have it. The lines' modulated reads are taken ahead for the whole run, eight samples of
// one line at a time: their positions move on by one a sample, so two loads mostly fetch
// them, where the sample-by-sample form needs a gather per sample. Every lane does
// processSample's operations in the same order, so the output is the same bit for bit.

#include "AbyssAwakeRun.h"

#if VELUNDE_AVX2

namespace velunde
{

namespace
{
    /** sinPhase of eight phases, lane by lane the same operations, given their table values. */
    VELUNDE_AVX2_FUNCTION inline __m256 interpolate (__m256i phase, __m256 a, __m256 b) noexcept
    {
        const auto frac = _mm256_mul_ps (_mm256_cvtepi32_ps (_mm256_and_si256 (phase, _mm256_set1_epi32 ((int) SineTable::fracMask))),
                                         _mm256_set1_ps (SineTable::fracScale));
        return _mm256_add_ps (a, _mm256_mul_ps (frac, _mm256_sub_ps (b, a)));
    }

    VELUNDE_AVX2_FUNCTION inline __m256 sinPhase8 (const float* table, __m256i phase) noexcept
    {
        const auto index = _mm256_srli_epi32 (phase, 32 - SineTable::bits);
        return interpolate (phase, _mm256_i32gather_ps (table, index, 4), _mm256_i32gather_ps (table + 1, index, 4));
    }

    /** sinPhase8 of eight phases of one slow oscillator, a sample apart: they mostly fall
        between the same two table values, which are then read once. */
    VELUNDE_AVX2_FUNCTION inline __m256 sinPhase8Along (const float* table, __m256i phase) noexcept
    {
        const auto index = _mm256_srli_epi32 (phase, 32 - SineTable::bits);
        const int first = _mm256_cvtsi256_si32 (index);
        if (__builtin_expect (_mm256_movemask_epi8 (_mm256_cmpeq_epi32 (index, _mm256_set1_epi32 (first))) != -1, 0))
            return sinPhase8 (table, phase);

        return interpolate (phase, _mm256_set1_ps (table[first]), _mm256_set1_ps (table[first + 1]));
    }

    /** The interpolated reads of one line for eight consecutive samples, the first of which
        has its newest value at newest (before masking). Where the eight lie side by side in
        the buffer, as they do but for a change of the whole delay or the wrap, two loads
        fetch them. */
    VELUNDE_AVX2_FUNCTION inline __m256 readAlong8 (const float* line, int mask, int newest, __m256 delay) noexcept
    {
        const auto whole = _mm256_cvttps_epi32 (delay);
        const auto frac = _mm256_sub_ps (delay, _mm256_cvtepi32_ps (whole));
        const int firstWhole = _mm256_cvtsi256_si32 (whole);
        const int first = (newest - firstWhole) & mask;
        __m256 x0, x1;

        if (_mm256_movemask_epi8 (_mm256_cmpeq_epi32 (whole, _mm256_set1_epi32 (firstWhole))) == -1 && first >= 1 && first + 7 <= mask)
        {
            x0 = _mm256_loadu_ps (line + first);
            x1 = _mm256_loadu_ps (line + first - 1);
        }
        else
        {
            const auto at = _mm256_sub_epi32 (_mm256_add_epi32 (_mm256_set1_epi32 (newest), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7)), whole);
            const auto maskV = _mm256_set1_epi32 (mask);
            x0 = _mm256_i32gather_ps (line, _mm256_and_si256 (at, maskV), 4);
            x1 = _mm256_i32gather_ps (line, _mm256_and_si256 (_mm256_sub_epi32 (at, _mm256_set1_epi32 (1)), maskV), 4);
        }
        return _mm256_add_ps (x0, _mm256_mul_ps (frac, _mm256_sub_ps (x1, x0)));
    }

    /** What a read of the lines needs to know of them. */
    struct Lines
    {
        const float* data;
        const float* sine;
        int stride, mask;
        float depth;
    };

    /** One sample's modulated reads of the eight lines, gathered: the form for a size glide,
        which moves the lengths from sample to sample. */
    VELUNDE_AVX2_FUNCTION inline __m256 gatherReads (const Lines& lines, __m256i phase, __m256 length, int write) noexcept
    {
        const auto lfo = sinPhase8 (lines.sine, phase);
        const auto delay = _mm256_add_ps (length, _mm256_mul_ps (_mm256_add_ps (lfo, _mm256_set1_ps (1.0f)), _mm256_set1_ps (lines.depth)));

        const auto whole = _mm256_cvttps_epi32 (delay);
        const auto frac = _mm256_sub_ps (delay, _mm256_cvtepi32_ps (whole));
        const auto newest = _mm256_sub_epi32 (_mm256_set1_epi32 (write - 1), whole);
        const auto mask = _mm256_set1_epi32 (lines.mask);
        const auto start = _mm256_mullo_epi32 (_mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32 (lines.stride));
        const auto x0 = _mm256_i32gather_ps (lines.data, _mm256_add_epi32 (_mm256_and_si256 (newest, mask), start), 4);
        const auto x1 = _mm256_i32gather_ps (lines.data, _mm256_add_epi32 (_mm256_and_si256 (_mm256_sub_epi32 (newest, _mm256_set1_epi32 (1)), mask), start), 4);
        return _mm256_add_ps (x0, _mm256_mul_ps (frac, _mm256_sub_ps (x1, x0)));
    }

    /** Many instances' lines are more than the caches hold, and eight lines' streams (and
        those of every voice) more than the hardware prefetcher follows: a group of reads asks
        for a line's data a run further on, where it will be read and where written. */
    inline void prefetchAhead (const float* line, int position, float length, int mask) noexcept
    {
        constexpr int ahead = 64;
        _mm_prefetch ((const char*) (line + ((position + ahead - (int) length) & mask)), _MM_HINT_T0);
        _mm_prefetch ((const char*) (line + ((position + ahead) & mask)), _MM_HINT_T0);
    }

    /** Rows become columns: r[j] lane k <- r[k] lane j. */
    VELUNDE_AVX2_FUNCTION inline void transpose8 (__m256 (&r)[8]) noexcept
    {
        const auto t0 = _mm256_unpacklo_ps (r[0], r[1]), t1 = _mm256_unpackhi_ps (r[0], r[1]);
        const auto t2 = _mm256_unpacklo_ps (r[2], r[3]), t3 = _mm256_unpackhi_ps (r[2], r[3]);
        const auto t4 = _mm256_unpacklo_ps (r[4], r[5]), t5 = _mm256_unpackhi_ps (r[4], r[5]);
        const auto t6 = _mm256_unpacklo_ps (r[6], r[7]), t7 = _mm256_unpackhi_ps (r[6], r[7]);
        const auto u0 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0)), u1 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2));
        const auto u2 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0)), u3 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2));
        const auto u4 = _mm256_shuffle_ps (t4, t6, _MM_SHUFFLE (1, 0, 1, 0)), u5 = _mm256_shuffle_ps (t4, t6, _MM_SHUFFLE (3, 2, 3, 2));
        const auto u6 = _mm256_shuffle_ps (t5, t7, _MM_SHUFFLE (1, 0, 1, 0)), u7 = _mm256_shuffle_ps (t5, t7, _MM_SHUFFLE (3, 2, 3, 2));
        r[0] = _mm256_permute2f128_ps (u0, u4, 0x20); r[4] = _mm256_permute2f128_ps (u0, u4, 0x31);
        r[1] = _mm256_permute2f128_ps (u1, u5, 0x20); r[5] = _mm256_permute2f128_ps (u1, u5, 0x31);
        r[2] = _mm256_permute2f128_ps (u2, u6, 0x20); r[6] = _mm256_permute2f128_ps (u2, u6, 0x31);
        r[3] = _mm256_permute2f128_ps (u3, u7, 0x20); r[7] = _mm256_permute2f128_ps (u3, u7, 0x31);
    }
}

VELUNDE_AVX2_FUNCTION void Abyss::readNetworkAheadAvx2 (AwakeRun& run) const noexcept
{
    const float* const lines = network.data();
    const float* table = sine.data();
    const auto depth = _mm256_set1_ps (modulationDepth);
    const auto one = _mm256_set1_ps (1.0f);
    const auto steps = _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7);

    for (int i = 0; i < run.length; i += 8)
    {
        __m256 rows[numLines];
        for (size_t k = 0; k < (size_t) numLines; ++k)
        {
            const uint32_t step = lfoIncrement[k];
            const auto phase = _mm256_add_epi32 (_mm256_set1_epi32 ((int) (lfoPhase[k] + (uint32_t) i * step)),
                                                 _mm256_mullo_epi32 (steps, _mm256_set1_epi32 ((int) step)));
            const auto delay = _mm256_add_ps (_mm256_set1_ps (lineLength[k]),
                                              _mm256_mul_ps (_mm256_add_ps (sinPhase8Along (table, phase), one), depth));
            const float* line = lines + k * (size_t) lineBufferLength;
            rows[k] = readAlong8 (line, lineMask, lineWrite + i - 1, delay);
            prefetchAhead (line, lineWrite + i, lineLength[k], lineMask);
        }

        transpose8 (rows);
        for (int j = 0; j < 8; ++j)
            _mm256_store_ps (run.lineReads[i + j], rows[j]);
    }
}

VELUNDE_AVX2_FUNCTION void Abyss::runNetworkAvx2 (AwakeRun& run) noexcept
{
    const auto dampingC = _mm256_set1_ps (dampingCoefficient);
    const auto loudLevel = _mm256_set1_ps (2.0f * silenceThreshold);
    const auto magnitude = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));

    auto length = _mm256_loadu_ps (lineLength.data());
    auto gain = _mm256_loadu_ps (feedbackGain.data());
    auto damped = _mm256_loadu_ps (damping.data());
    auto phase = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (lfoPhase.data()));
    const auto increment = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (lfoIncrement.data()));
    const auto lengthStep = _mm256_loadu_ps (lineLengthStep.data());
    const auto gainStep = _mm256_loadu_ps (feedbackGainStep.data());
    const Lines lines { network.data(), sine.data(), lineBufferLength, lineMask, modulationDepth };

    // While the size glides, the line lengths move from sample to sample: the reads are then
    // taken as each sample comes.
    const bool gliding = reverbGlideRemaining > 0;
    if (! gliding)
        readNetworkAheadAvx2 (run);

    for (int i = 0; i < run.length; ++i)
    {
        if (reverbGlideRemaining > 0)
        {
            if (--reverbGlideRemaining <= 0)
            {
                finishReverbGlide();
                length = _mm256_loadu_ps (lineLength.data());
                gain = _mm256_loadu_ps (feedbackGain.data());
            }
            else
            {
                length = _mm256_add_ps (length, lengthStep);
                gain = _mm256_add_ps (gain, gainStep);
            }
        }

        const auto read = gliding ? gatherReads (lines, phase, length, lineWrite)
                                  : _mm256_load_ps (run.lineReads[i]);
        damped = _mm256_add_ps (damped, _mm256_mul_ps (_mm256_sub_ps (read, damped), dampingC));
        phase = _mm256_add_epi32 (phase, increment);

        const auto out = _mm256_mul_ps (damped, gain);
        _mm256_store_ps (run.lineOutputs[i], out);
        run.surelyLoud[i] = _mm256_movemask_ps (_mm256_cmp_ps (_mm256_and_ps (out, magnitude), loudLevel, _CMP_GT_OQ)) != 0;
        mixBack (run, i);
    }

    _mm256_storeu_ps (lineLength.data(), length);
    _mm256_storeu_ps (feedbackGain.data(), gain);
    _mm256_storeu_ps (damping.data(), damped);
    _mm256_storeu_si256 (reinterpret_cast<__m256i*> (lfoPhase.data()), phase);
}

} // namespace velunde

#endif
