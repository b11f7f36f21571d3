/*
 * Moves parameter values by random amounts, each scaled by its own depth. bind() has to run first,
 * because depths, offsets and integer flags all share the indexes of the list it builds. draw()
 * then turns a seed into one offset for each parameter that has a depth, and apply() adds depth
 * times offset in the normalised range. read() and write() carry depths and rate through a VARY
 * node. Depths, last offsets, rate and active count are atomics, so threads share them without a
 * lock.
 */
#include "framework/Vary.h"

namespace zt::vary
{

const juce::Identifier Model::nodeType { "VARY" };
const juce::Identifier Model::rateProperty { "zt_rate" };

// Beats count quarter notes, so 1/4 is 1.0 and its triplet 2/3. The position is what gets saved as
// the rate index: reordering would change what stored states mean, and a new entry also needs the
// 0 to 16 limit in read() raised.
const std::array<Division, 17>& divisions()
{
    static const std::array<Division, 17> list { {
        { "1/64", 0.0625 }, { "1/32 T", 1.0 / 12.0 }, { "1/32", 0.125 }, { "1/16 T", 1.0 / 6.0 },
        { "1/16", 0.25 },   { "1/16 D", 0.375 },      { "1/8 T", 1.0 / 3.0 }, { "1/8", 0.5 },
        { "1/8 D", 0.75 },  { "1/4 T", 2.0 / 3.0 },   { "1/4", 1.0 },   { "1/4 D", 1.5 },
        { "1/2", 2.0 },     { "1/1", 4.0 },           { "2 bar", 8.0 }, { "4 bar", 16.0 },
        { "8 bar", 32.0 } } };
    return list;
}

// The atomics are set by hand, since before C++20 a default-constructed std::atomic<float> has no
// defined value.
Model::Model()
{
    for (auto& d : depth)
        d.store (0.0f);
    for (auto& d : lastDraw)
        d.store (0.0f);
}

void Model::bind (juce::AudioProcessor& processor)
{
    parameters.clear();
    integerFlags.clear();

    // Each processor parameter takes a slot, so an index here equals its position in
    // getParameters(). Those that cannot vary hold nullptr: switches, choices, unranged ones and
    // any from index 256 on.
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        const auto index = (int) parameters.size();

        if (ranged != nullptr && index < maxParameters)
        {
            const bool isSwitchOrChoice = dynamic_cast<juce::AudioParameterBool*> (p) != nullptr
                                       || dynamic_cast<juce::AudioParameterChoice*> (p) != nullptr;
            parameters.push_back (isSwitchOrChoice ? nullptr : ranged);
            integerFlags.setBit (index, dynamic_cast<juce::AudioParameterInt*> (p) != nullptr);
        }
        else
        {
            parameters.push_back (nullptr);
        }
    }

    for (int i = 0; i < maxParameters; ++i)
    {
        depth[(size_t) i].store (0.0f);
        lastDraw[(size_t) i].store (0.0f);
    }
    active.store (0);
}

juce::RangedAudioParameter* Model::parameter (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, (int) parameters.size()) ? parameters[(size_t) index] : nullptr;
}

int Model::indexOf (const juce::String& id) const
{
    // Empty slots are skipped, so the ID of a switch or choice gives -1.
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i] != nullptr && parameters[i]->getParameterID() == id)
            return (int) i;
    return -1;
}

float Model::getDepth (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, maxParameters) ? depth[(size_t) index].load (std::memory_order_relaxed) : 0.0f;
}

void Model::setDepth (int index, float newDepth)
{
    // This also bounds the index, as no slot from 256 on holds a parameter.
    if (parameter (index) == nullptr)
        return;

    const auto clamped = std::isfinite (newDepth) ? juce::jlimit (0.0f, 0.5f, newDepth) : 0.0f;
    const auto old = depth[(size_t) index].exchange (clamped);

    // The count only changes when a depth crosses zero; going from 0.2 to 0.3 skips the recount.
    if ((old > 0.0f) != (clamped > 0.0f))
        recountActive();
}

float Model::getLastDraw (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, maxParameters) ? lastDraw[(size_t) index].load (std::memory_order_relaxed) : 0.0f;
}

void Model::setLastDraw (const Draw& d) noexcept
{
    for (int i = 0; i < maxParameters; ++i)
        lastDraw[(size_t) i].store (d[i], std::memory_order_relaxed);
}

