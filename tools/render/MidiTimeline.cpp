#include "tools/render/MidiTimeline.h"

#include <algorithm>
#include <cmath>

namespace tavrin
{

Timeline::Timeline (std::vector<TimedEvent> events) : list (std::move (events))
{
    // Stable, so events at the same time keep the order the file gave them.
    std::stable_sort (list.begin(), list.end(),
                      [] (const TimedEvent& a, const TimedEvent& b) { return a.seconds < b.seconds; });
}

bool Timeline::hasNotes() const noexcept
{
    return std::any_of (list.begin(), list.end(), [] (const TimedEvent& e) { return e.message.isNoteOn(); });
}

juce::int64 Timeline::samplePosition (double seconds, double sampleRate) noexcept
{
    return (juce::int64) std::llround (std::max (0.0, seconds) * sampleRate);
}

std::variant<Timeline, MidiReadError> readMidiFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return MidiReadError { "cannot read MIDI file " + file.getFullPathName() + ": no such file" };

    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return MidiReadError { "cannot read MIDI file " + file.getFullPathName() };

    return readMidiData (data, file.getFullPathName());
}

std::variant<Timeline, MidiReadError> readMidiData (const juce::MemoryBlock& data, const juce::String& name)
{
    juce::MemoryInputStream stream (data, false);
    juce::MidiFile midi;
    int type = -1;

    if (! midi.readFrom (stream, true, &type))
        return MidiReadError { name + " is not a readable Standard MIDI File" };

    if (type == 2)
        return MidiReadError { name + " is a type 2 MIDI file; only types 0 and 1 can be rendered" };

    // A zero division would turn every tick into an infinite time.
    if (midi.getTimeFormat() == 0)
        return MidiReadError { name + " has no valid time division" };

    midi.convertTimestampTicksToSeconds();

    std::vector<TimedEvent> events;
    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (const auto* holder : *midi.getTrack (t))
            if (const auto& m = holder->message; m.getChannel() > 0)   // channel-voice events only
            {
                if (! std::isfinite (m.getTimeStamp()))
                    return MidiReadError { name + " has event times that cannot be played" };
                events.push_back ({ m.getTimeStamp(), m });
            }

    Timeline timeline (std::move (events));

    if (! timeline.hasNotes())
        return MidiReadError { name + " contains no notes" };

    return timeline;
}

Timeline demoPhrase()
{
    std::vector<TimedEvent> events;
    const auto note = [&events] (double start, double length, int key, int velocity)
    {
        events.push_back ({ start, juce::MidiMessage::noteOn (1, key, (juce::uint8) velocity) });
        events.push_back ({ start + length, juce::MidiMessage::noteOff (1, key) });
    };
    const auto chord = [&note] (double start, double length, std::initializer_list<int> keys, int velocity)
    {
        for (const auto key : keys)
            note (start, length, key, velocity);
    };

    // Two slow chords (D minor 9, then B flat major 7 over its ninth).
    chord (0.0, 2.6, { 50, 57, 60, 64, 65 }, 78);
    chord (3.0, 2.6, { 46, 53, 57, 60, 62 }, 72);

    // A few single notes falling through the upper register, unevenly spaced.
    const int melody[] = { 81, 76, 77, 72, 74, 69 };
    const double onsets[] = { 6.0, 6.45, 7.1, 7.5, 8.3, 8.75 };
    for (size_t i = 0; i < std::size (melody); ++i)
        note (onsets[i], 0.55, melody[i], 64 + (int) (i % 3) * 14);

    // A quiet answering chord, then one low note held and let go into the tail.
    chord (9.8, 1.8, { 62, 65, 69, 72 }, 56);
    note (11.4, 3.6, 38, 96);
    note (11.4, 3.6, 50, 70);

    return Timeline (std::move (events));
}

} // namespace tavrin
