#pragma once

#include "engine/VelundeProcessor.h"

namespace velunde
{

/** The one way tests and benchmarks reach inside the instrument: fixed generators, the idle
    fast path, another library folder and read-only views of the voices. */
struct ProcessorTestAccess
{
    /** Fixes the start-point and Vary generators, so that two instances play alike. */
    static void setSeeds (VelundeProcessor& p, juce::uint32 startPoints, juce::uint32 perNoteVary) noexcept
    {
        p.context.startSeed = startPoints;
        p.context.varySeed = perNoteVary;
    }

    /** Turned off, every chunk is computed in full: the reference for the idle fast path. */
    static void setIdleSkipEnabled (VelundeProcessor& p, bool shouldSkip) noexcept
    {
        p.setIdleSkipEnabled (shouldSkip);
    }

    /** Points the library at another folder and scans it now. */
    static void setLibraryFolder (VelundeProcessor& p, const juce::File& folder)
    {
        p.sources.setLibraryFolder (folder);
    }

    static const VoiceContext& voiceContext (const VelundeProcessor& p) noexcept  { return p.context; }
    static const Voice& voice (const VelundeProcessor& p, int index) noexcept     { return p.voices.voice (index); }
};

} // namespace velunde
