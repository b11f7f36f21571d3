// The whole processor on one thread, Release build:
//   Processor/FullLoad      16 held voices, "size", "mix" and "abyss" at 100, 48 kHz, blocks of 128.
//                           x_realtime = audio seconds per CPU second (aim: at least 60);
//                           worst and mean block time (a spike shows up here, not in the mean)
//                           and the 99.9th percentile block. Block times are wall-clock: on a
//                           busy machine the worst block includes whatever preempted us.
//   Processor/Idle          no voices, Abyss tail fully decayed and asleep (aim: at least 1000x).
//   Processor/ConstructFirst, ConstructAgain
//                           milliseconds to build a processor; the first one in the process also
//                           renders the two default built-in sources (aims: 250 ms and 20 ms).
// x_target is the measured figure over its aim (or the aim over it, for times): 1 or more meets it.

#include "engine/Abyss.h"
#include "engine/BuiltinLibrary.h"
#include "engine/VelundeProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 128;

    /** A message manager, as inside a host (the processor runs a timer). */
    void ensureJuce()
    {
        static juce::ScopedJuceInitialiser_GUI initialiser;
    }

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
            ensureJuce();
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

    std::unique_ptr<velunde::VelundeProcessor> makeProcessor()
    {
        firstConstructionSeconds();
        auto p = std::make_unique<velunde::VelundeProcessor>();
        p->setSeedsForTesting (1234, 5678);
        p->prepareToPlay (rate, blockSize);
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

static void BM_FullLoad (benchmark::State& state)
{
    auto p = makeProcessor();
    setPlain (*p, "size", 100.0f);
    setPlain (*p, "mix", 100.0f);
    setPlain (*p, "abyss", 100.0f);

    Block block;
    for (int v = 0; v < velunde::VelundeProcessor::numVoices; ++v)
        block.midi.addEvent (juce::MidiMessage::noteOn (1, 36 + 3 * v, (juce::uint8) 100), v);

    // One second in: past the attacks, reverb and sub-octave built up.
    for (int b = 0; b < (int) rate / blockSize; ++b)
        block.render (*p);

    double worst = 0.0, total = 0.0;
    juce::int64 blocks = 0;
    std::vector<float> times;
    times.reserve (1 << 21);

    for (auto _ : state)
    {
        const auto start = wallSeconds();
        block.render (*p);
        const auto took = wallSeconds() - start;
        worst = std::max (worst, took);
        total += took;
        ++blocks;
        if (times.size() < times.capacity())
            times.push_back ((float) took);
        benchmark::DoNotOptimize (block.audio.getReadPointer (0));
    }

    // A single worst block on a shared machine may be the host's doing; the 99.9th
    // percentile tells a steady cost from a one-off.
    if (! times.empty())
    {
        const auto at = times.begin() + (std::ptrdiff_t) ((double) (times.size() - 1) * 0.999);
        std::nth_element (times.begin(), at, times.end());
        state.counters["p999_block_us"] = (double) *at * 1.0e6;
    }

    int sounding = 0;
    for (int v = 0; v < velunde::VelundeProcessor::numVoices; ++v)
        sounding += p->getVoice (v).isSounding() ? 1 : 0;
    if (sounding != velunde::VelundeProcessor::numVoices)
        state.SkipWithError ("not every voice was sounding");

    const auto audioSeconds = (double) blocks * blockSize / rate;
    const auto mean = total / (double) std::max<juce::int64> (1, blocks);
    state.counters["x_realtime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    state.counters["x_target"] = benchmark::Counter (audioSeconds / 60.0, benchmark::Counter::kIsRate);
    state.counters["mean_block_us"] = mean * 1.0e6;
    state.counters["worst_block_us"] = worst * 1.0e6;
    state.counters["worst_over_mean"] = worst / std::max (mean, 1.0e-12);
    state.counters["budget_us"] = blockSize / rate * 1.0e6;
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
        if (! p->getVoice (v).isFree())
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
    state.counters["x_target"] = 0.250 / seconds;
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

// Construction comes first, so that its "first" really is the first in a plain run.
BENCHMARK (BM_ConstructFirst)->Name ("Processor/ConstructFirst")->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ConstructAgain)->Name ("Processor/ConstructAgain")->Iterations (20)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FullLoad)->Name ("Processor/FullLoad")->MinTime (3.0)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_Idle)->Name ("Processor/Idle")->MinTime (2.0)->Unit (benchmark::kMicrosecond);
