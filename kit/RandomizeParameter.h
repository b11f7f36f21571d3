#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace zt
{

/** Moves one parameter around its current setting by a Random amount in [0, 1]:
    a continuous control by at most ± amount of its travel, a switch flips with
    probability amount / 2, a choice is re-drawn with probability amount. */
void randomizeParameter (juce::RangedAudioParameter& parameter, float amount, juce::Random& random);

} // namespace zt
