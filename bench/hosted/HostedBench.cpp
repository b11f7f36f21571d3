// The built VST3 bundle as a host pays for it, loaded through JUCE's own VST3 hosting, Release
// build. It runs beside build/quorvelle_bench, which measures the processor called directly:
//   Hosted/FullLoad/rate/block
//                    16 held notes, "size", "mix" and "abyss" at 100, as Processor/FullLoad sets
//                    them; 48 kHz with blocks of 128 is the reference. block_us is the block's
//                    cost through both sides of the VST3 wrapper (aim: within 1.5 us of
//                    Processor/FullLoad's at the same rate and block, run on the same core).
//   Hosted/Destroy   milliseconds to delete an instance that has played at full load: the
//                    median of the runs, and the worst (aim: at most 1 ms).
// TAVRIN_BENCH_BUNDLE in the environment loads another bundle in place of the built one, so
// that a build before a change and one after can be run in turn by the same host.

#include "../FullLoadPlaying.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 128;
    constexpr int notes = 16;

    double wallSeconds()
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    /** The bundle's one plug-in, scanned once. */
    const juce::PluginDescription* bundleType (juce::VST3PluginFormat& format)
    {
        static juce::OwnedArray<juce::PluginDescription> types;
        if (types.isEmpty())
            format.findAllTypesForFile (types, juce::SystemStats::getEnvironmentVariable ("TAVRIN_BENCH_BUNDLE", TAVRIN_VST3_BUNDLE));
        return types.size() == 1 ? types[0] : nullptr;
    }

    void setPlain (juce::AudioPluginInstance& p, const juce::String& name, float normalised)
    {
        for (auto* parameter : p.getParameters())
            if (parameter->getName (64) == name)
                parameter->setValueNotifyingHost (normalised);
    }

    /** An instance at full load, its notes held long enough to be at their sustain level. */
    struct HostedLoad
    {
        HostedLoad (juce::VST3PluginFormat& format, double sampleRate, int samplesPerBlock)
            : audio (2, samplesPerBlock)
        {
            const auto* type = bundleType (format);
            if (type == nullptr)
                return;

            instance = format.createInstanceFromDescription (*type, sampleRate, samplesPerBlock, error);
            if (instance == nullptr)
                return;

            instance->enableAllBuses();
            instance->prepareToPlay (sampleRate, samplesPerBlock);
            for (const auto* name : { "Abyss Size", "Abyss Mix", "Abyss Amount" })
                setPlain (*instance, name, 1.0f);

            fullload::addChord (midi, notes);
            for (int b = 0; b < fullload::warmUpBlocks (sampleRate, samplesPerBlock); ++b)
                render();
        }

        void render()
        {
            instance->processBlock (audio, midi);
            midi.clear();
            benchmark::DoNotOptimize (audio.getReadPointer (0));
        }

        bool sounds() const
        {
            return audio.getMagnitude (0, 0, audio.getNumSamples()) > 1.0e-3f;
        }

        juce::String error { "the bundle holds no single plug-in" };
        std::unique_ptr<juce::AudioPluginInstance> instance;
        juce::AudioBuffer<float> audio;
        juce::MidiBuffer midi;
    };
}

static void BM_HostedFullLoad (benchmark::State& state)
{
    const auto sampleRate = (double) state.range (0);
    const auto samplesPerBlock = (int) state.range (1);
    juce::VST3PluginFormat format;
    HostedLoad load (format, sampleRate, samplesPerBlock);

    if (load.instance == nullptr)
    {
        state.SkipWithError (load.error.toRawUTF8());
        return;
    }

    const auto start = wallSeconds();
    for (auto _ : state)
        load.render();
    const auto elapsed = wallSeconds() - start;

    if (! load.sounds())
        state.SkipWithError ("the instance fell silent");

    state.counters["block_us"] = elapsed / (double) std::max<benchmark::IterationCount> (1, state.iterations()) * 1.0e6;
    state.counters["x_realtime"] = benchmark::Counter ((double) state.iterations() * samplesPerBlock / sampleRate,
                                                       benchmark::Counter::kIsRate);
}

static void BM_HostedDestroy (benchmark::State& state)
{
    juce::VST3PluginFormat format;
    std::vector<double> seconds;
    std::unique_ptr<HostedLoad> other;
    if (state.range (0) != 0)
        other = std::make_unique<HostedLoad> (format, rate, blockSize);

    for (auto _ : state)
    {
        state.PauseTiming();
        HostedLoad load (format, rate, blockSize);
        state.ResumeTiming();

        if (load.instance == nullptr)
        {
            state.SkipWithError (load.error.toRawUTF8());
            return;
        }

        const auto start = wallSeconds();
        load.instance.reset();
        const auto took = wallSeconds() - start;
        state.SetIterationTime (took);
        seconds.push_back (took);
    }

    fullload::reportMilliseconds (state, std::move (seconds), 0.001);
}

BENCHMARK (BM_HostedFullLoad)->Name ("Hosted/FullLoad")->ArgNames ({ "rate", "block" })
    ->Args ({ 48000, 128 })->MinTime (3.0)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_HostedDestroy)->Name ("Hosted/Destroy")->ArgName ("others")->Arg (0)->Arg (1)->Iterations (21)->UseManualTime()->Unit (benchmark::kMillisecond);
