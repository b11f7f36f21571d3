// The whole processor on one thread, Release build:
//   Processor/FullLoad/rate/block
//                           16 held voices, "size", "mix" and "abyss" at 100; 48 kHz with blocks
//                           of 128 is the reference, 96 and 192 kHz and blocks of 32 and 1024
//                           run beside it. x_realtime = audio seconds per CPU second (aim at
//                           48 kHz / 128: at least 150).
//   Processor/BlockSpread   mean, 99.9th percentile and worst block at 48 kHz / 128, as timed and
//                           with preemption filtered out (engine_); worst over mean aim: at most 3.
//   Processor/SixteenInstances
//                           sixteen full-load instances against one in the same run
//                           (sixteen_over_one, aim: at most 16).
//   Processor/Idle          no voices, Abyss tail fully decayed and asleep (aim: at least 1000x).
//   Processor/Reset/rate     a reset of a processor whose Abyss rings at full size, as JUCE's VST3
//                           wrapper does from setProcessing (false), maybe on the host's audio
//                           thread; beside it the cost of zeroing 1 MB (aim: below that, at any
//                           rate).
//   Processor/ConstructFirst, ConstructAgain
//                           milliseconds to build a processor; the first one in the process also
//                           renders the two default built-in sources, each in stretches on
//                           several threads (aims: 40 ms and 20 ms).
//   Processor/Destroy       milliseconds to delete a processor that has played at full load, the
//                           processor's own share of what a host waits for when it removes an
//                           instance (aim: at most 1 ms; bench/hosted measures the whole).
// x_target is the measured figure over its aim (or the aim over it, for times): 1 or more meets it.

#include "FullLoadPlaying.h"
#include "dsp/Abyss.h"
#include "engine/BuiltinLibrary.h"
#include "engine/VelundeProcessor.h"
#include "tests/support/ProcessorTestAccess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 128;

    double wallSeconds()
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    /** The very first construction in the process renders the built-ins; every benchmark
        goes through here first, so that figure is right whatever runs and in what order. */
    double firstConstructionSeconds()
    {
        static const double seconds = []
        {
            const auto start = wallSeconds();
            auto p = std::make_unique<velunde::VelundeProcessor>();
            const auto elapsed = wallSeconds() - start;
            p.reset();
            return elapsed;
        }();
        return seconds;
    }

    void setPlain (juce::AudioProcessor& processor, const juce::String& id, float plain)
    {
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->getParameterID() == id)
                ranged->setValueNotifyingHost (ranged->convertTo0to1 (plain));
    }

    std::unique_ptr<velunde::VelundeProcessor> makeProcessor (double sampleRate = rate, int samplesPerBlock = blockSize)
    {
        firstConstructionSeconds();
        auto p = std::make_unique<velunde::VelundeProcessor>();
        velunde::ProcessorTestAccess::setSeeds (*p, 1234, 5678);
        p->prepareToPlay (sampleRate, samplesPerBlock);
        return p;
    }

    struct Block
    {
        juce::AudioBuffer<float> audio { 2, blockSize };
        juce::MidiBuffer midi;

        void render (juce::AudioProcessor& p)
        {
            p.processBlock (audio, midi);
            midi.clear();
        }
    };
}

namespace
{
    /** One instance at full load: 16 held voices, "size", "mix" and "abyss" at 100, one
        second rendered so that the attacks are over and the reverb has built up. */
    struct FullLoad
    {
        FullLoad (double sampleRate, int samplesPerBlock)
            : processor (makeProcessor (sampleRate, samplesPerBlock)), audio (2, samplesPerBlock)
        {
            setPlain (*processor, "size", 100.0f);
            setPlain (*processor, "mix", 100.0f);
            setPlain (*processor, "abyss", 100.0f);

            fullload::addChord (midi, velunde::VelundeProcessor::numVoices);
            for (int b = 0; b < fullload::warmUpBlocks (sampleRate, samplesPerBlock); ++b)
                render();
        }

