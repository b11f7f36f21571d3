#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <vector>

namespace ambient
{

/** The parameters' children of a state tree ("PARAM", with "id" and a plain "value"): what a
    copy of the live tree writes into them, and how their values are set back. */
class ParameterState
{
public:
    explicit ParameterState (juce::AudioProcessorValueTreeState& parameters);

    /** Writes each parameter's plain value into its child of a copy, as one that a restore
        sets exactly. */
    void writeValues (juce::ValueTree& copy) const;

    /** Sets each parameter from its child of a snapshot; one without a usable child goes back
        to its default. */
    void apply (const juce::ValueTree& snapshot) const;

    /** The parameters that have no child in the tree. */
    std::vector<juce::RangedAudioParameter*> missingFrom (const juce::ValueTree& tree) const;

    /** What a restore keeps of a child: nothing of a parameter's node without a finite
        value, and of any other node a copy without an id. JUCE gives a parameter the first
        child of any kind that has its id, and a node that a save writes anew (an EXTRA, a
        VARY) would take the parameter with it, so that its changes were never saved. */
    static juce::ValueTree restorableCopy (const juce::ValueTree& child);

    /** Back to its default, unless it already stands there. */
    static void resetToDefault (juce::RangedAudioParameter& parameter);

private:
    juce::AudioProcessorValueTreeState& parameters;
    std::vector<juce::RangedAudioParameter*> ranged;

    JUCE_DECLARE_NON_COPYABLE (ParameterState)
};

} // namespace ambient
