#pragma once

#include <juce_core/juce_core.h>

namespace ambient
{

/** Saved states and preset files are read through here, never through juce::parseXML directly.

    What the product writes is an XML declaration followed by elements with attributes. A
    document type is refused: its entities may read other files or expand without end. So is a
    processing instruction after the declaration: JUCE's parser never returns when text follows
    one inside an element, which would hang the host on a damaged file. */
std::unique_ptr<juce::XmlElement> parseStateXml (const juce::String& text);

/** The XML of a block written by juce::AudioProcessor::copyXmlToBinary: read as
    getXmlFromBinary reads it (magic, length, UTF-8 text), then parsed by parseStateXml. */
std::unique_ptr<juce::XmlElement> stateXmlFromBinary (const void* data, int sizeInBytes);

/** A preset is a few kilobytes; a larger file is not one and is never read whole. */
constexpr juce::int64 maxPresetFileBytes = 1 << 20;

/** The XML of a preset file, parsed by parseStateXml; null when the file cannot be read or
    is larger than maxPresetFileBytes. */
std::unique_ptr<juce::XmlElement> presetXmlFromFile (const juce::File& file);

} // namespace ambient
