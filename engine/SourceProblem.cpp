/*
 * Names the reasons a source file cannot be played and finds those that show before the file is
 * opened. One table holds a long and a short wording for each reason, and both text functions look
 * their row up through the same search.
 */
#include "engine/SourceProblem.h"
#include "engine/FileKind.h"
#include "engine/SampleLoader.h"

namespace ambient
{

namespace
{
    struct ProblemTexts
    {
        SourceProblem problem;
        const char* full;
        const char* brief;
    };

    constexpr ProblemTexts problemTexts[] {
        { SourceProblem::notFound,       "not found",                           "not found" },
        { SourceProblem::notRegularFile, "not a regular file",                  "not a file" },
        { SourceProblem::notAudio,       "not an audio file we can read",       "unreadable" },
        { SourceProblem::empty,          "empty",                               "empty" },
        { SourceProblem::tooShort,       "too short",                           "too short" },
        { SourceProblem::tooLarge,       "too large to hold in memory",         "too large" },
        { SourceProblem::stalled,        "stopped answering while it was read", "stalled" },
    };

    const ProblemTexts* textsOf (SourceProblem problem)
    {
        // SourceProblem::none has no row, so it yields nullptr and both wordings come out empty; a
        // new reason needs a row here or it is reported as nothing.
        for (const auto& t : problemTexts)
            if (t.problem == problem)
                return &t;
        return nullptr;
    }
}

juce::String describeProblem (SourceProblem problem)
{
    const auto* t = textsOf (problem);
    return t != nullptr ? t->full : "";
}

juce::String shortProblem (SourceProblem problem)
{
    const auto* t = textsOf (problem);
    return t != nullptr ? t->brief : "";
}

SourceProblem problemBeforeLoading (const juce::File& file)
{
    // Existence is tested first, so that a missing file is reported as not found rather than as
    // not regular.
    if (! file.exists())
        return SourceProblem::notFound;

    // A pipe or a device named like audio would block the loader for good.
    if (! isRegularFile (file))
        return SourceProblem::notRegularFile;

    // This judges the name alone; a file with a fitting extension can still fail when it is
    // loaded.
    if (! file.hasFileExtension (sampleFileExtensions))
        return SourceProblem::notAudio;

    return SourceProblem::none;
}

} // namespace ambient
