#pragma once

#include "engine/Voice.h"

#include <algorithm>
#include <array>
#include <vector>

namespace testing_support
{

/** The four work channels and the scratch a voice renders into, outside the processor. */
struct VoiceWork
{
    std::array<std::vector<float>, 4> work;
    std::vector<float> scratch;
    std::array<std::vector<double>, 2> positions;

    /** Sizes the channels for chunks of up to capacity samples and points the context at them. */
    void attach (velunde::VoiceContext& context, int capacity)
    {
        for (auto& channel : work)
            channel.assign ((size_t) capacity, 0.0f);
        scratch.assign ((size_t) capacity, 0.0f);

        for (size_t c = 0; c < work.size(); ++c)
            context.work[c] = work[c].data();
        context.gainScratch = scratch.data();
        for (size_t layer = 0; layer < positions.size(); ++layer)
        {
            positions[layer].assign ((size_t) capacity + 1, 0.0);
            context.positionScratch[layer] = positions[layer].data();
        }
    }

    void clear (int numSamples)
    {
        for (auto& channel : work)
            std::fill (channel.begin(), channel.begin() + numSamples, 0.0f);
    }
};

} // namespace testing_support
