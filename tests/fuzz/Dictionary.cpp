/*
 * Gathers distinct words in memory and writes them as a text file of quoted, escaped lines. XML
 * elements and usage texts are split into words that all end in the raw-bytes add(), which drops
 * empty and repeated ones and keeps the order of arrival. write() leaves the words in place, so a
 * caller may write, add more and write again.
 */
#include "tests/fuzz/Dictionary.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>

namespace fuzzing
{

namespace
{
    /** libFuzzer reads \\, \" and \xNN inside the quotes; anything else not printable must be
        written as \xNN. */
    juce::String quoted (const juce::MemoryBlock& word)
    {
        juce::String line ("\"");

        for (size_t i = 0; i < word.getSize(); ++i)
        {
            // Unsigned, so that byte 0xE9 becomes 233 and is written as \xe9; a negative value
            // would give more than two hex digits.
            const auto c = (unsigned char) word[i];

            if (c == '\\' || c == '"')
                line << "\\" << juce::String::charToString ((juce::juce_wchar) c);
            else if (c >= 0x20 && c < 0x7f)
                line << juce::String::charToString ((juce::juce_wchar) c);
            else
                line << "\\x" << juce::String::toHexString ((int) c).paddedLeft ('0', 2);
        }

        return line + "\"";
    }

    bool isNumber (const juce::String& text)
    {
        // Tests the characters, not the syntax: 0.25 and 1e-5 count as numbers, and so does a lone
        // e.
        return text.isNotEmpty() && text.containsOnly ("0123456789.-+eE");
    }
}

void Dictionary::add (const void* bytes, std::size_t size)
{
    if (size == 0)
        return;

    juce::MemoryBlock word (bytes, size);
    if (std::find (words.begin(), words.end(), word) == words.end())
        words.push_back (std::move (word));
}

void Dictionary::add (const juce::String& word)
{
    add (word.toRawUTF8(), word.getNumBytesAsUTF8());
}

void Dictionary::addXml (const juce::XmlElement& xml)
{
    const auto tag = xml.getTagName();
    add (tag);
    add ("<" + tag);
    add ("</" + tag + ">");

    for (int i = 0; i < xml.getNumAttributes(); ++i)
    {
        add (" " + xml.getAttributeName (i) + "=\"");

        // A file path names a file of the seed writer's own home, which no input will see.
        if (const auto value = xml.getAttributeValue (i); ! isNumber (value) && ! juce::File::isAbsolutePath (value))
            add (value);
    }

    for (const auto* child : xml.getChildIterator())
        addXml (*child);
}

void Dictionary::addOptions (const juce::String& usage)
{
    // A negative number such as -6 is passed over, since a digit follows its dash.
    for (const auto& word : juce::StringArray::fromTokens (usage, " \t\r\n|,()[]", {}))
        if (word.length() > 1 && word[0] == '-' && (word[1] == '-' || juce::CharacterFunctions::isLetter (word[1])))
            add (word);
}

void Dictionary::write (const juce::File& file) const
{
    juce::String text;
    for (const auto& word : words)
        text << quoted (word) << "\n";

    if (! file.replaceWithText (text))
        fail ("cannot write " + file.getFullPathName());
}

} // namespace fuzzing
