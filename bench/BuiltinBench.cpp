// Rendering time of each built-in set (argument = set index).

#include "dsp/BuiltinRenderer.h"

#include <benchmark/benchmark.h>

#include <vector>

// Renders one whole set per iteration into buffers allocated before the loop, so their allocation
// stays out of the figure.
static void BM_RenderBuiltin (benchmark::State& state)
{
    const int index = (int) state.range (0);
    std::vector<float> left ((size_t) velunde::builtinLength), right ((size_t) velunde::builtinLength);

    for (auto _ : state)
    {
        velunde::renderBuiltin (index, left.data(), right.data());
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::ClobberMemory();
    }

    state.SetLabel (velunde::builtinName (index));
    // Seconds of audio per iteration times iterations, which kIsRate divides by the measured time:
    // 8 s rendered in 4 ms would read 2000.
    state.counters["x_realtime"] = benchmark::Counter (
        (double) velunde::builtinLength / velunde::builtinRate * (double) state.iterations(),
        benchmark::Counter::kIsRate);
}

BENCHMARK (BM_RenderBuiltin)->DenseRange (0, velunde::builtinCount - 1)->Unit (benchmark::kMillisecond);
