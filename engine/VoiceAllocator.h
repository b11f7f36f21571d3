#pragma once

#include "engine/NoteActivity.h"
#include "engine/Voice.h"

#include <array>
#include <optional>

namespace velunde
{

/** The instrument's voices and who plays on them: a note-on takes the first free voice or
    steals the one with the oldest note-on, note-offs and the sustain pedal release them.
    Audio thread only; nothing here allocates. */
class VoiceAllocator
{
public:
    static constexpr int numVoices = 16;

    /** Every voice reads the block's values from the context, which must outlive them. */
    explicit VoiceAllocator (VoiceContext& context) noexcept;

    /** Sets every envelope to the rate and silences every voice: sounding notes stop at once. */
    void prepare (double sampleRate) noexcept;

    /** Every voice idle at level 0, the sustain pedal up. */
    void silence() noexcept;

    /** Acts on one MIDI event given as raw bytes; what it tells the note display, if anything. */
    std::optional<NoteEvent> handleMidiEvent (const juce::uint8* data, int size) noexcept;

    /** Brings the block's settings to every voice (see Voice::refreshSettings). */
    void refreshSettings (bool varyInUse) noexcept;

    /** The layer's data was replaced by what the context now holds (see Voice::switchSource). */
    void switchSource (int layer, const ambient::SampleData* previous) noexcept;

    /** True while any voice still reads the layer's replaced data. */
    bool readsRetiredData (int layer) const noexcept;

    /** True while any voice sounds or fades out. */
    bool anyBusy() const noexcept;

    /** Adds every busy voice into the context's work channels. */
    void render (int numSamples) noexcept;

    /** The notes of sounding voices that are not released, one bit per note. */
    std::array<juce::uint64, 2> heldNotes() const noexcept;

    const Voice& voice (int index) const noexcept { return voices[(size_t) index]; }

private:
    void noteOn (int note, int velocity) noexcept;
    void noteOff (int note) noexcept;
    void releaseUnheld() noexcept;
    void releaseAll() noexcept;

    std::array<Voice, numVoices> voices;
    bool sustainPedal = false;
    juce::uint64 noteCounter = 0;
    std::array<juce::uint64, numVoices> noteStamp {};
};

} // namespace velunde
