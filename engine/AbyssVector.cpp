// The Abyss's awake block path: processSample's steps with the network's eight lines
// computed as two four-lane vectors, everything that only changes per block taken out of
// the sample loop, and the reverser, pre-delay and diffusers of a run of samples worked out
// ahead of it (their reads reach back further than the run). Every lane does the scalar operations
// in the same order, and sums keep their order, so the output is the same as
// processSample's bit for bit.

#include "Abyss.h"

#include <algorithm>
#include <cmath>

#if defined (__SSE2__)
 #include <emmintrin.h>
 #define VELUNDE_ABYSS_SSE 1
#endif

namespace velunde
{

int Abyss::awakeRunLength (int numSamples) const noexcept
{
    // The pre-delay and every diffuser must only read values written before the run.
    int run = std::min ({ numSamples, maxAwakeRun, (int) preDelaySamples });
    for (const auto& channel : diffusers)
        for (const auto& stage : channel)
            run = std::min (run, stage.delay);

    // Falling asleep needs sample-by-sample bookkeeping: near it, runs are single samples.
    const bool canFallAsleep = idleSkipEnabled && quietSamples + run > idleMemory;
    return canFallAsleep ? 1 : std::max (run, 1);
}

void Abyss::diffuseAhead (float* yL, float* yR, int n) noexcept
{
    // What tapLinear (preDelaySamples) will read after each of the next n pushes.
    const int whole = (int) preDelaySamples;
    const float frac = preDelaySamples - (float) whole;
    const auto readAhead = [n, whole, frac] (const DelayLine& line, float* y)
    {
        for (int i = 0; i < n; ++i)
        {
            const float a = line.data[(size_t) ((line.writeIndex + i - whole) & line.mask)];
            const float b = line.data[(size_t) ((line.writeIndex + i - whole - 1) & line.mask)];
            y[i] = a + frac * (b - a);
        }
    };
    readAhead (preDelayL, yL);
    readAhead (preDelayR, yR);

    for (auto& stage : diffusers[0])
        stage.processBlock (yL, n, diffuserGain);
    for (auto& stage : diffusers[1])
        stage.processBlock (yR, n, diffuserGain);
}

#if VELUNDE_ABYSS_SSE

namespace
{
    /** Two lanes of four: the network's eight lines. */
    struct Lanes
    {
        __m128 lo, hi;

        static Lanes load (const float* v) noexcept   { return { _mm_loadu_ps (v), _mm_loadu_ps (v + 4) }; }
        void store (float* v) const noexcept          { _mm_storeu_ps (v, lo); _mm_storeu_ps (v + 4, hi); }
    };

    struct PhaseLanes
    {
        __m128i lo, hi;

        static PhaseLanes load (const uint32_t* v) noexcept
        {
            return { _mm_loadu_si128 (reinterpret_cast<const __m128i*> (v)),
                     _mm_loadu_si128 (reinterpret_cast<const __m128i*> (v + 4)) };
        }

        void store (uint32_t* v) const noexcept
        {
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (v), lo);
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (v + 4), hi);
        }
    };

    /** The interpolated network read of four lines: x0 at write - 1 - whole, x1 one older. */
    inline __attribute__ ((always_inline)) __m128 readLines (const float* lines, int firstLine, int stride, int mask, int write, __m128 delay) noexcept
    {
        const auto whole = _mm_cvttps_epi32 (delay);
        const auto frac = _mm_sub_ps (delay, _mm_cvtepi32_ps (whole));
        const auto newest = _mm_sub_epi32 (_mm_set1_epi32 (write - 1), whole);
        const auto maskV = _mm_set1_epi32 (mask);

        alignas (16) int32_t i0[4], i1[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (i0), _mm_and_si128 (newest, maskV));
        _mm_store_si128 (reinterpret_cast<__m128i*> (i1), _mm_and_si128 (_mm_sub_epi32 (newest, _mm_set1_epi32 (1)), maskV));

        const float* l = lines + firstLine * stride;
        const auto x0 = _mm_setr_ps (l[i0[0]], l[stride + i0[1]], l[2 * stride + i0[2]], l[3 * stride + i0[3]]);
        const auto x1 = _mm_setr_ps (l[i1[0]], l[stride + i1[1]], l[2 * stride + i1[2]], l[3 * stride + i1[3]]);
        return _mm_add_ps (x0, _mm_mul_ps (frac, _mm_sub_ps (x1, x0)));
    }

    __m128 absolute (__m128 x) noexcept
    {
        return _mm_and_ps (x, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff)));
    }
}

