#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ambient
{

/** The parameter tree's live state as the threads share it. Restores replace it and saves copy
    it (which writes the parameters into it) on a host's thread, while the message thread reads
    and writes its own properties (the Random amount): all of them go through here and hold
    one lock. JUCE guards the rest inside. */
class LiveTree
{
public:
    explicit LiveTree (juce::AudioProcessorValueTreeState& parameters);

    /** A copy, the parameters flushed into the live tree first on whichever thread asks. */
    juce::ValueTree copy();

    void replace (const juce::ValueTree& tree);

    juce::var getProperty (const juce::Identifier& name, const juce::var& fallback) const;
    void setProperty (const juce::Identifier& name, const juce::var& value);

private:
    juce::AudioProcessorValueTreeState& parameters;
    mutable juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (LiveTree)
};

} // namespace ambient
