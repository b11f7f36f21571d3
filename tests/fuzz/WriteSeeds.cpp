// Writes the first inputs of every fuzz target, one folder per target below the folder given:
// saved states and preset files of every program, short audio files in every format the
// instrument reads, MIDI streams of what hosts send, tavrin-render's command lines and MIDI
// files. The fuzzer starts from them, so it reaches deep into each reader at once instead of
// first having to guess a header. Beside the folders go the dictionaries (<target>.dict) of the
// words states, presets and command lines are made of, taken from the instrument and the
// render tool themselves.
//
//     fuzz_seeds <folder>

#include "tests/fuzz/Dictionary.h"
#include "tests/fuzz/FuzzBytes.h"
#include "tests/fuzz/FuzzInputs.h"
#include "tests/fuzz/FuzzSupport.h"
#include "dsp/BuiltinSets.h"
#include "engine/SourceId.h"
#include "tools/render/RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

namespace
{
    using namespace fuzzing;

    // The result of createDirectory() is not looked at: a folder that could not be made shows up
    // when the file in it cannot be written, and that stops the run. A name used twice in one
    // folder replaces the earlier seed, so names must differ within a folder.
    void write (const juce::File& folder, const juce::String& name, const void* data, std::size_t size)
    {
        folder.createDirectory();
        if (! folder.getChildFile (name).replaceWithData (data, size))
            fail ("cannot write " + folder.getChildFile (name).getFullPathName());
    }

    void write (const juce::File& folder, const juce::String& name, const std::vector<std::uint8_t>& bytes)
    {
        write (folder, name, bytes.data(), bytes.size());
    }

    /** A sound of each program, and one with file sources, Vary depths and another Vary rate. */
    void forEachSound (const std::function<void (velunde::VelundeProcessor&, const juce::String&)>& use)
    {
        // The same kept instrument serves each sound, so the callback has to take what it needs
        // before it returns; the next sound overwrites the state. freshInstrument() puts back the
        // starting sound, so several walks through the sounds begin alike.
        auto& instrument = freshInstrument();

        for (int program = 0; program < instrument.getNumPrograms(); ++program)
        {
            // settle() comes between the change and the callback, so that jobs of the loader
            // thread and posted calls are done before the state is read.
            instrument.setCurrentProgram (program);
            settle();
            use (instrument, "program-" + juce::String (program));
        }

        // This sound builds on the last program of the loop, as nothing resets the instrument in
        // between. Only the path goes into the state; no audio file is written there.
        instrument.setSourceInternal (0, velunde::SourceId::file (home().getChildFile ("Samples/rain.wav")));
        instrument.setSourceInternal (1, velunde::SourceId::none());
        auto& vary = instrument.getVaryModel();
        // Every third depth is set (0, 3, 6 and so on) and the others stay as they were.
        for (int i = 0; i < vary.size(); i += 3)
            vary.setDepth (i, 0.25f);
        vary.setRateIndex (4);
        settle();
        use (instrument, "files-and-vary");
    }

    void writeStates (const juce::File& folder)
    {
        forEachSound ([&folder] (velunde::VelundeProcessor& instrument, const juce::String& name)
        {
            // These are the bytes a host would store, so StateFuzz can hand them to
            // setStateInformation() unchanged.
            juce::MemoryBlock state;
            instrument.getStateInformation (state);
            write (folder, name, state.getData(), state.getSize());
        });

        // The state every later version must restore.
        const juce::File fixture (TAVRIN_TEST_FIXTURES "/tavrin-1.0.0.state");
        if (! fixture.copyFileTo (folder.getChildFile (fixture.getFileName())))
            fail ("cannot copy " + fixture.getFullPathName());
    }

    void writePresets (const juce::File& folder)
    {
        forEachSound ([&folder] (velunde::VelundeProcessor& instrument, const juce::String& name)
        {
            // The text is held in a variable because toRawUTF8() points into it. The byte count
            // leaves out the closing zero, so the preset file ends with its last character.
            const auto text = instrument.captureState().createXml()->toString();
            write (folder, name, text.toRawUTF8(), text.getNumBytesAsUTF8());
        });
    }

