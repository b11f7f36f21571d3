#include "engine/Voice.h"

#include <algorithm>
#include <cmath>

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
 #include <xmmintrin.h>
 #define VELUNDE_VOICE_SSE 1
#endif

namespace velunde
{

namespace
{
    /** A layer's source as one chunk sees it: fixed step and loop for the chunk. */
    struct Layer
    {
        const float* left;
        const float* right;
        int length;
        int crossfade;
        double loopLength;
        double step;

        Layer (const ambient::SampleData& data, double ratio, float hostRate) noexcept
            : left (data.buffer.getReadPointer (0)),
              right (data.buffer.getReadPointer (1)),
              length (data.length()),
              crossfade (juce::jmax (1, juce::jmin (length / 4, (int) (data.sourceRate * 0.15)))),
              loopLength ((double) (length - crossfade)),
              step (ratio * data.sourceRate / (double) hostRate)
        {
        }

        static float cubic (float ym1, float y0, float y1, float y2, float f) noexcept
        {
            const auto c1 = 0.5f * (y1 - ym1);
            const auto c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
            const auto c3 = 1.5f * (y0 - y1) + 0.5f * (y2 - ym1);
            return ((c3 * f + c2) * f + c1) * f + y0;
        }

        void interpolate (double p, float& outL, float& outR) const noexcept
        {
            const auto i = (int) p;
            const auto f = (float) (p - (double) i);

            if (i >= 1 && i + 2 < length)
            {
                outL = cubic (left[i - 1], left[i], left[i + 1], left[i + 2], f);
                outR = cubic (right[i - 1], right[i], right[i + 1], right[i + 2], f);
                return;
            }

            const auto at = [this] (int k) { return juce::jlimit (0, length - 1, k); };
            const int a = at (i - 1), b = at (i), c = at (i + 1), d = at (i + 2);
            outL = cubic (left[a], left[b], left[c], left[d], f);
            outR = cubic (right[a], right[b], right[c], right[d], f);
        }

        /** The looped read: an equal-power crossfade from the end into the beginning. */
        void read (double p, float& outL, float& outR) const noexcept
        {
            interpolate (p, outL, outR);

            const auto fadeStart = length - crossfade;
            if ((int) p < fadeStart)
                return;

            const auto t = juce::jlimit (0.0f, 1.0f, (float) ((p - fadeStart) / crossfade));
            float headL, headR;
            interpolate (p - loopLength, headL, headR);
            const auto out = std::sqrt (1.0f - t), in = std::sqrt (t);
            outL = outL * out + headL * in;
            outR = outR * out + headR * in;
        }

        double advance (double p) const noexcept
        {
            p += step;
            while (p >= length)
                p -= loopLength;
            return p;
        }

        /** Positions from here up to this bound need neither clamping nor the crossfade. */
        double plainEnd() const noexcept
        {
            return (double) juce::jmin (length - crossfade, length - 2);
        }

       #if VELUNDE_VOICE_SSE
        /** Whole parts (into index) and fractions of four positions, two lanes of doubles
            at a time; the same conversions as (int) p and (float) (p - i) one by one. */
        static __m128 split4 (double p0, double p1, double p2, double p3, int* index) noexcept
        {
            const auto a = _mm_setr_pd (p0, p1), b = _mm_setr_pd (p2, p3);
            const auto ia = _mm_cvttpd_epi32 (a), ib = _mm_cvttpd_epi32 (b);
            _mm_store_si128 (reinterpret_cast<__m128i*> (index), _mm_unpacklo_epi64 (ia, ib));
            return _mm_movelh_ps (_mm_cvtpd_ps (_mm_sub_pd (a, _mm_cvtepi32_pd (ia))),
                                  _mm_cvtpd_ps (_mm_sub_pd (b, _mm_cvtepi32_pd (ib))));
        }

        /** Asks for the samples a few reads ahead: sixteen voices read 64 streams, more than
            the hardware prefetcher follows on its own. */
        void prefetch (int index) const noexcept
        {
            const auto ahead = (size_t) juce::jmin (index + prefetchDistance, length - 1);
            _mm_prefetch (reinterpret_cast<const char*> (left + ahead), _MM_HINT_T0);
            _mm_prefetch (reinterpret_cast<const char*> (right + ahead), _MM_HINT_T0);
        }

        static constexpr int prefetchDistance = 64;

