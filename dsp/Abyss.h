#pragma once

#include "AbyssOutput.h"
#include "DelayLine.h"
#include "LinearRamp.h"
#include "OnePole.h"
#include "PitchShifter.h"
#include "Reverser.h"
#include "SineTable.h"
#include "VectorPath.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velunde
{

/** The instrument's built-in space: every note falls into a long, dark, partly
    reversed reverb with an octave-down shadow.

    Chain per stereo sample: reverser (backwards grains) -> pre-delay -> four allpass
    diffusers per channel -> eight-line modulated feedback delay network -> low cut ->
    sub-octave pitch shifter, whose band-passed, softly clipped output is fed back
    into the reverb input -> dry/wet mix.

    Threading: everything belongs to the audio thread. prepare() allocates; nothing
    else allocates, locks or frees.

    Idle fast path: once the input and every internal signal have stayed below
    silenceThreshold for longer than the whole chain can remember, the Abyss clears
    itself and goes dormant. While dormant and the input stays silent it only
    advances its ramps and clocks (LFOs, pitch-shifter phases, grain timing, write
    positions) so that it resumes exactly where a fully running Abyss would be.
*/
class Abyss
{
public:
    static constexpr int numLines = 8;
    static constexpr int numDiffuserStages = 4;

    /** Magnitude below which a signal counts as silence (about -180 dBFS). */
    static constexpr float silenceThreshold = 1.0e-9f;

    Abyss();
    Abyss (const Abyss&) = delete;
    Abyss& operator= (const Abyss&) = delete;

    /** Sizes every line for the rate, sets the fixed coefficients, the ramp lengths and
        the reverb settings, and resets. Call setParameters afterwards. Allocates. */
    void prepare (double sampleRate);

    /** Silences all lines and filter states; LFO and pitch phases keep running. Costs the
        same small amount at any rate: the lines are zeroed in pieces while the Abyss sleeps,
        and what is left of them when sound comes back. */
    void reset() noexcept;

    /** "abyss", "size" and "mix" in percent (0..100); called once per block. */
    void setParameters (float abyssPercent, float sizePercent, float mixPercent) noexcept;

    /** Sets the reverb's derived values; setParameters calls it when the size changes. */
    void setReverb (float sizeFactor, float decaySeconds, float dampingHz, float modulation,
                    float diffusion, float lowCutHz, float preDelayMs) noexcept;

    /** One stereo sample. The inputs are taken by value, so the outputs may be the
        caller's input samples (in-place processing). */
    void processSample (float dryL, float dryR, float& outL, float& outR) noexcept;

    /** processSample over a block, in place; a dormant Abyss with a silent block only
        scales the block by the dry gain and moves its clocks on. While awake, the block
        runs through the fastest vector path the processor has, which computes every value
        as processSample does. */
    void processBlock (float* left, float* right, int numSamples) noexcept;

    /** processBlock on the given path, for tests and benchmarks; the path must be supported. */
    void processBlockWith (float* left, float* right, int numSamples, VectorPath path) noexcept;

    bool isDormant() const noexcept { return dormant; }

    /** The idle fast path is on by default; tests and benchmarks turn it off for a reference. */
    void setIdleSkipEnabled (bool shouldSkip) noexcept;
    bool isIdleSkipEnabled() const noexcept { return idleSkipEnabled; }

    /** The derived sizes and lengths, for tests and diagnostics. */
    struct Geometry
    {
        double sampleRate = 0.0;
        std::array<float, numLines> lineLength {};    // network line lengths, samples
        std::array<float, numLines> feedbackGain {};
        int lineBufferLength = 0;                     // every network line has this length
        float modulationDepth = 0.0f;                 // samples; the delay swings by 0 .. 2x this
        float preDelay = 0.0f;                        // samples
        int preDelayBufferLength = 0;
        std::array<std::array<int, numDiffuserStages>, 2> diffuserDelay {};
        std::array<std::array<int, numDiffuserStages>, 2> diffuserBufferLength {};
        float diffuserGain = 0.0f;
        float pitchWindow = 0.0f;
        int pitchBufferLength = 0;
        int segmentLength = 0;
        int maxSegmentLength = 0;
        int reverserBufferLength = 0;
        long long idleMemory = 0;                     // silent samples needed before going dormant
    };

    Geometry getGeometry() const noexcept;

private:
    struct ReverbSettings
    {
        float sizeFactor, decaySeconds, dampingHz, modulation, diffusion, lowCutHz, preDelayMs;

        bool operator== (const ReverbSettings& o) const noexcept
        {
            return sizeFactor == o.sizeFactor && decaySeconds == o.decaySeconds && dampingHz == o.dampingHz
                && modulation == o.modulation && diffusion == o.diffusion && lowCutHz == o.lowCutHz
                && preDelayMs == o.preDelayMs;
        }
    };

    struct Allpass
    {
        DelayLine line;
        int delay = 1;

        float process (float x, float gain) noexcept
        {
            const float d = line.tap (delay - 1);
            const float v = x - gain * d;
            line.push (v);
            return gain * v + d;
        }

        /** process() over x[0 .. n) in place. With n no longer than the delay every read is
            of a value written before the block, so one stage runs through the block before
            the next, without a dependency from sample to sample. */
        void processBlock (float* x, int n, float gain) noexcept
        {
            float* data = line.data.data();
            const int size = line.length();

            // In stretches where neither the read nor the write position wraps, the loop
            // is plain enough for the compiler to vectorise.
            for (int done = 0; done < n;)
            {
                const int write = line.writeIndex;
                const int read = (write - delay) & line.mask;
                const int stretch = std::min ({ n - done, size - write, size - read });
                const float* in = data + read;
                float* out = data + write;
                float* y = x + done;

                for (int i = 0; i < stretch; ++i)
                {
                    const float d = in[i];
                    const float v = y[i] - gain * d;
                    out[i] = v;
                    y[i] = gain * v + d;
                }

                line.skip (stretch);
                done += stretch;
            }
        }
    };

    struct Span
    {
        float* data = nullptr;
        size_t size = 0;
    };

    void applyReverbSettings (bool glide) noexcept;
    void stepReverbGlide() noexcept;
    void finishReverbGlide() noexcept;
    void skipReverbGlide (long long numSamples) noexcept;
    void applySegmentLength() noexcept;
    void finishClearing() noexcept;
    void enterDormancy() noexcept;
    void wake() noexcept;
    void advanceIdleClock (long long numSamples) noexcept;
    void flushIdleClock() noexcept;
    void clearSome (size_t numValues) noexcept;

    /** The reverser's output and the reverb's input for one sample. */
    struct Input
    {
        float reversedL, reversedR, left, right;
    };

    Input takeInput (float dryL, float dryR, float a, const AbyssOutput& after) noexcept;
    static Input mixInput (float dryL, float dryR, float reversedL, float reversedR, float a,
                           float feedbackL, float feedbackR) noexcept;

    /** The awake path of processBlock; stops early (returning the samples done) where the
        Abyss falls asleep. The vector paths work in runs of samples (AbyssVector.cpp);
        processSample is their scalar reference. */
    int processAwake (float* left, float* right, int numSamples, VectorPath path) noexcept;
    struct AwakeRun;
    void runNetwork (AwakeRun& run, VectorPath path) noexcept;
    void runNetworkSse2 (AwakeRun& run) noexcept;
    void runNetworkAvx2 (AwakeRun& run) noexcept;
    void readNetworkAheadAvx2 (AwakeRun& run) const noexcept;
    void mixBack (AwakeRun& run, int i) noexcept;
    int runOutput (AwakeRun& run, float* left, float* right) noexcept;
    int awakeRunLength (int numSamples) const noexcept;
    void diffuseAhead (float* yL, float* yR, int n) noexcept;
    static constexpr int maxAwakeRun = 64;

    /** The idle count of one sample from the network's outputs and the chain's other
        signals (numIdleSignals of them); true when the Abyss has just fallen asleep. */
    bool countQuiet (const float* lineOutputs, const float* signals) noexcept;
    static constexpr int numIdleSignals = 12;

    const SineTable& sine;
    double sampleRate = 0.0;
    bool prepared = false;

    LinearRamp amount, wet;
    float lastSizePercent = 60.0f;
    ReverbSettings reverbSettings;

    // Reverser
    Reverser reverser;

    // Reverb
    DelayLine preDelayL, preDelayR;
    float preDelaySamples = 0.0f;
    std::array<std::array<Allpass, numDiffuserStages>, 2> diffusers;
    float diffuserGain = 0.576f;

    std::vector<float> network;          // numLines lines of lineLength samples, back to back
    int lineBufferLength = 0, lineMask = 0, lineWrite = 0;
    std::array<float, numLines> lineLength {}, feedbackGain {}, damping {};

    // A size change glides the line lengths and gains to their new values instead of
    // stepping them once per block, which would be heard as zipper noise.
    std::array<float, numLines> lineLengthTarget {}, feedbackGainTarget {}, lineLengthStep {}, feedbackGainStep {};
    int reverbGlideSamples = 0, reverbGlideRemaining = 0;
    std::array<uint32_t, numLines> lfoPhase {}, lfoIncrement {};
    float dampingCoefficient = 1.0f;
    float modulationDepth = 0.0f;


    // Sub-octave
    PitchShifter pitchL, pitchR;

    // Low cut, sub-octave filters, its feedback and the dry/wet mix
    AbyssOutput output;

    // Idle fast path
    bool idleSkipEnabled = true;
    bool dormant = true;                 // an unprepared or freshly reset Abyss is silent
    long long quietSamples = 0;
    long long idleMemory = 0;
    long long idleClock = 0;             // samples skipped while dormant, not yet applied to the clocks
    std::array<Span, 16> spans {};
    size_t numSpans = 0, clearSpan = 0, clearOffset = 0;
    bool staleAudio = false;             // the spans not yet cleared still hold sound from before a reset
};

// The scalar path runs this per sample; the vector path runs the reverser a stretch ahead
// and mixes each sample's input the same way.
inline Abyss::Input Abyss::takeInput (float dryL, float dryR, float a, const AbyssOutput& after) noexcept
{
    float reversedL, reversedR;
    reverser.process (dryL, dryR, reversedL, reversedR);
    return mixInput (dryL, dryR, reversedL, reversedR, a, after.feedbackL, after.feedbackR);
}

inline Abyss::Input Abyss::mixInput (float dryL, float dryR, float reversedL, float reversedR, float a,
                                     float feedbackL, float feedbackR) noexcept
{
    // Mostly forward at abyss 0, only reversed at abyss 1, plus the sub-octave fed back
    // from the previous sample.
    const float reversedGain = 0.2f + 0.8f * a;
    const float forwardGain = 0.6f * (1.0f - a);
    return { reversedL, reversedR,
             reversedGain * reversedL + forwardGain * dryL + feedbackL,
             reversedGain * reversedR + forwardGain * dryR + feedbackR };
}

} // namespace velunde
