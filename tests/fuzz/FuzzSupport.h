#pragma once

// What the fuzz targets share: a message thread, a home folder of their own and the checks
// every played result must pass.

#include "engine/VelundeProcessor.h"

#include <cstddef>
#include <cstdint>

/** libFuzzer's entry points: each target defines the test; the support defines the set-up,
    which calls fuzzing::initialise(). */
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace fuzzing
{

/** Starts JUCE's message manager on the calling thread (which is then the message thread) and
    points HOME at a fresh temporary folder, so nothing of the user's is read or written. */
void initialise();

/** The temporary home folder made by initialise(). */
const juce::File& home();

/** Lets the loader thread finish its jobs, then delivers every posted call and message that
    waits; returns as soon as the queue is empty. */
void settle();

/** The rate and block size at which the targets that check a loaded sound play it: the
    lowest rate a host runs at, so that the few blocks played cover the most time (the chord,
    its release and the Abyss answering) for the fewest samples, each one costly under the
    sanitizers. The MIDI target plays at every rate. */
constexpr double checkRate = 8000.0;
constexpr int checkBlockSize = 256;

/** The instrument prepared for the rate and largest block, in the sound it had when made,
    silent and seeded alike for every input. One is made per rate and block size and kept:
    constructing it and allocating the Abyss's long buffers anew for every input would leave
    the fuzzer little time for anything else. */
velunde::VelundeProcessor& freshInstrument (double sampleRate = checkRate, int maxBlock = checkBlockSize);

/** Plays a chord through the instrument for four blocks of checkBlockSize and stops the
    process when the sound is not finite or runs away; what says where, for the report. */
void playAndCheck (velunde::VelundeProcessor& processor, const char* what);

/** Stops the process with a report when a block holds a sample that is not finite or louder
    than the instrument can legitimately play. */
void requireSaneBlock (const juce::AudioBuffer<float>& block, int numSamples, const char* what);

/** Reports a broken promise and stops the process, so the fuzzer keeps the input. */
[[noreturn]] void fail (const juce::String& message);

} // namespace fuzzing
