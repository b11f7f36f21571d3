#include "Abyss.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace velunde
{

namespace
{
    constexpr double twoPi = 6.283185307179586476925286766559;

    // Network line base times in ms; their spread keeps the modes from piling up.
    constexpr std::array<double, Abyss::numLines> lineBaseMs { 29.7, 37.1, 41.1, 43.7, 53.3, 59.9, 67.1, 73.3 };

    // Diffuser times in ms (left channel, in stage order); the right channel is 7.1 %
    // longer so the two channels decorrelate.
    constexpr std::array<double, Abyss::numDiffuserStages> diffuserMs { 4.77, 3.59, 12.73, 9.31 };
    constexpr double rightDiffuserScale = 1.071;

    // Starting LFO phases, radians: spread so the lines never swing together.
    constexpr std::array<double, Abyss::numLines> initialLfoRadians { 0.0, 0.785, 1.57, 2.355, 3.14, 3.925, 4.71, 5.495 };

    constexpr float silenceEnergy = Abyss::silenceThreshold * Abyss::silenceThreshold;

    // Applying skipped samples to the clocks costs one step per grain restart, so the
    // backlog is kept short.
    constexpr long long idleClockFlushSamples = 4096;

    // While dormant, this many buffer values are zeroed per skipped sample: the whole
    // chain is cleared in about a quarter of a second at any rate, without a spike.
    constexpr size_t clearValuesPerSample = 32;

    float square (float x) noexcept { return x * x; }

    // Skipping a whole ramp lands exactly on its target; skipping part of it would
    // round differently from stepping, so a ramp still running is stepped.
    void advanceRamp (LinearRamp& ramp, int numSamples) noexcept
    {
        if (numSamples >= ramp.getRemainingSteps())
        {
            ramp.skip (numSamples);
            return;
        }

        for (int i = 0; i < numSamples; ++i)
            ramp.getNextValue();
    }
}

Abyss::Abyss()
    : sine (SineTable::get()),
      reverbSettings { 0.6f + 2.0f * 0.6f, 2.0f + 14.0f * 0.36f, 7000.0f, 0.45f, 0.8f, 60.0f, 10.0f }
{
}

void Abyss::prepare (double newSampleRate)
{
    if (! (newSampleRate > 0.0))
        return;

    sampleRate = newSampleRate;
    const double sr = sampleRate;

    reverser.prepare (sr);

    preDelayL.allocate (4 + (int) (0.8 * sr));
    preDelayR.allocate (4 + (int) (0.8 * sr));

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < numDiffuserStages; ++i)
        {
            const double ms = diffuserMs[(size_t) i] * (ch == 0 ? 1.0 : rightDiffuserScale);
            auto& stage = diffusers[(size_t) ch][(size_t) i];
            stage.delay = std::max (1, (int) (ms * sr / 1000.0));
            stage.line.allocate (stage.delay + 6);
        }
    }

    // Room for the longest line at the largest size factor (3 x 73.3 ms) plus the full
    // modulation swing and the interpolation neighbour.
    lineBufferLength = nextPowerOfTwo ((int) (0.225 * sr) + (int) (0.02 * sr) + 68);
    lineMask = lineBufferLength - 1;
    lineWrite = 0;
    network.assign ((size_t) (numLines * lineBufferLength), 0.0f);

    for (int k = 0; k < numLines; ++k)
        lfoPhase[(size_t) k] = SineTable::phaseFromTurns (initialLfoRadians[(size_t) k] / twoPi);

    pitchL.prepare (sr, 0.5f);
    pitchR.prepare (sr, 0.5f);

    output.lowCut35L.setFrequency (35.0, sr);
    output.lowCut35R.setFrequency (35.0, sr);
    output.lowCut55L.setFrequency (55.0, sr);
    output.lowCut55R.setFrequency (55.0, sr);
    output.highCut5500L.setFrequency (5500.0, sr);
    output.highCut5500R.setFrequency (5500.0, sr);

    const int rampSteps = (int) std::floor (0.05 * sr);
    amount.reset (rampSteps);
    wet.reset (rampSteps);

    reverbGlideSamples = (int) std::floor (0.05 * sr);

    prepared = true;
    applyReverbSettings (false);

    // Everything the idle detector must see silent before the chain can hold nothing.
    idleMemory = (long long) reverser.getBufferLength() + preDelayL.length() + lineBufferLength
               + pitchL.getBufferLength();
    for (auto& channel : diffusers)
        for (auto& stage : channel)
            idleMemory += stage.line.length();

    numSpans = 0;
    auto addSpan = [this] (float* data, size_t size) { spans[numSpans++] = { data, size }; };
    addSpan (reverser.leftData(), (size_t) reverser.getBufferLength());
    addSpan (reverser.rightData(), (size_t) reverser.getBufferLength());
    addSpan (preDelayL.data.data(), preDelayL.data.size());
    addSpan (preDelayR.data.data(), preDelayR.data.size());
    for (auto& channel : diffusers)
        for (auto& stage : channel)
            addSpan (stage.line.data.data(), stage.line.data.size());
    addSpan (network.data(), network.size());
    addSpan (pitchL.bufferData(), (size_t) pitchL.getBufferLength());
    addSpan (pitchR.bufferData(), (size_t) pitchR.getBufferLength());

    idleClock = 0;
    reset();
    finishClearing();
}

