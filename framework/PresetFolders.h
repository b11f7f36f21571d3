#pragma once

#include <juce_core/juce_core.h>

namespace ambient
{

/** documents / "Lumetra Sounds". None of the folder functions creates its folder. */
juce::File getMakerFolder();

/** documents / "Lumetra Sounds" / "Presets" / "Velunde" */
juce::File getPresetFolder();

/** documents / "Lumetra Sounds" / "Library" / "Velunde" */
juce::File getLibraryFolder();

} // namespace ambient
