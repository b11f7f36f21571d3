#pragma once

#include "framework/Vary.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>
#include <vector>

namespace ambient
{

/** The value cells a product reads on the audio thread, one per parameter: the tree's raw
    value, and beside it the value the block's Vary draw makes of it. Holds that draw and the
    seed the draws come from. */
class ParameterCells
{
public:
    ParameterCells (juce::AudioProcessorValueTreeState& parameters, zt::vary::Model& varyModel, juce::uint32 seed);

    /** Vary-applied for float and integer parameters, the raw tree value for others; null
        for an unknown ID. */
    const std::atomic<float>* value (const char* id) const;

    /** Its index and its raw tree value; no value for an unknown ID. */
    zt::vary::NoteParameter noteParameter (const char* id) const;

    void setSeed (juce::uint32 seed) noexcept;

    /** No offsets, for blocks while no parameter has a Vary depth. */
    void clearDraw() noexcept;

    /** New offsets, also kept as the model's last draw, for a block that starts a note. */
    void newDraw() noexcept;

    /** Applies the draw in force to every raw value. Never while a block may be rendering. */
    void refresh() noexcept;

private:
    /** The parameter's index in the processor's parameters, or -1 for an unknown ID. */
    int indexOf (const char* id) const;

    const juce::AudioProcessor& processor;
    zt::vary::Model& vary;
    zt::vary::Draw draw;
    bool drawIsClear = true;    // every offset 0: the cells take the raw values as they are
    juce::uint32 seed;
    std::vector<std::atomic<float>*> raw;
    std::vector<std::unique_ptr<std::atomic<float>>> varied;

    JUCE_DECLARE_NON_COPYABLE (ParameterCells)
};

} // namespace ambient
