#include "dsp/BuiltinRenderer.h"
#include "dsp/FloatMode.h"
#include "dsp/Simd.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <thread>


// Numeric conventions of this renderer (all chosen so that a set sounds right
// and renders bit-identically on every call, in every process):
// - Everything per event and per sample is computed in double; only the output
//   buffer is float. Table values (float) are widened where they are used.
// - Each sample is added to the float buffer as left[i] = float (left[i] + gL * g),
//   the addition done in double. Every output sample receives its additions in
//   render order (pass by pass, event by event), on one thread; the output is
//   worked through in tiles only so that it stays in the cache.
// - Random draws happen in one planning sweep in the exact order of the
//   algorithm (event decay, modulator phase, partials, then per sample the
//   string excitation before the click); the noise values they produce are
//   stored so that the synthesis loops stay free of the generator.
// - FM phases are kept wrapped to [0, 1) in double: an unwrapped phase of a
//   long note would lose precision (and pitch) as it grows. The sine table is
//   double and read at x * 4096 - floor (x * 4096), which is exact.
// - Modal oscillators are cosine/sine pairs rotated in double; a note's
//   partials are summed in partial order.
// - Recursive quantities (envelopes, decays, oscillator rotations, click level)
//   are updated by repeated multiplication exactly as the algorithm states;
//   nothing is replaced by a closed form, which would change the bits.
// - Normalisation sums squares sequentially in double.
// - No reassociation, no fused multiply-add (see the pragma above), and the
//   SSE rounding/denormal mode is fixed for the duration of a render.

