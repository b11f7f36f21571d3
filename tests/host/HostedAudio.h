#pragma once

// Audio as a host plays it through a loaded instance, and what the tests measure of it.

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace hosted
{

/** Peak, energy and finiteness of everything rendered so far. */
struct Level
{
    float peak = 0.0f;
    double sumSquares = 0.0;
    juce::int64 samples = 0;
    bool finite = true;

    void add (const juce::AudioBuffer<float>& buffer, int numSamples)
    {
        for (int ch = 0; ch < juce::jmin (2, buffer.getNumChannels()); ++ch)
            for (int i = 0; i < numSamples; ++i)
            {
                const auto s = buffer.getSample (ch, i);
                finite = finite && std::isfinite (s);
                peak = std::isfinite (s) ? juce::jmax (peak, std::abs (s)) : peak;
                sumSquares += std::isfinite (s) ? (double) s * s : 0.0;
            }
        samples += numSamples;
    }

    double rms() const { return samples > 0 ? std::sqrt (sumSquares / (2.0 * (double) samples)) : 0.0; }
};

/** Louder than the loudest the instrument can make with every setting at its extreme:
    anything above is a level running away. */
constexpr float runawayPeak = 8.0f;

inline juce::MidiBuffer chordOn (std::initializer_list<int> notes = { 48, 55, 60, 64 }, int velocity = 110)
{
    juce::MidiBuffer midi;
    for (const auto note : notes)
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), 0);
    return midi;
}

inline juce::MidiBuffer chordOff (std::initializer_list<int> notes = { 48, 55, 60, 64 })
{
    juce::MidiBuffer midi;
    for (const auto note : notes)
        midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
    return midi;
}

/** Renders numSamples in blocks of blockSize; the events go into the first block. */
inline Level play (juce::AudioPluginInstance& p, juce::int64 numSamples, int blockSize, juce::MidiBuffer first = {})
{
    Level level;
    juce::AudioBuffer<float> buffer (2, juce::jmax (1, blockSize));
    juce::MidiBuffer none;

    for (juce::int64 done = 0; done < numSamples;)
    {
        const auto n = (int) juce::jmin ((juce::int64) blockSize, numSamples - done);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
        view.clear();
        p.processBlock (view, done == 0 ? first : none);
        level.add (view, n);
        done += n;
    }

    return level;
}

} // namespace hosted
