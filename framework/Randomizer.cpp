/*
 * Picks out the ranged parameters a random move may touch and hands them one by one to
 * zt::randomizeParameter. Exclusions hold for full and section moves alike. Both share one
 * generator, so a result depends on the seed and on earlier draws.
 */
#include "framework/Randomizer.h"
#include "kit/RandomizeParameter.h"

namespace ambient
{

Randomizer::Randomizer()
{
    random.setSeedRandomly();
}

void Randomizer::setSeed (juce::uint32 seed)
{
    random.setSeed ((juce::int64) seed);
}

void Randomizer::exclude (std::initializer_list<const char*> ids)
{
    for (auto* id : ids)
        exclusions.insert (id);
}

bool Randomizer::isRandomizable (const juce::String& id) const
{
    return exclusions.count (id) == 0;
}

void Randomizer::moveAll (const juce::Array<juce::AudioProcessorParameter*>& parameters, float amount)
{
    for (auto* p : parameters)
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (isRandomizable (ranged->getParameterID()))
                zt::randomizeParameter (*ranged, amount, random);
}

void Randomizer::moveSection (const juce::Array<juce::AudioProcessorParameter*>& parameters,
                              const juce::StringArray& ids, float amount)
{
    // Walks the parameters rather than the IDs, so the order of the IDs and any duplicates have no
    // effect.
    for (auto* p : parameters)
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (ids.contains (ranged->getParameterID()) && isRandomizable (ranged->getParameterID()))
                zt::randomizeParameter (*ranged, amount, random);
}

} // namespace ambient