        void render()
        {
            processor->processBlock (audio, midi);
            midi.clear();
            benchmark::DoNotOptimize (audio.getReadPointer (0));
        }

        bool allSounding() const
        {
            for (int v = 0; v < velunde::VelundeProcessor::numVoices; ++v)
                if (! velunde::ProcessorTestAccess::voice (*processor, v).isSounding())
                    return false;
            return true;
        }

        std::unique_ptr<velunde::VelundeProcessor> processor;
        juce::AudioBuffer<float> audio;
        juce::MidiBuffer midi;
    };

    /** Sorted per-block times: mean, worst and the 99.9th percentile. */
    struct BlockTimes
    {
        std::vector<float> seconds;

        void report (benchmark::State& state, const char* prefix)
        {
            if (seconds.empty())
                return;

            std::sort (seconds.begin(), seconds.end());
            double total = 0.0;
            for (auto s : seconds)
                total += s;
            const auto mean = total / (double) seconds.size();
            const auto worst = (double) seconds.back();
            const auto p999 = (double) seconds[(size_t) ((double) (seconds.size() - 1) * 0.999)];
            const juce::String p (prefix);
            state.counters[(p + "mean_block_us").toStdString()] = mean * 1.0e6;
            state.counters[(p + "p999_block_us").toStdString()] = p999 * 1.0e6;
            state.counters[(p + "worst_block_us").toStdString()] = worst * 1.0e6;
            state.counters[(p + "worst_over_mean").toStdString()] = worst / std::max (mean, 1.0e-12);
            state.counters[(p + "p999_over_mean").toStdString()] = p999 / std::max (mean, 1.0e-12);
        }
    };
}

