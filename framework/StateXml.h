#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ambient
{

/** Saved states and preset files are read through here, never through juce::parseXML directly.

    What the product writes is valid UTF-8: an XML declaration followed by elements with
    attributes. Anything else that JUCE's parser cannot take safely is refused: text that is not
    valid UTF-8 (the parser can read past its end), a document type (its entities may read
    other files or expand without end) and a processing instruction after the declaration (the
    parser never returns when text follows one inside an element, hanging the host), and
    elements nested deeper than 32 levels (the parser descends one call per level). */
std::unique_ptr<juce::XmlElement> parseStateXml (const juce::String& text);

/** The tree of a parsed state or preset, with each property of each node once: the first of
    an attribute written twice, which is the one every lookup sees. */
juce::ValueTree stateTreeFromXml (const juce::XmlElement& xml);

/** The XML of a block written by juce::AudioProcessor::copyXmlToBinary: read as
    getXmlFromBinary reads it (magic, length, UTF-8 text), then parsed by parseStateXml. */
std::unique_ptr<juce::XmlElement> stateXmlFromBinary (const void* data, int sizeInBytes);

/** A preset is a few kilobytes; a larger file is not one and is never read whole. */
constexpr juce::int64 maxPresetFileBytes = 1 << 20;

/** The XML of a preset file, parsed by parseStateXml; null when the file cannot be read or
    is larger than maxPresetFileBytes. */
std::unique_ptr<juce::XmlElement> presetXmlFromFile (const juce::File& file);

} // namespace ambient
