#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace velunde
{

/** What a layer plays: nothing, a built-in set or an audio file, together with the text that
    states and presets store for it: "none", "builtin:" and a set number, or the file's path.

    The text is kept exactly as it came, so an odd one ("builtin:99", "builtin:x", an empty
    path) is saved again as it was read; the queries tell what the engine plays for it. Two ids
    are equal when their texts are. */
class SourceId
{
public:
    /** The empty layer. */
    SourceId() = default;

    static SourceId none()                              { return {}; }
    static SourceId builtin (int index);
    static SourceId file (const juce::File& audioFile)  { return parse (audioFile.getFullPathName()); }

    /** Reads a stored text; every text is an id. */
    static SourceId parse (const juce::String& text);

    const juce::String& toString() const noexcept       { return text; }

    bool isNone() const noexcept                        { return kind == Kind::none; }
    bool isBuiltin() const noexcept                     { return kind == Kind::builtin; }
    bool isFile() const noexcept                        { return kind == Kind::file; }

    /** The set a built-in id plays: the number after the colon as atoi reads it (0 without
        digits), clamped to the sets there are. */
    int builtinIndex() const;

    /** Whether a built-in id names its set as written, with one or two digits: "builtin:5" but
        not "builtin:9", "builtin:-1" or "builtin:x", which play a set other than they say. */
    bool namesBuiltinExactly() const;

    /** The audio file a file id names; nothing for an empty or relative path, which no load
        could find. */
    std::optional<juce::File> audioFile() const;

    /** "Empty", the built-in set's name, or the file name without its extension. */
    juce::String name() const;

    bool operator== (const SourceId& other) const noexcept { return text == other.text; }
    bool operator!= (const SourceId& other) const noexcept { return text != other.text; }

private:
    enum class Kind { none, builtin, file };

    static constexpr const char* noneText = "none";
    static constexpr const char* builtinPrefix = "builtin:";

    SourceId (Kind k, const juce::String& t) : kind (k), text (t) {}

    juce::String numberText() const;

    Kind kind = Kind::none;
    juce::String text { noneText };
};

} // namespace velunde
