#pragma once

#include <juce_core/juce_core.h>

namespace testing_support
{

/** A path written as "/samples/rain.wav" as the running system writes an absolute path: the
    same on Linux, under the temporary folder's drive on Windows. Other texts are kept as they are. */
inline juce::String nativePath (const juce::String& text)
{
    if (! text.startsWithChar ('/'))
        return text;

    auto root = juce::File::getSpecialLocation (juce::File::tempDirectory);
    while (root.getParentDirectory() != root)
        root = root.getParentDirectory();
    return root.getChildFile (text.substring (1)).getFullPathName();
}

} // namespace testing_support
