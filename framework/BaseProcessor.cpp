#include "framework/BaseProcessor.h"
#include "framework/GenericEditor.h"
#include "framework/StateXml.h"

namespace ambient
{

// These names are written into saved states and looked up again on restore, so renaming one cuts
// off the states already saved under it.
const juce::Identifier BaseProcessor::stateType { "PARAMS" };
const juce::Identifier BaseProcessor::randomAmountProperty { "randomAmount" };
const juce::Identifier BaseProcessor::presetProperty { "preset" };
const juce::Identifier BaseProcessor::presetNameProperty { "presetName" };
const juce::Identifier BaseProcessor::extraType { "EXTRA" };

namespace
{
    /** Channels without an input are cleared; a mono input plays on both sides. */
    void fitChannelsToInputs (juce::AudioBuffer<float>& buffer, int inputs)
    {
        const auto channels = buffer.getNumChannels();

        // With no input, every channel is cleared; with a stereo input on a stereo buffer, the
        // loop has nothing to do.
        if (inputs == 1 && channels > 1)
            buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());
        else
            for (int ch = inputs; ch < channels; ++ch)
                buffer.clear (ch, 0, buffer.getNumSamples());
    }

    bool holdsNoteOn (const juce::MidiBuffer& midi) noexcept
    {
        // The raw bytes are read: building a MidiMessage of a long SysEx event would allocate.
        for (const auto metadata : midi)
            if (isNoteOn (metadata.data, metadata.numBytes))
                return true;

        return false;
    }

    juce::ValueTree restorableTree (const juce::ValueTree& parsed)
    {
        // Rebuilt under our own type so a differently cased root cannot rename the live tree;
        // children with unusable values are dropped and so fall back to their defaults.
        juce::ValueTree tree (BaseProcessor::stateType);
        tree.copyPropertiesFrom (parsed, nullptr);

        for (const auto& child : parsed)
            if (auto copy = ParameterState::restorableCopy (child); copy.isValid())
                tree.appendChild (copy, nullptr);

        if (! tree.hasProperty (BaseProcessor::randomAmountProperty))
            tree.setProperty (BaseProcessor::randomAmountProperty, (double) BaseProcessor::defaultRandomAmount, nullptr);

        return tree;
    }
}

bool isNoteOn (const juce::uint8* data, int size) noexcept
{
    // The size is tested first so no byte past the event is read. Masking the status drops the
    // channel: 0x93 counts as a note-on just as 0x90 does.
    return size >= 3 && (data[0] & 0xF0) == 0x90 && (data[2] & 0x7F) != 0;
}

juce::uint32 seedFromCounter (juce::uint32 salt, juce::uint32 fallback) noexcept
{
    // The XOR gives 0 when the counter's low 32 bits equal the salt; the fallback, which must
    // itself be non-zero, covers that case.
    const auto seed = (juce::uint32) juce::Time::getHighResolutionTicks() ^ salt;
    return seed != 0 ? seed : fallback;
}

BaseProcessor::BaseProcessor (Product productIdentity,
                              juce::AudioProcessorValueTreeState::ParameterLayout layout,
                              juce::String descriptionText,
                              juce::uint32 accent,
                              std::vector<FactoryPreset> factoryPresets,
                              double tailLengthSeconds)
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      product (std::move (productIdentity)),
      parameters (*this, nullptr, stateType, std::move (layout)),
      valueCells (parameters, varyModel, seedFromCounter (0x5BD1E995u, 0x9E3779B9u)),
      liveTree (parameters),
      parameterState (parameters),
      description (std::move (descriptionText)),
      accentColour (accent),
      programs (std::move (factoryPresets)),
      tailLength (tailLengthSeconds)
{
    excludeFromRandom ({ "output", "gain", "volume", "mix" });
    liveTree.setProperty (randomAmountProperty, (double) defaultRandomAmount);
    varyModel.bind (*this);

    // JUCE makes a weak reference's shared pointer on first use, which two host threads posting
    // at once (a program and a restore) would both make: it is made here, before any host call.
    masterReference.getSharedPointer (this);
}

BaseProcessor::~BaseProcessor()
{
    // From here on, weak references to this processor give null, so a history reset still queued
    // on the message thread does nothing.
    masterReference.clear();
}

const juce::String BaseProcessor::getName() const
{
    return product.name;
}

juce::AudioProcessorEditor* BaseProcessor::createEditor()
{
    return new GenericEditor (*this);
}

bool BaseProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
        return false;

    const auto input = layouts.getMainInputChannelSet();
    return input.isDisabled() || input == juce::AudioChannelSet::mono() || input == juce::AudioChannelSet::stereo();
}

//==============================================================================
void BaseProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    fitChannelsToInputs (buffer, getTotalNumInputChannels());

    if (buffer.getNumChannels() < 2)
        return;

    // The draw is settled before the cells are refreshed, so a note-on anywhere in this block
    // already sounds with its new values from the block's start. Several note-ons in one block
    // share one draw, and a block without any keeps the last one.
    if (varyModel.activeCount() == 0)
        valueCells.clearDraw();
    else if (holdsNoteOn (midi))
        valueCells.newDraw();

    refreshParameterValues();
    renderBlock (buffer, midi);
}