int Abyss::processAwake (float* left, float* right, int numSamples) noexcept
{
    float* const lines = network.data();
    const int stride = lineBufferLength;
    const int mask = lineMask;
    const float* table = sine.data();
    const auto depth = _mm_set1_ps (modulationDepth);
    const auto dampingC = _mm_set1_ps (dampingCoefficient);
    const auto one = _mm_set1_ps (1.0f);

    // Any line output this far above the silence threshold makes the sample loud on its
    // own: its square alone exceeds the silence energy. Quieter samples are counted exactly.
    const auto surelyLoud = _mm_set1_ps (2.0f * silenceThreshold);

    auto length = Lanes::load (lineLength.data());
    auto gain = Lanes::load (feedbackGain.data());
    auto damped = Lanes::load (damping.data());
    auto phase = PhaseLanes::load (lfoPhase.data());
    const auto increment = PhaseLanes::load (lfoIncrement.data());
    const auto lengthStep = Lanes::load (lineLengthStep.data());
    const auto gainStep = Lanes::load (feedbackGainStep.data());

    // The output stage runs with its states in registers: the line writes are float stores
    // the compiler must otherwise assume could change the members.
    auto after = AbyssOutput::Lanes::load (output);

    // The reverser's output and the diffused pre-delay output of a run of samples are
    // worked out ahead of it.
    float reversedL[maxAwakeRun], reversedR[maxAwakeRun];
    float diffusedL[maxAwakeRun], diffusedR[maxAwakeRun];
    int done = 0, runStart = 0, runEnd = 0;

    while (done < numSamples)
    {
        if (done == runEnd)
        {
            runStart = done;
            runEnd = done + awakeRunLength (numSamples - done);
            reverser.processBlock (left + runStart, right + runStart, reversedL, reversedR, runEnd - runStart);
            diffuseAhead (diffusedL, diffusedR, runEnd - runStart);
        }

        const float yL = diffusedL[done - runStart];
        const float yR = diffusedR[done - runStart];
        const float dryL = left[done], dryR = right[done];
        const float a = amount.getNextValue();
        const float m = wet.getNextValue();

        const auto [revL, revR, inL, inR] = mixInput (dryL, dryR, reversedL[done - runStart], reversedR[done - runStart], a,
                                                      after.feedbackLeft(), after.feedbackRight());

        if (reverbGlideRemaining > 0)
        {
            if (--reverbGlideRemaining <= 0)
            {
                finishReverbGlide();
                length = Lanes::load (lineLength.data());
                gain = Lanes::load (feedbackGain.data());
            }
            else
            {
                length = { _mm_add_ps (length.lo, lengthStep.lo), _mm_add_ps (length.hi, lengthStep.hi) };
                gain = { _mm_add_ps (gain.lo, gainStep.lo), _mm_add_ps (gain.hi, gainStep.hi) };
            }
        }

        preDelayL.push (inL);
        preDelayR.push (inR);

        // The eight lines: modulated read, damping, decay gain.
        const int write = lineWrite;
        const auto delayLo = _mm_add_ps (length.lo, _mm_mul_ps (_mm_add_ps (SineTable::sinPhase4 (table, phase.lo), one), depth));
        const auto delayHi = _mm_add_ps (length.hi, _mm_mul_ps (_mm_add_ps (SineTable::sinPhase4 (table, phase.hi), one), depth));
        const auto readLo = readLines (lines, 0, stride, mask, write, delayLo);
        const auto readHi = readLines (lines, 4, stride, mask, write, delayHi);
        damped = { _mm_add_ps (damped.lo, _mm_mul_ps (_mm_sub_ps (readLo, damped.lo), dampingC)),
                   _mm_add_ps (damped.hi, _mm_mul_ps (_mm_sub_ps (readHi, damped.hi), dampingC)) };
        phase = { _mm_add_epi32 (phase.lo, increment.lo), _mm_add_epi32 (phase.hi, increment.hi) };

        const Lanes out { _mm_mul_ps (damped.lo, gain.lo), _mm_mul_ps (damped.hi, gain.hi) };
        alignas (16) float e[numLines];
        out.store (e);

        float sum = 0.0f;
        for (const float x : e)
            sum += x;

        // Householder mix back into the lines, even lines fed from the left.
        const float mix = -0.25f * sum;
        const float inEven = mix + 0.4f * yL;
        const float inOdd = mix + 0.4f * yR;
        const auto feed = _mm_setr_ps (inEven, inOdd, inEven, inOdd);
        alignas (16) float written[numLines];
        Lanes { _mm_add_ps (out.lo, feed), _mm_add_ps (out.hi, feed) }.store (written);
        for (int k = 0; k < numLines; ++k)
            lines[k * stride + write] = written[k];
        lineWrite = (write + 1) & mask;

        const float wetL = 0.6f * (e[0] + e[2] - e[4] + e[6]);
        const float wetR = 0.6f * (e[1] - e[3] + e[5] + e[7]);

        const auto o = after.process (wetL, wetR, dryL, dryR, a, m, pitchL, pitchR, sine);
        left[done] = o.outL;
        right[done] = o.outR;
        ++done;

        const auto loud = _mm_cmpgt_ps (_mm_max_ps (absolute (out.lo), absolute (out.hi)), surelyLoud);
        if (_mm_movemask_ps (loud) != 0)
        {
            quietSamples = 0;
            continue;
        }

        const float signals[numIdleSignals] { dryL, dryR, revL, revR, inL, inR, yL, yR, o.hpL, o.hpR, o.subL, o.subR };
        if (countQuiet (e, signals))
            break;
    }

    // Falling asleep cleared the filter and damping states; the glide and the LFOs run on.
    if (! dormant)
    {
        after.store (output);
        damped.store (damping.data());
    }

    length.store (lineLength.data());
    gain.store (feedbackGain.data());
    phase.store (lfoPhase.data());
    return done;
}

#else

int Abyss::processAwake (float* left, float* right, int numSamples) noexcept
{
    int done = 0;
    while (done < numSamples && ! dormant)
    {
        processSample (left[done], right[done], left[done], right[done]);
        ++done;
    }
    return done;
}

#endif

} // namespace velunde
