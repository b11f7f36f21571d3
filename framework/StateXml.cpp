#include "framework/StateXml.h"
#include "framework/Utf8.h"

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

    /** The deepest nesting of elements, counted without parsing: "<" and a name go one level
        down, "</" and "/>" one up. Exact for what the product writes, whose values never hold
        these characters unescaped. */
    int deepestNesting (const juce::String& text)
    {
        int depth = 0, deepest = 0;

        for (const auto* c = text.toRawUTF8(); *c != 0; ++c)
        {
            if (c[0] == '<' && c[1] == '/')
                --depth;
            else if (c[0] == '/' && c[1] == '>')
                --depth;
            else if (c[0] == '<' && c[1] != '?' && c[1] != '!')
                deepest = juce::jmax (deepest, ++depth);
        }

        return deepest;
    }

    /** JUCE keeps both of an attribute written twice: its lookups see the first, its writer
        keeps the last, so a parameter's value would be saved again under another ID. */
    juce::ValueTree withUniqueProperties (const juce::ValueTree& tree)
    {
        juce::ValueTree clean (tree.getType());

        for (int i = 0; i < tree.getNumProperties(); ++i)
            if (const auto name = tree.getPropertyName (i); ! clean.hasProperty (name))
                clean.setProperty (name, tree.getProperty (name), nullptr);

        for (const auto& child : tree)
            clean.appendChild (withUniqueProperties (child), nullptr);

        return clean;
    }

    // States and presets nest two levels deep. JUCE's parser descends one call per level, and
    // a host thread's stack may hold only a few thousand of them.
    constexpr int deepestAllowedNesting = 32;
}

std::unique_ptr<juce::XmlElement> parseStateXml (const juce::String& text)
{
    // Everything the product writes is valid UTF-8.
    if (! isWellFormedUtf8 (text.toRawUTF8(), text.getNumBytesAsUTF8()))
        return nullptr;

    const auto body = endOfProlog (text);

    if (body < 0 || text.indexOf (body, "<?") >= 0 || text.indexOfIgnoreCase (body, "<!DOCTYPE") >= 0
        || deepestNesting (text) > deepestAllowedNesting)
        return nullptr;

    return juce::parseXML (text);
}

juce::ValueTree stateTreeFromXml (const juce::XmlElement& xml)
{
    return withUniqueProperties (juce::ValueTree::fromXml (xml));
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

    const auto* text = static_cast<const char*> (data) + 8;
    const auto size = juce::jmin (sizeInBytes - 8, length);

    if (! isWellFormedUtf8 (text, (size_t) size))
        return nullptr;

    return parseStateXml (juce::String::fromUTF8 (text, size));
}

std::unique_ptr<juce::XmlElement> presetXmlFromFile (const juce::File& file)
{
    // Read up to one byte past the limit: the size a file reports cannot be trusted (a link to
    // a device reports 0 and never ends).
    juce::FileInputStream stream (file);
    juce::MemoryBlock bytes;

    if (! stream.openedOk() || stream.readIntoMemoryBlock (bytes, maxPresetFileBytes + 1) > (size_t) maxPresetFileBytes)
        return nullptr;

    // A file with a UTF-16 byte-order mark is converted; any other must be UTF-8 already.
    const auto* data = static_cast<const char*> (bytes.getData());
    const auto utf16 = bytes.getSize() >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data)
                                                || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (data));

    if (! utf16 && ! isWellFormedUtf8 (data, bytes.getSize()))
        return nullptr;

    return parseStateXml (juce::String::createStringFromData (data, (int) bytes.getSize()));
}

} // namespace ambient
