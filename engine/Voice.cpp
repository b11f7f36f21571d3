/*
 * Renders a voice chunk by chunk: the envelope fills a gain scratch, the pitch ratio gives each
 * layer's read positions, and the reads are added to the shared work channels. Two short fade-outs
 * may be added on top, one for a stolen note and one for replaced source data. Starting a note or
 * switching a source sets these up by saving the old data and position before drawing a new start
 * point; rendering then counts them down. Positions, fade-ins and countdowns carry over from chunk
 * to chunk, while the scratch buffers in the context are overwritten by each voice, so voices
 * sharing a context must render one after another.
 */
#include "engine/Voice.h"
#include "dsp/LayerRead.h"

#include <algorithm>
#include <cmath>

namespace velunde
{

using layers::Layer;
using layers::LayerMix;

double drawStart (VoiceContext& context, int layer) noexcept
{
    const auto* data = context.layerData[layer];

    // An unplayable layer leaves both the seed and the recorded last start untouched.
    if (! isPlayable (data))
        return 0.0;

    const auto c = zt::vary::xorshift32 (context.startSeed);
    const auto d = zt::vary::xorshift32 (context.startSeed);
    // Two 24-bit draws form one 48-bit fraction, so start points stay finely spaced in long
    // sources. The largest result is 1 - 2^-48, so the start always stays below the span.
    const auto u = (double) (c >> 8) / 16777216.0 + (double) (d >> 8) / 281474976710656.0;

    const auto n = (double) data->length();
    // At 44100 Hz, a 20-second source of 882000 samples gives a span of 661500, its first 15
    // seconds; a 6-second one gives 132300, its half, because leaving out five seconds would allow
    // only 44100.
    const auto span = juce::jmax (n * 0.5, n - 5.0 * data->sourceRate);
    const auto start = u * span;

    context.lastStart[layer] = start;
    return start;
}

namespace
{
    // Found when the library loads, so the audio thread never waits on a first-use guard.
    const VectorPath fastestPath = fastestVectorPath();

    int fadeLengthFor (float sampleRate) noexcept
    {
        // Six milliseconds, for example 264 samples at 44100 Hz. The minimum of 1 matters because
        // callers divide by this length.
        return juce::jmax (1, (int) (sampleRate * 0.006f));
    }

    /** The read positions of the layers that play. Where they have a closed form (see
        layers::evenStride), the AVX2 path takes them from it as it goes and gets their
        stride; the other vector paths get them written out from it. The rest run their
        chains of additions, both at once when both layers need them. */
    void tracePositions (const Layer (&sources)[2], const bool (&playable)[2], const double (&from)[2],
                         double* const (&to)[2], double (&stride)[2], int count, VectorPath path) noexcept
    {
        // Marks the layers that still need their positions from additions; the scalar path skips
        // the loop below and so leaves every playable layer marked.
        bool chained[2] { playable[0], playable[1] };

        for (int layer = 0; layer < 2 && path != VectorPath::scalar; ++layer)
        {
            const auto d = chained[layer] ? layers::evenStride (sources[layer], from[layer], count) : 0.0;
            if (d <= 0.0)
                continue;

            // With a stride set, the position array is not filled, so the caller must derive the
            // end position from the stride. A stride left at zero means the array holds the
            // positions.
            if (path == VectorPath::avx2 && layers::plainThroughout (sources[layer], from[layer], d, count))
                stride[layer] = d;
            else
                layers::fillEvenly (from[layer], d, to[layer], count);

            chained[layer] = false;
        }

        if (chained[0] && chained[1])
            layers::trace (sources[0], from[0], to[0], sources[1], from[1], to[1], count);
        else if (chained[0] || chained[1])
        {
            const int layer = chained[0] ? 0 : 1;
            layers::trace (sources[layer], from[layer], to[layer], count);
        }
    }

    /** Adds a fading read: gain (i) for the first numSamples samples, from position p on. */
    template <typename Gain>
    double addFade (const Layer& source, double p, int numSamples, float* outL, float* outR, Gain&& gain) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            float l, r;
            source.read (p, l, r);
            const auto g = gain (i);
            outL[i] += g * l;
            outR[i] += g * r;
            p = source.advance (p);
        }

        // The position after the last sample read, which the caller stores so the fade continues
        // there in the next chunk.
        return p;
    }
}

void Voice::silence() noexcept
{
    envelope.reset();
    level = 0.0f;
    held = false;
    released = false;
    fadeRemaining = 0;
    handoverRemaining[0] = handoverRemaining[1] = 0;
}

