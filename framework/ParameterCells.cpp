/*
 * Keeps one varied value beside each raw parameter value, in the processor's parameter order.
 * newDraw makes a set of Vary offsets and clearDraw zeroes them; either shows in the varied cells
 * only after the next refresh. Readers fetch a cell pointer once through value and then load from
 * it.
 */
#include "framework/ParameterCells.h"

namespace ambient
{

ParameterCells::ParameterCells (juce::AudioProcessorValueTreeState& parameters, zt::vary::Model& varyModel,
                                juce::uint32 initialSeed)
    : processor (parameters.processor), vary (varyModel), seed (initialSeed)
{
    const auto& all = processor.getParameters();
    raw.reserve ((size_t) all.size());
    varied.reserve ((size_t) all.size());

    for (auto* p : all)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        // Parameters without a raw value still get a null entry, so that one index fits the
        // parameter list, raw and varied alike.
        raw.push_back (ranged != nullptr ? parameters.getRawParameterValue (ranged->getParameterID()) : nullptr);

        const auto initial = raw.back() != nullptr ? raw.back()->load() : 0.0f;
        // Each atomic has its own allocation: atomics cannot be moved, and pointers handed out by
        // value must stay valid.
        varied.push_back (std::make_unique<std::atomic<float>> (initial));
    }
}

int ParameterCells::indexOf (const char* id) const
{
    const auto& all = processor.getParameters();

    for (int i = 0; i < all.size(); ++i)
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (all[i]); ranged != nullptr && ranged->getParameterID() == id)
            return i;

    return -1;
}

const std::atomic<float>* ParameterCells::value (const char* id) const
{
    const auto i = indexOf (id);
    if (i < 0)
        return nullptr;

    auto* parameter = processor.getParameters()[i];
    // Switches, choices and parameters beyond the model's limit are read raw, without Vary. An
    // unknown ID gives null.
    const bool isVaried = i < zt::vary::maxParameters
                       && dynamic_cast<juce::AudioParameterBool*> (parameter) == nullptr
                       && dynamic_cast<juce::AudioParameterChoice*> (parameter) == nullptr;
    return isVaried ? varied[(size_t) i].get() : raw[(size_t) i];
}

zt::vary::NoteParameter ParameterCells::noteParameter (const char* id) const
{
    const auto i = indexOf (id);
    return i >= 0 ? zt::vary::NoteParameter { i, raw[(size_t) i] } : zt::vary::NoteParameter {};
}

void ParameterCells::setSeed (juce::uint32 newSeed) noexcept
{
    // Zero is replaced by a fixed non-zero seed, so a caller's zero does not reach the draw.
    seed = newSeed != 0 ? newSeed : 0x9E3779B9u;
}

void ParameterCells::clearDraw() noexcept
{
    // Repeated calls skip the fill.
    if (drawIsClear)
        return;

    draw.offsets.fill (0.0f);
    drawIsClear = true;
}

void ParameterCells::newDraw() noexcept
{
    vary.draw (draw, seed);
    vary.setLastDraw (draw);
    drawIsClear = false;
}

void ParameterCells::refresh() noexcept
{
    // A zero offset leaves a value as it is (see zt::vary::Model::apply), so without a draw
    // the cells are the raw values, and most blocks have none.
    for (size_t i = 0; i < raw.size(); ++i)
    {
        if (raw[i] == nullptr)
            continue;

        const auto x = raw[i]->load (std::memory_order_relaxed);
        // Relaxed order is enough because each cell is a value on its own; a reader may see some
        // cells updated before others.
        varied[i]->store (drawIsClear ? x : vary.apply ((int) i, x, draw), std::memory_order_relaxed);
    }
}

} // namespace ambient