// Full load at a rate and block size (arguments): throughput only, no clock inside the loop.
static void BM_FullLoad (benchmark::State& state)
{
    const auto sampleRate = (double) state.range (0);
    const auto samplesPerBlock = (int) state.range (1);
    FullLoad load (sampleRate, samplesPerBlock);
    juce::int64 blocks = 0;

    for (auto _ : state)
    {
        load.render();
        ++blocks;
    }

    if (! load.allSounding())
        state.SkipWithError ("not every voice was sounding");

    const auto audioSeconds = (double) blocks * samplesPerBlock / sampleRate;
    state.counters["x_realtime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    state.counters["x_target"] = benchmark::Counter (audioSeconds / 150.0, benchmark::Counter::kIsRate);
    state.counters["budget_us"] = samplesPerBlock / sampleRate * 1.0e6;
}

// The spread of block times at full load, 48 kHz, blocks of 128. Three identical instances
// (same seeds, same notes) render the same blocks in lockstep; each block is timed on each.
// The first instance's own times include whatever preempted us on a shared machine; the
// cheapest of the three at each block ("engine_") is the engine's own cost of that block,
// since a preemption rarely hits all three copies of the same block.
static void BM_BlockSpread (benchmark::State& state)
{
    constexpr int copies = 3;
    std::vector<std::unique_ptr<FullLoad>> loads;
    for (int i = 0; i < copies; ++i)
        loads.push_back (std::make_unique<FullLoad> (rate, blockSize));

    BlockTimes first, engine;
    first.seconds.reserve (1 << 20);
    engine.seconds.reserve (1 << 20);

    for (auto _ : state)
    {
        float cheapest = std::numeric_limits<float>::max();
        for (int i = 0; i < copies; ++i)
        {
            const auto start = wallSeconds();
            loads[(size_t) i]->render();
            const auto took = (float) (wallSeconds() - start);
            cheapest = std::min (cheapest, took);
            if (i == 0 && first.seconds.size() < first.seconds.capacity())
                first.seconds.push_back (took);
        }

        if (engine.seconds.size() < engine.seconds.capacity())
            engine.seconds.push_back (cheapest);
    }

    for (const auto& load : loads)
        if (! load->allSounding())
            state.SkipWithError ("not every voice was sounding");

    first.report (state, "");
    engine.report (state, "engine_");
}

// Sixteen instances at full load in one process, against one instance on its own. Every
// iteration renders sixteen blocks of the lone instance, then one block of each of the
// sixteen, so both see the same machine; sixteen_over_one is the sixteen's time over the
// lone instance's (aim: at most 16: no instance pays for the others').
static void BM_SixteenInstances (benchmark::State& state)
{
    constexpr int instances = 16;
    FullLoad lone (rate, blockSize);
    std::vector<std::unique_ptr<FullLoad>> many;
    for (int i = 0; i < instances; ++i)
        many.push_back (std::make_unique<FullLoad> (rate, blockSize));

    double loneSeconds = 0.0, manySeconds = 0.0;

    for (auto _ : state)
    {
        auto start = wallSeconds();
        for (int i = 0; i < instances; ++i)
            lone.render();
        loneSeconds += wallSeconds() - start;

        start = wallSeconds();
        for (auto& load : many)
            load->render();
        manySeconds += wallSeconds() - start;
    }

    for (const auto& load : many)
        if (! load->allSounding())
            state.SkipWithError ("not every voice was sounding");

    const auto rounds = (double) state.iterations();
    state.counters["one_block_us"] = loneSeconds / (rounds * instances) * 1.0e6;
    state.counters["sixteen_blocks_us"] = manySeconds / rounds * 1.0e6;
    const auto sixteenOverOne = manySeconds / std::max (loneSeconds / instances, 1.0e-12);
    state.counters["sixteen_over_one"] = sixteenOverOne;
    state.counters["x_target"] = (double) instances / std::max (sixteenOverOne, 1.0e-12);
}

static void BM_Reset (benchmark::State& state)
{
    const auto sampleRate = (double) state.range (0);
    auto p = makeProcessor (sampleRate, blockSize);
    setPlain (*p, "size", 100.0f);
    setPlain (*p, "mix", 100.0f);
    Block block;
    const auto chord = [&block]
    {
        for (int n = 0; n < 3; ++n)
            block.midi.addEvent (juce::MidiMessage::noteOn (1, 48 + 7 * n, (juce::uint8) 127), 0);
    };
    chord();
    for (int b = 0; b < (int) sampleRate / 2 / blockSize; ++b)
        block.render (*p);

    std::vector<float> megabyte ((size_t) 1 << 18, 1.0f);
    double resetSeconds = 0.0, clearSeconds = 0.0;
    for (auto _ : state)
    {
        // A new chord wakes the Abyss again: every reset finds it ringing.
        chord();
        for (int b = 0; b < 4; ++b)
            block.render (*p);
        auto start = wallSeconds();
        p->reset();
        const auto reset = wallSeconds() - start;
        resetSeconds += reset;
        state.SetIterationTime (reset);

        start = wallSeconds();
        std::fill (megabyte.begin(), megabyte.end(), 0.0f);
        benchmark::DoNotOptimize (megabyte.data());
        clearSeconds += wallSeconds() - start;
    }

    const auto runs = (double) state.iterations();
    state.counters["reset_us"] = resetSeconds / runs * 1.0e6;
    state.counters["clear_1MB_us"] = clearSeconds / runs * 1.0e6;
    state.counters["x_target"] = clearSeconds / juce::jmax (1.0e-12, resetSeconds);
}

static void BM_Idle (benchmark::State& state)
{
    auto p = makeProcessor();
    setPlain (*p, "size", 100.0f);
    setPlain (*p, "mix", 100.0f);
    setPlain (*p, "abyss", 100.0f);

    // A note, released, then silence until the tail has stayed below the Abyss's silence
    // threshold for as long as the Abyss can remember (it goes dormant then), with a second
    // to spare.
    velunde::Abyss probe;
    probe.prepare (rate);
    probe.setParameters (100.0f, 100.0f, 100.0f);
    const auto quietNeeded = probe.getGeometry().idleMemory + (juce::int64) rate;

    Block block;
    block.midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110), 0);
    for (int b = 0; b < 100; ++b)
        block.render (*p);
    block.midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);

    juce::int64 quiet = 0, rendered = 0;
    const auto limit = (juce::int64) (rate * 300.0);
    while (quiet < quietNeeded && rendered < limit)
    {
        block.render (*p);
        rendered += blockSize;
        const auto peak = std::max (block.audio.getMagnitude (0, 0, blockSize), block.audio.getMagnitude (1, 0, blockSize));
        quiet = peak <= velunde::Abyss::silenceThreshold ? quiet + blockSize : 0;
    }

    if (quiet < quietNeeded)
        state.SkipWithError ("the tail never died away");
    for (int v = 0; v < velunde::VelundeProcessor::numVoices; ++v)
        if (! velunde::ProcessorTestAccess::voice (*p, v).isFree())
            state.SkipWithError ("a voice is still sounding");

    juce::int64 blocks = 0;
    for (auto _ : state)
    {
        block.render (*p);
        ++blocks;
        benchmark::DoNotOptimize (block.audio.getReadPointer (0));
    }

    const auto audioSeconds = (double) blocks * blockSize / rate;
    state.counters["x_realtime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    state.counters["x_target"] = benchmark::Counter (audioSeconds / 1000.0, benchmark::Counter::kIsRate);
    state.counters["decay_s"] = (double) rendered / rate;
}