void Abyss::reset() noexcept
{
    // Bring the phases to where continuous running would have them before restarting.
    flushIdleClock();
    reverser.restart();
    quietSamples = 0;

    // Hosts may reset on their audio thread, where zeroing every line at once would mean
    // megabytes: the chain sleeps, known to be silent, and clears its lines bit by bit
    // meanwhile, or all that is left of them the moment sound comes back.
    enterDormancy();
    staleAudio = true;

    if (! idleSkipEnabled && prepared)
        wake();
}

void Abyss::finishClearing() noexcept
{
    if (staleAudio)
        clearSome (std::numeric_limits<size_t>::max());

    staleAudio = false;
}

void Abyss::setParameters (float abyssPercent, float sizePercent, float mixPercent) noexcept
{
    // A pending idle skip must be applied with the settings it ran under.
    flushIdleClock();

    abyssPercent = std::clamp (abyssPercent, 0.0f, 100.0f);
    sizePercent = std::clamp (sizePercent, 0.0f, 100.0f);
    mixPercent = std::clamp (mixPercent, 0.0f, 100.0f);

    amount.setTargetValue (abyssPercent / 100.0f);
    wet.setTargetValue (mixPercent / 100.0f);

    lastSizePercent = sizePercent;
    const float s = sizePercent / 100.0f;
    const ReverbSettings mapped { 0.6f + 2.0f * s, 2.0f + 14.0f * s * s, 7000.0f, 0.45f, 0.8f, 60.0f, 10.0f };

    // Re-deriving the reverb costs a few pow() calls; skip it when nothing changed.
    if (! (mapped == reverbSettings))
        setReverb (mapped.sizeFactor, mapped.decaySeconds, mapped.dampingHz, mapped.modulation,
                   mapped.diffusion, mapped.lowCutHz, mapped.preDelayMs);

    applySegmentLength();
}

void Abyss::applySegmentLength() noexcept
{
    if (! prepared)
        return;

    // Computed in float on purpose: 0.3 and 0.6 s then land on whole samples at
    // 44.1 kHz (13230 and 26460) instead of one below.
    const float s = lastSizePercent / 100.0f;
    reverser.setSegmentLength ((int) ((0.3f + 0.3f * s) * (float) sampleRate));
}

void Abyss::setReverb (float sizeFactor, float decaySeconds, float dampingHz, float modulation,
                       float diffusion, float lowCutHz, float preDelayMs) noexcept
{
    flushIdleClock();
    reverbSettings = { sizeFactor, decaySeconds, dampingHz, modulation, diffusion, lowCutHz, preDelayMs };
    applyReverbSettings (true);
}

