#pragma once

#include <juce_core/juce_core.h>

namespace ambient
{

/** documents / "Lumetra Sounds". None of the folder functions creates its folder. */
juce::File getMakerFolder();

/** documents / "Lumetra Sounds" / "Presets" / the product's folder name */
juce::File getPresetFolder (const juce::String& productFolder);

/** documents / "Lumetra Sounds" / "Library" / the product's folder name */
juce::File getLibraryFolder (const juce::String& productFolder);

} // namespace ambient