static void BM_ConstructFirst (benchmark::State& state)
{
    if (velunde::isBuiltinCached (0) || velunde::isBuiltinCached (2))
    {
        state.SkipWithError ("the default textures were rendered by an earlier benchmark; run this one first");
        return;
    }

    const auto seconds = firstConstructionSeconds();
    for (auto _ : state)
        state.SetIterationTime (seconds);

    state.counters["ms"] = seconds * 1000.0;
    state.counters["x_target"] = 0.040 / seconds;
}

static void BM_ConstructAgain (benchmark::State& state)
{
    firstConstructionSeconds();
    double total = 0.0;
    juce::int64 count = 0;

    for (auto _ : state)
    {
        const auto start = wallSeconds();
        auto p = std::make_unique<velunde::VelundeProcessor>();
        const auto elapsed = wallSeconds() - start;
        state.SetIterationTime (elapsed);
        total += elapsed;
        ++count;

        state.PauseTiming();
        p.reset();
        state.ResumeTiming();
    }

    const auto mean = total / (double) std::max<juce::int64> (1, count);
    state.counters["ms"] = mean * 1000.0;
    state.counters["x_target"] = 0.020 / mean;
}

static void BM_Destroy (benchmark::State& state)
{
    std::vector<double> seconds;

    for (auto _ : state)
    {
        state.PauseTiming();
        auto load = std::make_unique<FullLoad> (rate, blockSize);
        state.ResumeTiming();

        const auto start = wallSeconds();
        load.reset();
        const auto took = wallSeconds() - start;
        state.SetIterationTime (took);
        seconds.push_back (took);
    }

    fullload::reportMilliseconds (state, std::move (seconds), 0.001);
}

// Construction comes first, so that its "first" really is the first in a plain run.
BENCHMARK (BM_ConstructFirst)->Name ("Processor/ConstructFirst")->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ConstructAgain)->Name ("Processor/ConstructAgain")->Iterations (20)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FullLoad)->Name ("Processor/FullLoad")->ArgNames ({ "rate", "block" })
    ->Args ({ 48000, 128 })->Args ({ 96000, 128 })->Args ({ 192000, 128 })->Args ({ 48000, 32 })->Args ({ 48000, 1024 })
    ->MinTime (3.0)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_BlockSpread)->Name ("Processor/BlockSpread")->MinTime (5.0)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_SixteenInstances)->Name ("Processor/SixteenInstances")->MinTime (3.0)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_Reset)->Name ("Processor/Reset")->ArgName ("rate")->Arg (48000)->Arg (192000)->Iterations (2000)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_Idle)->Name ("Processor/Idle")->MinTime (2.0)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_Destroy)->Name ("Processor/Destroy")->Iterations (21)->UseManualTime()->Unit (benchmark::kMillisecond);
