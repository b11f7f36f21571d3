#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace velunde::lv2
{

/** Sets a parameter to the value of the host's port and tells its listeners, marked on the
    calling thread as the host's own change: the UI, which hears of every change, must not
    write it back to the host as the plug-in's. */
struct HostValue
{
    static void apply (juce::RangedAudioParameter& parameter, float normalised);

    /** True on a thread inside apply. */
    static bool isBeingApplied() noexcept;
};

} // namespace velunde::lv2
