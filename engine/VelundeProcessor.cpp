/*
 * Renders the synthesizer's sound and connects the parameters, the source bank and the saved state
 * to it. Each block picks up the layers' data, sets ramp targets from the parameters, then renders
 * the stretches between MIDI events in chunks no longer than the scratch buffers. A chunk goes
 * from the voices into four work channels, through the layer mix and filter, then the abyss stage,
 * and last the width and output gain. The voices read their settings, buffers and layer data from
 * the shared context, so prepareToPlay must have filled it before anything is rendered.
 */
#include "engine/VelundeProcessor.h"
#include "engine/FactoryPresets.h"
#include "framework/PresetFolders.h"

#include <utility>

namespace velunde
{

namespace
{
    constexpr juce::uint32 productAccent = 0xFFB285F5;
    constexpr double tailSeconds = 20.0;

    /** Square-law level with a pan law that keeps both sides at full gain in the centre. */
    std::pair<float, float> layerGains (float volumePercent, float panPercent) noexcept
    {
        const auto v = volumePercent / 100.0f;
        const auto p = juce::jlimit (-1.0f, 1.0f, panPercent / 100.0f);
        const auto theta = (p + 1.0f) * juce::MathConstants<float>::pi / 4.0f;
        const auto sqrt2 = juce::MathConstants<float>::sqrt2;
        // The square root of 2 brings the centre to 1, and jmin stops the nearer side from rising
        // above it. Volume 50 and pan 50 give v * v = 0.25 and theta = 67.5 degrees: the left gain
        // is 0.25 * 0.541 = 0.135, the right stays at 0.25.
        return { v * v * juce::jmin (sqrt2 * std::cos (theta), 1.0f),
                 v * v * juce::jmin (sqrt2 * std::sin (theta), 1.0f) };
    }

    // Forced values take effect at once, for a start without a glide; otherwise the ramp moves
    // there over the length set in prepareToPlay.
    template <typename Ramp>
    void setRamp (Ramp& ramp, float value, bool force) noexcept
    {
        if (force)
            ramp.setCurrentAndTargetValue (value);
        else
            ramp.setTargetValue (value);
    }
}

VelundeProcessor::VelundeProcessor (EditorFactory factory)
    : BaseProcessor ({ TAVRIN_PRODUCT_NAME, "Velunde" }, createParameterLayout(), TAVRIN_DESCRIPTION, productAccent, factoryPrograms(), tailSeconds),
      editorFactory (std::move (factory)),
      sources ({ getTextLock(),
                 [this] (const std::function<void()>& change) { performUndoableStep (change); },
                 [this] { sendChangeMessage(); } },
               getLibraryFolder())
{
    excludeFromRandom ({ "volume", "tune" });

    // The cells follow the row order of parameterTable(), which ParameterIndex also indexes;
    // reordering one without the other would read the wrong parameters.
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i] = parameterValue (parameterTable()[i].id);

    context.varyModel = &getVaryModel();

    context.varySeed = ambient::seedFromCounter (0x85EBCA6Bu, 0x9E3779B9u);

    // Resolved here once, so that a note-on looks nothing up.
    const auto noteParameterOf = [this] (ParameterIndex row) { return noteParameter (parameterTable()[(size_t) row].id); };
    context.noteParameters = { noteParameterOf (pTune), noteParameterOf (pVelocity), noteParameterOf (pAttack),
                               noteParameterOf (pDecay), noteParameterOf (pSustain), noteParameterOf (pRelease) };

    context.startSeed = ambient::seedFromCounter (0x9E3779B9u, 1u);

    // Through JUCE: on Windows it reads the process environment a host may have changed, not a C runtime's copy.
    if (juce::SystemStats::getEnvironmentVariable ("VELUNDE_CHECK", {}).isNotEmpty())
        runSelfCheck();

    sources.startPurging();
}

juce::AudioProcessorEditor* VelundeProcessor::createEditor()
{
    return editorFactory != nullptr ? editorFactory (*this) : BaseProcessor::createEditor();
}

