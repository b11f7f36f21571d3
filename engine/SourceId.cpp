/*
 * Turns stored source texts into ids and answers what such an id plays, reading the kept text
 * again for each query. Nothing is rejected here: odd texts survive, and the queries clamp or
 * return nothing instead.
 */
#include "engine/SourceId.h"

#include "dsp/BuiltinSets.h"

namespace velunde
{

SourceId SourceId::builtin (int index)
{
    return { Kind::builtin, builtinPrefix + juce::String (index) };
}

SourceId SourceId::parse (const juce::String& text)
{
    if (text == noneText)
        return {};

    // The comparison is case-sensitive, and whatever lacks the prefix becomes a file id, even an
    // empty text.
    return { text.startsWith (builtinPrefix) ? Kind::builtin : Kind::file, text };
}

juce::String SourceId::numberText() const
{
    return text.fromFirstOccurrenceOf (":", false, false);
}

int SourceId::builtinIndex() const
{
    jassert (isBuiltin());
    return clampBuiltinIndex (numberText().getIntValue());
}

bool SourceId::namesBuiltinExactly() const
{
    if (! isBuiltin())
        return false;

    const auto number = numberText();
    // The length is tested before the number is read, so a long digit string cannot overflow; "05"
    // passes as 5.
    return number.isNotEmpty() && number.length() <= 2 && number.containsOnly ("0123456789")
        && number.getIntValue() < builtinCount;
}

std::optional<juce::File> SourceId::audioFile() const
{
    if (! isFile() || ! juce::File::isAbsolutePath (text))
        return std::nullopt;

    return juce::File (text);
}

juce::String SourceId::name() const
{
    if (isNone())
        return "Empty";

    if (isBuiltin())
        return builtinName (builtinIndex());

    if (const auto file = audioFile())
        return file->getFileNameWithoutExtension();

    return text;
}

} // namespace velunde
