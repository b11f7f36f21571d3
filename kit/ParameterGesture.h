#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace zt
{

/** Sets a parameter as a gesture of its own, so that a host records the change as one move
    of the user's, not as automation it should overwrite. */
inline void setAsGesture (juce::RangedAudioParameter& parameter, float normalised)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}

} // namespace zt
