#include "engine/SampleLoader.h"

#include <juce_audio_formats/juce_audio_formats.h>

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

    std::unique_ptr<juce::AudioFormatReader> openReader (const juce::File& file)
    {
        auto& manager = formatManager();

        for (int i = 0; i < manager.getNumKnownFormats(); ++i)
        {
            auto* format = manager.getKnownFormat (i);
            if (! format->canHandleFile (file))
                continue;

            auto stream = file.createInputStream();
            if (stream == nullptr)
                continue;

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

std::shared_ptr<SampleData> decodeSampleFile (const juce::File& file)
{
    const auto reader = openReader (file);
    if (reader == nullptr || reader->numChannels < 1 || reader->numChannels > mostFileChannels
        || ! (reader->sampleRate > 0.0) || reader->sampleRate > highestFileRate)
        return nullptr;

    const auto n = usableLength (*reader, file);

    if (n <= 3 || n > std::numeric_limits<int>::max())
        return nullptr;

    auto data = std::make_shared<SampleData>();

    try
    {
        data->buffer.setSize (2, (int) n);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr; // a source too large for memory is unusable, never fatal to the host
    }

    data->buffer.clear();

    if (! reader->read (&data->buffer, 0, (int) n, 0, true, true))
        return nullptr;

    if (reader->numChannels == 1)
        data->buffer.copyFrom (1, 0, data->buffer, 0, 0, (int) n);

    // Floating-point files can hold anything, and one holding huge values or NaN would blast
    // the host's mix through the voices, the filter and the reverb.
    data->limitToFullScale();

    data->sourceRate = reader->sampleRate;
    data->path = file.getFullPathName();
    data->name = file.getFileNameWithoutExtension();
    data->computeOverview();
    return data;
}

//==============================================================================
SampleLoader& SampleLoader::instance()
{
    static SampleLoader loader;
    return loader;
}

// "idle" is a state, not a one-off event: it must stay set for every waiter until new work
// arrives, so it resets only in enqueue().
SampleLoader::SampleLoader() : juce::Thread ("Lumetra Sounds sample loader"), idle (true)
{
    idle.signal();
    startThread();
}

SampleLoader::~SampleLoader()
{
    signalThreadShouldExit();
    wake.signal();
    stopThread (10000);
}

void SampleLoader::enqueue (std::function<void()> job)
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

void SampleLoader::run()
{
    while (! threadShouldExit())
    {
        std::function<void()> job;

        {
            const juce::ScopedLock sl (lock);
            if (! jobs.empty())
            {
                job = std::move (jobs.front());
                jobs.pop_front();
            }
            else
            {
                idle.signal();
            }
        }

        if (job)
            job();
        else
            wake.wait (-1);
    }
}

} // namespace ambient
