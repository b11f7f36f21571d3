// Cost of the Abyss per stereo sample: fully active (size 100, abyss 100, mix 100,
// noise input) and idle (dormant, silent blocks). items_per_second counts stereo
// samples, so ns per stereo sample = 1e9 / items_per_second.

#include "dsp/Abyss.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

#if defined(__SSE__) || defined(_M_X64)
 #include <xmmintrin.h>
#endif

namespace
{
constexpr double benchSampleRate = 44100.0;
constexpr int benchBlockSize = 512;

// The processor runs with flush-to-zero and denormals-are-zero; so do the benchmarks.
void flushDenormals()
{
   #if defined(__SSE__) || defined(_M_X64)
    _mm_setcsr (_mm_getcsr() | 0x8040u);
   #endif
}

std::vector<float> noiseBlock (int numSamples, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    std::vector<float> v ((size_t) numSamples);
    for (auto& x : v)
        x = dist (rng);
    return v;
}

/** juce::Reverb at its largest room, fully wet: the yardstick. */
void prepareFullRoom (juce::Reverb& reverb, double sampleRate)
{
    reverb.setSampleRate (sampleRate);
    juce::Reverb::Parameters parameters;
    parameters.roomSize = 1.0f;
    parameters.wetLevel = 1.0f;
    reverb.setParameters (parameters);
}

void prepareActive (velunde::Abyss& abyss)
{
    abyss.prepare (benchSampleRate);
    abyss.setParameters (100.0f, 100.0f, 100.0f);
}
} // namespace

// processSample per stereo sample, the way the processor's per-sample mix calls it.
static void BM_AbyssProcessSampleActive (benchmark::State& state)
{
    flushDenormals();
    velunde::Abyss abyss;
    prepareActive (abyss);

    const auto left = noiseBlock (benchBlockSize, 1);
    const auto right = noiseBlock (benchBlockSize, 2);
    float outL = 0.0f, outR = 0.0f;

    for (auto _ : state)
    {
        for (int i = 0; i < benchBlockSize; ++i)
        {
            abyss.processSample (left[(size_t) i], right[(size_t) i], outL, outR);
            benchmark::DoNotOptimize (outL);
            benchmark::DoNotOptimize (outR);
        }
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * benchBlockSize);
}
BENCHMARK (BM_AbyssProcessSampleActive);