    /** The words of every sound's tree, the XML declaration, the source texts and the ends of
        every parameter's range in its own units; a state adds the magic number of its binary
        form. */
    void writeStateDictionaries (const juce::File& root)
    {
        // One dictionary feeds both files: the words gathered up to the first write() are shared,
        // and what is added after it goes to the state file only.
        Dictionary words;
        juce::MemoryBlock state;

        forEachSound ([&] (velunde::VelundeProcessor& instrument, const juce::String&)
        {
            const auto xml = instrument.captureState().createXml();
            words.addXml (*xml);
            const auto text = xml->toString();
            // Keeps everything up to and including the first "?>", which is the XML declaration as
            // a single word.
            words.add (text.upToFirstOccurrenceOf ("?>", true, false));

            // Parameters without a range of their own are passed over. The quotes make each number
            // a complete attribute value, which the fuzzer can put in place of another one.
            for (auto* parameter : instrument.getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                    for (const auto end : { ranged->getNormalisableRange().start, ranged->getNormalisableRange().end })
                        words.add ("\"" + juce::String (end) + "\"");

            // Each sound replaces the bytes of the one before. That is enough, since only the
            // first four are used below and the binary form starts with the same magic number each
            // time.
            instrument.getStateInformation (state);
        });

        words.add (velunde::SourceId::none().toString());
        for (int set = 0; set < velunde::builtinCount; ++set)
            words.add (velunde::SourceId::builtin (set).toString());
        // Adds the text through its colon without the index, so the fuzzer can set any digits
        // behind it: "builtin:0" gives "builtin:".
        words.add (velunde::SourceId::builtin (0).toString().upToFirstOccurrenceOf (":", true, false));

        words.write (root.getChildFile ("preset.dict"));
        // Added only after the preset dictionary is written: a preset is plain XML text and has no
        // use for the binary magic number.
        words.add (state.getData(), 4);
        words.write (root.getChildFile ("state.dict"));
    }

    //==============================================================================
    struct AudioSeed
    {
        // Picks the JUCE format that encodes the seed and also the index written at the start of
        // the input, so it must be known to the format manager and listed in audioExtensions.
        const char* extension;
        double rate;
        // bits is the sample size asked of the writer; quality is an index into the format's own
        // list of quality options, 0 where it has none.
        int channels, bits, quality;
    };

    // The format belongs to the manager, which must outlive the pointer. The result is never null,
    // because fail() does not return.
    juce::AudioFormat* formatFor (juce::AudioFormatManager& formats, const juce::String& extension)
    {
        auto* format = formats.findFormatForFileExtension (extension);
        if (format == nullptr)
            fail ("no format writes ." + extension);
        return format;
    }

    /** A short tone of each channel, different on the two sides. */
    juce::AudioBuffer<float> tone (int channels)
    {
        // The phase step is per sample, so the pitch follows the file's rate: at 44100 Hz the
        // first channel's 0.05 radians give about 351 Hz and the second's 0.08 about 561 Hz. The
        // 300 samples last about 7 ms there, which keeps the seeds small.
        juce::AudioBuffer<float> buffer (channels, 300);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, 0.5f * std::sin ((float) i * (0.05f + 0.03f * (float) ch)));
        return buffer;
    }

    juce::MemoryBlock encode (juce::AudioFormat& format, const AudioSeed& seed)
    {
        // The inner scope destroys the writer before the block is returned. The writer owns the
        // stream, and only its end completes the file's header and trims the block to the bytes
        // written.
        juce::MemoryBlock encoded;
        {
            std::unique_ptr<juce::AudioFormatWriter> writer (
                format.createWriterFor (new juce::MemoryOutputStream (encoded, false), seed.rate,
                                        (unsigned int) seed.channels, seed.bits, {}, seed.quality));
            // A format refuses a rate, channel count or bit depth it does not support by returning
            // no writer, so a new entry in the seed table can stop the run here.
            if (writer == nullptr)
                fail (juce::String ("cannot write .") + seed.extension);

            const auto audio = tone (seed.channels);
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }
        return encoded;
    }

