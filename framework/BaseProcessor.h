#pragma once

#include "framework/FactoryPreset.h"
#include "framework/LiveTree.h"
#include "framework/ParameterCells.h"
#include "framework/ParameterState.h"
#include "framework/PresetFolders.h"
#include "framework/Programs.h"
#include "framework/Randomizer.h"
#include "framework/UndoHistory.h"
#include "framework/Vary.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ambient
{

/** The audio-processor base shared by the family's products.

    Owns the parameter tree, programs, state, undo history, Random amount and Vary, and joins
    the objects that keep them to the host's calls and the product's hooks. A product supplies
    its layout, factory presets and rendering, and overrides the hooks.
*/
class BaseProcessor : public juce::AudioProcessor,
                      public juce::ChangeBroadcaster
{
public:
    /** What the family's shared code needs to know of a product's identity. */
    struct Product
    {
        juce::String name;          // the plug-in's name, as hosts show it
        juce::String folderName;    // its folder below the maker's preset and library folders
    };

    BaseProcessor (Product product,
                   juce::AudioProcessorValueTreeState::ParameterLayout layout,
                   juce::String description,
                   juce::uint32 accentColour,
                   std::vector<FactoryPreset> factoryPresets,
                   double tailLengthSeconds);
    ~BaseProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return tailLength; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool supportsMPE() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return programs.size(); }
    int getCurrentProgram() override { return programs.getCurrent(); }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout&) const override;

    //==============================================================================
    /** The value cell products read on the audio thread: Vary-applied for float and
        integer parameters, the raw tree value for others; null for an unknown ID. */
    const std::atomic<float>* parameterValue (const char* id) const;

    /** The parameter as a note's draw moves it (see zt::vary::Model::apply): its index and its
        raw tree value, not the block's Vary-applied cell; no value for an unknown ID. */
    zt::vary::NoteParameter noteParameter (const char* id) const;

    /** Makes every random choice from here on reproducible: Vary draws, Random, dice.
        Without a call, each instance is seeded from the clock. */
    virtual void setSeed (juce::uint32 seed);

    void excludeFromRandom (std::initializer_list<const char*> ids);
    bool isRandomizable (const juce::String& id) const;
    float getRandomAmount() const;
    void setRandomAmount (float amount);

    juce::ValueTree captureState();
    void applyState (const juce::ValueTree& snapshot);

    //==============================================================================
    // Whole-sound changes, each one undoable step (message thread).
    void pushUndoState();
    void undo();
    void redo();
    bool canUndo();
    bool canRedo() const;
    void randomize();
    void randomizeSection (const juce::StringArray& ids);
    void diceSource (int slot);
    bool loadUserPreset (const juce::File& file);

    /** Runs a change between two recordings and announces it; the pattern of every
        user-level change of the whole sound. */
    template <typename Change>
    void performUndoableStep (Change&& change)
    {
        pushUndoState();
        change();
        pushUndoState();
        sendChangeMessage();
    }

    //==============================================================================
    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameters; }
    juce::File getPresetFolder() const   { return ambient::getPresetFolder (product.folderName); }
    juce::File getLibraryFolder() const  { return ambient::getLibraryFolder (product.folderName); }
    zt::vary::Model& getVaryModel() noexcept { return varyModel; }
    const zt::vary::Model& getVaryModel() const noexcept { return varyModel; }
    const juce::String& getDescription() const noexcept { return description; }
    const Product& getProduct() const noexcept { return product; }
    juce::uint32 getAccentColour() const noexcept { return accentColour; }
    juce::String getPresetName() const;
    void setPresetName (const juce::String& name);
    const UndoHistory& getUndoHistory() const noexcept { return history; }

    static const juce::Identifier stateType, randomAmountProperty, presetProperty,
                                  presetNameProperty, extraType;
    static constexpr float defaultRandomAmount = 0.3f;

protected:
    /** Guards the texts a host may read on its own thread while the message thread changes
        them (the preset name, and the product's own, such as its source IDs). Held only
        while such a text is copied; the audio thread never takes it. */
    juce::CriticalSection& getTextLock() const noexcept { return textLock; }

    /** Brings the cells parameterValue hands out up to date with the parameters and the current
        Vary draw. processBlock does it before every block; a product calls it in
        prepareToPlay, so settings made before playback are in place from the first sample.
        Never call it while a block may be rendering. */
    void refreshParameterValues() noexcept;

    //==============================================================================
    // Product hooks.
    virtual void renderBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) = 0;
    virtual void writeExtraState (juce::ValueTree&) {}
    virtual void readExtraState (const juce::ValueTree&) {}
    virtual void randomizeSource (int, juce::Random&) {}
    virtual void loadProgramExtra (int) {}

private:
    void applyProgram (int index);
    void applyProgramForHostThread (int index, int generation);
    void recordHostProgramChange (const juce::ValueTree& before, const juce::String& beforeName);
    void completeCopy (juce::ValueTree& copy);
    void resetHistoryOnMessageThread();
    void resetHistoryToCurrentSound();
    void applyStep (const UndoHistory::Step& step);

    zt::vary::Model varyModel;
    const Product product;
    juce::AudioProcessorValueTreeState parameters;
    ParameterCells valueCells;
    LiveTree liveTree;
    ParameterState parameterState;
    juce::String description;
    juce::uint32 accentColour;
    Programs programs;
    juce::String presetName { "Init" };
    double tailLength;
    Randomizer randomizer;
    UndoHistory history;
    mutable juce::CriticalSection textLock;
    std::atomic<bool> historyResetPending { false };
    std::atomic<int> programChanges { 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (BaseProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BaseProcessor)
};

/** True for a note-on with a velocity above 0, read from a MIDI event's raw bytes. */
bool isNoteOn (const juce::uint8* data, int size) noexcept;

/** Seeds a generator from the high-resolution counter; never returns 0. */
juce::uint32 seedFromCounter (juce::uint32 salt, juce::uint32 fallback) noexcept;

} // namespace ambient