void Abyss::applyReverbSettings (bool glide) noexcept
{
    if (! prepared)
        return;

    const auto& r = reverbSettings;
    const double sr = sampleRate;

    const float sizeFactor = std::clamp (r.sizeFactor, 0.1f, 3.0f);
    const double decay = std::max ((double) r.decaySeconds, 0.05);

    for (size_t k = 0; k < (size_t) numLines; ++k)
    {
        lineLengthTarget[k] = (float) (sizeFactor * lineBaseMs[k] * sr / 1000.0);
        // Every line loses 60 dB in the decay time, whatever its length.
        feedbackGainTarget[k] = (float) std::pow (10.0, -3.0 * (double) lineLengthTarget[k] / (decay * sr));
    }

    if (glide && reverbGlideSamples > 0)
    {
        for (size_t k = 0; k < (size_t) numLines; ++k)
        {
            lineLengthStep[k] = (lineLengthTarget[k] - lineLength[k]) / (float) reverbGlideSamples;
            feedbackGainStep[k] = (feedbackGainTarget[k] - feedbackGain[k]) / (float) reverbGlideSamples;
        }
        reverbGlideRemaining = reverbGlideSamples;
    }
    else
    {
        finishReverbGlide();
    }

    dampingCoefficient = OnePole::coefficientFor (std::max ((double) r.dampingHz, 1.0), sr);

    // LFO rate in turns per sample (the radians rate divided by 2 pi), line k
    // running (1 + 0.137 k) times faster so the lines never beat together.
    const double turnsPerSample = (0.6 * (double) r.modulation + 0.15) / sr;
    for (size_t k = 0; k < (size_t) numLines; ++k)
        lfoIncrement[k] = (uint32_t) (int64_t) std::llround ((1.0 + 0.137 * (double) k) * turnsPerSample * 4294967296.0);

    modulationDepth = (float) (std::clamp ((double) r.modulation, 0.0, 1.0) * 0.004 * sr);
    diffuserGain = std::clamp (r.diffusion, 0.0f, 1.0f) * 0.72f;

    output.lowCutL.setFrequency (std::max ((double) r.lowCutHz, 1.0), sr);
    output.lowCutR.coefficient = output.lowCutL.coefficient;

    preDelaySamples = (float) (std::min (std::max ((double) r.preDelayMs, 0.0), 500.0) * sr / 1000.0);
}

void Abyss::finishReverbGlide() noexcept
{
    reverbGlideRemaining = 0;
    lineLength = lineLengthTarget;
    feedbackGain = feedbackGainTarget;
}

void Abyss::stepReverbGlide() noexcept
{
    if (--reverbGlideRemaining <= 0)
    {
        finishReverbGlide();
        return;
    }

    for (size_t k = 0; k < (size_t) numLines; ++k)
    {
        lineLength[k] += lineLengthStep[k];
        feedbackGain[k] += feedbackGainStep[k];
    }
}

void Abyss::skipReverbGlide (long long numSamples) noexcept
{
    if (reverbGlideRemaining <= 0 || numSamples <= 0)
        return;

    if (numSamples >= reverbGlideRemaining)
    {
        finishReverbGlide();
        return;
    }

    for (size_t k = 0; k < (size_t) numLines; ++k)
    {
        lineLength[k] += lineLengthStep[k] * (float) numSamples;
        feedbackGain[k] += feedbackGainStep[k] * (float) numSamples;
    }
    reverbGlideRemaining -= (int) numSamples;
}

void Abyss::setIdleSkipEnabled (bool shouldSkip) noexcept
{
    idleSkipEnabled = shouldSkip;

    if (! shouldSkip && dormant && prepared)
        wake();
}