void VelundeProcessor::setSeed (juce::uint32 seed)
{
    BaseProcessor::setSeed (seed);

    // Each generator gets its own stream, and neighbouring seeds start far apart (murmur3's
    // finaliser); xorshift must never start from 0, which only 0 maps to.
    const auto stream = [seed] (juce::uint32 salt)
    {
        auto h = seed ^ salt;
        h ^= h >> 16; h *= 0x85EBCA6Bu;
        h ^= h >> 13; h *= 0xC2B2AE35u;
        h ^= h >> 16;
        // Every step above is reversible, so h ends at 0 only if it began there, when seed equals
        // salt; the salt then serves as the seed.
        return h != 0 ? h : salt;
    };
    context.startSeed = stream (0x9E3779B9u);
    context.varySeed = stream (0x85EBCA6Bu);
    sources.setDiceSeed ((juce::int64) stream (0xC2B2AE35u));
}

void VelundeProcessor::setIdleSkipEnabled (bool shouldSkip) noexcept
{
    // The flag is kept in both places, because the abyss stage decides about its own skipping
    // apart from renderChunk.
    idleSkipEnabled = shouldSkip;
    abyss.setIdleSkipEnabled (shouldSkip);
}

//==============================================================================
void VelundeProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto rate = (float) sampleRate;
    context.sampleRate = rate;
    // Five milliseconds, 240 samples at 48 kHz; the lower bound keeps the length from reaching 0
    // at very low rates.
    context.fadeInSamples = juce::jmax (1, (int) (sampleRate * 0.005));
    filter.prepare (sampleRate);

    // A nonzero maxBlock also marks the processor as prepared: renderBlock puts out silence while
    // it is 0.
    maxBlock = juce::jmax (512, maximumExpectedSamplesPerBlock);
    if (work.getNumChannels() != 4 || work.getNumSamples() != maxBlock)
        work.setSize (4, maxBlock, false, false, true);
    gainScratch.assign ((size_t) maxBlock, 0.0f);
    // The context keeps raw pointers into these vectors. They must be taken again after each
    // assign, which may move the storage.
    context.gainScratch = gainScratch.data();
    for (size_t layer = 0; layer < 2; ++layer)
    {
        positionScratch[layer].assign ((size_t) maxBlock + 1, 0.0);
        context.positionScratch[layer] = positionScratch[layer].data();
    }

    voices.prepare (sampleRate);
    abyss.prepare (sampleRate);
    filter.reset();

    for (auto* ramp : { &gainAL, &gainAR, &gainBL, &gainBR, &outputGain })
        ramp->reset ((int) std::floor (sampleRate * 0.03));
    cutoff.reset ((int) std::floor (sampleRate * 0.04));
    width.reset ((int) std::floor (sampleRate * 0.05));

    // The cells' current values are applied with force after the ramps have their lengths, so
    // playback starts on the set gains and cutoff instead of gliding to them.
    refreshParameterValues();
    applyParameters (true);
}

void VelundeProcessor::reset()
{
    silenceEngine();
}

void VelundeProcessor::silenceEngine() noexcept
{
    // The ramps and the layer data in the context are not touched here, so the next block carries
    // on with the same sources and levels.
    voices.silence();
    abyss.reset();
    filter.reset();
}

void VelundeProcessor::writeExtraState (juce::ValueTree& extra)
{
    sources.writeState (extra);
}

void VelundeProcessor::readExtraState (const juce::ValueTree& extra)
{
    sources.readState (extra);
}

void VelundeProcessor::randomizeSource (int layer, juce::Random& generator)
{
    sources.randomizeSource (layer, generator);
}

void VelundeProcessor::loadProgramExtra (int programIndex)
{
    sources.loadProgram (programIndex);
}

//==============================================================================
void VelundeProcessor::applyParameters (bool force) noexcept
{
    const auto [al, ar] = layerGains (cell (pLayerAVolume), cell (pLayerAPan));
    const auto [bl, br] = layerGains (cell (pLayerBVolume), cell (pLayerBPan));
    setRamp (gainAL, al, force);
    setRamp (gainAR, ar, force);
    setRamp (gainBL, bl, force);
    setRamp (gainBR, br, force);
    // The floor of -1000 dB replaces JUCE's default of -100 dB, at which the gain would drop to
    // exactly 0; here -100 dB still gives 0.00001.
    setRamp (outputGain, juce::Decibels::decibelsToGain (cell (pVolume), -1000.0f), force);
    setRamp (cutoff, juce::jlimit (20.0f, 20000.0f, cell (pCutoff)), force);
    setRamp (width, cell (pWidth) / 100.0f, force);

    filter.setSettings ((int) cell (pFilterType), cell (pResonance), ! force);
    abyss.setParameters (cell (pAbyss), cell (pSize), cell (pMix));
}

