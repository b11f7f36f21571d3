/*
 * Turns raw MIDI bytes into starts and releases on a fixed pool of voices, and passes the
 * block-level calls on to them. A note-on picks a voice and stamps it from a rising counter; the
 * stamps decide which voice is stolen when none is free. A note-off clears a voice's held flag,
 * and the sustain pedal decides whether the release follows at once or waits until the pedal comes
 * up.
 */
#include "engine/VoiceAllocator.h"

namespace velunde
{

VoiceAllocator::VoiceAllocator (VoiceContext& context) noexcept
{
    for (auto& v : voices)
    {
        v.envelope.setSampleRate (44100.0);
        v.envelope.setParameters ({ 0.1f, 0.1f, 1.0f, 0.1f });
        v.context = &context;
    }
}

void VoiceAllocator::prepare (double sampleRate) noexcept
{
    for (auto& v : voices)
    {
        v.envelope.setSampleRate (sampleRate);
        v.silence();
    }
}

void VoiceAllocator::silence() noexcept
{
    for (auto& v : voices)
        v.silence();
    sustainPedal = false;
}

//==============================================================================
std::optional<NoteEvent> VoiceAllocator::handleMidiEvent (const juce::uint8* data, int size) noexcept
{
    if (size < 1)
        return std::nullopt;

    const auto status = data[0] & 0xF0;
    const int d1 = size > 1 ? (data[1] & 0x7F) : 0;
    const int d2 = size > 2 ? (data[2] & 0x7F) : 0;

    // A note-on with velocity 0 fails this test and falls through to the note-off branch, as MIDI
    // defines it.
    if (status == 0x90 && d2 > 0)
    {
        noteOn (d1, d2);
        return NoteEvent { d1, (float) d2 / 127.0f, true };
    }

    if (status == 0x80 || status == 0x90)
    {
        noteOff (d1);
        return NoteEvent { d1, 0.0f, false };
    }

    if (status == 0xB0 && d1 == 64)
    {
        // Values 64 to 127 hold the pedal down, 0 to 63 lift it. Lifting releases just the voices
        // whose keys have already gone up.
        sustainPedal = d2 >= 64;
        if (! sustainPedal)
            releaseUnheld();
    }
    else if (status == 0xB0 && (d1 == 123 || d1 == 120))
    {
        releaseAll();
    }

    return std::nullopt;
}

void VoiceAllocator::noteOn (int note, int velocity) noexcept
{
    int chosen = -1;

    for (int i = 0; i < numVoices && chosen < 0; ++i)
        if (voices[(size_t) i].isFree())
            chosen = i;

    if (chosen < 0)
    {
        chosen = 0;
        // Reached only with every voice busy, so each was stamped by an earlier note-on, and the
        // smallest stamp is the oldest start even if that note is already releasing.
        for (int i = 1; i < numVoices; ++i)
            if (noteStamp[(size_t) i] < noteStamp[(size_t) chosen])
                chosen = i;
    }

    noteStamp[(size_t) chosen] = ++noteCounter;
    voices[(size_t) chosen].start (note, velocity);
}

void VoiceAllocator::noteOff (int note) noexcept
{
    for (auto& v : voices)
    {
        // One note-off reaches every held voice of its note. A voice whose key went up earlier
        // under the pedal is passed over.
        if (v.isFree() || v.note != note || ! v.held)
            continue;

        v.held = false;
        if (! sustainPedal)
            v.release();
    }
}

void VoiceAllocator::releaseUnheld() noexcept
{
    for (auto& v : voices)
        if (! v.isFree() && ! v.held)
            v.release();
}

void VoiceAllocator::releaseAll() noexcept
{
    for (auto& v : voices)
    {
        // Clearing held too means a later note-off finds nothing left to release. The pedal does
        // not delay this release.
        v.held = false;
        v.release();
    }
}

//==============================================================================
void VoiceAllocator::refreshSettings (bool varyInUse) noexcept
{
    for (auto& v : voices)
        v.refreshSettings (varyInUse);
}

void VoiceAllocator::switchSource (int layer, const ambient::SampleData* previous) noexcept
{
    for (auto& v : voices)
        v.switchSource (layer, previous);
}

bool VoiceAllocator::readsRetiredData (int layer) const noexcept
{
    bool reads = false;
    for (const auto& v : voices)
        reads = reads || v.readsRetiredData (layer);
    return reads;
}

bool VoiceAllocator::anyBusy() const noexcept
{
    bool busy = false;
    for (const auto& v : voices)
        busy = busy || ! v.isFree();
    return busy;
}

void VoiceAllocator::render (int numSamples) noexcept
{
    for (auto& v : voices)
        if (! v.isFree())
            v.render (numSamples);
}

std::array<juce::uint64, 2> VoiceAllocator::heldNotes() const noexcept
{
    std::array<juce::uint64, 2> held { 0, 0 };
    for (const auto& v : voices)
        if (v.isSounding() && ! v.released && juce::isPositiveAndBelow (v.note, 128))
            held[(size_t) (v.note / 64)] |= juce::uint64 (1) << (v.note % 64);
    return held;
}

} // namespace velunde
