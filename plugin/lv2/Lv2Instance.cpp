/*
 * Runs a JUCE processor behind LV2's ports and state. In each cycle run() first takes over the
 * control ports, then renders in pieces no longer than the prepared block size, each with its own
 * MIDI. save() stores the processor's state as text, and restore() reads that text or a factory
 * preset's program number. The two sides meet in adoptPortValues: restore() sets it, and the next
 * readControls() records the ports without applying them. The host must activate before it runs,
 * since that prepares the processor.
 */
#include "plugin/lv2/Lv2Instance.h"
#include "plugin/lv2/Lv2Bundle.h"
#include "plugin/lv2/Lv2Features.h"
#include "plugin/lv2/HostValue.h"

// The LV2 headers' own loop macros bracket their declarations.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wparentheses")
#include <lv2/atom/util.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <limits>

namespace velunde::lv2
{

namespace
{
    /** Used when the host names no largest block; longer runs are rendered in pieces. */
    constexpr int fallbackBlockSize = 4096;

    // Finds the host's largest block among its options, as a 32-bit or 64-bit integer. The result
    // is at least 1, since run() steps by it and a step of 0 would never end. A 64-bit 2000000 is
    // cut to 1048576; a missing option, or one of another type, gives 4096.
    int maxBlockSizeFrom (const LV2_Options_Option* options, const LV2_URID_Map& map)
    {
        const auto key = map.map (map.handle, LV2_BUF_SIZE__maxBlockLength);
        const auto intType = map.map (map.handle, LV2_ATOM__Int);
        const auto longType = map.map (map.handle, LV2_ATOM__Long);

        for (auto* o = options; o != nullptr && o->key != 0; ++o)
        {
            if (o->key != key || o->value == nullptr)
                continue;

            if (o->type == intType && o->size == sizeof (int32_t))
                return juce::jmax (1, (int) juce::readUnaligned<int32_t> (o->value));

            if (o->type == longType && o->size == sizeof (int64_t))
                return (int) juce::jlimit ((int64_t) 1, (int64_t) 1 << 20, juce::readUnaligned<int64_t> (o->value));
        }

        return fallbackBlockSize;
    }

    LV2_URID mapUri (const LV2_URID_Map& map, const juce::String& uri)
    {
        return map.map (map.handle, uri.toRawUTF8());
    }

