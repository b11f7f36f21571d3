#pragma once

// What the inputs of the fuzz targets mean, for the targets that read them and the seed writer
// that writes the first ones.

#include <array>

namespace fuzzing
{

/** The audio-file target's first byte chooses the name its file gets, and with it the formats
    that try to read it. */
inline constexpr std::array<const char*, 6> audioExtensions { "wav", "aif", "aiff", "flac", "ogg", "mp3" };

/** A MIDI stream starts with the host's sample rate and its announced largest block, then takes
    steps until the input or the stream's budget of samples runs out. */
inline constexpr std::array<double, 10> streamRates { 8000.0, 11025.0, 22050.0, 44100.0, 48000.0,
                                                      88200.0, 96000.0, 176400.0, 192000.0, 384000.0 };
inline constexpr std::array<int, 6> streamBlockSizes { 1, 17, 64, 256, 512, 1024 };
inline constexpr int streamSampleBudget = 1 << 16;

enum StreamStep : int
{
    /** A block of 0 up to twice the announced size, then up to maxEventsPerBlock events: each a
        position (up to positionSlack past the block's end), a length up to maxEventBytes and
        that many raw bytes. */
    renderStep,
    /** A host parameter (by index) set to a byte's value / 255, between blocks. */
    automateStep,
    /** A Vary depth (by index) set to a byte's value / 255. */
    varyStep,
    /** The host's reset, as on a jump of its transport. */
    resetStep,
    stepCount
};

inline constexpr int maxEventsPerBlock = 8;
inline constexpr int maxEventBytes = 64;
inline constexpr int positionSlack = 16;

} // namespace fuzzing
