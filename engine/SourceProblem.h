#pragma once

#include <juce_core/juce_core.h>

namespace ambient
{

/** Why a source file could not be played. The reason travels from the check or the load that
    found it to whatever tells the user: the editor's name and help, the renderer's warning. */
enum class SourceProblem
{
    none,
    notFound,
    notRegularFile,
    notAudio,
    empty,
    tooShort,
    tooLarge,
    stalled
};

/** The reason as a sentence's end: "not an audio file we can read". */
juce::String describeProblem (SourceProblem problem);

/** The reason in a word or two, for a name shown in little room: "unreadable". */
juce::String shortProblem (SourceProblem problem);

/** What a file is that cannot be a source, before any read: not found, not a regular file,
    or not named as audio; none when a load may try it. */
SourceProblem problemBeforeLoading (const juce::File& file);

} // namespace ambient
