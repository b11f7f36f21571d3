// Decoding time of a source file on the loader thread's path: one minute of 24-bit stereo at
// 48 kHz as WAV and as FLAC, written once into a temporary folder (so they sit in the page cache:
// this measures decoding, not the disk).

#include "engine/SampleLoader.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <benchmark/benchmark.h>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int seconds = 60;

    // Returns false if the file can't be opened, the format refuses a writer or a block fails to
    // write. The writer's destructor finishes the file on return, so it can be read back
    // afterwards.
    bool writeMinute (juce::AudioFormat& format, const juce::File& file)
    {
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        if (! stream->openedOk())
            return false;

        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), rate, 2, 24, {}, 0));
        if (writer == nullptr)
            return false;
        // On success the writer owns the stream, so the unique_ptr must let go or it would be
        // deleted twice. After a failed creation it is still ours to free.
        stream.release();

        // Tones plus a little noise, so that FLAC has realistic work to do.
        juce::Random random (1234);
        juce::AudioBuffer<float> block (2, 4800);

        // 48000 * 60 = 2,880,000 frames in exactly 600 blocks of 4800. A block size that doesn't
        // divide the total would overshoot and fail the length check in decode.
        for (int start = 0; start < (int) rate * seconds; start += block.getNumSamples())
        {
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                // Time counts from the start of the file, not the block, so the tones run on
                // without a jump at block edges.
                const auto t = (double) (start + i) / rate;
                block.setSample (0, i, (float) (0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t)) + 0.05f * (random.nextFloat() - 0.5f));
                block.setSample (1, i, (float) (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 331.0 * t)) + 0.05f * (random.nextFloat() - 0.5f));
            }

            if (! writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples()))
                return false;
        }

        return true;
    }

    struct Fixtures
    {
        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("quorvelle-loader-bench", {}, false);
        // Both paths derive from folder, which must therefore stay declared before them.
        juce::File wav = folder.getChildFile ("minute.wav");
        juce::File flac = folder.getChildFile ("minute.flac");
        bool ok = false;

        Fixtures()
        {
            folder.createDirectory();
            juce::WavAudioFormat wavFormat;
            juce::FlacAudioFormat flacFormat;
            ok = writeMinute (wavFormat, wav) && writeMinute (flacFormat, flac);
        }

        ~Fixtures() { folder.deleteRecursively(); }
    };

    Fixtures& fixtures()
    {
        // Built on the first call, which comes before the timed loop, then shared by both
        // benchmarks; the folder is deleted at process exit.
        static Fixtures f;
        return f;
    }

    void decode (benchmark::State& state, const juce::File& file)
    {
        if (! fixtures().ok)
        {
            state.SkipWithError ("could not write the fixture files");
            return;
        }

        for (auto _ : state)
        {
            auto data = ambient::decodeSampleFile (file).data;
            // A truncated decode would look fast, so anything but all 2,880,000 frames is an
            // error.
            if (data == nullptr || data->length() != (int) rate * seconds)
            {
                state.SkipWithError ("decode failed");
                // SkipWithError doesn't leave the loop by itself.
                break;
            }
            benchmark::DoNotOptimize (data->buffer.getReadPointer (0));
        }

        // Whole MiB, rounded down: the WAV's 17,280,000 bytes of samples show as 16.
        state.SetLabel ((file.getFileName() + ", " + juce::String (file.getSize() / (1024 * 1024)) + " MiB").toStdString());
        state.counters["x_realtime"] = benchmark::Counter ((double) seconds * (double) state.iterations(),
                                                           benchmark::Counter::kIsRate);
    }
}

static void BM_DecodeWavMinute (benchmark::State& state)  { decode (state, fixtures().wav); }
static void BM_DecodeFlacMinute (benchmark::State& state) { decode (state, fixtures().flac); }

BENCHMARK (BM_DecodeWavMinute)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (BM_DecodeFlacMinute)->Unit (benchmark::kMillisecond)->MinTime (2.0);