namespace velunde
{
namespace
{

constexpr double sampleRate = (double) builtinRate;
constexpr double middleC = 261.63;
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr double halfPi = 1.5707963267948966192313216916398;
constexpr double eventSpan = 20.0;     // seconds over which events start
constexpr double partialLimit = 19845.0; // Hz; modal partials at or above are dropped
constexpr double clickFloor = 0.0001;
constexpr int maxOscillators = 8;
constexpr int fadeMax = 264;
constexpr int tileSize = 1024;         // output samples summed per step

constexpr BuiltinPass passes[builtinPassCount] = {
    { 0.0, 0.0, 1.0, false },
    { 4.0, 7.0366664, 0.8, true },
    { -4.0, 14.043333, 0.8, false },
};

// Sine table S: 4097 entries sin (2 pi i / 4096), built once. Double, so the
// interpolated value is as exact as the linear interpolation allows.
constexpr int sineSize = 4096;

const double* sineTable()
{
    static const std::array<double, sineSize + 1> table = []
    {
        std::array<double, sineSize + 1> t {};
        for (int i = 0; i <= sineSize; ++i)
            t[(size_t) i] = std::sin (twoPi * (double) i / (double) sineSize);
        return t;
    }();
    return table.data();
}

double clampCutoff (double hz)
{
    return std::min (std::max (hz, 1.0), 21609.0);
}

int nextPow2AtLeast (int n)
{
    int p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

// Everything a note needs to be synthesised without touching the generator.
struct NotePlan
{
    BuiltinNote info {};
    int attack = 1;
    int fade = 0;
    int clickOffset = 0, clickCount = 0;   // precomputed z * h values in the noise pool
    int exciteOffset = 0, exciteCount = 0; // precomputed string excitation values

    // FM
    double carrierStep = 0, modStep = 0, modPhase = 0;
    double index = 0, indexFall = 1, envFall = 1;

    // Modal: cosine/sine pair per oscillator, its rotation, amplitude and decay.
    int oscillators = 0;
    double cosine[maxOscillators] {}, sine[maxOscillators] {};
    double stepCos[maxOscillators] {}, stepSin[maxOscillators] {};
    double amp[maxOscillators] {}, ampFall[maxOscillators] {};

    // Plucked string
    int lineLength = 0;
    int delayWhole = 0;
    double delayFrac = 0;
    double loopGain = 0;
};

// Draws and per-event constants for every note, in render order.
void planNotes (const BuiltinSet& set, std::vector<NotePlan>& notes, std::vector<double>& noise)
{
    notes.clear();
    noise.clear();

    BuiltinRandom random (set.seed);
    const std::vector<BuiltinEvent> events = generateEvents (set, random);

    const double clickFall = std::exp (-250.0 / sampleRate);

    for (int pass = 0; pass < builtinPassCount; ++pass)
    {
        const BuiltinPass& ps = passes[pass];

        for (size_t ei = 0; ei < events.size(); ++ei)
        {
            const BuiltinEvent& ev = events[ei];
            const BuiltinInstrument& inst = set.instruments[(size_t) ev.instrument];

            const int s0 = builtinStartSample (ev.time, pass);
            const double f = middleC * std::pow (2.0, (double) ev.octave + ps.cents / 1200.0);
            const double decay = std::pow (f / middleC, -0.35) * (0.8 + 0.4 * random.uniform()) * (double) inst.decay;

            // Length, cut at the buffer end; compared before truncation so that
            // a huge value never reaches the integer conversion.
            const int room = builtinLength - s0;
            const double wanted = (1.05 * decay + 0.05) * sampleRate;
            const int n = wanted >= (double) room ? room : (int) wanted;
            if (n <= 16)
                continue; // skipped: no further draws for this event

            NotePlan p;
            p.info.oscillators = 0;
            p.info.pass = pass;
            p.info.event = (int) ei;
            p.info.kind = inst.kind;
            p.info.start = s0;
            p.info.length = n;
            p.info.frequency = f;
            p.info.decay = decay;

            const double a = ps.gain * ev.amplitude;
            const double pan = ps.mirrorPan ? 1.0 - ev.pan : ev.pan;
            const double phi = pan * halfPi;
            p.info.gainLeft = std::cos (phi) * a;
            p.info.gainRight = std::sin (phi) * a;

            p.envFall = std::exp (-6.9 / (decay * sampleRate));
            p.attack = std::max (1, (int) ((double) inst.attackMs * 0.001 * sampleRate));
            p.fade = std::min (n / 2, fadeMax);

            double h = (double) inst.click;
            const double cc = 1.0 - std::exp (-twoPi * clampCutoff ((double) inst.brightness * 9000.0 + 500.0) / sampleRate);

            // FM state; the modulator phase is drawn for every note, whatever its kind.
            p.modPhase = random.uniform();
            p.carrierStep = f / sampleRate;
            p.modStep = (double) inst.fmRatio * f / sampleRate;
            // Phases are wrapped, so whole cycles of a step do not matter.
            p.carrierStep -= std::floor (p.carrierStep);
            p.modStep -= std::floor (p.modStep);
            p.index = ((double) inst.brightness + 0.5) * (double) inst.fmIndex;
            p.indexFall = std::exp (-1.0 / (0.25 * decay * sampleRate));

            int exciteLength = 0;
            double ce = 0.0;

            if (inst.kind == builtinKindModal)
            {
                for (size_t pi = 0; pi < inst.partials.size() && p.oscillators < maxOscillators; ++pi)
                {
                    const Partial& part = inst.partials[pi];
                    const double fp = (1.0 + random.bipolar() * 0.002) * (double) part.ratio * f;
                    if (fp >= partialLimit)
                        continue; // no phase draw for a dropped partial

                    const double phase = twoPi * random.uniform();
                    const double step = twoPi * fp / sampleRate;
                    const int o = p.oscillators++;
                    p.cosine[o] = std::cos (phase);
                    p.sine[o] = std::sin (phase);
                    p.stepCos[o] = std::cos (step);
                    p.stepSin[o] = std::sin (step);
                    p.amp[o] = (double) part.amplitude
                             * (pi == 0 ? 1.0 : 0.3 + 0.99999994 * (double) inst.brightness);
                    p.ampFall[o] = std::exp (-6.9 / (decay * (double) part.decayScale * sampleRate));
                }
                p.info.oscillators = p.oscillators;
            }
            else if (inst.kind == builtinKindPluck)
            {
                const int period = (int) (sampleRate / f);
                p.lineLength = nextPow2AtLeast (12 + period);
                double d = sampleRate / f - 1.5;
                if (d < 2.0)
                    d = 2.0;
                else
                    d = std::min (d, (double) (p.lineLength - 4));
                p.delayWhole = (int) std::floor (d);
                p.delayFrac = d - (double) p.delayWhole;
                p.loopGain = std::pow (0.001, 1.0 / std::max (decay * f, 0.05));
                exciteLength = std::min (period, n);
                const double b = (double) inst.brightness;
                ce = 1.0 - std::exp (-twoPi * clampCutoff (b * b * 14000.0 + 300.0) / sampleRate);
            }

            // Per-sample draws: string excitation first, then the click, for as
            // long as either runs. Their results are stored for the synthesis.
            p.exciteOffset = (int) noise.size();
            p.exciteCount = exciteLength;
            noise.resize (noise.size() + (size_t) exciteLength);
            std::vector<double> clicks;
            double v = 0.0, z = 0.0;
            for (int j = 0; j < n && (j < exciteLength || h > clickFloor); ++j)
            {
                if (j < exciteLength)
                {
                    v = v + (random.bipolar() - v) * ce;
                    noise[(size_t) (p.exciteOffset + j)] = v;
                }
                if (h > clickFloor)
                {
                    z = z + (random.bipolar() - z) * cc;
                    clicks.push_back (z * h);
                    h *= clickFall;
                }
            }
            p.clickOffset = (int) noise.size();
            p.clickCount = (int) clicks.size();
            noise.insert (noise.end(), clicks.begin(), clicks.end());

            notes.push_back (p);
        }
    }
}

// ---------------------------------------------------------------- synthesis
// Each loop fills g[0..len) for one kind; state carries over between blocks.

struct FmVoice
{
    double carrier, modulator, carrierStep, modStep, index, indexFall, env, envFall;
};

void fmBlock (FmVoice& s, double* __restrict g, int len)
{
    const double* __restrict table = sineTable();
    double carrier = s.carrier, modulator = s.modulator, index = s.index, env = s.env;
    const double carrierStep = s.carrierStep, modStep = s.modStep;
    const double indexFall = s.indexFall, envFall = s.envFall;

    for (int i = 0; i < len; ++i)
    {
        carrier += carrierStep;
        if (carrier >= 1.0)
            carrier -= 1.0;
        modulator += modStep;
        if (modulator >= 1.0)
            modulator -= 1.0;

        // S (modulator): phase in [0, 1), so the table index is 0..4095.
        const double xm = modulator * 4096.0;
        const int im = (int) xm;
        const double m = table[im] + (table[im + 1] - table[im]) * (xm - (double) im);

        // S (p): p may be negative or above 1. Scaling by 4096 is exact, so the
        // fractional position x - floor (x) is exact too.
        const double p = m * index * 0.159 + carrier;
        const double xp = p * 4096.0;
        int ip = (int) xp;
        ip -= xp < (double) ip ? 1 : 0; // floor
        const double wp = xp - (double) ip;
        ip &= sineSize - 1;
        const double out = table[ip] + (table[ip + 1] - table[ip]) * wp;

        g[i] = out * env * 0.5;
        env *= envFall;
        index *= indexFall;
    }

    s.carrier = carrier;
    s.modulator = modulator;
    s.index = index;
    s.env = env;
}

// Two FM notes at once, one per SSE2 lane. Each lane performs exactly the
// operations of fmBlock (a wrap subtracts 1.0 or 0.0, the floor steps the
// truncated value down when it lies above), so each note gets the same bits
// as when played alone; only the table reads stay scalar.
void fmPairBlock (FmVoice& a, FmVoice& b, double* __restrict ga, double* __restrict gb, int len)
{
#if VELUNDE_SIMD128
    const double* __restrict table = sineTable();
    __m128d carrier = _mm_set_pd (b.carrier, a.carrier);
    __m128d modulator = _mm_set_pd (b.modulator, a.modulator);
    __m128d index = _mm_set_pd (b.index, a.index);
    __m128d env = _mm_set_pd (b.env, a.env);
    const __m128d carrierStep = _mm_set_pd (b.carrierStep, a.carrierStep);
    const __m128d modStep = _mm_set_pd (b.modStep, a.modStep);
    const __m128d indexFall = _mm_set_pd (b.indexFall, a.indexFall);
    const __m128d envFall = _mm_set_pd (b.envFall, a.envFall);
    const __m128d one = _mm_set1_pd (1.0), size = _mm_set1_pd (4096.0);
    const __m128d depth = _mm_set1_pd (0.159), half = _mm_set1_pd (0.5);

    for (int i = 0; i < len; ++i)
    {
        carrier = _mm_add_pd (carrier, carrierStep);
        carrier = _mm_sub_pd (carrier, _mm_and_pd (_mm_cmpge_pd (carrier, one), one));
        modulator = _mm_add_pd (modulator, modStep);
        modulator = _mm_sub_pd (modulator, _mm_and_pd (_mm_cmpge_pd (modulator, one), one));

        const __m128d xm = _mm_mul_pd (modulator, size);
        const __m128i im = _mm_cvttpd_epi32 (xm);
        const __m128d wm = _mm_sub_pd (xm, _mm_cvtepi32_pd (im));
        const int m0 = _mm_cvtsi128_si32 (im), m1 = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (im, 1));
        const __m128d mLow = _mm_set_pd (table[m1], table[m0]);
        const __m128d mHigh = _mm_set_pd (table[m1 + 1], table[m0 + 1]);
        const __m128d m = _mm_add_pd (mLow, _mm_mul_pd (_mm_sub_pd (mHigh, mLow), wm));

        const __m128d p = _mm_add_pd (_mm_mul_pd (_mm_mul_pd (m, index), depth), carrier);
        const __m128d xp = _mm_mul_pd (p, size);
        __m128d fl = _mm_cvtepi32_pd (_mm_cvttpd_epi32 (xp));
        fl = _mm_sub_pd (fl, _mm_and_pd (_mm_cmplt_pd (xp, fl), one)); // floor
        const __m128d wp = _mm_sub_pd (xp, fl);
        const __m128i ip = _mm_cvttpd_epi32 (fl);
        const int p0 = _mm_cvtsi128_si32 (ip) & (sineSize - 1);
        const int p1 = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (ip, 1)) & (sineSize - 1);
        const __m128d oLow = _mm_set_pd (table[p1], table[p0]);
        const __m128d oHigh = _mm_set_pd (table[p1 + 1], table[p0 + 1]);
        const __m128d out = _mm_add_pd (oLow, _mm_mul_pd (_mm_sub_pd (oHigh, oLow), wp));

        const __m128d g = _mm_mul_pd (_mm_mul_pd (out, env), half);
        _mm_storel_pd (ga + i, g);
        _mm_storeh_pd (gb + i, g);
        env = _mm_mul_pd (env, envFall);
        index = _mm_mul_pd (index, indexFall);
    }