void Voice::start (int noteNumber, int velocity) noexcept
{
    auto& ctx = *context;
    held = true;

    // A voice that is still audible is being stolen. Its data, positions and gain are saved here,
    // before the code below overwrites them for the new note.
    if (envelope.isActive() && level > 0.0001f)
    {
        for (int layer = 0; layer < 2; ++layer)
        {
            fadeData[layer] = ctx.layerData[layer];
            fadePosition[layer] = position[layer];
        }

        // The old note's gain is frozen at this moment: level 0.5 with velocity gain 0.8 fades
        // linearly from 0.4, independent of the new envelope.
        fadeGain = level * velocityGain;
        fadeLength = fadeLengthFor (ctx.sampleRate);
        fadeRemaining = fadeLength;
    }
    else
    {
        fadeRemaining = 0;
    }

    // A hand-over still running belongs to the old note, which the steal fade now covers.
    handoverRemaining[0] = handoverRemaining[1] = 0;

    note = noteNumber;
    released = false;

    varyActive = ctx.varyModel != nullptr && ctx.varyModel->activeCount() > 0 && ctx.noteParameters.isComplete();

    if (varyActive)
    {
        ctx.varyModel->draw (draw, ctx.varySeed);
        ctx.varyModel->setLastDraw (draw);
        takeVariedSettings();
    }

    const auto w = varyActive ? velSens : ctx.blockVelSens;
    // Sensitivity blends between a fixed gain of 1 and the plain velocity: velocity 64 at 0.7
    // gives 0.504 * 0.7 + 0.3, about 0.65, and at 0 every velocity plays at full gain.
    velocityGain = ((float) velocity / 127.0f) * w + (1.0f - w);

    for (int layer = 0; layer < 2; ++layer)
    {
        position[layer] = drawStart (ctx, layer);
        fadeIn[layer] = 0.0f;
    }

    envelope.setParameters (varyActive ? envelopeParameters : ctx.blockEnvelope);
    // The envelope restarts from idle even on a stolen voice; the steal fade carries the old sound
    // meanwhile.
    envelope.reset();
    envelope.noteOn();
    level = 0.0f;
}

void Voice::takeVariedSettings() noexcept
{
    const auto& model = *context->varyModel;
    const auto& p = context->noteParameters;
    tune = model.apply (p.tune, draw);
    velSens = model.apply (p.velocity, draw) / 100.0f;
    envelopeParameters = { model.apply (p.attack, draw), model.apply (p.decay, draw),
                           model.apply (p.sustain, draw) / 100.0f, model.apply (p.release, draw) };
}

void Voice::release() noexcept
{
    released = true;
    if (envelope.isActive())
        envelope.noteOff();
}

void Voice::refreshSettings (bool varyInUse) noexcept
{
    // A free voice needs nothing, since start sets its envelope parameters anyway.
    if (isFree())
        return;

    auto& ctx = *context;

    if (varyActive && varyInUse)
    {
        takeVariedSettings();
    }
    else
    {
        // Only a new note can turn this on again. From here on rendering takes the block's tune.
        // The velocity gain is left as the note-on computed it.
        varyActive = false;
        envelopeParameters = ctx.blockEnvelope;
    }

    envelope.setParameters (envelopeParameters);
}

void Voice::switchSource (int layer, const ambient::SampleData* previous) noexcept
{
    if (isFree())
        return;

    auto& ctx = *context;
    handoverData[layer] = previous;
    handoverPosition[layer] = position[layer];
    // Must come after saving the old position and before the new draw. A voice whose envelope has
    // ended gets no hand-over, as that fade is scaled by the envelope; a steal fade keeps its own
    // data pointer and runs on.
    handoverRemaining[layer] = isSounding() && isPlayable (previous) ? fadeLengthFor (ctx.sampleRate) : 0;

    position[layer] = drawStart (ctx, layer);
    fadeIn[layer] = 0.0f;
}

bool Voice::readsRetiredData (int layer) const noexcept
{
    // A steal fade counts only if its data differs from the current data; one still reading the
    // current source retires nothing.
    return handoverRemaining[layer] > 0
        || (fadeRemaining > 0 && fadeData[layer] != context->layerData[layer]);
}

int Voice::computeGains (int numSamples) noexcept
{
    // Counts the samples for which the envelope is active. Gains past this count are not written
    // and hold leftovers from earlier use, so reads scaled by them must stop there.
    int sounding = 0;
    float* gains = context->gainScratch;

    while (sounding < numSamples && envelope.isActive())
    {
        const auto previous = level;
        level = envelope.getNextSample();

        if (! envelope.isActive())
        {
            level = 0.0f;
            break;
        }

        gains[sounding++] = level * velocityGain;

        // Two equal steps in a row: the envelope sits at a fixed point (sustain, or a stage too
        // slow to move a float) and returns the same value until a note-off or new parameters,
        // which never happen inside a chunk; its state would not change either.
        if (sounding > 1 && level == previous)
        {
            std::fill (gains + sounding, gains + numSamples, gains[sounding - 1]);
            sounding = numSamples;
            break;
        }
    }

    if (! envelope.isActive())
        level = 0.0f;

    return sounding;
}