void Abyss::processSample (float dryL, float dryR, float& outL, float& outR) noexcept
{
    if (dormant)
    {
        if ((std::abs (dryL) <= silenceThreshold && std::abs (dryR) <= silenceThreshold) || ! prepared)
        {
            amount.getNextValue();
            const float m = wet.getNextValue();
            outL = (1.0f - m) * dryL;
            outR = (1.0f - m) * dryR;
            advanceIdleClock (1);
            clearSome (clearValuesPerSample);
            return;
        }

        wake();
    }

    const float a = amount.getNextValue();
    const float m = wet.getNextValue();

    // 1. - 2. Reverser and reverb input
    const auto [revL, revR, inL, inR] = takeInput (dryL, dryR, a, output);

    if (reverbGlideRemaining > 0)
        stepReverbGlide();

    // 3. Pre-delay
    preDelayL.push (inL);
    preDelayR.push (inR);
    float yL = preDelayL.tapLinear (preDelaySamples);
    float yR = preDelayR.tapLinear (preDelaySamples);

    // 4. Diffusers
    for (auto& stage : diffusers[0])
        yL = stage.process (yL, diffuserGain);
    for (auto& stage : diffusers[1])
        yR = stage.process (yR, diffuserGain);

    // 5. Network read: modulated, interpolated, damped and scaled by the line's decay
    //    gain. Members are copied to locals first: the line writes below are float
    //    stores the compiler must otherwise assume could change them.
    float e[numLines];
    float sum = 0.0f;
    float* const lines = network.data();
    const int stride = lineBufferLength;
    const int mask = lineMask;
    const int write = lineWrite;
    const float depth = modulationDepth;
    const float dampingC = dampingCoefficient;

    for (int k = 0; k < numLines; ++k)
    {
        const auto kk = (size_t) k;
        const float delay = lineLength[kk] + (sine.sinPhase (lfoPhase[kk]) + 1.0f) * depth;
        const int whole = (int) delay;
        const float frac = delay - (float) whole;
        const float* line = lines + k * stride;
        const float x0 = line[(write - 1 - whole) & mask];
        const float x1 = line[(write - 2 - whole) & mask];
        const float read = x0 + frac * (x1 - x0);

        const float damped = damping[kk] + (read - damping[kk]) * dampingC;
        damping[kk] = damped;
        e[k] = damped * feedbackGain[kk];
        lfoPhase[kk] += lfoIncrement[kk];

        sum += e[k];
    }

    // 6. Network write through an 8 x 8 Householder mix (e - 2/8 * sum), which is
    //    lossless, so the decay is set by the line gains alone.
    const float mix = -0.25f * sum;
    const float inEven = mix + 0.4f * yL;
    const float inOdd = mix + 0.4f * yR;
    for (int k = 0; k < numLines; k += 2)
    {
        lines[k * stride + write] = e[k] + inEven;
        lines[(k + 1) * stride + write] = e[k + 1] + inOdd;
    }
    lineWrite = (write + 1) & mask;

    // 7. Network output, decorrelated by different sign patterns per side.
    const float wetL = 0.6f * (e[0] + e[2] - e[4] + e[6]);
    const float wetR = 0.6f * (e[1] - e[3] + e[5] + e[7]);

    // 8. - 11. Low cut, sub-octave and its feedback, dry/wet
    const auto o = output.process (wetL, wetR, dryL, dryR, a, m, pitchL, pitchR, sine);
    outL = o.outL;
    outR = o.outR;

    // Idle detection: everything that gets written into a line or carried to the next
    // sample is covered by these signals.
    const float signals[numIdleSignals] { dryL, dryR, revL, revR, inL, inR, yL, yR, o.hpL, o.hpR, o.subL, o.subR };
    countQuiet (e, signals);
}

bool Abyss::countQuiet (const float* lineOutputs, const float* signals) noexcept
{
    float energy = 0.0f;
    for (int k = 0; k < numLines; ++k)
        energy += square (lineOutputs[k]);

    float others = 0.0f;
    for (int k = 0; k < numIdleSignals; ++k)
        others += square (signals[k]);
    energy += others;

    if (energy > silenceEnergy)
    {
        quietSamples = 0;
        return false;
    }

    if (++quietSamples > idleMemory && idleSkipEnabled)
    {
        enterDormancy();
        return true;
    }

    return false;
}

namespace
{
    // Found when the library loads, so the audio thread never waits on a first-use guard.
    const VectorPath fastestPath = fastestVectorPath();
}

void Abyss::processBlock (float* left, float* right, int numSamples) noexcept
{
    processBlockWith (left, right, numSamples, fastestPath);
}

