#pragma once

#include "tools/render/RenderLoop.h"

#include <cstdio>

namespace tavrin
{

/** "-6.0 dBFS", or "-inf dBFS" for silence. */
juce::String decibelText (double gain);

/** One line: file, duration, peak, RMS and how many times faster than real time it rendered. */
juce::String summaryLine (const juce::File& out, const LevelMeter& levels, double sampleRate, double wallSeconds);

/** A one-line bar on a terminal, shown only once a render has taken more than a second. */
class ProgressBar
{
public:
    /** A null stream shows nothing. */
    explicit ProgressBar (std::FILE* terminal);
    ~ProgressBar();

    void update (juce::int64 done, juce::int64 atMost);

    /** Clears the bar's line, so what follows starts on a clean line. */
    void finish();

private:
    std::FILE* stream;
    juce::uint32 started, lastDrawn = 0;
    bool shown = false;

    JUCE_DECLARE_NON_COPYABLE (ProgressBar)
};

} // namespace tavrin