void BaseProcessor::refreshParameterValues() noexcept
{
    valueCells.refresh();
}

const std::atomic<float>* BaseProcessor::parameterValue (const char* id) const
{
    return valueCells.value (id);
}

zt::vary::NoteParameter BaseProcessor::noteParameter (const char* id) const
{
    return valueCells.noteParameter (id);
}

juce::String BaseProcessor::getPresetName() const
{
    const juce::ScopedLock sl (textLock);
    return presetName;
}

void BaseProcessor::setPresetName (const juce::String& name)
{
    const juce::ScopedLock sl (textLock);
    presetName = name;
}

void BaseProcessor::setSeed (juce::uint32 seed)
{
    // The cells draw for Vary and the randomizer serves Random and the dice, so both need the seed
    // for a repeatable result.
    valueCells.setSeed (seed);
    randomizer.setSeed (seed);
}

//==============================================================================
void BaseProcessor::excludeFromRandom (std::initializer_list<const char*> ids)
{
    randomizer.exclude (ids);
}

bool BaseProcessor::isRandomizable (const juce::String& id) const
{
    return randomizer.isRandomizable (id);
}

float BaseProcessor::getRandomAmount() const
{
    const auto amount = (float) (double) liveTree.getProperty (randomAmountProperty, (double) defaultRandomAmount);
    // The property can come from a restored state, so it is checked on each read: 1.7 becomes 1,
    // and a NaN or infinity gives the default.
    return std::isfinite (amount) ? juce::jlimit (0.0f, 1.0f, amount) : defaultRandomAmount;
}

void BaseProcessor::setRandomAmount (float amount)
{
    liveTree.setProperty (randomAmountProperty, (double) juce::jlimit (0.0f, 1.0f, amount));
}

//==============================================================================
const juce::String BaseProcessor::getProgramName (int index)
{
    return programs.getName (index);
}

void BaseProcessor::setCurrentProgram (int index)
{
    if (! programs.contains (index))
        return;

    const auto generation = ++programChanges;

    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        applyProgramForHostThread (index, generation);
        return;
    }

    performUndoableStep ([this, index] { applyProgram (index); });
    updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
}

void BaseProcessor::applyProgram (int index)
{
    programs.setCurrent (index);
    setPresetName (programs.getName (index));
    programs.setParameters (index, getParameters());
    loadProgramExtra (index);
    varyModel.read ({});
}

void BaseProcessor::applyProgramForHostThread (int index, int generation)
{
    // A VST3 host chooses a program on its own thread, through the program-change parameter
    // of JUCE's controller, which sets its own copy of that parameter only once this returns
    // and passes on only values set on the message thread. The sound changes at once, and the
    // host learns the new values from the next block. Told of the program, the controller
    // would find its copy behind (before this returns, and at any moment the message thread
    // might choose) and ask the host to reread every value from it; the host would take the
    // old values the controller still holds and send them back. The host chose the program
    // and knows it, so it is not told; the message thread records the step for undo.
    auto before = captureState();
    auto beforeName = getPresetName();
    applyProgram (index);

    juce::MessageManager::callAsync ([weak = juce::WeakReference<BaseProcessor> (this), generation, before, beforeName]
    {
        // A later change records its own.
        if (auto* self = weak.get(); self != nullptr && self->programChanges == generation)
            self->recordHostProgramChange (before, beforeName);
    });
}

void BaseProcessor::recordHostProgramChange (const juce::ValueTree& before, const juce::String& beforeName)
{
    history.record (before, beforeName);
    pushUndoState();
    sendChangeMessage();
}

//==============================================================================
void BaseProcessor::completeCopy (juce::ValueTree& copy)
{
    // The copy must be detached from the live tree, since it is edited here without any lock or
    // undo manager.
    parameterState.writeValues (copy);

    // Every EXTRA goes: a restore reads the first, and one left behind a restored state's
    // copy would be the first that the next restore reads.
    for (auto old = copy.getChildWithName (extraType); old.isValid(); old = copy.getChildWithName (extraType))
        copy.removeChild (old, nullptr);

    juce::ValueTree extra (extraType);
    writeExtraState (extra);
    copy.appendChild (extra, nullptr);

    varyModel.write (copy);
}

juce::ValueTree BaseProcessor::captureState()
{
    auto tree = liveTree.copy();
    // The Random amount and preset name are not part of the undoable sound. Left in, a change to
    // the amount alone would make canUndo see a different sound.
    tree.removeProperty (randomAmountProperty, nullptr);
    tree.removeProperty (presetNameProperty, nullptr);
    completeCopy (tree);
    return tree;
}

void BaseProcessor::applyState (const juce::ValueTree& snapshot)
{
    parameterState.apply (snapshot);
    // A missing child arrives as an invalid tree, so a product's readExtraState must accept one.
    readExtraState (snapshot.getChildWithName (extraType));
    varyModel.read (snapshot.getChildWithName (zt::vary::Model::nodeType));
}

void BaseProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto tree = liveTree.copy();
    // The current program and the preset name are kept outside the tree, so they are written into
    // the copy just for saving.
    tree.setProperty (presetProperty, programs.getCurrent(), nullptr);
    tree.setProperty (presetNameProperty, getPresetName(), nullptr);
    completeCopy (tree);

    if (auto xml = tree.createXml())
        copyXmlToBinary (*xml, destData);
}

void BaseProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = stateXmlFromBinary (data, sizeInBytes);

    // Unreadable data or a foreign root leaves the current sound and history untouched. The root's
    // case is ignored; restorableTree then rebuilds it under the proper name.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateType.toString()))
        return;

    const auto tree = restorableTree (stateTreeFromXml (*xml));
    // Computed from the filtered tree, so a parameter whose entry was dropped as unusable counts
    // as missing too.
    const auto missing = parameterState.missingFrom (tree);

    // Everything is read before the tree goes live: from then on the message thread may
    // change its properties while this runs on a host's thread.
    const auto program = programs.nearest ((int) tree.getProperty (presetProperty, 0));
    const auto name = tree.getProperty (presetNameProperty, "Init").toString();
    const auto extra = tree.getChildWithName (extraType);
    const auto vary = tree.getChildWithName (zt::vary::Model::nodeType);

    liveTree.replace (tree);

    // Runs after the swap, so the defaults apply to the restored state and not to the tree it
    // replaces.
    for (auto* parameter : missing)
        ParameterState::resetToDefault (*parameter);

    programs.setCurrent (program);
    setPresetName (name);
    readExtraState (extra);
    varyModel.read (vary);
    resetHistoryOnMessageThread();
}

void BaseProcessor::resetHistoryOnMessageThread()
{
    // One pending reset serves any number of restores that arrive before it runs.
    if (historyResetPending.exchange (true))
        return;

    // The host may delete the processor before this message is delivered, so the callback holds a
    // weak reference and not a bare pointer.
    juce::MessageManager::callAsync ([weak = juce::WeakReference<BaseProcessor> (this)]
    {
        if (auto* self = weak.get())
        {
            // Cleared before the reset: a restore arriving while the sound is being captured then
            // queues another reset instead of being missed.
            self->historyResetPending = false;
            self->resetHistoryToCurrentSound();
        }
    });
}

void BaseProcessor::resetHistoryToCurrentSound()
{
    // The restored sound becomes the first entry, so undo cannot step back to what was there
    // before the restore.
    history.clear();
    pushUndoState();
    sendChangeMessage();
}

//==============================================================================
void BaseProcessor::pushUndoState()
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    history.record (captureState(), getPresetName());
}

void BaseProcessor::undo()
{
    pushUndoState();

    if (const auto step = history.stepBack(); step.isValid())
        applyStep (step);

    sendChangeMessage();
}

void BaseProcessor::redo()
{
    if (const auto step = history.stepForward(); step.isValid())
        applyStep (step);

    sendChangeMessage();
}

void BaseProcessor::applyStep (const UndoHistory::Step& step)
{
    applyState (step.snapshot);
    setPresetName (step.presetName);
}

bool BaseProcessor::canUndo()
{
    if (history.getIndex() > 0)
        return true;

    // At the first entry, undo is possible only if the sound has moved since. With just entry 0
    // recorded and one parameter then turned, the capture differs and this returns true. The index
    // test comes first, so the costly capture is skipped elsewhere.
    return history.getIndex() == 0 && ! snapshotsEqual (captureState(), history.entry (0));
}

bool BaseProcessor::canRedo() const
{
    return history.canRedo();
}

void BaseProcessor::randomize()
{
    const auto amount = getRandomAmount();
    performUndoableStep ([this, amount] { randomizer.moveAll (getParameters(), amount); });
}

void BaseProcessor::randomizeSection (const juce::StringArray& ids)
{
    const auto amount = getRandomAmount();
    // Capturing ids by reference is sound because performUndoableStep runs the change before it
    // returns.
    performUndoableStep ([this, amount, &ids] { randomizer.moveSection (getParameters(), ids, amount); });
}

void BaseProcessor::diceSource (int slot)
{
    // The product draws from the randomizer's own generator, which is what lets setSeed make dice
    // rolls repeatable.
    performUndoableStep ([this, slot] { randomizeSource (slot, randomizer.generator()); });
}

bool BaseProcessor::loadUserPreset (const juce::File& file)
{
    // The file is read before the undoable step begins, so a file that fails to load changes
    // neither the sound nor the history.
    const auto xml = presetXmlFromFile (file);

    if (xml == nullptr)
        return false;

    const auto snapshot = stateTreeFromXml (*xml);

    performUndoableStep ([this, &snapshot, &file]
    {
        applyState (snapshot);
        // applyState leaves the preset name alone, so it is set here from the file's name.
        setPresetName (file.getFileNameWithoutExtension());
    });

    return true;
}

} // namespace ambient
