#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>

namespace velunde
{

/** One row of the instrument's parameter table, in host order. A centre outside the range means linear;
    choice parameters list their choices instead of a range. */
struct ParameterSpec
{
    const char* id;
    const char* name;
    float min, max, defaultValue;
    const char* unit;
    float centre;
    bool isChoice = false;
};

constexpr int parameterCount = 18;

/** Indices into the table, used to address the value cells. */
enum ParameterIndex
{
    pLayerAVolume, pLayerAPan, pLayerBVolume, pLayerBPan,
    pAttack, pDecay, pSustain, pRelease,
    pFilterType, pCutoff, pResonance,
    pAbyss, pSize, pMix,
    pVolume, pVelocity, pTune, pWidth
};

const std::array<ParameterSpec, parameterCount>& parameterTable();

/** The filter type choices, in index order. */
const juce::StringArray& filterTypeChoices();

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

} // namespace velunde
