#pragma once

#include "engine/Abyss.h"
#include "engine/NoteActivity.h"
#include "engine/ParameterTable.h"
#include "engine/SourceBank.h"
#include "engine/StereoFilter.h"
#include "engine/VoiceAllocator.h"
#include "framework/BaseProcessor.h"

#include <functional>

namespace velunde
{

/** The instrument: sixteen two-layer voices, one stereo filter, the Abyss and the output
    stage, fed by two source slots. */
class VelundeProcessor : public ambient::BaseProcessor
{
public:
    static constexpr int numVoices = VoiceAllocator::numVoices;
    static constexpr int numLayers = SourceBank::numLayers;

    /** Makes the instrument's window. The plug-in hands one in; the engine knows no editor. */
    using EditorFactory = std::function<juce::AudioProcessorEditor* (VelundeProcessor&)>;

    explicit VelundeProcessor (EditorFactory editorFactory = {});

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void reset() override;

    /** The factory's window, or the family's generic editor for a processor made without one. */
    juce::AudioProcessorEditor* createEditor() override;

    //==============================================================================
    // Note activity for the editor (message thread).
    std::vector<NoteEvent> takeNoteEvents()              { return activity.take(); }
    std::array<juce::uint64, 2> getActiveNotes() const   { return activity.getActive(); }
    std::pair<float, float> takePeaks()                  { return activity.takePeaks(); }

    //==============================================================================
    // Sources (message thread); see SourceBank.
    void setSource (int layer, const SourceId& id)           { sources.setSource (layer, id); }
    void setSourceInternal (int layer, const SourceId& id)   { sources.setSourceInternal (layer, id); }
    void diceSources()                                       { sources.diceSources(); }
    void stepSource (int layer, int delta)                   { sources.stepSource (layer, delta); }
    void rescanLibrary()                                     { sources.rescanLibrary(); }
    juce::String getSourceName (int layer) const             { return sources.getSourceName (layer); }
    const SourceBank& getSources() const noexcept            { return sources; }

    /** Seeds every generator of the instrument as well: start points, per-note Vary, dice. */
    void setSeed (juce::uint32 seed) override;

    void runSelfCheck();

protected:
    void renderBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void writeExtraState (juce::ValueTree& extra) override;
    void readExtraState (const juce::ValueTree& extra) override;
    void randomizeSource (int layer, juce::Random& generator) override;
    void loadProgramExtra (int programIndex) override;

private:
    friend struct ProcessorTestAccess;

    /** The idle fast path (skipping silent chunks) is on by default; off, every chunk is
        fully computed. Call it between blocks. */
    void setIdleSkipEnabled (bool shouldSkip) noexcept;

    float cell (ParameterIndex index) const noexcept { return cells[(size_t) index]->load (std::memory_order_relaxed); }
    void applyParameters (bool force) noexcept;
    void pickUpSources() noexcept;
    void renderStretch (juce::AudioBuffer<float>& output, int offset, int length) noexcept;
    void renderChunk (float* left, float* right, int length) noexcept;
    void mixLayers (float* left, float* right, int length) noexcept;
    void shapeOutput (float* left, float* right, int length) noexcept;
    void skipSilentChunk (float* left, float* right, int length) noexcept;
    void silenceEngine() noexcept;

    //==============================================================================
    const EditorFactory editorFactory;
    std::array<const std::atomic<float>*, parameterCount> cells {};

    VoiceContext context;
    VoiceAllocator voices { context };

    juce::AudioBuffer<float> work;
    std::vector<float> gainScratch;
    std::array<std::vector<double>, 2> positionScratch;
    int maxBlock = 0;
    bool idleSkipEnabled = true;
    bool blockComputed = false;     // a chunk of this block was computed, not skipped as silence
    juce::SmoothedValue<float> gainAL, gainAR, gainBL, gainBR, outputGain, width;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> cutoff;
    StereoFilter filter;
    Abyss abyss;

    NoteActivity activity;

    // Last, so that it goes first: its alive token dies before anything else is destroyed.
    SourceBank sources;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelundeProcessor)
};

} // namespace velunde
