#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace testing_support
{

/** The setting the documents folder is found through: HOME on Linux, whose Documents folder it
    is; on Windows the user's Documents shell folder, pointed at the Documents folder inside. */
struct HomeSetting
{
    /** Points the setting at `home` and gives back what it was, or nothing if it was unset. */
    static std::optional<juce::String> pointAt (const juce::File& home);

    /** Puts back what pointAt gave. */
    static void restore (const std::optional<juce::String>& previous);
};

} // namespace testing_support
