#pragma once

#include "engine/SampleData.h"

#include <deque>
#include <functional>

namespace ambient
{

/** Decodes an audio file into sample data: stereo (mono is doubled), at most ten minutes,
    within full scale, with its overview. Returns null when no format reads it or it has fewer
    than 4 samples. */
std::shared_ptr<SampleData> decodeSampleFile (const juce::File& file);

/** The extensions a source file may have. */
constexpr const char* sampleFileExtensions = "wav;aif;aiff;flac;ogg;mp3";
constexpr const char* sampleFilePatterns = "*.wav;*.aif;*.aiff;*.flac;*.ogg;*.mp3";

/** The one background thread on which every instance decodes its files, in order of request.
    Lives as long as the module. */
class SampleLoader : private juce::Thread
{
public:
    static SampleLoader& instance();

    void enqueue (std::function<void()> job);

    /** Blocks until every job queued so far has run; for tests. */
    void waitUntilIdle();

    ~SampleLoader() override;

private:
    SampleLoader();
    void run() override;

    juce::CriticalSection lock;
    juce::WaitableEvent wake, idle;
    std::deque<std::function<void()>> jobs;
};

} // namespace ambient