    std::unique_ptr<juce::AudioProcessor> createLv2Processor()
    {
        // JUCE's AudioProcessor picks up the wrapper type while it is being constructed, so the
        // type is set just before and taken back right after.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
        std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        return processor;
    }
}

Lv2Instance* Lv2Instance::create (double sampleRate, const LV2_Feature* const* features)
{
    const auto* map = featureData<const LV2_URID_Map*> (features, LV2_URID__map);

    if (map == nullptr)
        return nullptr;

    const auto* options = featureData<const LV2_Options_Option*> (features, LV2_OPTIONS__options);
    return new Lv2Instance (sampleRate, maxBlockSizeFrom (options, *map), *map);
}

// The URIs are mapped once here, so that later calls compare plain numbers and do not need the
// host's map.
Lv2Instance::Lv2Instance (double rate, int maxBlock, const LV2_URID_Map& map)
    : sampleRate (rate),
      maxBlockSize (maxBlock),
      midiEventType (mapUri (map, LV2_MIDI__MidiEvent)),
      stringType (mapUri (map, LV2_ATOM__String)),
      intType (mapUri (map, LV2_ATOM__Int)),
      stateKey (mapUri (map, Bundle::stateKey())),
      programKey (mapUri (map, Bundle::programKey())),
      processor (createLv2Processor())
{
    const auto& table = parameterTable();

    // Sorted by ID into the table's order, which is that of the control ports. A slot without a
    // match stays null, and readControls() passes over it.
    for (auto* p : processor->getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            for (size_t i = 0; i < table.size(); ++i)
                if (ranged->getParameterID() == table[i].id)
                    parameters[i] = ranged;

    // No value equals NaN, so a port's first reading counts as changed.
    for (auto& seen : lastSeen)
        seen.store (std::numeric_limits<float>::quiet_NaN(), std::memory_order_relaxed);
    // Allocated here so that run() need not: scratch stands in for an output the host leaves
    // unconnected, and the MIDI buffer has room until a piece's events outgrow it.
    scratch.setSize (2, maxBlockSize);
    midi.ensureSize (8192);
}

// The host calls from threads of its own, while JUCE's message thread runs the calls the
// processor posted to itself (the undo history's reset after a restore, the loader's results):
// saving, restoring and freeing hold that thread between two messages, as JUCE's own VST3
// wrapper does on Linux, so that none of those calls meets the processor half changed or gone.
Lv2Instance::~Lv2Instance()
{
    const juce::MessageManagerLock heldBetweenMessages;
    // Freed here and not left to the member's own destruction, which would come after the lock
    // above has been released.
    processor.reset();
}

// Keeps the host's pointers, which may change between cycles or be null. Port 5 lands in
// controls[2]. The first two tests take ports 0 to 2, so the subtraction cannot wrap, and ports
// beyond the last control are ignored.
void Lv2Instance::connect (uint32_t port, void* data) noexcept
{
    if (port == Bundle::leftOutputPort || port == Bundle::rightOutputPort)
        outputs[port - Bundle::leftOutputPort] = static_cast<float*> (data);
    else if (port == Bundle::midiInputPort)
        midiInput = static_cast<const LV2_Atom_Sequence*> (data);
    else if (port - Bundle::firstControlPort < (uint32_t) parameterCount)
        controls[port - Bundle::firstControlPort] = static_cast<const float*> (data);
}

void Lv2Instance::activate()
{
    // Comes first, so that the processor's getSampleRate() and getBlockSize() already hold these
    // values in prepareToPlay().
    processor->setRateAndBufferSizeDetails (sampleRate, maxBlockSize);
    processor->prepareToPlay (sampleRate, maxBlockSize);
}

void Lv2Instance::deactivate()
{
    processor->releaseResources();
}

void Lv2Instance::readControls() noexcept
{
    // The exchange clears the flag as it reads it, so one restore is adopted by one pass. Such a
    // pass goes over all connected ports and changes no parameter; an ordinary one applies just
    // the ports that moved.
    const auto adopt = adoptPortValues.exchange (false);

    for (size_t i = 0; i < controls.size(); ++i)
    {
        if (controls[i] == nullptr || parameters[i] == nullptr)
            continue;

        const auto value = *controls[i];

        const auto seen = lastSeen[i].load (std::memory_order_relaxed);
        // Both comparisons fail against NaN, which makes the negation true; 0.5 after 0.5 gives
        // false.
        const auto changed = ! (value >= seen && value <= seen);   // and before the first cycle

        if (std::isnan (value) || ! (changed || adopt))
            continue;

        // The raw value is kept, not the snapped one: a port resting between two steps would
        // otherwise look changed in every cycle.
        lastSeen[i].store (value, std::memory_order_relaxed);
        auto& p = *parameters[i];
        const auto normalised = p.convertTo0to1 (p.getNormalisableRange().snapToLegalValue (value));
        // If a restore set 0.8 while the port still says 0.5, the flag goes up and the parameter
        // keeps 0.8. Once the port moves, the flag drops and the new value is applied.
        disagrees[i] = adopt && ! juce::approximatelyEqual (normalised, p.getValue());

        if (! adopt)
            HostValue::apply (p, normalised);
    }
}

void Lv2Instance::run (uint32_t numSamples) noexcept
{
    readControls();

    float* channels[2];
    // With a largest block of 4096, 10000 samples are rendered as 4096, 4096 and 1808. With 0
    // samples the controls are still read, but nothing is rendered.
    for (uint32_t start = 0; start < numSamples; start += (uint32_t) maxBlockSize)
    {
        const auto length = juce::jmin ((uint32_t) maxBlockSize, numSamples - start);

        // Scratch holds a single piece and is overwritten by the next, so it takes no start
        // offset.
        for (size_t c = 0; c < 2; ++c)
            channels[c] = outputs[c] != nullptr ? outputs[c] + start : scratch.getWritePointer ((int) c);

        readMidi (start, length);
        render (channels, length);
    }
}

void Lv2Instance::readMidi (uint32_t start, uint32_t length) noexcept
{
    midi.clear();

    if (midiInput == nullptr)
        return;

    for (auto* event = lv2_atom_sequence_begin (&midiInput->body);
         ! lv2_atom_sequence_is_end (&midiInput->body, midiInput->atom.size, event);
         event = lv2_atom_sequence_next (event))
    {
        // Event times count from the start of the cycle, the processor's from the start of the
        // piece: frame 5000 lies outside the piece 0 to 4095 and becomes 904 in the one from 4096.
        // Signed arithmetic makes earlier events negative, so the test below drops them.
        const auto frame = event->time.frames - (int64_t) start;

        if (event->body.type == midiEventType && frame >= 0 && frame < (int64_t) length)
            midi.addEvent (LV2_ATOM_BODY_CONST (&event->body), (int) event->body.size, (int) frame);
    }
}

void Lv2Instance::render (float* const* channels, uint32_t numSamples) noexcept
{
    // The host's output memory may hold anything, and the processor would get it as input, since
    // the buffer below refers to these channels without copying them.
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::clear (channels[c], (int) numSamples);

    juce::AudioBuffer<float> buffer (channels, 2, (int) numSamples);
    processor->processBlock (buffer, midi);
}

LV2_State_Status Lv2Instance::save (LV2_State_Store_Function store, LV2_State_Handle handle)
{
    const juce::MessageManagerLock heldBetweenMessages;

    // A host may save right after setting ports, before a cycle has read them: the state it
    // keeps would hold the old values and, restored, win over the ports it saved beside it.
    // Setting a value twice, here and in a cycle running meanwhile, sets the same value.
    readControls();

    juce::MemoryBlock block;
    processor->getStateInformation (block);
    const auto text = block.toBase64Encoding();
    // The size counts the closing zero, as an atom:String's does.
    return store (handle, stateKey, text.toRawUTF8(), text.getNumBytesAsUTF8() + 1, stringType,
                  LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Lv2Instance::restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    const juce::MessageManagerLock heldBetweenMessages;

    size_t size = 0;
    uint32_t type = 0, flags = 0;

    // A factory preset has the program key, a saved session the state text. When the program is
    // there, the text is not looked at.
    if (const auto* program = retrieve (handle, programKey, &size, &type, &flags))
    {
        if (type != intType || size != sizeof (int32_t))
            return LV2_STATE_ERR_BAD_TYPE;

        processor->setCurrentProgram (juce::readUnaligned<int32_t> (program));
        // Raised after the processor has changed, so that the pass which takes it compares the
        // ports with the restored values.
        adoptPortValues = true;
        return LV2_STATE_SUCCESS;
    }

    const auto* text = static_cast<const char*> (retrieve (handle, stateKey, &size, &type, &flags));

    if (text == nullptr)
        return LV2_STATE_ERR_NO_PROPERTY;

    if (type != stringType)
        return LV2_STATE_ERR_BAD_TYPE;

    juce::MemoryBlock block;
    // A failure up to here returns before the processor is touched and leaves the current sound.
    // The length is capped because fromUTF8() takes an int.
    if (! block.fromBase64Encoding (juce::String::fromUTF8 (text, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()))))
        return LV2_STATE_ERR_UNKNOWN;

    processor->setStateInformation (block.getData(), (int) block.getSize());
    adoptPortValues = true;
    return LV2_STATE_SUCCESS;
}

} // namespace velunde::lv2