void Model::setRateIndex (int index) noexcept
{
    rateIndex.store (juce::jlimit (0, (int) divisions().size() - 1, index), std::memory_order_relaxed);
}

// The seed must not be zero: xorshift32 maps zero to zero, and each offset would be -1. Only
// parameters with a depth advance the seed, so switching one on or off shifts the offsets of those
// after it.
void Model::draw (Draw& out, juce::uint32& seed) const noexcept
{
    const auto count = juce::jmin ((int) parameters.size(), maxParameters);

    for (int i = 0; i < count; ++i)
    {
        // The top 24 bits fit a float exactly: 8388608 gives 0.0 and 16777215 gives just under 1.
        if (depth[(size_t) i].load (std::memory_order_relaxed) > 0.0f)
            out[i] = (float) (xorshift32 (seed) >> 8) * (1.0f / 8388608.0f) - 1.0f;
        else
            out[i] = 0.0f;
    }

    // Clears the tail so that a reused Draw keeps no stale offsets.
    for (int i = count; i < maxParameters; ++i)
        out[i] = 0.0f;
}

float Model::apply (const NoteParameter& p, const Draw& d) const noexcept
{
    return p.plain != nullptr ? apply (p.index, p.plain->load (std::memory_order_relaxed), d) : 0.0f;
}

float Model::apply (int index, float x, const Draw& d) const noexcept
{
    if (! juce::isPositiveAndBelow (index, maxParameters))
        return x;

    const auto amount = depth[(size_t) index].load (std::memory_order_relaxed);
    auto* p = parameter (index);

    // A value that is not varied goes back exactly as it came, without snapping.
    if (amount <= 0.0f || d[index] == 0.0f || p == nullptr)
        return x;

    const auto& range = p->getNormalisableRange();
    // On a linear 0 to 100 range without steps, 40 with depth 0.25 and offset -0.8 goes from 0.4
    // to 0.2 and returns 20. Snapping first brings x inside the range before it is normalised.
    auto n = range.convertTo0to1 (range.snapToLegalValue (x));
    n = juce::jlimit (0.0f, 1.0f, n + amount * d[index]);
    auto v = range.snapToLegalValue (range.convertFrom0to1 (n));

    if (integerFlags[index])
        v = std::round (v);

    return v;
}

// Takes the VARY node itself, while write() takes its parent. An invalid tree or a missing
// property gives depth 0 and the default rate, so nothing of the previous state survives.
void Model::read (const juce::ValueTree& vary)
{
    const bool valid = vary.isValid();

    for (int i = 0; i < maxParameters; ++i)
    {
        float d = 0.0f;

        if (valid)
            if (auto* p = parameter (i))
            {
                const auto value = (float) (double) vary.getProperty (p->getParameterID(), 0.0);
                d = std::isfinite (value) ? juce::jlimit (0.0f, 0.5f, value) : 0.0f;
            }

        depth[(size_t) i].store (d, std::memory_order_relaxed);
    }

    rateIndex.store (valid ? juce::jlimit (0, 16, (int) vary.getProperty (rateProperty, defaultRateIndex))
                           : defaultRateIndex,
                     std::memory_order_relaxed);
    recountActive();
}

// Zero depths and the default rate are left out, because read() falls back to the same values.
void Model::write (juce::ValueTree& parent) const
{
    // Every VARY goes: read() takes the first, and one left behind would be read next time.
    for (auto old = parent.getChildWithName (nodeType); old.isValid(); old = parent.getChildWithName (nodeType))
        parent.removeChild (old, nullptr);

    juce::ValueTree node (nodeType);

    for (int i = 0; i < maxParameters; ++i)
        if (auto* p = parameter (i))
            if (const auto d = getDepth (i); d > 0.0f)
                node.setProperty (p->getParameterID(), (double) d, nullptr);

    if (const auto rate = getRateIndex(); rate != defaultRateIndex)
        node.setProperty (rateProperty, rate, nullptr);

    parent.appendChild (node, nullptr);
}

void Model::recountActive() noexcept
{
    int count = 0;
    for (int i = 0; i < maxParameters; ++i)
        if (depth[(size_t) i].load (std::memory_order_relaxed) > 0.0f)
            ++count;
    active.store (count);
}

} // namespace zt::vary