//==============================================================================
void VelundeProcessor::renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const auto numSamples = buffer.getNumSamples();

    // The stretches below write every sample of both channels; only a block before
    // preparation, and channels past the two, are left to clear.
    for (int ch = maxBlock == 0 ? 0 : 2; ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    // An unprepared block ends here: its MIDI is not handled, and it is not counted towards the
    // release of replaced source data.
    if (maxBlock == 0)
        return;

    blockComputed = false;

    // This runs once per block, before any rendering, so the data pointers stay the same through
    // all stretches of the block.
    pickUpSources();

    context.blockTune = cell (pTune);
    context.blockVelSens = cell (pVelocity) / 100.0f;
    context.blockEnvelope = { cell (pAttack), cell (pDecay), cell (pSustain) / 100.0f, cell (pRelease) };

    voices.refreshSettings (getVaryModel().activeCount() > 0);
    applyParameters (false);

    // Counts the samples already written. With 512 samples and events at 100 and 300, the
    // stretches are 0 to 100, 100 to 300 and 300 to 512, and each event acts exactly between two
    // of them.
    int rendered = 0;

    for (const auto metadata : midi)
    {
        // A position past the end is clamped to numSamples, so its event is handled after the last
        // sample and is first heard in the next block.
        const auto at = juce::jlimit (0, numSamples, metadata.samplePosition);

        // Events sharing a position find nothing left to render and are handled back to back, in
        // buffer order.
        if (at > rendered)
        {
            renderStretch (buffer, rendered, at - rendered);
            rendered = at;
        }

        if (const auto event = voices.handleMidiEvent (metadata.data, metadata.numBytes))
            activity.push (*event);
    }

    if (rendered < numSamples)
        renderStretch (buffer, rendered, numSamples - rendered);

    // Read after the last event and stretch, so the published notes are those held at the block's
    // end.
    const auto held = voices.heldNotes();
    activity.publishActive (held[0], held[1]);

    // A block of skipped chunks is silence, whose peaks raise nothing.
    if (blockComputed)
        activity.raisePeaks (buffer.getMagnitude (0, 0, numSamples), buffer.getMagnitude (1, 0, numSamples));
}

void VelundeProcessor::pickUpSources() noexcept
{
    for (int layer = 0; layer < numLayers; ++layer)
    {
        // While a fade still reads replaced data, this block does not count towards its release.
        const auto* data = sources.pickUp (layer, voices.readsRetiredData (layer));
        const auto* previous = context.layerData[layer];

        if (data == previous)
            continue;

        // The new pointer is in place before the voices are told; they get the old one as an
        // argument, since the context no longer holds it. Either may be null for a layer without
        // data.
        context.layerData[layer] = data;

        voices.switchSource (layer, previous);
    }
}

//==============================================================================
void VelundeProcessor::renderStretch (juce::AudioBuffer<float>& output, int offset, int length) noexcept
{
    auto* left = output.getWritePointer (0, offset);
    auto* right = output.getWritePointer (1, offset);

    // A host may send more than it announced, but the scratch buffers hold only maxBlock samples.
    // With maxBlock at 512, a stretch of 1200 runs as 512, 512 and 176.
    for (int done = 0; done < length;)
    {
        const auto chunk = juce::jmin (maxBlock, length - done);
        renderChunk (left + done, right + done, chunk);
        done += chunk;
    }
}

void VelundeProcessor::renderChunk (float* left, float* right, int length) noexcept
{
    // The filter is asked last, so settle() is called only once the voices and the abyss stage are
    // idle. One busy part is enough to run the whole chunk.
    if (idleSkipEnabled && ! voices.anyBusy() && abyss.isDormant() && filter.settle())
    {
        skipSilentChunk (left, right, length);
        return;
    }

    blockComputed = true;

    // Channels 0 and 1 carry layer A, 2 and 3 layer B. The mix reads all four over the full
    // length, so leftovers of the previous chunk must be cleared first.
    for (int ch = 0; ch < 4; ++ch)
    {
        context.work[ch] = work.getWritePointer (ch);
        juce::FloatVectorOperations::clear (context.work[ch], length);
    }

    voices.render (length);

    // The order shapes the sound: the abyss stage receives the filtered mix, and width and volume
    // then act on its output too.
    mixLayers (left, right, length);
    abyss.processBlock (left, right, length);
    shapeOutput (left, right, length);
}

