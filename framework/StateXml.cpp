#include "framework/StateXml.h"

namespace ambient
{

namespace
{
    /** Where the document proper starts: after leading white space, a byte-order mark and the
        XML declaration; -1 when the declaration never ends. */
    int endOfProlog (const juce::String& text)
    {
        auto start = text.getCharPointer();
        start.incrementToEndOfWhitespace();

        if (*start == 0xfeff)
            ++start;

        auto offset = (int) (start - text.getCharPointer());

        if (! text.substring (offset).startsWith ("<?xml"))
            return offset;

        const auto close = text.indexOf (offset, "?>");
        return close < 0 ? -1 : close + 2;
    }
}

std::unique_ptr<juce::XmlElement> parseStateXml (const juce::String& text)
{
    // JUCE's parser steps over a broken multi-byte sequence by its first byte alone, and can
    // step past the end of the text. Everything the product writes is valid UTF-8.
    if (! juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()))
        return nullptr;

    const auto body = endOfProlog (text);

    if (body < 0 || text.indexOf (body, "<?") >= 0 || text.indexOfIgnoreCase (body, "<!DOCTYPE") >= 0)
        return nullptr;

    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> stateXmlFromBinary (const void* data, int sizeInBytes)
{
    // The layout juce::AudioProcessor::copyXmlToBinary writes.
    constexpr juce::uint32 magic = 0x21324356;

    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return nullptr;

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return nullptr;

    return parseStateXml (juce::String::fromUTF8 (static_cast<const char*> (data) + 8, juce::jmin (sizeInBytes - 8, length)));
}

std::unique_ptr<juce::XmlElement> presetXmlFromFile (const juce::File& file)
{
    // Read up to one byte past the limit: the size a file reports cannot be trusted (a link to
    // a device reports 0 and never ends).
    juce::FileInputStream stream (file);
    juce::MemoryBlock bytes;

    if (! stream.openedOk() || stream.readIntoMemoryBlock (bytes, maxPresetFileBytes + 1) > (size_t) maxPresetFileBytes)
        return nullptr;

    return parseStateXml (juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize()));
}

} // namespace ambient
