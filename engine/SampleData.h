#pragma once

#include "dsp/SampleView.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <memory>
#include <vector>

namespace ambient
{

/** A source's audio, immutable once published and shared by reference count.

    A mono source has its channel copied to the second, so readers always see stereo.
*/
struct SampleData
{
    static constexpr int overviewBins = 2048;

    juce::AudioBuffer<float> buffer;
    double sourceRate = 44100.0;
    juce::String path;
    juce::String name;
    std::vector<std::pair<float, float>> overview; // (min, max) per bin

    int length() const noexcept { return buffer.getNumSamples(); }

    /** The audio as the signal code reads it, while this lives. */
    velunde::SampleView view() const noexcept
    {
        return { buffer.getReadPointer (0), buffer.getReadPointer (1), length(), sourceRate };
    }

    /** Fills the waveform overview from the buffer's mono mix. */
    void computeOverview();

    /** Makes the buffer playable whatever a damaged file decoded to: samples that are not
        finite become silence, and anything beyond full scale is clipped to it. */
    void limitToFullScale() noexcept;
};

} // namespace ambient
