#pragma once

#include <juce_core/juce_core.h>

namespace hosted
{

/** Whether windows can go on this system's display as a host puts them there, and if not, why. */
juce::Result displayForHostWindows();

} // namespace hosted