        /** The cubic of four neighbouring positions at once, one lane per position; each lane
            does exactly the operations of cubic(), in the same order, so results are identical. */
        static __m128 cubic4 (const float* channel, const int* index, __m128 f) noexcept
        {
            __m128 ym1 = _mm_loadu_ps (channel + index[0] - 1);
            __m128 y0  = _mm_loadu_ps (channel + index[1] - 1);
            __m128 y1  = _mm_loadu_ps (channel + index[2] - 1);
            __m128 y2  = _mm_loadu_ps (channel + index[3] - 1);
            _MM_TRANSPOSE4_PS (ym1, y0, y1, y2);

            const auto half = _mm_set1_ps (0.5f);
            const auto c1 = _mm_mul_ps (half, _mm_sub_ps (y1, ym1));
            const auto c2 = _mm_sub_ps (_mm_add_ps (_mm_sub_ps (ym1, _mm_mul_ps (_mm_set1_ps (2.5f), y0)),
                                                    _mm_mul_ps (_mm_set1_ps (2.0f), y1)),
                                        _mm_mul_ps (half, y2));
            const auto c3 = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (1.5f), _mm_sub_ps (y0, y1)),
                                        _mm_mul_ps (half, _mm_sub_ps (y2, ym1)));
            return _mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (c3, f), c2), f), c1), f), y0);
        }
       #endif
    };
}

double drawStart (VoiceContext& context, int layer) noexcept
{
    const auto* data = context.layerData[layer];

    if (! isPlayable (data))
        return 0.0;

    const auto c = zt::vary::xorshift32 (context.startSeed);
    const auto d = zt::vary::xorshift32 (context.startSeed);
    const auto u = (double) (c >> 8) / 16777216.0 + (double) (d >> 8) / 281474976710656.0;

    const auto n = (double) data->length();
    const auto span = juce::jmax (n * 0.5, n - 5.0 * data->sourceRate);
    const auto start = u * span;

    context.lastStart[layer] = start;
    return start;
}

namespace
{
    int fadeLengthFor (float sampleRate) noexcept
    {
        return juce::jmax (1, (int) (sampleRate * 0.006f));
    }

   #if VELUNDE_VOICE_SSE
    /** The gains of four samples with the fade-in applied, stepping the fade as one by one.
        Once the fade is complete, gain * 1 is the gain itself, so the gains load directly. */
    __m128 fourGains (const float* gains, float& fade, float fadeStep) noexcept
    {
        if (fade >= 1.0f)
            return _mm_loadu_ps (gains);

        float g[4];
        for (auto& value : g)
        {
            value = *gains++ * fade;
            fade = juce::jmin (fade + fadeStep, 1.0f);
        }
        return _mm_setr_ps (g[0], g[1], g[2], g[3]);
    }
   #endif

    /** A layer's own read over a chunk: the gains times the fade-in, added into its two
        work channels. The position and the fade are passed by value and returned, so the
        compiler keeps them in registers instead of reloading them after every float store. */
    struct LayerMix
    {
        const Layer& source;
        const float* gains;
        int count;
        float fadeStep;
        float* outL;
        float* outR;

        struct State
        {
            double p;
            float fade;
        };

        /** The reference: one sample at a time from sample i on. */
        State runScalar (State s, int i) const noexcept
        {
            for (; i < count; ++i)
                mixOne (s, i);
            return s;
        }

        /** Four samples at a time while the reads stay clear of the buffer's edges and the
            loop crossfade, one at a time elsewhere; every value is computed as in runScalar. */
        State runVector (State s) const noexcept
        {
            int i = 0;

           #if VELUNDE_VOICE_SSE
            const auto plainEnd = source.plainEnd();
            const auto step = source.step;

            while (i + 4 <= count)
            {
                const auto p1 = s.p + step, p2 = p1 + step, p3 = p2 + step;

                if (! (s.p >= 1.0 && p3 < plainEnd))
                {
                    mixOne (s, i++);
                    continue;
                }

                alignas (16) int index[4];
                const auto f = Layer::split4 (s.p, p1, p2, p3, index);
                source.prefetch (index[3]);
                const auto gv = fourGains (gains + i, s.fade, fadeStep);
                _mm_storeu_ps (outL + i, _mm_add_ps (_mm_loadu_ps (outL + i), _mm_mul_ps (gv, Layer::cubic4 (source.left, index, f))));
                _mm_storeu_ps (outR + i, _mm_add_ps (_mm_loadu_ps (outR + i), _mm_mul_ps (gv, Layer::cubic4 (source.right, index, f))));
                s.p = source.advance (p3);
                i += 4;
            }
           #endif

            return runScalar (s, i);
        }

        void mixOne (State& s, int i) const noexcept
        {
            float l, r;
            source.read (s.p, l, r);
            const auto g = gains[i] * s.fade;
            s.fade = juce::jmin (s.fade + fadeStep, 1.0f);
            outL[i] += g * l;
            outR[i] += g * r;
            s.p = source.advance (s.p);
        }
    };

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

