#pragma once

#include "engine/SampleData.h"
#include "engine/SourceProblem.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace ambient
{

/** A decoded file, or why there is none. */
struct SampleDecode
{
    std::shared_ptr<SampleData> data;
    SourceProblem problem = SourceProblem::none;
};

/** Decodes an audio file into sample data: stereo (mono is doubled), at most ten minutes,
    within full scale, with its overview. Gives no data, and the reason, when the path is not a
    regular file, no format reads it or it has fewer than 4 samples. progress, if given, is
    called whenever the read gets somewhere. */
SampleDecode decodeSampleFile (const juce::File& file, const std::function<void()>& progress = {});

/** The extensions a source file may have. */
constexpr const char* sampleFileExtensions = "wav;aif;aiff;flac;ogg;mp3";
constexpr const char* sampleFilePatterns = "*.wav;*.aif;*.aiff;*.flac;*.ogg;*.mp3";

/** The one queue on which every instance decodes its files, in order of request, one at a
    time on a thread of its own. Lives as long as the module.

    A file can stop answering mid-read (a network share gone away) and no read can be called
    off: a load that gets nowhere for the stall limit is abandoned, reported as failed, and
    left to its thread, while the queue goes on on a fresh one. No thread is ever killed. */
class SampleLoader : private juce::Thread
{
public:
    static SampleLoader& instance();

    SampleLoader();
    ~SampleLoader() override;

    /** Decodes the file on the queue and calls done once with the result: no data, and the
        reason, if the file cannot be used or its load was abandoned. Any thread may call done. */
    void load (const juce::File& file, std::function<void (SampleDecode)> done);

    using Progress = std::function<void()>;

    /** Queues work that calls progress whenever it gets somewhere. If it goes the stall limit
        without, abandoned runs in its place (on another thread, while the work may go on)
        and the queue goes on without it. */
    void enqueue (std::function<void (const Progress&)> work, std::function<void()> abandoned);

    /** Queues work that is never abandoned, such as a test's gate. */
    void enqueue (std::function<void()> job);

    /** Blocks until every job queued so far has run or been abandoned; for tests. */
    void waitUntilIdle();

    /** How long a load may go without getting anywhere before it is abandoned. */
    void setStallLimit (int milliseconds) noexcept  { stallLimit = milliseconds; }
    static constexpr int defaultStallLimit = 10000;

private:
    struct Job
    {
        std::function<void (const Progress&)> run;
        std::function<void()> abandoned;        // null for work that is never abandoned
    };

    class Worker;

    void push (Job job);
    bool takeNext (Job& job);
    void run() override;
    void runWatched (Job job);
    void abandonWorker();

    juce::CriticalSection lock;
    juce::WaitableEvent wake, idle;
    std::deque<Job> jobs;
    std::atomic<int> stallLimit { defaultStallLimit };
    std::unique_ptr<Worker> worker;
    std::vector<std::unique_ptr<Worker>> abandonedWorkers;
};

} // namespace ambient
