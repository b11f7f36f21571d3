#pragma once

#include "engine/VelundeProcessor.h"

namespace velunde
{

/** The menu behind a layer's source name: the library by category, the built-in sets, and
    loading, emptying and opening the library. Results are item ids; the menu is built from a
    copy of the library list, and the same copy decodes the result. */
struct SourceMenu
{
    static constexpr int libraryBase = 1000;
    static constexpr int loadFile = 5001, openLibrary = 5002, rescanLibrary = 5003, empty = 5004;

    static juce::PopupMenu build (const VelundeProcessor& processor, int layer, const juce::StringArray& libraryFiles);

    /** The file's category: its folder's name, or "Uncategorised" directly in the library. */
    static juce::String categoryOf (const juce::File& file, const juce::File& libraryFolder);

    /** The source a result picks, or nothing when the result is no source choice. */
    static std::optional<SourceId> chosenSource (int result, const juce::StringArray& libraryFiles);
};

} // namespace velunde
