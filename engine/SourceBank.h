#pragma once

#include "engine/SourceId.h"
#include "engine/SampleLoader.h"
#include "engine/SourceSlot.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace velunde
{

/** What the two layers play: their source ids, the slots that hand the data to the audio
    thread, file loads, the library folder and its scans, dice and stepping, and the ids'
    place in the saved state.

    Changes and the slots' data belong to the message thread: a change made on a host's own
    thread is posted there, and late load results and posted calls do nothing once the bank is
    gone. The ids (under the text lock) and the flags may be read on any thread; pickUp is the
    audio thread's only way in. */
class SourceBank : private juce::Timer
{
public:
    static constexpr int numLayers = 2;

    /** What the bank needs of the processor it serves. */
    struct Owner
    {
        /** Guards the ids, which a host may read on its own thread. */
        juce::CriticalSection& textLock;

        /** Runs a change as one undoable step of the whole sound. */
        std::function<void (const std::function<void()>&)> undoableStep;

        /** Tells the processor's listeners that a source changed. */
        std::function<void()> announceChange;
    };

    /** Starts with layer A on built-in 0 and layer B on built-in 2, both playable at once, and
        the library scanned. */
    SourceBank (Owner owner, const juce::File& libraryFolder);
    ~SourceBank() override;

    /** Starts releasing retired data once a second. Called when the processor is built: the
        timer runs on the message thread, construction may run on another. */
    void startPurging()                                   { startTimer (1000); }

    //==============================================================================
    // Changes.
    /** The user's change: one undoable step, unless the layer already plays the id. */
    void setSource (int layer, const SourceId& id);

    /** Applies an id without undo; from another thread, the change is posted. */
    void setSourceInternal (int layer, const SourceId& id);

    /** New sources for both layers, as one undoable step. */
    void diceSources();

    /** A new source for one layer with the given generator, or for both (layer < 0) with
        the bank's own. */
    void randomizeSource (int layer, juce::Random& generator);

    /** The previous (delta -1) or next (+1) candidate, through setSource. */
    void stepSource (int layer, int delta);

    void rescanLibrary();
    void setDiceSeed (juce::int64 seed)                   { diceRandom.setSeed (seed); }

    /** The sources of a program: the defaults for program 0, a factory preset's after it. */
    void loadProgram (int programIndex);

    void writeState (juce::ValueTree& extra) const;
    void readState (const juce::ValueTree& extra);

    //==============================================================================
    // Views.
    SourceId getSourceId (int layer) const;
    juce::String getSourceName (int layer) const;
    bool isSourceMissing (int layer) const                { return getSourceProblem (layer) != ambient::SourceProblem::none; }
    /** Why the layer's file is not played (it plays its fallback): none while it is. */
    ambient::SourceProblem getSourceProblem (int layer) const { return sourceProblem[layerIndex (layer)]; }
    /** "<what> cannot be used (<why>); playing <fallback> instead", for a layer whose file
        is not played; empty otherwise. */
    juce::String problemReport (int layer, const juce::String& what) const;
    bool isSourceLoading (int layer) const                { return sourceLoading[layerIndex (layer)]; }
    std::shared_ptr<ambient::SampleData> getSourceData (int layer) const { return slots[layerIndex (layer)].current(); }
    std::shared_ptr<ambient::SampleData> getShownSourceData (int layer) const;
    const juce::File& getLibraryFolderPath() const        { return libraryFolder; }
    const juce::StringArray& getLibraryFiles() const      { return libraryFiles; }
    std::vector<SourceId> sourceCandidates() const;

    /** The layer's fallback built-in when its requested file cannot be used. */
    static int fallbackBuiltin (int layer) noexcept       { return layer == 0 ? 0 : 2; }

    /** What a layer starts on, and what Init and a state without the layer's id give it: its
        fallback built-in. */
    static SourceId defaultSource (int layer)             { return SourceId::builtin (fallbackBuiltin (layer)); }

    //==============================================================================
    /** Audio thread, once per block and layer: the layer's published data (see SourceSlot::pickUp). */
    const ambient::SampleData* pickUp (int layer, bool stillReadingReplaced) noexcept
    {
        return slots[(size_t) layer].pickUp (stillReadingReplaced);
    }

private:
    friend struct ProcessorTestAccess;

    static size_t layerIndex (int layer) noexcept         { return layer == 0 ? 0u : 1u; }

    /** Whether the file failed to load, unchanged since: the dice and the arrows pass it by. */
    bool hasFailed (const SourceId& id) const;

    /** Points the library at another folder and scans it now. */
    void setLibraryFolder (const juce::File& folder);

    void timerCallback() override;

    void scanLibraryIfDue();
    void finishLoad (int layer, int request, ambient::SampleDecode result);
    void useFallback (int layer, ambient::SourceProblem problem);
    void applySource (int layer);

    Owner owner;
    std::array<ambient::SourceSlot, numLayers> slots;
    std::array<SourceId, numLayers> sourceId;               // guarded by the text lock
    std::array<std::atomic<ambient::SourceProblem>, numLayers> sourceProblem { { ambient::SourceProblem::none, ambient::SourceProblem::none } };
    std::array<std::atomic<bool>, numLayers> sourceLoading { { false, false } };
    std::array<std::atomic<bool>, numLayers> sourceChangePending { { false, false } };
    std::array<int, numLayers> sourceRequest { 0, 0 };
    juce::File libraryFolder;
    juce::StringArray libraryFiles;
    std::map<juce::String, juce::Time> failedFiles;         // path -> modification time when it failed
    juce::uint32 lastLibraryScan = 0;
    bool libraryScanned = false;
    juce::Random diceRandom;
    std::shared_ptr<bool> aliveToken;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SourceBank)
};

} // namespace velunde
