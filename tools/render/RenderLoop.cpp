/*
 * Drives a processor offline, block by block, from the first frame to the end of the tail, and
 * measures the result. renderTimeline places the events in each block, lets the processor fill the
 * buffer, and asks TailWatch how many frames still belong to the render. That count alone decides
 * what LevelMeter measures, what the write hook receives and how far the position moves.
 */
#include "tools/render/RenderLoop.h"

#include <cmath>

namespace tavrin
{

void LevelMeter::add (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* x = buffer.getReadPointer (ch);
        for (int i = 0; i < numSamples; ++i)
        {
            finite = finite && std::isfinite (x[i]);
            // NaN compares false, so it leaves the peak unchanged; the finite flag above is what
            // records it.
            peakLevel = std::max (peakLevel, std::abs (x[i]));
            sumOfSquares += (double) x[i] * (double) x[i];
        }
    }

    // The two counts differ by the channel count: 512 stereo frames add 1024 samples, the divisor
    // for the RMS, but 512 frames.
    sampleCount += (juce::int64) numSamples * buffer.getNumChannels();
    frameCount += numSamples;
}

double LevelMeter::rms() const noexcept
{
    return sampleCount > 0 ? std::sqrt (sumOfSquares / (double) sampleCount) : 0.0;
}

namespace
{
    /** Decides where the render ends: a fixed tail, or one second of silence after the
        last event within the processor's tail. */
    class TailWatch
    {
    public:
        // The end is worked out from `fixed`, which must therefore stay declared before `end`.
        // With the last event at frame 96000, a fixed tail of 2 seconds at 48000 Hz gives an end
        // of 192000.
        TailWatch (juce::int64 lastEvent, double sampleRate, std::optional<double> fixedTail, double longestTail)
            : start (lastEvent),
              quietNeeded ((juce::int64) std::llround (sampleRate)),
              fixed (fixedTail.has_value()),
              end (lastEvent + (juce::int64) std::llround ((fixed ? *fixedTail : longestTail) * sampleRate))
        {
        }

        // An upper bound until watch() finds the silence and lowers it, so callers have to ask
        // again after each block.
        juce::int64 length() const noexcept { return end; }

        /** Watches one rendered block starting at frame `position`; returns how many of its
            frames belong to the render (fewer when the silence ends inside it). */
        int watch (const juce::AudioBuffer<float>& block, juce::int64 position, int numSamples) noexcept
        {
            if (fixed)
                return numSamples;

            const auto* l = block.getReadPointer (0);
            const auto* r = block.getReadPointer (1);

            for (int i = 0; i < numSamples; ++i)
            {
                // Frames before the last event do not count, so a long rest inside the piece
                // cannot end the render.
                if (position + i < start)
                    continue;

                // One loud sample in either channel starts the count again. The run carries over
                // from block to block.
                quietRun = std::max (std::abs (l[i]), std::abs (r[i])) < silenceThreshold ? quietRun + 1 : 0;

                if (quietRun >= quietNeeded)
                {
                    // The end is exclusive. At 48000 Hz with the last event at frame 48000 and
                    // silence from there on, the run is complete at frame 95999 and the end
                    // becomes 96000.
                    end = position + i + 1;
                    return i + 1;
                }
            }

            return numSamples;
        }

    private:
        juce::int64 start, quietNeeded;
        bool fixed;
        juce::int64 end;
        juce::int64 quietRun = 0;
    };

    void prepare (juce::AudioProcessor& processor, const RenderSettings& settings)
    {
        processor.setNonRealtime (true);
        processor.setPlayConfigDetails (0, 2, settings.sampleRate, settings.blockSize);
        processor.prepareToPlay (settings.sampleRate, settings.blockSize);
    }
}

juce::Result renderTimeline (juce::AudioProcessor& processor, const Timeline& timeline,
                             const RenderSettings& settings, const RenderHooks& hooks, LevelMeter& levels)
{
    const auto rate = settings.sampleRate;
    const auto& events = timeline.events();
    const auto lastEvent = Timeline::samplePosition (timeline.endSeconds(), rate);
    TailWatch tail (lastEvent, rate, settings.tailSeconds, processor.getTailLengthSeconds());

    prepare (processor, settings);

    juce::AudioBuffer<float> buffer (2, settings.blockSize);
    juce::MidiBuffer midi;
    size_t next = 0;
    bool releaseSent = false;
    auto result = juce::Result::ok();

    for (juce::int64 position = 0; position < tail.length() && result.wasOk();)
    {
        // The last block is cut to what is left: an end of 1000 with blocks of 512 gives 512 and
        // then 488 frames.
        const auto n = (int) std::min<juce::int64> (settings.blockSize, tail.length() - position);
        const auto blockEnd = position + n;
        midi.clear();

        // `next` carries on across blocks, so each event is added once. An event at sample 700
        // with blocks of 512 falls in the second block at offset 188.
        for (; next < events.size() && Timeline::samplePosition (events[next].seconds, rate) < blockEnd; ++next)
            midi.addEvent (events[next].message, (int) (Timeline::samplePosition (events[next].seconds, rate) - position));

        // Notes the piece never let go of (or a pedal left down) are released with its last event.
        if (! releaseSent && lastEvent < blockEnd)
        {
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), (int) (lastEvent - position));
            midi.addEvent (juce::MidiMessage::allNotesOff (1), (int) (lastEvent - position));
            releaseSent = true;
        }

        // The final `true` avoids a reallocation when the block is shorter. Old samples are not
        // cleared, so the processor has to overwrite them.
        buffer.setSize (2, n, false, false, true);
        processor.processBlock (buffer, midi);

        const auto kept = tail.watch (buffer, position, n);
        levels.add (buffer, kept);
        position += kept;

        // A failed write is not followed by a progress call. Either failure is kept in `result`
        // instead of returned, so releaseResources() below still runs.
        if (hooks.write != nullptr && ! hooks.write (buffer, kept))
            result = juce::Result::fail ("cannot write the rendered audio");
        else if (hooks.progress != nullptr && ! hooks.progress (position, tail.length()))
            result = juce::Result::fail ("interrupted");
    }

    processor.releaseResources();
    return result;
}

} // namespace tavrin
