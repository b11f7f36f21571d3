#pragma once

#include <juce_core/juce_core.h>

namespace ambient
{

/** Whether a path names a regular file, following links. Anything else that can carry an
    audio file's name (a folder, a named pipe, a device, a socket) could block whoever opens
    or reads it for good, or never end. The one place that asks the platform. */
bool isRegularFile (const juce::File& file);

} // namespace ambient
