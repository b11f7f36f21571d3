#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <variant>
#include <vector>

namespace tavrin
{

/** One MIDI event at its time in seconds from the start. */
struct TimedEvent
{
    double seconds = 0.0;
    juce::MidiMessage message;
};

/** Every channel-voice event of a piece, merged from all tracks and channels, in time order.
    Meta and system events (tempo, names, SysEx) have done their work once times are in seconds. */
class Timeline
{
public:
    Timeline() = default;
    explicit Timeline (std::vector<TimedEvent> events);

    const std::vector<TimedEvent>& events() const noexcept { return list; }
    bool hasNotes() const noexcept;

    /** The time of the last event; the tail starts here. */
    double endSeconds() const noexcept { return list.empty() ? 0.0 : list.back().seconds; }

    /** The sample at which an event time falls at this rate. */
    static juce::int64 samplePosition (double seconds, double sampleRate) noexcept;

private:
    std::vector<TimedEvent> list;
};

struct MidiReadError
{
    juce::String message;
};

/** Reads a Standard MIDI File of type 0 or 1, honouring its tempo map. */
std::variant<Timeline, MidiReadError> readMidiFile (const juce::File& file);

/** The same from bytes already in memory; the name only goes into messages. */
std::variant<Timeline, MidiReadError> readMidiData (const juce::MemoryBlock& data, const juce::String& name);

/** A short phrase that shows the instrument: chords, single notes and a held low note that is
    let go into the Abyss. */
Timeline demoPhrase();

} // namespace tavrin