// The two loops below run once with their ramps stepped and once, while none of them moves,
// with their targets held: the same values getNextValue() would return, without its test
// on every sample.

void VelundeProcessor::mixLayers (float* left, float* right, int length) noexcept
{
    const float* aL = context.work[0];
    const float* aR = context.work[1];
    const float* bL = context.work[2];
    const float* bR = context.work[3];

    struct Gains { float al, ar, bl, br, cutoff; };

    const auto run = [&] (auto&& nextGains)
    {
        for (int i = 0; i < length; ++i)
        {
            const auto g = nextGains();
            auto l = g.al * aL[i] + g.bl * bL[i];
            auto r = g.ar * aR[i] + g.br * bR[i];
            filter.process (g.cutoff, l, r);
            left[i] = l;
            right[i] = r;
        }
    };

    // One moving ramp is enough to step all five; a resting one simply keeps returning its target.
    if (gainAL.isSmoothing() || gainAR.isSmoothing() || gainBL.isSmoothing() || gainBR.isSmoothing() || cutoff.isSmoothing())
    {
        run ([this] { return Gains { gainAL.getNextValue(), gainAR.getNextValue(), gainBL.getNextValue(),
                                     gainBR.getNextValue(), cutoff.getNextValue() }; });
        return;
    }

    // With no ramp moving, the current values equal the targets, so nothing needs to be advanced.
    const Gains held { gainAL.getTargetValue(), gainAR.getTargetValue(), gainBL.getTargetValue(),
                       gainBR.getTargetValue(), cutoff.getTargetValue() };
    run ([held] { return held; });
}

void VelundeProcessor::shapeOutput (float* left, float* right, int length) noexcept
{
    const auto run = [&] (auto&& nextWidthAndGain)
    {
        for (int i = 0; i < length; ++i)
        {
            const auto [w, g] = nextWidthAndGain();
            // Width scales only the difference between the sides. For left 1 and right 0, mid is
            // 0.5: w = 0 gives 0.5 on both sides, w = 1 leaves them unchanged, and w = 2 gives 1.5
            // and -0.5, before the gain.
            const auto mid = (left[i] + right[i]) * 0.5f;
            const auto side = (left[i] - right[i]) * 0.5f * w;
            left[i] = (mid + side) * g;
            right[i] = (mid - side) * g;
        }
    };

    if (width.isSmoothing() || outputGain.isSmoothing())
    {
        run ([this] { return std::pair<float, float> { width.getNextValue(), outputGain.getNextValue() }; });
        return;
    }

    const std::pair<float, float> held { width.getTargetValue(), outputGain.getTargetValue() };
    run ([held] { return held; });
}

void VelundeProcessor::skipSilentChunk (float* left, float* right, int length) noexcept
{
    // Nothing is sounding and every state is empty: the output is silence, and the
    // ramps and the filter's coefficient clock move on as if each sample had been run.
    for (auto* ramp : { &gainAL, &gainAR, &gainBL, &gainBR, &outputGain, &width })
        ramp->skip (length);

    // The callback steps a copy, because the filter asks for the cutoff only at samples of its
    // choosing; the real ramp then moves by the whole length below.
    auto cutoffRamp = cutoff;
    filter.skipSilence (length, [&cutoffRamp, done = 0] (int sample) mutable
    {
        // The extra 1 matches getNextValue(), which steps before it returns. If asked for samples
        // 15 and 31, the copy skips 16 and 16 more. The samples must come in rising order, or the
        // skip would be negative.
        cutoffRamp.skip (sample + 1 - done);
        done = sample + 1;
        return cutoffRamp.getCurrentValue();
    });
    cutoff.skip (length);

    juce::FloatVectorOperations::clear (left, length);
    juce::FloatVectorOperations::clear (right, length);
    // The abyss stage still runs over the chunk, so its input must be zeroed first: the buffer may
    // hold the host's own data. Whatever it writes is cleared again, which keeps the output
    // exactly silent.
    abyss.processBlock (left, right, length);
    juce::FloatVectorOperations::clear (left, length);
    juce::FloatVectorOperations::clear (right, length);
}

} // namespace velunde
