#pragma once

#include "dsp/Envelope.h"
#include "engine/SampleData.h"
#include "dsp/VectorPath.h"
#include "framework/Vary.h"

namespace velunde
{

/** The parameters a note takes from its own Vary draw; velocity sensitivity and sustain in
    percent, as the parameters hold them. */
struct NoteParameters
{
    zt::vary::NoteParameter tune, velocity, attack, decay, sustain, release;

    bool isComplete() const noexcept
    {
        for (const auto* p : { &tune, &velocity, &attack, &decay, &sustain, &release })
            if (p->plain == nullptr)
                return false;
        return true;
    }
};

/** What every voice reads: the layers' data and the values of the current block.
    Written by the audio thread (the callback and the model pointer at construction). */
struct VoiceContext
{
    const ambient::SampleData* layerData[2] { nullptr, nullptr };
    float sampleRate = 44100.0f;
    float blockTune = 0.0f;
    float blockVelSens = 0.7f;
    int fadeInSamples = 256;
    Envelope::Parameters blockEnvelope { 0.1f, 0.1f, 1.0f, 0.1f };
    juce::uint32 startSeed = 1;
    double lastStart[2] { 0.0, 0.0 };
    zt::vary::Model* varyModel = nullptr;
    NoteParameters noteParameters;
    juce::uint32 varySeed = 0x9E3779B9u;

    /** Four channels: layer A left/right, layer B left/right. */
    float* work[4] { nullptr, nullptr, nullptr, nullptr };
    /** Per-voice scratch of at least the chunk length: the envelope times velocity gain. */
    float* gainScratch = nullptr;
    /** Per-voice scratch of at least the chunk length plus one for each layer: the
        positions its reads take in a chunk. */
    double* positionScratch[2] { nullptr, nullptr };
};

/** A layer is playable only with more than 7 samples: the crossfade and cubic reads need room. */
inline bool isPlayable (const ambient::SampleData* data) noexcept
{
    return data != nullptr && data->length() > 7 && data->buffer.getNumChannels() >= 2;
}

/** A new random start position in a layer's source: anywhere but the last five seconds,
    though the first half is always allowed. Records it as the layer's last start. */
double drawStart (VoiceContext& context, int layer) noexcept;

/** The ways a voice can read its layers: plain scalar code, the reference, and the vector
    forms held to it. */

/** One two-layer voice of the instrument. */
struct Voice
{
    VoiceContext* context = nullptr;
    int note = 60;
    bool held = false;
    bool released = false;
    float velocityGain = 1.0f;
    float level = 0.0f;
    Envelope envelope;
    double position[2] { 0.0, 0.0 };
    float fadeIn[2] { 0.0f, 0.0f };

    // The stolen-voice fade: the old note's sound, read from the data it was playing.
    const ambient::SampleData* fadeData[2] { nullptr, nullptr };
    double fadePosition[2] { 0.0, 0.0 };
    float fadeGain = 0.0f;
    int fadeRemaining = 0;
    int fadeLength = 0;

    // The source hand-over: when a layer gets new data under a sounding note, the old data
    // fades out under the note's envelope while the new one fades in.
    const ambient::SampleData* handoverData[2] { nullptr, nullptr };
    double handoverPosition[2] { 0.0, 0.0 };
    int handoverRemaining[2] { 0, 0 };

    zt::vary::Draw draw;
    bool varyActive = false;
    float tune = 0.0f;
    float velSens = 0.7f;
    Envelope::Parameters envelopeParameters { 0.1f, 0.1f, 1.0f, 0.1f };

    bool isSounding() const noexcept { return envelope.isActive(); }
    bool isFading() const noexcept   { return fadeRemaining > 0; }
    bool isFree() const noexcept     { return ! isSounding() && ! isFading(); }

    /** Idle at level 0, flags and pending fades cleared. */
    void silence() noexcept;

    void start (int noteNumber, int velocity) noexcept;
    void release() noexcept;

    /** Brings the block's settings to a sounding or fading voice: its own Vary values while the
        model still has active depths (Vary is dropped for good otherwise), else the block's.
        The envelope keeps its stage and level. */
    void refreshSettings (bool varyInUse) noexcept;

    /** The layer's data was just replaced by what the context now holds: the note goes on from
        a fresh start point in the new data and crossfades from the previous data, which the
        caller keeps alive while readsRetiredData says so. */
    void switchSource (int layer, const ambient::SampleData* previous) noexcept;

    /** True while a fade still reads data other than the layer's current data. */
    bool readsRetiredData (int layer) const noexcept;

    /** Adds both layers for numSamples samples into the context's work channels, reading
        them the fastest way this processor supports. */
    void render (int numSamples) noexcept;

    /** render() with the layers read a given way: the scalar reference, one sample at a
        time, or one of the vector forms, which compute exactly the same values. */
    void renderWith (int numSamples, VectorPath path) noexcept;

private:
    int computeGains (int numSamples) noexcept;
    void takeVariedSettings() noexcept;
    double pitchRatio (float tuneNow) noexcept;

    // The playback ratio of the last note and tune: both rarely change between chunks.
    int ratioNote = -1;
    float ratioTune = 0.0f;
    double cachedRatio = 1.0;
};

} // namespace velunde
