#pragma once

#include "tools/render/MidiTimeline.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>
#include <optional>

namespace tavrin
{

/** Peak and RMS over everything measured, and whether every sample was a finite number. */
class LevelMeter
{
public:
    void add (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    float peak() const noexcept              { return peakLevel; }
    double rms() const noexcept;
    bool allFinite() const noexcept          { return finite; }
    juce::int64 frames() const noexcept      { return frameCount; }

private:
    float peakLevel = 0.0f;
    double sumOfSquares = 0.0;
    juce::int64 sampleCount = 0, frameCount = 0;
    bool finite = true;
};

struct RenderSettings
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    /** Fixed time after the last event; without it the render stops after one second below
        silenceThreshold, and at the latest after the processor's tail. */
    std::optional<double> tailSeconds;
};

/** -90 dBFS. */
constexpr float silenceThreshold = 3.1622777e-5f;

struct RenderHooks
{
    /** Receives the finished part of every block; false stops the render as failed. */
    std::function<bool (const juce::AudioBuffer<float>&, int numSamples)> write;
    /** Told the frames rendered so far and the most there can be; false interrupts. */
    std::function<bool (juce::int64 done, juce::int64 atMost)> progress;
};

/** Plays the timeline through the processor the way a host does (prepareToPlay, then
    processBlock in blocks with the events at their sample offsets), releasing every note
    after the last event, and measures what comes out. */
juce::Result renderTimeline (juce::AudioProcessor& processor, const Timeline& timeline,
                             const RenderSettings& settings, const RenderHooks& hooks, LevelMeter& levels);

} // namespace tavrin
