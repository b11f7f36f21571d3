#include "framework/PresetFolders.h"

namespace ambient
{

juce::File getMakerFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Lumetra Sounds");
}

juce::File getPresetFolder()
{
    return getMakerFolder().getChildFile ("Presets").getChildFile ("Velunde");
}

juce::File getLibraryFolder()
{
    return getMakerFolder().getChildFile ("Library").getChildFile ("Velunde");
}

} // namespace ambient