    a.carrier = _mm_cvtsd_f64 (carrier);
    b.carrier = _mm_cvtsd_f64 (_mm_unpackhi_pd (carrier, carrier));
    a.modulator = _mm_cvtsd_f64 (modulator);
    b.modulator = _mm_cvtsd_f64 (_mm_unpackhi_pd (modulator, modulator));
    a.index = _mm_cvtsd_f64 (index);
    b.index = _mm_cvtsd_f64 (_mm_unpackhi_pd (index, index));
    a.env = _mm_cvtsd_f64 (env);
    b.env = _mm_cvtsd_f64 (_mm_unpackhi_pd (env, env));
#else
    fmBlock (a, ga, len);
    fmBlock (b, gb, len);
#endif
}

struct ModalVoice
{
    double cosine[maxOscillators], sine[maxOscillators];
    double stepCos[maxOscillators], stepSin[maxOscillators];
    double amp[maxOscillators], ampFall[maxOscillators];
};

// N fixed at compile time so the oscillators stay in registers. With SSE2 two
// oscillators share a register; each lane does exactly the scalar operations,
// and the contributions are summed in partial order either way, so both paths
// give the same bits. An unused lane holds zeros and is never summed.
template <int N>
void modalBlock (ModalVoice& s, double* __restrict g, int len)
{
#if VELUNDE_SIMD128
    constexpr size_t P = (size_t) (N + 1) / 2;
    __m128d c[P], sn[P], sc[P], ss[P], a[P], af[P];
    for (size_t k = 0; k < P; ++k)
    {
        c[k] = _mm_loadu_pd (s.cosine + 2 * k);
        sn[k] = _mm_loadu_pd (s.sine + 2 * k);
        sc[k] = _mm_loadu_pd (s.stepCos + 2 * k);
        ss[k] = _mm_loadu_pd (s.stepSin + 2 * k);
        a[k] = _mm_loadu_pd (s.amp + 2 * k);
        af[k] = _mm_loadu_pd (s.ampFall + 2 * k);
    }

    for (int i = 0; i < len; ++i)
    {
        double part[2 * P];
        for (size_t k = 0; k < P; ++k)
        {
            const __m128d nc = _mm_sub_pd (_mm_mul_pd (c[k], sc[k]), _mm_mul_pd (sn[k], ss[k]));
            const __m128d ns = _mm_add_pd (_mm_mul_pd (sn[k], sc[k]), _mm_mul_pd (c[k], ss[k]));
            c[k] = nc;
            sn[k] = ns;
            _mm_storeu_pd (part + 2 * k, _mm_mul_pd (ns, a[k]));
            a[k] = _mm_mul_pd (a[k], af[k]);
        }
        double sum = part[0];
        for (size_t k = 1; k < (size_t) N; ++k)
            sum += part[k];
        g[i] = 0.45 * sum;
    }

    for (size_t k = 0; k < P; ++k)
    {
        _mm_storeu_pd (s.cosine + 2 * k, c[k]);
        _mm_storeu_pd (s.sine + 2 * k, sn[k]);
        _mm_storeu_pd (s.amp + 2 * k, a[k]);
    }
#else
    constexpr size_t n = (size_t) N;
    double c[n], sn[n], sc[n], ss[n], a[n], af[n];
    for (size_t k = 0; k < n; ++k)
    {
        c[k] = s.cosine[k];
        sn[k] = s.sine[k];
        sc[k] = s.stepCos[k];
        ss[k] = s.stepSin[k];
        a[k] = s.amp[k];
        af[k] = s.ampFall[k];
    }

    for (int i = 0; i < len; ++i)
    {
        double part[n];
        for (size_t k = 0; k < n; ++k)
        {
            const double nc = c[k] * sc[k] - sn[k] * ss[k];
            const double ns = sn[k] * sc[k] + c[k] * ss[k];
            c[k] = nc;
            sn[k] = ns;
            part[k] = ns * a[k];
            a[k] *= af[k];
        }
        double sum = part[0];
        for (size_t k = 1; k < n; ++k)
            sum += part[k];
        g[i] = 0.45 * sum;
    }

    for (size_t k = 0; k < n; ++k)
    {
        s.cosine[k] = c[k];
        s.sine[k] = sn[k];
        s.amp[k] = a[k];
    }
#endif
}

using ModalFn = void (*) (ModalVoice&, double*, int);

ModalFn modalFunction (int oscillators)
{
    switch (oscillators)
    {
        case 1: return modalBlock<1>;
        case 2: return modalBlock<2>;
        case 3: return modalBlock<3>;
        case 4: return modalBlock<4>;
        case 5: return modalBlock<5>;
        case 6: return modalBlock<6>;
        case 7: return modalBlock<7>;
        case 8: return modalBlock<8>;
        default: return nullptr;
    }
}

struct PluckVoice
{
    double* line;
    int mask, write, delayWhole;
    double delayFrac, loopGain, previous;
    const double* excite;
    int exciteCount;
};

// Delay-line string: read at (write - 1 - d) with linear interpolation between
// the samples at write - 1 - floor (d) and one further back, then write the
// averaged, damped value plus the excitation.
void pluckBlock (PluckVoice& s, double* __restrict g, int first, int len)
{
    double* __restrict line = s.line;
    const int mask = s.mask;
    const int back1 = 1 + s.delayWhole, back2 = 2 + s.delayWhole;
    const double frac = s.delayFrac, rho = s.loopGain;
    int w = s.write;
    double previous = s.previous;

    const int excited = std::max (0, std::min (len, s.exciteCount - first));

    auto tick = [&] (double v) noexcept
    {
        const double y1 = line[(w - back1) & mask];
        const double y2 = line[(w - back2) & mask];
        const double r = y1 + (y2 - y1) * frac;
        line[w] = (r + previous) * 0.5 * rho + v;
        previous = r;
        w = (w + 1) & mask;
        return 1.6 * r;
    };

    int i = 0;
    for (; i < excited; ++i)
        g[i] = tick (s.excite[first + i]);
    for (; i < len; ++i)
        g[i] = tick (0.0);

    s.write = w;
    s.previous = previous;
}

// out[i] = float (out[i] + gain * g[i]), the sum in double. The SSE2 path does
// the same per-lane operations (float to double is exact, one rounding back).
void accumulate (float* __restrict out, const double* __restrict g, double gain, int len)
{
    int i = 0;
#if VELUNDE_SIMD128
    const __m128d gv = _mm_set1_pd (gain);
    for (; i + 4 <= len; i += 4)
    {
        const __m128 o = _mm_loadu_ps (out + i);
        const __m128d lo = _mm_add_pd (_mm_cvtps_pd (o), _mm_mul_pd (gv, _mm_loadu_pd (g + i)));
        const __m128d hi = _mm_add_pd (_mm_cvtps_pd (_mm_movehl_ps (o, o)), _mm_mul_pd (gv, _mm_loadu_pd (g + i + 2)));
        _mm_storeu_ps (out + i, _mm_movelh_ps (_mm_cvtpd_ps (lo), _mm_cvtpd_ps (hi)));
    }
#endif
    for (; i < len; ++i)
        out[i] = (float) ((double) out[i] + gain * g[i]);
}

// A note being played: its synthesis state between blocks.
struct NoteVoice
{
    FmVoice fm;
    ModalVoice modal;
    ModalFn modalFn = nullptr;
    PluckVoice pluck;
};

void startNote (const NotePlan& p, const double* noise, double* line, NoteVoice& v)
{
    v.fm = { 0.0, p.modPhase, p.carrierStep, p.modStep, p.index, p.indexFall, 1.0, p.envFall };

    if (p.info.kind == builtinKindModal)
    {
        std::memcpy (v.modal.cosine, p.cosine, sizeof (v.modal.cosine));
        std::memcpy (v.modal.sine, p.sine, sizeof (v.modal.sine));
        std::memcpy (v.modal.stepCos, p.stepCos, sizeof (v.modal.stepCos));
        std::memcpy (v.modal.stepSin, p.stepSin, sizeof (v.modal.stepSin));
        std::memcpy (v.modal.amp, p.amp, sizeof (v.modal.amp));
        std::memcpy (v.modal.ampFall, p.ampFall, sizeof (v.modal.ampFall));
        v.modalFn = modalFunction (p.oscillators);
    }

    v.pluck = { line, p.lineLength - 1, 0, p.delayWhole, p.delayFrac, p.loopGain, 0.0,
                noise + p.exciteOffset, p.exciteCount };
}

void synthesise (const NotePlan& p, NoteVoice& v, int first, int len, double* __restrict g)
{
    switch (p.info.kind)
    {
        case builtinKindFm:    fmBlock (v.fm, g, len); break;
        case builtinKindModal: if (v.modalFn != nullptr) v.modalFn (v.modal, g, len); else std::fill (g, g + len, 0.0); break;
        case builtinKindPluck: pluckBlock (v.pluck, g, first, len); break;
        default:               std::fill (g, g + len, 0.0); break;
    }
}

// Adds the click, shapes samples [first, first + len) of a note with its
// attack and end fade, and sums them into the output.
void finishNote (const NotePlan& p, const double* noise, int first, int len,
                 float* left, float* right, double* __restrict g)
{
    const int n = p.info.length;

    // Click: only the first few hundred samples of a note.
    if (first < p.clickCount)
    {
        const double* clicks = noise + p.clickOffset;
        const int m = std::min (len, p.clickCount - first);
        for (int i = 0; i < m; ++i)
            g[i] += clicks[first + i];
    }

    // Attack ramp j / A, then the end fade (n - j) / F for j > n - F.
    if (first < p.attack)
    {
        const int m = std::min (len, p.attack - first);
        for (int i = 0; i < m; ++i)
            g[i] *= (double) (first + i) / (double) p.attack;
    }
    const int fadeFrom = n - p.fade + 1;
    if (first + len > fadeFrom)
    {
        for (int j = std::max (first, fadeFrom); j < first + len; ++j)
            g[j - first] *= (double) (n - j) / (double) p.fade;
    }

    const int at = p.info.start + first;
    accumulate (left + at, g, p.info.gainLeft, len);
    accumulate (right + at, g, p.info.gainRight, len);
}

// Plays all notes tile by tile, so the part of the output being summed stays
// in the cache. In each tile every sounding note first synthesises its block
// into its own slot (notes are independent, so FM notes covering the whole
// tile are computed two at a time); then the blocks are summed in render
// order. Every output sample thus receives its additions in the same order,
// with the same values, as if each note were played whole, one after another.
//
// Only samples [stretchBegin, stretchEnd) are summed: a note that began before the stretch is
// first played up to it unheard, which leaves it in the very state playing it whole would, so separate
// stretches of the output can be played at the same time and come out the same.
void playNotes (const std::vector<NotePlan>& plans, const std::vector<double>& noise,
                float* left, float* right, int stretchBegin, int stretchEnd)
{
    size_t lineTotal = 0;
    std::vector<size_t> lineAt (plans.size(), 0);
    for (size_t i = 0; i < plans.size(); ++i)
    {
        lineAt[i] = lineTotal;
        if (plans[i].info.kind == builtinKindPluck)
            lineTotal += (size_t) plans[i].lineLength;
    }
    std::vector<double> lines (lineTotal, 0.0);
    std::vector<NoteVoice> voices (plans.size());

    struct Block { size_t note; int first, len; };
    std::vector<Block> blocks;
    std::vector<double> slots ((size_t) tileSize);

    for (size_t i = 0; i < plans.size(); ++i)
    {
        const NotePlan& p = plans[i];
        if (p.info.start >= stretchBegin || p.info.start + p.info.length <= stretchBegin)
            continue;

        startNote (p, noise.data(), lines.data() + lineAt[i], voices[i]);
        for (int first = 0; first < stretchBegin - p.info.start; first += tileSize)
            synthesise (p, voices[i], first, std::min (tileSize, stretchBegin - p.info.start - first), slots.data());
    }

    for (int tile = stretchBegin; tile < stretchEnd; tile += tileSize)
    {
        const int tileEnd = std::min (tile + tileSize, stretchEnd);

        blocks.clear();
        for (size_t i = 0; i < plans.size(); ++i)
        {
            const NotePlan& p = plans[i];
            const int start = p.info.start, end = start + p.info.length;
            if (start >= tileEnd || end <= tile)
                continue;

            const int from = std::max (tile, start);
            if (from == start)
                startNote (p, noise.data(), lines.data() + lineAt[i], voices[i]);
            blocks.push_back ({ i, from - start, std::min (tileEnd, end) - from });
        }

        if (slots.size() < blocks.size() * (size_t) tileSize)
            slots.resize (blocks.size() * (size_t) tileSize);
        auto slot = [&] (size_t b) { return slots.data() + b * (size_t) tileSize; };

        const size_t none = blocks.size();
        size_t waiting = none; // an FM block over the whole tile without a partner yet
        for (size_t b = 0; b < blocks.size(); ++b)
        {
            const Block& k = blocks[b];
            NoteVoice& v = voices[k.note];
            if (plans[k.note].info.kind == builtinKindFm && k.len == tileSize)
            {
                if (waiting == none)
                {
                    waiting = b;
                }
                else
                {
                    fmPairBlock (voices[blocks[waiting].note].fm, v.fm, slot (waiting), slot (b), tileSize);
                    waiting = none;
                }
                continue;
            }
            synthesise (plans[k.note], v, k.first, k.len, slot (b));
        }
        if (waiting != none)
            fmBlock (voices[blocks[waiting].note].fm, slot (waiting), tileSize);

        for (size_t b = 0; b < blocks.size(); ++b)
            finishNote (plans[blocks[b].note], noise.data(), blocks[b].first, blocks[b].len,
                        left, right, slot (b));
    }
}

// Scales to an RMS of 0.12 (mean of both channels) unless that would take
// the peak above 0.9. Sums run sequentially in double.
void normalise (float* left, float* right)
{
    double peak = 0.0, sumL = 0.0, sumR = 0.0;
    for (int i = 0; i < builtinLength; ++i)
    {
        const double l = left[i], r = right[i];
        peak = std::max (peak, std::max (std::fabs (l), std::fabs (r)));
        sumL += l * l;
        sumR += r * r;
    }
    const double rms = 0.5 * (std::sqrt (sumL / builtinLength) + std::sqrt (sumR / builtinLength));

    if (peak > 0.000001 && rms > 0.0000001)
    {
        const double gain = std::min (0.12 / rms, 0.9 / peak);
        for (int i = 0; i < builtinLength; ++i)
        {
            left[i] = (float) ((double) left[i] * gain);
            right[i] = (float) ((double) right[i] * gain);
        }
    }
}

} // namespace

