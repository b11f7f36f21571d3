#pragma once

#include "engine/Abyss.h"
#include "engine/NoteActivity.h"
#include "engine/ParameterTable.h"
#include "engine/SourceId.h"
#include "engine/SourceSlot.h"
#include "engine/StereoFilter.h"
#include "engine/VoiceAllocator.h"
#include "framework/BaseProcessor.h"

namespace velunde
{

/** The instrument: sixteen two-layer voices, one stereo filter, the Abyss and the output
    stage, fed by two source slots. */
class VelundeProcessor : public ambient::BaseProcessor,
                         private juce::Timer
{
public:
    static constexpr int numVoices = VoiceAllocator::numVoices;
    static constexpr int numLayers = 2;

    VelundeProcessor();
    ~VelundeProcessor() override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void reset() override;

    /** The instrument's own window; defined with the editor, so the engine stays free of it. */
    juce::AudioProcessorEditor* createEditor() override;

    //==============================================================================
    // Note activity for the editor (message thread).
    std::vector<NoteEvent> takeNoteEvents()              { return activity.take(); }
    std::array<juce::uint64, 2> getActiveNotes() const   { return activity.getActive(); }
    std::pair<float, float> takePeaks()                  { return activity.takePeaks(); }

    //==============================================================================
    // Sources (message thread).
    void setSource (int layer, const SourceId& id);
    void setSourceInternal (int layer, const SourceId& id);
    void diceSources();
    void stepSource (int layer, int delta);
    void rescanLibrary();
    juce::String getSourceName (int layer) const;
    SourceId getSourceId (int layer) const;
    bool isSourceMissing (int layer) const              { return sourceMissing[layerIndex (layer)]; }
    bool isSourceLoading (int layer) const              { return sourceLoading[layerIndex (layer)]; }
    std::shared_ptr<ambient::SampleData> getSourceData (int layer) const { return slots[layerIndex (layer)].current(); }
    std::shared_ptr<ambient::SampleData> getShownSourceData (int layer) const;
    const juce::File& getLibraryFolderPath() const      { return libraryFolder; }
    const juce::StringArray& getLibraryFiles() const    { return libraryFiles; }
    std::vector<SourceId> sourceCandidates() const;

    /** The layer's fallback built-in when its requested file cannot be used. */
    static int fallbackBuiltin (int layer) noexcept     { return layer == 0 ? 0 : 2; }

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

    static size_t layerIndex (int layer) noexcept { return layer == 0 ? 0u : 1u; }

    void timerCallback() override;

    float cell (ParameterIndex index) const noexcept { return cells[(size_t) index]->load (std::memory_order_relaxed); }
    void applyParameters (bool force) noexcept;
    void pickUpSources() noexcept;
    void renderStretch (juce::AudioBuffer<float>& output, int offset, int length) noexcept;
    void renderChunk (float* left, float* right, int length) noexcept;
    void mixLayers (float* left, float* right, int length) noexcept;
    void shapeOutput (float* left, float* right, int length) noexcept;
    void skipSilentChunk (float* left, float* right, int length) noexcept;
    void silenceEngine() noexcept;

    void scanLibraryIfDue();
    void finishLoad (int layer, int request, std::shared_ptr<ambient::SampleData> result);
    void useFallback (int layer);
    void applySource (int layer);

    //==============================================================================
    std::array<const std::atomic<float>*, parameterCount> cells {};

    VoiceContext context;
    VoiceAllocator voices { context };

    juce::AudioBuffer<float> work;
    std::vector<float> gainScratch;
    std::array<std::vector<double>, 2> positionScratch;
    int maxBlock = 0;
    bool idleSkipEnabled = true;
    juce::SmoothedValue<float> gainAL, gainAR, gainBL, gainBR, outputGain, width;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> cutoff;
    StereoFilter filter;
    Abyss abyss;

    NoteActivity activity;

    std::array<ambient::SourceSlot, numLayers> slots;
    std::array<SourceId, numLayers> sourceId;               // guarded by the text lock
    std::array<std::atomic<bool>, numLayers> sourceMissing { { false, false } };
    std::array<std::atomic<bool>, numLayers> sourceLoading { { false, false } };
    std::array<std::atomic<bool>, numLayers> sourceChangePending { { false, false } };
    std::array<int, numLayers> sourceRequest { 0, 0 };
    juce::File libraryFolder;
    juce::StringArray libraryFiles;
    juce::uint32 lastLibraryScan = 0;
    bool libraryScanned = false;
    juce::Random diceRandom;
    std::shared_ptr<bool> aliveToken;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelundeProcessor)
};

} // namespace velunde