// processBlock in place on a noisy block.
static void BM_AbyssProcessBlockActive (benchmark::State& state)
{
    flushDenormals();
    velunde::Abyss abyss;
    prepareActive (abyss);

    const auto sourceL = noiseBlock (benchBlockSize, 3);
    const auto sourceR = noiseBlock (benchBlockSize, 4);
    std::vector<float> left (sourceL.size()), right (sourceR.size());

    for (auto _ : state)
    {
        state.PauseTiming();
        left = sourceL;
        right = sourceR;
        state.ResumeTiming();

        abyss.processBlock (left.data(), right.data(), benchBlockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * benchBlockSize);
}
BENCHMARK (BM_AbyssProcessBlockActive);

// A dormant Abyss fed silent blocks: what an idle instrument instance costs.
static void BM_AbyssDormantBlock (benchmark::State& state)
{
    flushDenormals();
    velunde::Abyss abyss;
    prepareActive (abyss);   // a freshly prepared Abyss is dormant until input arrives

    std::vector<float> left ((size_t) benchBlockSize, 0.0f), right ((size_t) benchBlockSize, 0.0f);

    for (auto _ : state)
    {
        abyss.processBlock (left.data(), right.data(), benchBlockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }

    if (! abyss.isDormant())
        state.SkipWithError ("the Abyss was expected to stay dormant");

    state.SetItemsProcessed ((int64_t) state.iterations() * benchBlockSize);
}
BENCHMARK (BM_AbyssDormantBlock);

// The same silence sample by sample through processSample while dormant.
static void BM_AbyssDormantProcessSample (benchmark::State& state)
{
    flushDenormals();
    velunde::Abyss abyss;
    prepareActive (abyss);
    float outL = 0.0f, outR = 0.0f;

    for (auto _ : state)
    {
        for (int i = 0; i < benchBlockSize; ++i)
        {
            abyss.processSample (0.0f, 0.0f, outL, outR);
            benchmark::DoNotOptimize (outL);
            benchmark::DoNotOptimize (outR);
        }
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * benchBlockSize);
}
BENCHMARK (BM_AbyssDormantProcessSample);

// Silent input with the idle fast path switched off: the cost the fast path saves.
static void BM_AbyssSilentBlockWithoutIdleSkip (benchmark::State& state)
{
    flushDenormals();
    velunde::Abyss abyss;
    abyss.setIdleSkipEnabled (false);
    prepareActive (abyss);

    std::vector<float> left ((size_t) benchBlockSize, 0.0f), right ((size_t) benchBlockSize, 0.0f);

    for (auto _ : state)
    {
        abyss.processBlock (left.data(), right.data(), benchBlockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * benchBlockSize);
}
BENCHMARK (BM_AbyssSilentBlockWithoutIdleSkip);

// JUCE's own reverb on the same input, as the yardstick for the Abyss's cost.
static void BM_JuceReverbProcessStereo (benchmark::State& state)
{
    flushDenormals();
    juce::Reverb reverb;
    prepareFullRoom (reverb, benchSampleRate);

    auto left = noiseBlock (benchBlockSize, 1);
    auto right = noiseBlock (benchBlockSize, 2);
    const auto sourceL = left, sourceR = right;

    // The copy costs well under 1 % of the reverb; pausing the timer would cost more.
    for (auto _ : state)
    {
        std::copy (sourceL.begin(), sourceL.end(), left.begin());
        std::copy (sourceR.begin(), sourceR.end(), right.begin());
        reverb.processStereo (left.data(), right.data(), benchBlockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }

    state.SetItemsProcessed (state.iterations() * benchBlockSize);
}
BENCHMARK (BM_JuceReverbProcessStereo);

// The Abyss's awake block path, its scalar reference (processSample) and juce::Reverb, each
// timed on the same noise in turn within every iteration, so that a busy machine slows all
// three alike. The figures to read are the ratios:
//   over_juce_reverb       Abyss block path / juce::Reverb per stereo sample (aim: at most 1.2)
//   reference_over_block   processSample / block path: what the vector path saves
static void BM_AbyssVersusJuceReverb (benchmark::State& state)
{
    flushDenormals();
    constexpr double rate = 48000.0;
    velunde::Abyss block, reference;
    for (auto* abyss : { &block, &reference })
    {
        abyss->prepare (rate);
        abyss->setParameters (100.0f, 100.0f, 100.0f);
    }

    juce::Reverb reverb;
    prepareFullRoom (reverb, rate);

    const auto sourceL = noiseBlock (benchBlockSize, 5);
    const auto sourceR = noiseBlock (benchBlockSize, 6);
    std::vector<float> left (sourceL.size()), right (sourceR.size());
    double blockSeconds = 0.0, referenceSeconds = 0.0, reverbSeconds = 0.0;

    const auto timed = [&] (double& seconds, auto&& process)
    {
        std::copy (sourceL.begin(), sourceL.end(), left.begin());
        std::copy (sourceR.begin(), sourceR.end(), right.begin());
        const auto start = std::chrono::steady_clock::now();
        process();
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    };

    for (auto _ : state)
    {
        timed (blockSeconds, [&] { block.processBlock (left.data(), right.data(), benchBlockSize); });
        timed (referenceSeconds, [&]
        {
            for (int i = 0; i < benchBlockSize; ++i)
                reference.processSample (left[(size_t) i], right[(size_t) i], left[(size_t) i], right[(size_t) i]);
        });
        timed (reverbSeconds, [&] { reverb.processStereo (left.data(), right.data(), benchBlockSize); });
    }

    const auto samples = (double) state.iterations() * benchBlockSize;
    state.counters["abyss_ns"] = blockSeconds / samples * 1.0e9;
    state.counters["reference_ns"] = referenceSeconds / samples * 1.0e9;
    state.counters["juce_reverb_ns"] = reverbSeconds / samples * 1.0e9;
    state.counters["over_juce_reverb"] = blockSeconds / reverbSeconds;
    state.counters["reference_over_block"] = referenceSeconds / blockSeconds;
}
BENCHMARK (BM_AbyssVersusJuceReverb)->Name ("Abyss/VersusJuceReverb")->MinTime (2.0);