std::vector<BuiltinEvent> generateEvents (const BuiltinSet& set, BuiltinRandom& random)
{
    std::vector<BuiltinEvent> events;
    if (set.instruments.empty())
        return events;

    double t = 0.2 * random.uniform();

    double totalWeight = 0.0;
    for (const BuiltinInstrument& inst : set.instruments)
        totalWeight += (double) inst.weight;

    const double meanInterval = 3.0 / (double) set.density;
    const double irregularity = (double) set.irregularity;
    const int octaves = set.highOctave - set.lowOctave + 1;
    const int last = (int) set.instruments.size() - 1;

    while (t < eventSpan)
    {
        double r = random.uniform() * totalWeight;
        int chosen = last;
        for (int i = 0; i <= last; ++i)
        {
            r -= (double) set.instruments[(size_t) i].weight;
            if (r <= 0.0)
            {
                chosen = i;
                break;
            }
        }

        int octave = set.lowOctave;
        if (octaves > 0)
            octave = set.lowOctave + (int) (random.step() % (std::uint32_t) octaves);

        const double amplitude = 0.35 + 0.65 * random.uniform();
        const double pan = 0.5 + random.bipolar() * 0.5 * (double) set.spread;

        events.push_back ({ t, chosen, octave, amplitude, pan });

        const double d = meanInterval
                       * (1.0 - irregularity - irregularity * std::log (std::max (random.uniform(), 0.0001)));
        t += std::max (d, 0.02);
    }
    return events;
}

