#include "engine/SampleLoader.h"
#include "engine/FileKind.h"
#include "engine/ProgressInputStream.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <thread>

namespace ambient
{

namespace
{
    juce::AudioFormatManager& formatManager()
    {
        static const auto manager = []
        {
            auto m = std::make_unique<juce::AudioFormatManager>();
            m->registerBasicFormats();
            return m;
        }();
        return *manager;
    }

    std::unique_ptr<juce::AudioFormatReader> openReader (const juce::File& file, const std::function<void()>& progress)
    {
        auto& manager = formatManager();

        for (int i = 0; i < manager.getNumKnownFormats(); ++i)
        {
            auto* format = manager.getKnownFormat (i);
            if (! format->canHandleFile (file))
                continue;

            std::unique_ptr<juce::InputStream> stream = file.createInputStream();
            if (stream == nullptr)
                continue;

            if (progress != nullptr)
                stream = std::make_unique<ProgressInputStream> (std::move (stream), progress);

            if (auto* reader = format->createReaderFor (stream.release(), true))
                return std::unique_ptr<juce::AudioFormatReader> (reader);
        }

        return nullptr;
    }

    // No real recording is made above this rate; a header claiming more is corrupt, and
    // believing it could ask for gigabytes.
    constexpr double highestFileRate = 768000.0;

    // JUCE's WAV and AIFF readers step through a file in pieces of 5760 bytes and the AIFF one
    // never moves on when one frame is wider than that: a damaged header claiming thousands of
    // channels would hang the loader. No real recording comes near this many channels.
    constexpr unsigned int mostFileChannels = 64;

    // Nor does any real recording have samples wider than 64 bits; a header claiming wider ones
    // makes frames wider than those pieces as surely as thousands of channels do.
    constexpr unsigned int widestFileSample = 64;

    /** Whether the file's frames take whole bytes. JUCE's WAV and AIFF readers step through
        a file a whole number of frames at a time, dividing by the frame's size in bytes: a
        damaged header claiming samples of no bits would end the process with a division by
        zero. */
    bool framesTakeBytes (const juce::AudioFormatReader& reader)
    {
        const auto format = reader.getFormatName();
        const bool uncompressed = format.startsWith ("WAV") || format.startsWith ("AIFF");
        return ! uncompressed || reader.numChannels * reader.bitsPerSample >= 8;
    }

    // Even digital silence decodes to no more than about 280 frames per byte from JUCE's own
    // FLAC and Ogg writers, and about 1400 from FLAC's largest standard blocks.
    constexpr juce::int64 compressedFramesPerByte = 2048;

    /** The frames a file can really supply, whatever a damaged header claims (a FLAC header of
        a few hundred bytes can promise ten minutes at the highest rate). Uncompressed files
        cannot hold more frames than their bytes allow, compressed ones not many more. */
    juce::int64 usableLength (const juce::AudioFormatReader& reader, const juce::File& file)
    {
        auto n = juce::jmin (reader.lengthInSamples, (juce::int64) (reader.sampleRate * 600.0));

        const auto format = reader.getFormatName();
        if (format.startsWith ("WAV") || format.startsWith ("AIFF"))
        {
            const auto bytesPerFrame = juce::jmax (1, (int) reader.numChannels * ((int) reader.bitsPerSample / 8));
            n = juce::jmin (n, file.getSize() / bytesPerFrame);
        }
        else
        {
            n = juce::jmin (n, file.getSize() * compressedFramesPerByte);
        }

        return n;
    }
}

SampleDecode decodeSampleFile (const juce::File& file, const std::function<void()>& progress)
{
    if (! isRegularFile (file))
        return { nullptr, file.exists() ? SourceProblem::notRegularFile : SourceProblem::notFound };

    if (file.getSize() == 0)
        return { nullptr, SourceProblem::empty };

    const auto reader = openReader (file, progress);
    if (reader == nullptr || reader->numChannels < 1 || reader->numChannels > mostFileChannels
        || reader->bitsPerSample > widestFileSample || ! framesTakeBytes (*reader)
        || ! (reader->sampleRate > 0.0) || reader->sampleRate > highestFileRate)
        return { nullptr, SourceProblem::notAudio };

    const auto n = usableLength (*reader, file);

    if (n <= 0)
        return { nullptr, SourceProblem::empty };
    if (n <= 3)
        return { nullptr, SourceProblem::tooShort };
    if (n > std::numeric_limits<int>::max())
        return { nullptr, SourceProblem::tooLarge };

    auto data = std::make_shared<SampleData>();

    try
    {
        data->buffer.setSize (2, (int) n);
    }
    catch (const std::bad_alloc&)
    {
        return { nullptr, SourceProblem::tooLarge }; // unusable, never fatal to the host
    }

    data->buffer.clear();

    if (! reader->read (&data->buffer, 0, (int) n, 0, true, true))
        return { nullptr, SourceProblem::notAudio };

    if (reader->numChannels == 1)
        data->buffer.copyFrom (1, 0, data->buffer, 0, 0, (int) n);

    // Floating-point files can hold anything, and one holding huge values or NaN would blast
    // the host's mix through the voices, the filter and the reverb.
    data->limitToFullScale();

    data->sourceRate = reader->sampleRate;
    data->path = file.getFullPathName();
    data->name = file.getFileNameWithoutExtension();
    data->computeOverview();
    return { std::move (data), SourceProblem::none };
}

//==============================================================================
/** The thread jobs run on, one at a time. Once abandoned it touches nothing of the loader's:
    it finishes its job, or never does, on its own. */
class SampleLoader::Worker : public juce::Thread
{
public:
    Worker() : juce::Thread ("Lumetra Sounds sample loader")
    {
        startThread();
    }

