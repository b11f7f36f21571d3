#include "engine/VelundeProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new velunde::VelundeProcessor();
}
