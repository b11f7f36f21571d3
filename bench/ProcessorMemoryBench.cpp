// Heap held by one processor instance, apart from the built-in textures that every
// instance shares. Reported as counters; the timing of this benchmark means nothing.

#include "engine/BuiltinLibrary.h"
#include "engine/VelundeProcessor.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

namespace
{
    size_t heapInUse()
    {
        return mallinfo2().uordblks;
    }
}

static void BM_MemoryPerInstance (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto rate = (double) state.range (0);

    // The first instance renders and caches the shared textures.
    velunde::VelundeProcessor first;
    first.prepareToPlay (rate, 512);
    const auto shared = 2.0 * velunde::makeBuiltin (0)->buffer.getNumSamples() * 2 * sizeof (float);

    size_t perInstance = 0;
    for (auto _ : state)
    {
        const auto before = heapInUse();
        auto second = std::make_unique<velunde::VelundeProcessor>();
        second->prepareToPlay (rate, 512);
        perInstance = heapInUse() - before;
        benchmark::DoNotOptimize (second.get());
    }

    state.counters["instance_MiB"] = (double) perInstance / (1024.0 * 1024.0);
    state.counters["shared_textures_MiB"] = shared / (1024.0 * 1024.0);
}
BENCHMARK (BM_MemoryPerInstance)->Arg (48000)->Arg (96000)->Iterations (1)->Unit (benchmark::kMillisecond);
