// The MIDI files tavrin-render plays: any bytes as a Standard MIDI File. Reading one must give
// an error that says why, or a timeline the render loop can play: channel events in time order
// at finite, non-negative times that land on a sample at every rate, with at least one note.

#include "tests/fuzz/FuzzSupport.h"
#include "tools/render/MidiTimeline.h"
#include "tools/render/RenderOptions.h"

namespace
{
    void checkTimeline (const tavrin::Timeline& timeline)
    {
        if (! timeline.hasNotes())
            fuzzing::fail ("a timeline without notes was accepted");

        double previous = 0.0;

        for (const auto& event : timeline.events())
        {
            const auto channel = event.message.getChannel();
            if (channel < 1 || channel > 16)
                fuzzing::fail ("an event that is not a channel event: " + event.message.getDescription());

            if (! std::isfinite (event.seconds) || event.seconds < previous)
                fuzzing::fail ("event at " + juce::String (event.seconds) + " s after one at " + juce::String (previous) + " s");

            // The render loop counts samples in 64 bits; the highest rate must not overflow them.
            if (tavrin::Timeline::samplePosition (event.seconds, tavrin::maxSampleRate) < 0)
                fuzzing::fail ("event at " + juce::String (event.seconds) + " s falls on no sample");

            previous = event.seconds;
        }

        if (timeline.endSeconds() != previous)
            fuzzing::fail ("the timeline ends at " + juce::String (timeline.endSeconds()) + " s, not at its last event");
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const juce::MemoryBlock bytes (data, size);
    const auto read = tavrin::readMidiData (bytes, "input.mid");

    if (const auto* error = std::get_if<tavrin::MidiReadError> (&read))
    {
        if (error->message.isEmpty())
            fuzzing::fail ("a MIDI file was refused without a reason");
    }
    else
    {
        checkTimeline (std::get<tavrin::Timeline> (read));
    }

    return 0;
}