    if (envelope.isActive() && level > 0.0001f)
    {
        for (int layer = 0; layer < 2; ++layer)
        {
            fadeData[layer] = ctx.layerData[layer];
            fadePosition[layer] = position[layer];
        }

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

    varyActive = ctx.varyModel != nullptr && ctx.varyModel->activeCount() > 0 && ctx.varyNote != nullptr;

    if (varyActive)
    {
        ctx.varyModel->draw (draw, ctx.varySeed);
        ctx.varyModel->setLastDraw (draw);
        ctx.varyNote (draw, tune, velSens, envelopeParameters);
    }

    const auto w = varyActive ? velSens : ctx.blockVelSens;
    velocityGain = ((float) velocity / 127.0f) * w + (1.0f - w);

    for (int layer = 0; layer < 2; ++layer)
    {
        position[layer] = drawStart (ctx, layer);
        fadeIn[layer] = 0.0f;
    }

    envelope.setParameters (varyActive ? envelopeParameters : ctx.blockEnvelope);
    envelope.reset();
    envelope.noteOn();
    level = 0.0f;
}

void Voice::release() noexcept
{
    released = true;
    if (envelope.isActive())
        envelope.noteOff();
}

void Voice::refreshSettings (bool varyInUse) noexcept
{
    if (isFree())
        return;

    auto& ctx = *context;

    if (varyActive && varyInUse)
    {
        ctx.varyNote (draw, tune, velSens, envelopeParameters);
    }
    else
    {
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
    handoverRemaining[layer] = isSounding() && isPlayable (previous) ? fadeLengthFor (ctx.sampleRate) : 0;

    position[layer] = drawStart (ctx, layer);
    fadeIn[layer] = 0.0f;
}

bool Voice::readsRetiredData (int layer) const noexcept
{
    return handoverRemaining[layer] > 0
        || (fadeRemaining > 0 && fadeData[layer] != context->layerData[layer]);
}

int Voice::computeGains (int numSamples) noexcept
{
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

void Voice::render (int numSamples) noexcept
{
    renderLayers (numSamples, true);
}

void Voice::renderReference (int numSamples) noexcept
{
    renderLayers (numSamples, false);
}

void Voice::renderLayers (int numSamples, bool vectorised) noexcept
{
    auto& ctx = *context;
    const auto t = varyActive ? tune : ctx.blockTune;
    const auto ratio = std::pow (2.0, ((double) note - 60.0 + (double) t) / 12.0);

    // Envelope first: the gains of every sample the layers play in this chunk.
    const int sounding = computeGains (numSamples);
    const float* gains = ctx.gainScratch;
    const auto fadeStep = 1.0f / (float) juce::jmax (1, ctx.fadeInSamples);

    for (int layer = 0; layer < 2; ++layer)
    {
        auto* outL = ctx.work[layer * 2];
        auto* outR = ctx.work[layer * 2 + 1];

        if (const auto* data = ctx.layerData[layer]; isPlayable (data))
        {
            const Layer source (*data, ratio, ctx.sampleRate);
            const LayerMix mix { source, gains, sounding, fadeStep, outL, outR };
            const LayerMix::State from { position[layer], fadeIn[layer] };
            const auto to = vectorised ? mix.runVector (from) : mix.runScalar (from, 0);
            position[layer] = to.p;
            fadeIn[layer] = to.fade;
        }

        if (handoverRemaining[layer] > 0 && isPlayable (handoverData[layer]))
        {
            const auto remaining = handoverRemaining[layer];
            const auto length = (float) fadeLengthFor (ctx.sampleRate);
            handoverPosition[layer] = addFade (Layer (*handoverData[layer], ratio, ctx.sampleRate), handoverPosition[layer],
                                               juce::jmin (sounding, remaining), outL, outR,
                                               [&] (int i) { return gains[i] * (float) (remaining - i) / length; });
        }

        if (fadeRemaining > 0 && isPlayable (fadeData[layer]))
        {
            fadePosition[layer] = addFade (Layer (*fadeData[layer], ratio, ctx.sampleRate), fadePosition[layer],
                                           juce::jmin (numSamples, fadeRemaining), outL, outR,
                                           [this] (int i) { return (float) (fadeRemaining - i) * fadeGain / (float) fadeLength; });
        }
    }

    for (auto& remaining : handoverRemaining)
        remaining = envelope.isActive() ? juce::jmax (0, remaining - numSamples) : 0;

    if (fadeRemaining > 0)
        fadeRemaining -= juce::jmin (numSamples, fadeRemaining);
}

} // namespace velunde
