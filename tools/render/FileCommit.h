#pragma once

#include <juce_core/juce_core.h>
#include <functional>

namespace tavrin
{

/** An output file that appears whole or not at all: it is written to a hidden temporary file
    beside the target, which replaces the target only on commit. Without a commit (an error,
    an interruption) the temporary file is removed and the target stays as it was. */
class PendingFile
{
public:
    explicit PendingFile (const juce::File& target);

    /** Checks the target and opens the temporary file for writing. */
    juce::Result open();

    /** The stream of an opened file, for writers that take ownership of it. */
    std::unique_ptr<juce::FileOutputStream> takeStream() { return std::move (stream); }
    juce::FileOutputStream* getStream() const noexcept { return stream.get(); }

    /** Closes the stream (if still held) and moves the file into place. */
    juce::Result commit();

    const juce::File& getTarget() const noexcept { return target; }

private:
    juce::File target;
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::FileOutputStream> stream;

    JUCE_DECLARE_NON_COPYABLE (PendingFile)
};

/** Whether a file could be created at this path: not a folder, and in a folder that exists. */
juce::Result checkTarget (const juce::File& target);

/** Writes a whole file through a PendingFile; the callback returns false when writing failed. */
juce::Result writeWholeFile (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write);

} // namespace tavrin