std::vector<BuiltinEvent> generateEvents (const BuiltinSet& set)
{
    BuiltinRandom random (set.seed);
    return generateEvents (set, random);
}

const BuiltinPass& builtinPass (int pass)
{
    return passes[std::min (std::max (pass, 0), builtinPassCount - 1)];
}

int builtinStartSample (double eventTime, int pass)
{
    const double t = std::fmod (builtinPass (pass).offsetSeconds + eventTime, eventSpan);
    return (int) (t * sampleRate);
}

std::vector<BuiltinNote> planBuiltinNotes (const BuiltinSet& set)
{
    // The caller may flush denormals (audio threads usually do) or round otherwise: the bits
    // must never depend on it.
    const ScopedFloatMode floatMode (FloatMode::current().plain());
    std::vector<NotePlan> plans;
    std::vector<double> noise;
    planNotes (set, plans, noise);

    std::vector<BuiltinNote> notes;
    notes.reserve (plans.size());
    for (const NotePlan& p : plans)
        notes.push_back (p.info);
    return notes;
}

void renderBuiltinSet (const BuiltinSet& set, float* left, float* right, int parts)
{
    // The caller may flush denormals (audio threads usually do) or round otherwise: the bits
    // must never depend on it.
    const ScopedFloatMode floatMode (FloatMode::current().plain());

    std::fill (left, left + builtinLength, 0.0f);
    std::fill (right, right + builtinLength, 0.0f);

    std::vector<NotePlan> plans;
    std::vector<double> noise;
    planNotes (set, plans, noise);

    // Stretches of whole tiles, each played on a thread of its own in the caller's mode.
    const auto callersMode = FloatMode::current();
    const int tiles = (builtinLength + tileSize - 1) / tileSize;
    const int count = std::max (1, std::min (parts, tiles));
    auto play = [&] (int part)
    {
        const ScopedFloatMode mode (callersMode);
        const int begin = tiles * part / count * tileSize;
        const int end = std::min (builtinLength, tiles * (part + 1) / count * tileSize);
        playNotes (plans, noise, left, right, begin, end);
    };
    std::vector<std::thread> helpers;
    for (int part = 1; part < count; ++part)
        helpers.emplace_back (play, part);
    play (0);
    for (auto& helper : helpers)
        helper.join();

    normalise (left, right);
}

int builtinRenderParts() noexcept
{
    // Past four stretches, the notes played unheard up to each one cost more than it saves.
    const int processors = (int) std::thread::hardware_concurrency();
    return std::max (1, std::min (4, processors / 2));
}

void renderBuiltin (int index, float* left, float* right)
{
    renderBuiltinSet (builtinSets()[(size_t) clampBuiltinIndex (index)], left, right, builtinRenderParts());
}

} // namespace velunde