void Abyss::processBlockWith (float* left, float* right, int numSamples, VectorPath path) noexcept
{
    if (numSamples <= 0)
        return;

    if (dormant)
    {
        // An integer OR of comparisons vectorises (at -O3), unlike a float max.
        int loud = 0;
        for (int i = 0; i < numSamples; ++i)
            loud |= (int) (std::abs (left[i]) > silenceThreshold) | (int) (std::abs (right[i]) > silenceThreshold);

        if (loud == 0 || ! prepared)
        {
            advanceRamp (amount, numSamples);

            if (wet.isSmoothing())
            {
                for (int i = 0; i < numSamples; ++i)
                {
                    const float g = 1.0f - wet.getNextValue();
                    left[i] *= g;
                    right[i] *= g;
                }
            }
            else if (const float g = 1.0f - wet.getTargetValue(); g != 1.0f)
            {
                for (int i = 0; i < numSamples; ++i)
                {
                    left[i] *= g;
                    right[i] *= g;
                }
            }

            advanceIdleClock (numSamples);
            clearSome (clearValuesPerSample * (size_t) numSamples);
            return;
        }
    }

    for (int i = 0; i < numSamples;)
    {
        if (dormant)
        {
            processSample (left[i], right[i], left[i], right[i]);
            ++i;
        }
        else
        {
            i += processAwake (left + i, right + i, numSamples - i, path);
        }
    }
}

void Abyss::enterDormancy() noexcept
{
    dormant = true;
    idleClock = 0;

    // The small states are cleared at once; the lines are zeroed bit by bit while
    // dormant (clearSome), which avoids clearing megabytes inside one audio block.
    damping.fill (0.0f);
    output.clear();

    clearSpan = 0;
    clearOffset = 0;
}

void Abyss::wake() noexcept
{
    flushIdleClock();
    dormant = false;
    quietSamples = 0;

    // After a reset the lines may still hold the old sound, none of which may be heard. After
    // falling asleep on its own, lines not yet zeroed hold nothing above the silence
    // threshold; leaving them is inaudible.
    finishClearing();
    clearSpan = numSpans;
    clearOffset = 0;
}

void Abyss::advanceIdleClock (long long numSamples) noexcept
{
    idleClock += numSamples;

    if (idleClock >= idleClockFlushSamples)
        flushIdleClock();
}

void Abyss::flushIdleClock() noexcept
{
    if (idleClock == 0)
        return;

    const long long n = idleClock;
    idleClock = 0;

    reverser.skip (n);
    preDelayL.skip (n);
    preDelayR.skip (n);
    for (auto& channel : diffusers)
        for (auto& stage : channel)
            stage.line.skip (n);
    lineWrite = (int) (((long long) lineWrite + n) & (long long) lineMask);
    skipReverbGlide (n);

    for (size_t k = 0; k < (size_t) numLines; ++k)
        lfoPhase[k] += (uint32_t) ((uint64_t) n * (uint64_t) lfoIncrement[k]);

    pitchL.skip (n);
    pitchR.skip (n);
}

void Abyss::clearSome (size_t numValues) noexcept
{
    while (numValues > 0 && clearSpan < numSpans)
    {
        const auto& span = spans[clearSpan];
        const size_t n = std::min (numValues, span.size - clearOffset);
        std::memset (span.data + clearOffset, 0, n * sizeof (float));
        clearOffset += n;
        numValues -= n;

        if (clearOffset >= span.size)
        {
            ++clearSpan;
            clearOffset = 0;
        }
    }
}

Abyss::Geometry Abyss::getGeometry() const noexcept
{
    Geometry g;
    g.sampleRate = sampleRate;
    g.lineLength = lineLengthTarget;
    g.feedbackGain = feedbackGainTarget;
    g.lineBufferLength = lineBufferLength;
    g.modulationDepth = modulationDepth;
    g.preDelay = preDelaySamples;
    g.preDelayBufferLength = preDelayL.length();

    for (size_t ch = 0; ch < 2; ++ch)
    {
        for (size_t i = 0; i < (size_t) numDiffuserStages; ++i)
        {
            g.diffuserDelay[ch][i] = diffusers[ch][i].delay;
            g.diffuserBufferLength[ch][i] = diffusers[ch][i].line.length();
        }
    }

    g.diffuserGain = diffuserGain;
    g.pitchWindow = pitchL.getWindow();
    g.pitchBufferLength = pitchL.getBufferLength();
    g.segmentLength = reverser.getSegmentLength();
    g.maxSegmentLength = reverser.getMaxSegmentLength();
    g.reverserBufferLength = reverser.getBufferLength();
    g.idleMemory = idleMemory;
    return g;
}

} // namespace velunde