    /** JUCE cannot write MP3; the encoder comes from the Debian package "lame". */
    juce::MemoryBlock encodeMp3 (juce::AudioFormatManager& formats)
    {
        const auto wav = home().getChildFile ("seed.wav"), mp3 = home().getChildFile ("seed.mp3");
        const auto pcm = encode (*formatFor (formats, "wav"), { "wav", 22050.0, 1, 16, 0 });
        wav.replaceWithData (pcm.getData(), pcm.getSize());

        juce::ChildProcess lame;
        juce::MemoryBlock encoded;
        // The order of the conditions matters: the exit code means something only once the process
        // has ended, and the MP3 is read only after a successful exit. The wait is limited to 60
        // seconds.
        if (! lame.start (juce::StringArray { "lame", "--quiet", "-b", "32", wav.getFullPathName(), mp3.getFullPathName() })
            || ! lame.waitForProcessToFinish (60000) || lame.getExitCode() != 0 || ! mp3.loadFileAsData (encoded))
            fail ("lame could not encode an MP3 seed");
        return encoded;
    }

    void writeAudioFiles (const juce::File& folder)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();

        // File names are made of bits, channels and extension but not the rate, so two entries
        // that differ only in rate or quality would overwrite each other.
        const AudioSeed seeds[] = {
            { "wav", 44100.0, 2, 16, 0 }, { "wav", 48000.0, 1, 24, 0 }, { "wav", 96000.0, 2, 32, 0 },
            { "wav", 8000.0, 1, 8, 0 }, { "aif", 44100.0, 2, 16, 0 }, { "aiff", 22050.0, 1, 24, 0 },
            { "flac", 44100.0, 2, 16, 5 }, { "flac", 48000.0, 1, 24, 0 }, { "ogg", 44100.0, 2, 16, 0 },
        };

        const auto extensionIndex = [] (const juce::String& extension)
        {
            for (size_t i = 0; i < audioExtensions.size(); ++i)
                if (extension == audioExtensions[i])
                    return (int) i;
            // The lambda needs no return after the loop because fail() ends the process.
            fail ("no input names its file ." + extension);
        };

        const auto writeSeed = [&] (const juce::String& name, const juce::String& extension, const juce::MemoryBlock& file)
        {
            // The input is the choice of extension followed by the encoded file, which runs to the
            // end without a length.
            ByteWriter input;
            input.choice (extensionIndex (extension), (int) audioExtensions.size());
            input.append ({ static_cast<const std::uint8_t*> (file.getData()),
                            static_cast<const std::uint8_t*> (file.getData()) + file.getSize() });
            write (folder, name, input.data());
        };

        for (const auto& seed : seeds)
            writeSeed (juce::String (seed.bits) + "-bit-" + juce::String (seed.channels) + "ch." + seed.extension,
                       seed.extension, encode (*formatFor (formats, seed.extension), seed));