    // Only ever called once the thread has no job: it ends at once.
    ~Worker() override
    {
        signalThreadShouldExit();
        go.signal();
        stopThread (-1);
    }

    void begin (std::function<void (const Progress&)> newJob)
    {
        job = std::move (newJob);
        lastProgress = juce::Time::getMillisecondCounter();
        go.signal();
    }

    bool waitUntilDone (int milliseconds)       { return done.wait (milliseconds); }

    int millisecondsWithoutProgress() const noexcept
    {
        return (int) (juce::Time::getMillisecondCounter() - lastProgress.load());
    }

    /** Lets a job that ever returns end the thread behind it. */
    void abandon()                              { signalThreadShouldExit(); }

private:
    void run() override
    {
        const Progress progress = [this] { lastProgress = juce::Time::getMillisecondCounter(); };

        while (! threadShouldExit())
        {
            go.wait (-1);
            if (threadShouldExit())
                return;

            job (progress);
            job = nullptr;
            done.signal();
        }
    }

    juce::WaitableEvent go, done;
    std::function<void (const Progress&)> job;
    std::atomic<juce::uint32> lastProgress { 0 };
};

//==============================================================================
SampleLoader& SampleLoader::instance()
{
    static SampleLoader loader;
    return loader;
}

// "idle" is a state, not a one-off event: it must stay set for every waiter until new work
// arrives, so it resets only in push().
SampleLoader::SampleLoader() : juce::Thread ("Lumetra Sounds sample loader watch"), idle (true)
{
    idle.signal();
    startThread();
}

// The watching thread only ever waits for a bounded time, so it ends promptly; a job still
// running is left to its thread instead of being killed with the host around it.
SampleLoader::~SampleLoader()
{
    signalThreadShouldExit();
    wake.signal();
    stopThread (-1);
    worker.reset();

    // Threads still stuck in a read are waited for on a thread of their own, which ends with
    // the process if they never come back: they are neither killed nor destroyed under way.
    if (! abandonedWorkers.empty())
        std::thread ([stuck = std::move (abandonedWorkers)]
                     {
                         for (auto& w : stuck)
                             w->waitForThreadToExit (-1);
                     }).detach();
}

void SampleLoader::load (const juce::File& file, std::function<void (SampleDecode)> done)
{
    // Exactly one outcome counts: the decode's, or the abandonment's if that comes first.
    auto settled = std::make_shared<std::atomic<bool>> (false);

    enqueue ([file, done, settled] (const Progress& progress)
             {
                 auto result = decodeSampleFile (file, progress);
                 if (! settled->exchange (true))
                     done (std::move (result));
             },
             [done, settled]
             {
                 if (! settled->exchange (true))
                     done ({ nullptr, SourceProblem::stalled });
             });
}

void SampleLoader::enqueue (std::function<void (const Progress&)> work, std::function<void()> abandoned)
{
    push ({ std::move (work), std::move (abandoned) });
}

void SampleLoader::enqueue (std::function<void()> job)
{
    push ({ [job = std::move (job)] (const Progress&) { job(); }, nullptr });
}

void SampleLoader::push (Job job)
{
    {
        const juce::ScopedLock sl (lock);
        jobs.push_back (std::move (job));
        idle.reset();
    }
    wake.signal();
}

void SampleLoader::waitUntilIdle()
{
    idle.wait (-1);
}

bool SampleLoader::takeNext (Job& job)
{
    const juce::ScopedLock sl (lock);

    if (jobs.empty())
    {
        idle.signal();
        return false;
    }

    job = std::move (jobs.front());
    jobs.pop_front();
    return true;
}

void SampleLoader::run()
{
    while (! threadShouldExit())
    {
        Job job;
        if (takeNext (job))
            runWatched (std::move (job));
        else
            wake.wait (-1);
    }
}

void SampleLoader::runWatched (Job job)
{
    abandonedWorkers.erase (std::remove_if (abandonedWorkers.begin(), abandonedWorkers.end(),
                                            [] (const auto& w) { return ! w->isThreadRunning(); }),
                            abandonedWorkers.end());

    if (worker == nullptr)
        worker = std::make_unique<Worker>();

    const auto mayAbandon = job.abandoned != nullptr;
    worker->begin (std::move (job.run));

    while (! worker->waitUntilDone (50))
    {
        if (threadShouldExit())
        {
            abandonWorker();
            return;
        }

        if (mayAbandon && worker->millisecondsWithoutProgress() >= stallLimit)
        {
            abandonWorker();
            job.abandoned();
            return;
        }
    }
}

void SampleLoader::abandonWorker()
{
    if (worker == nullptr)
        return;

    worker->abandon();
    abandonedWorkers.push_back (std::move (worker));
}

} // namespace ambient
