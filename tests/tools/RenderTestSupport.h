#pragma once

#include "tests/support/TemporaryHome.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

namespace render_testing
{

/** A note as the tests write it: start and length in ticks, key, channel (1..16). */
struct TestNote
{
    int start, length, key, channel = 1, velocity = 100;
};

inline constexpr int ticksPerQuarter = 480;

/** A sequence of notes with tick timestamps. */
inline juce::MidiMessageSequence noteTrack (std::initializer_list<TestNote> notes)
{
    juce::MidiMessageSequence track;
    for (const auto& n : notes)
    {
        track.addEvent (juce::MidiMessage::noteOn (n.channel, n.key, (juce::uint8) n.velocity), n.start);
        track.addEvent (juce::MidiMessage::noteOff (n.channel, n.key), n.start + n.length);
    }
    track.updateMatchedPairs();
    return track;
}

/** A tempo map: (tick, beats per minute) pairs. */
inline juce::MidiMessageSequence tempoTrack (std::initializer_list<std::pair<int, double>> changes)
{
    juce::MidiMessageSequence track;
    for (const auto& [tick, bpm] : changes)
        track.addEvent (juce::MidiMessage::tempoMetaEvent ((int) std::lround (60000000.0 / bpm)), tick);
    return track;
}

/** Writes a Standard MIDI File of the given type with these tracks. */
inline juce::File writeMidiFile (const juce::File& file, const std::vector<juce::MidiMessageSequence>& tracks, int type = 1)
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarter);
    for (const auto& t : tracks)
        midi.addTrack (t);

    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (out.openedOk() && midi.writeTo (out, type));
    return file;
}

/** A short phrase that ends at 1.0 s at 120 bpm: a chord then a single note. */
inline juce::File writeShortPhrase (const juce::File& file)
{
    return writeMidiFile (file, { tempoTrack ({ { 0, 120.0 } }),
                                  noteTrack ({ { 0, 480, 60 }, { 0, 480, 64 }, { 0, 480, 67 }, { 480, 480, 72, 2 } }) });
}

/** A WAV file read back whole. */
struct WavContents
{
    bool readable = false;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool isFloat = false;
    juce::AudioBuffer<float> audio;

    juce::int64 frames() const noexcept { return audio.getNumSamples(); }

    float peak (int from = 0, int to = -1) const
    {
        to = to < 0 ? audio.getNumSamples() : to;
        float p = 0.0f;
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            p = std::max (p, audio.getMagnitude (ch, from, to - from));
        return p;
    }

    bool allFinite() const
    {
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                if (! std::isfinite (audio.getSample (ch, i)))
                    return false;
        return true;
    }
};

inline WavContents readWav (const juce::File& file)
{
    WavContents contents;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
        return contents;

    contents.readable = true;
    contents.sampleRate = reader->sampleRate;
    contents.bitsPerSample = (int) reader->bitsPerSample;
    contents.isFloat = reader->usesFloatingPointData;
    contents.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&contents.audio, 0, (int) reader->lengthInSamples, 0, true, true);
    return contents;
}

/** The built command, run as a person would run it. */
struct ToolRun
{
    int exitCode = -1;
    juce::String output;    // standard output and standard error together
};

inline ToolRun runTool (const juce::StringArray& arguments, int timeoutMs = 120000)
{
    // A cross-built tool runs through the emulator the build names (none for a native build).
    juce::StringArray command;
    command.addTokens (TAVRIN_RENDER_EMULATOR, ";", "");
    command.removeEmptyStrings();
    command.add (TAVRIN_RENDER_TOOL);
    command.addArray (arguments);

    ToolRun run;
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;

    run.output = process.readAllProcessOutput();
    if (process.waitForProcessToFinish (timeoutMs))
        run.exitCode = (int) process.getExitCode();
    return run;
}

inline bool sameBytes (const juce::File& a, const juce::File& b)
{
    juce::MemoryBlock x, y;
    return a.loadFileAsData (x) && b.loadFileAsData (y) && x == y;
}

} // namespace render_testing
