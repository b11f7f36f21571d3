#pragma once

#include "tools/render/FileCommit.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace tavrin
{

/** A stereo WAV file, 24-bit integer or 32-bit float, written block by block and put in
    place only when finished. */
class WavOutput
{
public:
    WavOutput (const juce::File& target, double sampleRate, bool asFloat);

    juce::Result open();
    bool write (const juce::AudioBuffer<float>& buffer, int numSamples);
    juce::Result finish();

private:
    PendingFile file;
    double sampleRate;
    bool asFloat;
    std::unique_ptr<juce::AudioFormatWriter> writer;

    JUCE_DECLARE_NON_COPYABLE (WavOutput)
};

} // namespace tavrin
