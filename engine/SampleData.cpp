/*
 * Clamps decoded samples and condenses them into min/max pairs; the loader clamps first, so the
 * overview reflects the clamped audio.
 */
#include "engine/SampleData.h"

namespace ambient
{

void SampleData::computeOverview()
{
    // Done before the early return, so an empty or mono buffer still gets zeroed bins.
    overview.assign ((size_t) overviewBins, { 0.0f, 0.0f });

    const auto n = (juce::int64) buffer.getNumSamples();
    if (n <= 0 || buffer.getNumChannels() < 2)
        return;

    const auto* left = buffer.getReadPointer (0);
    const auto* right = buffer.getReadPointer (1);

    for (juce::int64 bin = 0; bin < overviewBins; ++bin)
    {
        // 64-bit products: n × bin overflows 32 bits for sources of a few seconds.
        const auto start = n * bin / overviewBins;
        // With n = 1024, bins 0 and 1 both cover sample 0 instead of being empty.
        const auto end = juce::jmin (n, juce::jmax (n * (bin + 1) / overviewBins, start + 1));

        // Starting from zero keeps it within every pair: samples from 0.2 to 0.5 give (0, 0.5).
        float lo = 0.0f, hi = 0.0f;
        for (auto i = start; i < end; ++i)
        {
            const auto mono = (left[i] + right[i]) * 0.5f;
            lo = juce::jmin (lo, mono);
            hi = juce::jmax (hi, mono);
        }

        overview[(size_t) bin] = { lo, hi };
    }
}

void SampleData::limitToFullScale() noexcept
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* samples = buffer.getWritePointer (ch);

        // NaN fails both of jlimit's comparisons and would pass through, hence the finite test.
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            samples[i] = std::isfinite (samples[i]) ? juce::jlimit (-1.0f, 1.0f, samples[i]) : 0.0f;
    }
}

} // namespace ambient
