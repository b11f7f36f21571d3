// The Abyss's awake block path: processSample's steps over runs of samples, in two passes
// per run. The network's pass reads only values written before the run, and the output
// stage's feedback first reaches the network through the pre-delay, after the run, so the
// two can run one after the other: two short loops overlap from sample to sample where one
// long one waited on each sample's chain of filters. The reverser, pre-delay and diffusers
// of a run are worked out ahead of it too (their reads reach back further than the run).
//
// The network's eight lines are two four-lane vectors here, one eight-lane vector on the
// AVX2 path (AbyssNetworkAvx2.cpp). Every lane does the scalar operations in the same order,
// and sums keep their order, so every path's output is processSample's bit for bit.

#include "AbyssAwakeRun.h"

#include <algorithm>
#include <cmath>

namespace velunde
{

int Abyss::awakeRunLength (int numSamples) const noexcept
{
    // The pre-delay and every diffuser must only read values written before the run.
    int run = std::min ({ numSamples, maxAwakeRun, (int) preDelaySamples });
    for (const auto& channel : diffusers)
        for (const auto& stage : channel)
            run = std::min (run, stage.delay);

    // So must the network's lines, whose reads may be taken ahead too, and the sub-octave
    // shifter, whose inputs for the run are all written before its taps are read.
    for (const float length : lineLength)
        run = std::min (run, (int) length + 1);
    run = std::min (run, pitchL.longestRun());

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
        // In stretches where neither read wraps, the loop is plain enough to vectorise.
        for (int done = 0; done < n;)
        {
            const int newest = (line.writeIndex + done - whole) & line.mask;
            const int older = (newest - 1) & line.mask;
            const int stretch = std::min ({ n - done, line.length() - newest, line.length() - older });
            const float* a = line.data.data() + newest;
            const float* b = line.data.data() + older;

            for (int i = 0; i < stretch; ++i)
                y[done + i] = a[i] + frac * (b[i] - a[i]);

            done += stretch;
        }
    };
    readAhead (preDelayL, yL);
    readAhead (preDelayR, yR);

    for (auto& stage : diffusers[0])
        stage.processBlock (yL, n, diffuserGain);
    for (auto& stage : diffusers[1])
        stage.processBlock (yR, n, diffuserGain);
}

int Abyss::processAwake (float* left, float* right, int numSamples, [[maybe_unused]] VectorPath path) noexcept
{
    int done = 0;
   #if VELUNDE_SIMD128
    if (path != VectorPath::scalar)
    {
        AwakeRun run;
        while (done < numSamples && ! dormant)
        {
            run.length = awakeRunLength (numSamples - done);
            reverser.processBlock (left + done, right + done, run.reversedL, run.reversedR, run.length);
            diffuseAhead (run.diffusedL, run.diffusedR, run.length);
            runNetwork (run, path);
            done += runOutput (run, left + done, right + done);
        }
        return done;
    }
   #endif

    while (done < numSamples && ! dormant)
    {
        processSample (left[done], right[done], left[done], right[done]);
        ++done;
    }
    return done;
}

#if VELUNDE_SIMD128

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

void Abyss::runNetwork (AwakeRun& run, [[maybe_unused]] VectorPath path) noexcept
{
   #if VELUNDE_AVX2
    if (path == VectorPath::avx2)
    {
        runNetworkAvx2 (run);
        return;
    }
   #endif
    runNetworkSse2 (run);
}

void Abyss::runNetworkSse2 (AwakeRun& run) noexcept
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
    const auto loudLevel = _mm_set1_ps (2.0f * silenceThreshold);

    auto length = Lanes::load (lineLength.data());
    auto gain = Lanes::load (feedbackGain.data());
    auto damped = Lanes::load (damping.data());
    auto phase = PhaseLanes::load (lfoPhase.data());
    const auto increment = PhaseLanes::load (lfoIncrement.data());
    const auto lengthStep = Lanes::load (lineLengthStep.data());
    const auto gainStep = Lanes::load (feedbackGainStep.data());

    for (int i = 0; i < run.length; ++i)
    {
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

        // The eight lines: modulated read, damping, decay gain.
        const int write = lineWrite;
        const auto delayLo = _mm_add_ps (length.lo, _mm_mul_ps (_mm_add_ps (SineTable::sinPhase4 (table, phase.lo), one), depth));
        const auto delayHi = _mm_add_ps (length.hi, _mm_mul_ps (_mm_add_ps (SineTable::sinPhase4 (table, phase.hi), one), depth));
        const Lanes read { readLines (lines, 0, stride, mask, write, delayLo), readLines (lines, 4, stride, mask, write, delayHi) };
        damped = { _mm_add_ps (damped.lo, _mm_mul_ps (_mm_sub_ps (read.lo, damped.lo), dampingC)),
                   _mm_add_ps (damped.hi, _mm_mul_ps (_mm_sub_ps (read.hi, damped.hi), dampingC)) };
        phase = { _mm_add_epi32 (phase.lo, increment.lo), _mm_add_epi32 (phase.hi, increment.hi) };

        const Lanes out { _mm_mul_ps (damped.lo, gain.lo), _mm_mul_ps (damped.hi, gain.hi) };
        out.store (run.lineOutputs[i]);
        run.surelyLoud[i] = _mm_movemask_ps (_mm_cmpgt_ps (_mm_max_ps (absolute (out.lo), absolute (out.hi)), loudLevel)) != 0;
        mixBack (run, i);
    }

    length.store (lineLength.data());
    gain.store (feedbackGain.data());
    damped.store (damping.data());
    phase.store (lfoPhase.data());
}

int Abyss::runOutput (AwakeRun& run, float* left, float* right) noexcept
{
    // The low cut and the sub-octave shifter of the whole run first: a shifter's taps reach
    // back at least one sample. Then the rest, sample by sample, with the states in registers:
    // the stores into the pre-delay are float stores the compiler must otherwise assume could
    // change the members.
    output.lowCutRun (run.wetL, run.wetR, run.hpL, run.hpR, run.length);
    PitchShifter::readPairRun (pitchL, pitchR, run.hpL, run.hpR, run.shiftedL, run.shiftedR, run.length, sine);
    auto after = AbyssOutput::Lanes::load (output);
    int i = 0;

    while (i < run.length)
    {
        const float dryL = left[i], dryR = right[i];
        const float a = amount.getNextValue();
        const float m = wet.getNextValue();

        const auto [revL, revR, inL, inR] = mixInput (dryL, dryR, run.reversedL[i], run.reversedR[i], a,
                                                      after.feedbackLeft(), after.feedbackRight());
        preDelayL.push (inL);
        preDelayR.push (inR);

        const auto o = after.afterShift (run.hpL[i], run.hpR[i], run.shiftedL[i], run.shiftedR[i], dryL, dryR, a, m);
        left[i] = o.outL;
        right[i] = o.outR;

        if (run.surelyLoud[i++])
        {
            quietSamples = 0;
            continue;
        }

        const float signals[numIdleSignals] { dryL, dryR, revL, revR, inL, inR, run.diffusedL[i - 1], run.diffusedR[i - 1],
                                              o.hpL, o.hpR, o.subL, o.subR };
        if (countQuiet (run.lineOutputs[i - 1], signals))
            return i;   // falling asleep cleared the filter states
    }

    after.store (output);
    return i;
}

#endif

} // namespace velunde
