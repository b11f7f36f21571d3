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
};

} // namespace velunde
