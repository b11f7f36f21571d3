#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <set>

namespace ambient
{

/** What Random and the dice may move, and the generator they all draw from. */
class Randomizer
{
public:
    /** Seeded randomly, until setSeed. */
    Randomizer();

    void setSeed (juce::uint32 seed);

    void exclude (std::initializer_list<const char*> ids);
    bool isRandomizable (const juce::String& id) const;

    /** Moves every randomisable parameter by the amount, in parameter order. */
    void moveAll (const juce::Array<juce::AudioProcessorParameter*>& parameters, float amount);

    /** Moves the randomisable parameters whose IDs are listed, in parameter order. */
    void moveSection (const juce::Array<juce::AudioProcessorParameter*>& parameters, const juce::StringArray& ids,
                      float amount);

    /** The generator, for the product's own dice. */
    juce::Random& generator() noexcept { return random; }

private:
    std::set<juce::String> exclusions;
    juce::Random random;

    JUCE_DECLARE_NON_COPYABLE (Randomizer)
};

} // namespace ambient