double Voice::pitchRatio (float tuneNow) noexcept
{
    // Note 60 with tune 0 plays at ratio 1, and note 67 with tune 5 at 2. The power is computed
    // again only when one of the two changes.
    if (note != ratioNote || tuneNow != ratioTune)
    {
        ratioNote = note;
        ratioTune = tuneNow;
        cachedRatio = std::pow (2.0, ((double) note - 60.0 + (double) tuneNow) / 12.0);
    }
    return cachedRatio;
}

void Voice::render (int numSamples) noexcept
{
    renderWith (numSamples, fastestPath);
}

void Voice::renderWith (int numSamples, VectorPath path) noexcept
{
    auto& ctx = *context;
    const auto ratio = pitchRatio (varyActive ? tune : ctx.blockTune);

    // Envelope first: the gains of every sample the layers play in this chunk.
    const int sounding = computeGains (numSamples);
    const float* gains = ctx.gainScratch;
    // The fade-in gained per sample: 256 samples give a step of 1/256.
    const auto fadeStep = 1.0f / (float) juce::jmax (1, ctx.fadeInSamples);

    // Each layer's read positions first.
    const bool playable[2] { isPlayable (ctx.layerData[0]), isPlayable (ctx.layerData[1]) };
    // An unplayable layer gets an empty placeholder, which is neither traced nor mixed.
    const Layer sources[2] { playable[0] ? Layer (ctx.layerData[0]->view(), ratio, ctx.sampleRate) : Layer(),
                             playable[1] ? Layer (ctx.layerData[1]->view(), ratio, ctx.sampleRate) : Layer() };
    double stride[2] { 0.0, 0.0 };
    tracePositions (sources, playable, position, ctx.positionScratch, stride, sounding, path);

    for (int layer = 0; layer < 2; ++layer)
    {
        auto* outL = ctx.work[layer * 2];
        auto* outR = ctx.work[layer * 2 + 1];

        if (playable[layer])
        {
            const double* positions = ctx.positionScratch[layer];
            const LayerMix mix { sources[layer], positions, position[layer], stride[layer], gains, sounding, fadeStep, outL, outR };
            fadeIn[layer] = mix.run (fadeIn[layer], path);
            // The closed form jumps straight to the next chunk's start: from 1000 with stride 1.5,
            // 256 samples lead to 1384. Otherwise the entry after the last read holds it, which is
            // why the scratch needs one extra element.
            position[layer] = stride[layer] > 0.0 ? position[layer] + (double) sounding * stride[layer] : positions[sounding];
        }

        // Limited to the sounding samples because it multiplies by the envelope gains. With a
        // length of 264 and chunks of 128, the second chunk begins at 136/264 and so continues the
        // same line.
        if (handoverRemaining[layer] > 0 && isPlayable (handoverData[layer]))
        {
            const auto remaining = handoverRemaining[layer];
            const auto length = (float) fadeLengthFor (ctx.sampleRate);
            handoverPosition[layer] = addFade (Layer (handoverData[layer]->view(), ratio, ctx.sampleRate), handoverPosition[layer],
                                               juce::jmin (sounding, remaining), outL, outR,
                                               [&] (int i) { return gains[i] * (float) (remaining - i) / length; });
        }

        // Runs over the whole chunk, not just the sounding part: its gain does not depend on the
        // new note's envelope, so it finishes even if that ends first.
        if (fadeRemaining > 0 && isPlayable (fadeData[layer]))
        {
            fadePosition[layer] = addFade (Layer (fadeData[layer]->view(), ratio, ctx.sampleRate), fadePosition[layer],
                                           juce::jmin (numSamples, fadeRemaining), outL, outR,
                                           [this] (int i) { return (float) (fadeRemaining - i) * fadeGain / (float) fadeLength; });
        }
    }

    // Both countdowns drop only after the layer loop, since the steal fade's is shared by the two
    // layers. Once the envelope ends, a hand-over has nothing left to scale it and is dropped, so
    // it no longer holds on to the replaced data.
    for (auto& remaining : handoverRemaining)
        remaining = envelope.isActive() ? juce::jmax (0, remaining - numSamples) : 0;

    if (fadeRemaining > 0)
        fadeRemaining -= juce::jmin (numSamples, fadeRemaining);
}

} // namespace velunde
