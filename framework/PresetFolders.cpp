/*
 * Composes the paths for presets and library files: two sibling folders under one in the user's
 * documents, each divided by the product's folder name.
 */
#include "framework/PresetFolders.h"

namespace ambient
{

juce::File getMakerFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Lumetra Sounds");
}

juce::File getPresetFolder (const juce::String& productFolder)
{
    return getMakerFolder().getChildFile ("Presets").getChildFile (productFolder);
}

juce::File getLibraryFolder (const juce::String& productFolder)
{
    return getMakerFolder().getChildFile ("Library").getChildFile (productFolder);
}

} // namespace ambient