        writeSeed ("32-kbps.mp3", "mp3", encodeMp3 (formats));
    }

    //==============================================================================
    /** Writes a MIDI stream step by step, as the MIDI target reads it. */
    class Stream
    {
    public:
        Stream (int rateIndex, int blockIndex) : announced (streamBlockSizes[(size_t) blockIndex])
        {
            // Rate first, then block size, as MidiFuzz reads them. Each choice() must name the
            // same number of possibilities as the below() call that will read it, or this value
            // and all that follow decode differently.
            bytes.choice (rateIndex, (int) streamRates.size());
            bytes.choice (blockIndex, (int) streamBlockSizes.size());
        }

        using Event = std::pair<int, std::vector<std::uint8_t>>;

        // Mirrors the render step and fillEvents(): size, number of events, then position, length
        // and bytes of each. A size may reach twice the announced one, a position must stay below
        // size + positionSlack, and the events and their bytes must keep to their maxima.
        Stream& block (int size, const std::vector<Event>& events = {})
        {
            bytes.choice (renderStep, stepCount);
            bytes.choice (size, 2 * announced + 1);
            bytes.choice ((int) events.size(), maxEventsPerBlock + 1);

            for (const auto& [position, data] : events)
            {
                bytes.choice (position, size + positionSlack);
                bytes.choice ((int) data.size(), maxEventBytes + 1);
                bytes.append (data);
            }
            return *this;
        }

        // The target divides the byte by 255, so 0 is the lowest value, 255 the highest and 40
        // about 0.157. vary() writes a depth on the same scale.
        Stream& automate (int parameter, std::uint8_t value) { return step (automateStep, parameter, value); }
        Stream& vary (int parameter, std::uint8_t depth)     { return step (varyStep, parameter, depth); }

        Stream& reset()
        {
            bytes.choice (resetStep, stepCount);
            return *this;
        }

        const std::vector<std::uint8_t>& data() const noexcept { return bytes.data(); }

    private:
        Stream& step (StreamStep kind, int parameter, std::uint8_t value)
        {
            bytes.choice (kind, stepCount);
            // The target reads this index against the sizes of the parameter list and of the Vary
            // model, so both must equal parameterCount for the seed to mean what it says.
            bytes.choice (parameter, velunde::parameterCount);
            bytes.byte (value);
            return *this;
        }

        // Kept because the range of each block's size choice depends on it.
        int announced;
        ByteWriter bytes;
    };

    void writeMidiStreams (const juce::File& folder)
    {
        const std::vector<std::uint8_t> sysex { 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7 };
        const std::vector<std::uint8_t> unterminatedSysex { 0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00 };

        // At 48 kHz in blocks of 512: a chord, the pedal, a release and the tail.
        Stream chord (4, 4);
        // Note 36 is released while the pedal is down, so the pedal's release in the next block is
        // what lets it go. Note 60 ends with a note-on of velocity 0, and note 64 on channel 2
        // gets no note-off at all. The two empty blocks let the sound ring on.
        chord.block (512, { { 0, { 0x90, 36, 110 } }, { 0, { 0x90, 60, 100 } }, { 3, { 0x91, 64, 90 } } })
             .block (512, { { 100, { 0xB0, 64, 127 } }, { 200, { 0x80, 36, 0 } } })
             .block (512, { { 10, { 0xB0, 64, 0 } }, { 500, { 0x90, 60, 0 } } })
             .block (512).block (512);

        // Single samples at 44.1 kHz: a note on, its release and all notes off.
        Stream tiny (3, 0);
        // The block of 0 samples still counts as one towards the target's sample budget. The note
        // is played and released on channel 16, while the all-notes-off goes to channel 1.
        tiny.block (1, { { 0, { 0x9F, 72, 127 } } }).block (1).block (0).block (2, { { 1, { 0x8F, 72, 64 } } })
            .block (1, { { 0, { 0xB0, 123, 0 } } }).block (1);

        // SysEx, cut-off messages and running status among the notes, at 96 kHz.
        Stream garbage (6, 3);
        // { 52, 100 } has no status byte and { 0x90 } no data. Position 260 lies beyond its block
        // of 256, as does position 0 in the block of 0 samples.
        garbage.block (256, { { 0, sysex }, { 5, { 0x90, 50, 100 } }, { 6, { 52, 100 } }, { 7, { 0x90 } } })
               .block (256, { { 30, unterminatedSysex }, { 40, { 0xE0, 0x00, 0x40 } }, { 260, { 0xB0, 120, 0 } } })
               .block (0, { { 0, { 0x90, 55, 90 } } })
               .block (256);

        // Blocks longer than announced at the extreme rates, automation, Vary and a reset between them.
        Stream extremes (9, 2);
        // The three notes start on successive samples, and after the reset one of them is struck
        // again at sample 20 of a block of 100.
        extremes.automate (9, 40).automate (10, 255).vary (9, 200)
                .block (128, { { 0, { 0x90, 40, 127 } }, { 1, { 0x90, 41, 127 } }, { 2, { 0x90, 42, 127 } } })
                .block (64).reset().block (100, { { 20, { 0x90, 40, 127 } } });

        Stream slow (0, 5);
        // The note starts on the first sample of the long block and is released on its last, 2047.
        slow.automate (8, 255).automate (13, 255).block (2048, { { 0, { 0x90, 24, 127 } }, { 2047, { 0x80, 24, 0 } } })
            .block (1024);

        write (folder, "chord", chord.data());
        write (folder, "single-samples", tiny.data());
        write (folder, "sysex-and-garbage", garbage.data());
        write (folder, "long-blocks-384k", extremes.data());
        write (folder, "long-blocks-8k", slow.data());
    }

    //==============================================================================
    /** A command line as the argument target reads it: each argument ended by a zero byte. */
    std::vector<std::uint8_t> commandLine (std::initializer_list<const char*> args)
    {
        std::vector<std::uint8_t> bytes;
        for (const auto* arg : args)
        {
            // strlen() leaves out the closing zero, so it is added by hand. An empty argument
            // becomes a single zero byte, which argvOf() reads back as an empty argument; the
            // program's name is left out because argvOf() supplies it.
            bytes.insert (bytes.end(), arg, arg + std::strlen (arg));
            bytes.push_back (0);
        }
        return bytes;
    }

    void writeCommandLines (const juce::File& folder)
    {
        write (folder, "render-file", commandLine ({ "song.mid", "--out", "song.wav" }));
        // Two values sit on a limit: 4294967295 is the largest unsigned 32-bit number, and 0.25 is
        // the smallest picture scale checkOptions() accepts.
        write (folder, "demo-every-output", commandLine ({ "--demo", "-o", "demo.wav", "--float", "--rate", "44100",
                                                           "--block", "64", "--tail", "2.5", "--seed", "4294967295",
                                                           "--snapshot", "editor.png", "--scale", "0.25" }));
        // The relative path and the blanks in " volume = -6 " lead to checks in the target: an
        // audio file's layer must come out as an absolute path, and IDs and values without blanks
        // around them.
        write (folder, "every-sound-option", commandLine ({ "--state", "a.state", "--program", "Init", "--preset", "b.ztpreset",
                                                            "--layer-a", "builtin:3", "--layer-b", "Samples/rain.wav",
                                                            "--set", "cutoff=1200", "--set", " volume = -6 ",
                                                            "--save-state", "out.state" }));
        write (folder, "lists", commandLine ({ "--list-programs", "--list-parameters" }));
        write (folder, "help", commandLine ({ "-h" }));
        // A refused command line is a useful seed too: the target then asks for a usage error that
        // carries a message.
        write (folder, "rate-below-range", commandLine ({ "--demo", "--out", "x.wav", "--rate", "7999.5" }));
        write (folder, "unknown-option", commandLine ({ "in.mid", "--out", "x.wav", "--loud" }));
    }

    void writeCommandDictionary (const juce::File& root)
    {
        Dictionary words;
        // Taking the options from the usage text keeps the dictionary in step with the tool when
        // that text changes.
        words.addOptions (tavrin::usageText());
        words.add (velunde::SourceId::none().toString());
        words.add (velunde::SourceId::builtin (0).toString());
        words.add (".wav");
        words.add (".mid");
        words.write (root.getChildFile ("renderargs.dict"));
    }

    //==============================================================================
    juce::MidiMessageSequence notesOnChannels (int ticksPerBeat)
    {
        juce::MidiMessageSequence track;
        for (int channel = 1; channel <= 3; ++channel)
        {
            // Each channel enters a beat after the one before and holds its note for three beats.
            // With 96 ticks the notes 55, 62 and 69 start at 0, 96 and 192 and end at 288, 384 and
            // 480, so all three overlap from 192 to 288.
            const auto at = (double) (channel - 1) * ticksPerBeat;
            track.addEvent (juce::MidiMessage::noteOn (channel, 48 + 7 * channel, (juce::uint8) 100), at);
            track.addEvent (juce::MidiMessage::pitchWheel (channel, 9000), at + 1);
            // The pedal goes down on each channel and is not lifted again in the track.
            track.addEvent (juce::MidiMessage::controllerEvent (channel, 64, 127), at + 2);
            track.addEvent (juce::MidiMessage::noteOff (channel, 48 + 7 * channel), at + 3 * ticksPerBeat);
        }
        track.updateMatchedPairs();
        return track;
    }

    juce::MemoryBlock smf (const juce::MidiFile& file, int type)
    {
        juce::MemoryBlock bytes;
        juce::MemoryOutputStream stream (bytes, false);
        if (! file.writeTo (stream, type))
            fail ("cannot write a MIDI file of type " + juce::String (type));
        // The stream may have reserved more than it wrote; flushing trims the block to the real
        // size. It has to happen here, as the stream is still alive when the block is returned.
        stream.flush();
        return bytes;
    }

    void writeMidiFiles (const juce::File& folder)
    {
        // Type 0: tempo changes and a SysEx among notes on three channels.
        juce::MidiFile single;
        single.setTicksPerQuarterNote (96);
        auto track = notesOnChannels (96);
        track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
        // The tempo doubles at tick 150, between the entries of channels 2 and 3. Tick 150 falls
        // at 150 / 96 * 0.5 = 0.78125 s, and the last note-off at tick 480 another 330 / 96 * 0.25
        // s later, at 1.640625 s.
        track.addEvent (juce::MidiMessage::tempoMetaEvent (250000), 150);
        track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (7, 8), 0);
        // Only the content: createSysExMessage() puts the 0xF0 and 0xF7 around it.
        const std::uint8_t sysex[] { 0x7E, 0x7F, 0x09, 0x01 };
        track.addEvent (juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)), 10);
        track.sort();
        single.addTrack (track);
        const auto type0 = smf (single, 0);
        write (folder, "type-0-tempo-map.mid", type0.getData(), type0.getSize());

        // Type 1: a tempo track and two tracks of notes.
        juce::MidiFile multi;
        multi.setTicksPerQuarterNote (480);
        juce::MidiMessageSequence tempo;
        tempo.addEvent (juce::MidiMessage::tempoMetaEvent (600000), 0);
        tempo.addEvent (juce::MidiMessage::textMetaEvent (3, "tempo"), 0);
        multi.addTrack (tempo);
        multi.addTrack (notesOnChannels (480));
        // Built for 240 ticks in a file of 480, this track runs twice as fast as the one before.
        // At 0.6 s a beat its channel 2 enters at 0.3 s, the other track's at 0.6 s, so a reader
        // has to merge the two by time.
        multi.addTrack (notesOnChannels (240));
        const auto type1 = smf (multi, 1);
        write (folder, "type-1-three-tracks.mid", type1.getData(), type1.getSize());

        // Frames instead of beats: 25 frames a second of 40 ticks. The division is written by
        // hand: JUCE's setSmpteTimeFormat shifts a negative number left.
        juce::MidiFile frames;
        frames.setTicksPerQuarterNote (40);
        frames.addTrack (notesOnChannels (40));
        auto smpte = smf (frames, 1);
        // The division follows the chunk's name (4 bytes), its length (4), the file type (2) and
        // the number of tracks (2).
        constexpr size_t divisionOffset = 12;
        // As a signed byte -25 is 0xE7; its set top bit marks the division as frames a second.
        // With 40 ticks a frame a tick lasts 1 ms, so the last note-off, at tick 200, falls at 0.2
        // s.
        smpte[divisionOffset] = (char) (std::uint8_t) -25;
        smpte[divisionOffset + 1] = 40;
        write (folder, "smpte-25-fps.mid", smpte.getData(), smpte.getSize());
    }
}

// Returns 2 for a wrong number of arguments and 0 when everything is written; a seed that cannot
// be made ends the process through fail() instead, leaving the seeds written so far in place.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: fuzz_seeds <folder>\n";
        return 2;
    }

    // Must come first: the instrument needs the message manager, and home() the temporary folder
    // made here.
    initialise();

    // An absolute argument is taken as it is, a relative one from the working directory.
    const auto root = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    writeStates (root.getChildFile ("state"));
    writePresets (root.getChildFile ("preset"));
    writeAudioFiles (root.getChildFile ("audiofile"));
    writeMidiStreams (root.getChildFile ("midi"));
    writeCommandLines (root.getChildFile ("renderargs"));
    writeMidiFiles (root.getChildFile ("rendermidi"));
    // The dictionaries go directly into the root folder, which exists by now because the seeds'
    // folders were created below it.
    writeStateDictionaries (root);
    writeCommandDictionary (root);

    std::cout << "seeds written to " << root.getFullPathName() << std::endl;
    return 0;
}
