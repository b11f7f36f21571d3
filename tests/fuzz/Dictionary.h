#pragma once

// A libFuzzer dictionary: the words a target's inputs are made of, which the fuzzer splices
// in whole instead of having to find them a byte at a time.

#include <juce_core/juce_core.h>

namespace fuzzing
{

class Dictionary
{
public:
    /** Adds a word once; an empty one is left out. */
    void add (const juce::String& word);
    void add (const void* bytes, std::size_t size);

    /** The element's and its descendants' tags (opening and closing), attribute names (as they
        start an attribute) and every attribute value that is neither a number nor a path. */
    void addXml (const juce::XmlElement& xml);

    /** Every word of the text that starts with a dash and a letter or a second dash: the
        options a usage text names. */
    void addOptions (const juce::String& usage);

    /** Writes the dictionary in libFuzzer's format, one quoted, escaped word a line. */
    void write (const juce::File& file) const;

private:
    std::vector<juce::MemoryBlock> words;
};

} // namespace fuzzing
