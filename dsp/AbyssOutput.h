#pragma once

#include "OnePole.h"
#include "PitchShifter.h"
#include "SineTable.h"

#include <cmath>

namespace velunde
{

/** The Abyss after its network: the low cut, the sub-octave with its rumble taken out, the
    band-passed and softly clipped feedback of the sub-octave into the next sample's input,
    and the dry/wet mix. The pitch shifters belong to the Abyss (their lines are cleared and
    skipped with the others); the filter states and the feedback live here.
*/
struct AbyssOutput
{
    OnePole lowCutL, lowCutR;
    OnePole lowCut35L, lowCut35R, lowCut55L, lowCut55R, highCut5500L, highCut5500R;
    float feedbackL = 0.0f, feedbackR = 0.0f;

    /** The stage's output, and the signals the Abyss's idle detection watches. */
    struct Sample
    {
        float outL, outR, hpL, hpR, subL, subR;
    };

    void clear() noexcept
    {
        for (auto* f : { &lowCutL, &lowCutR, &lowCut35L, &lowCut35R, &lowCut55L, &lowCut55R, &highCut5500L, &highCut5500R })
            f->clear();
        feedbackL = feedbackR = 0.0f;
    }

    /** One stereo sample from the network's wet signal; a = the abyss amount, m = the mix. */
    Sample process (float wetL, float wetR, float dryL, float dryR, float a, float m,
                    PitchShifter& pitchL, PitchShifter& pitchR, const SineTable& sine) noexcept
    {
        const float hpL = wetL - lowCutL.process (wetL);
        const float hpR = wetR - lowCutR.process (wetR);

        // Sub-octave, with its rumble below 35 Hz taken out. The two shifters run in step:
        // one set of taps serves both.
        const auto taps = pitchL.nextTaps (sine);
        pitchR.follow();
        const float shiftedL = pitchL.read (hpL, taps);
        const float shiftedR = pitchR.read (hpR, taps);
        const float subL = shiftedL - lowCut35L.process (shiftedL);
        const float subR = shiftedR - lowCut35R.process (shiftedR);

        // Feedback for the next sample: band-passed 55 Hz .. 5.5 kHz, scaled by the amount
        // and softly clipped, so the octave-down loop can never run away.
        const float bL = subL - lowCut55L.process (subL);
        const float bR = subR - lowCut55R.process (subR);
        const float xL = highCut5500L.process (bL) * 0.32f * a;
        const float xR = highCut5500R.process (bR) * 0.32f * a;
        feedbackL = xL / (std::abs (xL) + 1.0f);
        feedbackR = xR / (std::abs (xR) + 1.0f);

        const float subGain = 0.7f * a;
        const float wetGain = 0.9f * m;
        const float dryGain = 1.0f - m;
        return { (hpL + subGain * subL) * wetGain + dryGain * dryL,
                 (hpR + subGain * subR) * wetGain + dryGain * dryR,
                 hpL, hpR, subL, subR };
    }

    /** The low cut of a run of the network's wet signal: the first step of process(), for
        the vector path, which works the output stage out in passes over a run. */
    void lowCutRun (const float* wetL, const float* wetR, float* hpL, float* hpR, int n) noexcept
    {
        // The states stay in registers: the stores below could otherwise change them.
        OnePole left = lowCutL, right = lowCutR;
        for (int i = 0; i < n; ++i)
        {
            hpL[i] = wetL[i] - left.process (wetL[i]);
            hpR[i] = wetR[i] - right.process (wetR[i]);
        }
        lowCutL = left;
        lowCutR = right;
    }

   #if VELUNDE_SIMD128
    /** The rest of the stage for the vector path, from the shifted signal on: the left and
        right channels as lanes 0 and 1, each lane doing process()'s operations in the same
        order. The states stay in registers while a run goes; store() hands them back. */
    struct Lanes
    {
        __m128 lowCut35, lowCut55, highCut5500, feedback;
        __m128 lowCut35C, lowCut55C, highCut5500C;

        static Lanes load (const AbyssOutput& o) noexcept
        {
            const auto pair = [] (const OnePole& l, const OnePole& r) { return _mm_setr_ps (l.state, r.state, 0.0f, 0.0f); };
            const auto coefficients = [] (const OnePole& l, const OnePole& r) { return _mm_setr_ps (l.coefficient, r.coefficient, 0.0f, 0.0f); };
            return { pair (o.lowCut35L, o.lowCut35R), pair (o.lowCut55L, o.lowCut55R), pair (o.highCut5500L, o.highCut5500R),
                     _mm_setr_ps (o.feedbackL, o.feedbackR, 0.0f, 0.0f),
                     coefficients (o.lowCut35L, o.lowCut35R), coefficients (o.lowCut55L, o.lowCut55R),
                     coefficients (o.highCut5500L, o.highCut5500R) };
        }

        void store (AbyssOutput& o) const noexcept
        {
            const auto pair = [] (__m128 v, OnePole& l, OnePole& r)
            {
                alignas (16) float lanes[4];
                _mm_store_ps (lanes, v);
                l.state = lanes[0];
                r.state = lanes[1];
            };
            pair (lowCut35, o.lowCut35L, o.lowCut35R);
            pair (lowCut55, o.lowCut55L, o.lowCut55R);
            pair (highCut5500, o.highCut5500L, o.highCut5500R);
            o.feedbackL = feedbackLeft();
            o.feedbackR = feedbackRight();
        }

        float feedbackLeft() const noexcept  { return _mm_cvtss_f32 (feedback); }
        float feedbackRight() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (feedback, feedback, _MM_SHUFFLE (1, 1, 1, 1))); }

        /** process() from the low-cut signal hp and its shifted form on. */
        Sample afterShift (float hpL, float hpR, float shiftedL, float shiftedR, float dryL, float dryR, float a, float m) noexcept
        {
            const auto shifted = _mm_setr_ps (shiftedL, shiftedR, 0.0f, 0.0f);
            const auto sub = _mm_sub_ps (shifted, onePole (lowCut35, shifted, lowCut35C));

            const auto band = _mm_sub_ps (sub, onePole (lowCut55, sub, lowCut55C));
            const auto x = _mm_mul_ps (_mm_mul_ps (onePole (highCut5500, band, highCut5500C), _mm_set1_ps (0.32f)), _mm_set1_ps (a));
            const auto magnitude = _mm_and_ps (x, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff)));
            feedback = _mm_div_ps (x, _mm_add_ps (magnitude, _mm_set1_ps (1.0f)));

            const auto hp = _mm_setr_ps (hpL, hpR, 0.0f, 0.0f);
            const auto subGain = _mm_set1_ps (0.7f * a);
            const auto wetGain = _mm_set1_ps (0.9f * m);
            const auto dryGain = _mm_set1_ps (1.0f - m);
            const auto out = _mm_add_ps (_mm_mul_ps (_mm_add_ps (hp, _mm_mul_ps (subGain, sub)), wetGain),
                                         _mm_mul_ps (dryGain, _mm_setr_ps (dryL, dryR, 0.0f, 0.0f)));

            alignas (16) float outLanes[4], subLanes[4];
            _mm_store_ps (outLanes, out);
            _mm_store_ps (subLanes, sub);
            return { outLanes[0], outLanes[1], hpL, hpR, subLanes[0], subLanes[1] };
        }

    private:
        /** OnePole::process on both lanes. */
        static __m128 onePole (__m128& state, __m128 input, __m128 coefficient) noexcept
        {
            state = _mm_add_ps (state, _mm_mul_ps (_mm_sub_ps (input, state), coefficient));
            return state;
        }
    };
   #endif
};

} // namespace velunde
