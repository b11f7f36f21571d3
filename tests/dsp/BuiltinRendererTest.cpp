// Built-in textures: the set table, the event generator, the note plan and
// the rendered audio (determinism, a straightforward reference render,
// normalisation, pitch content, index clamping).

#include "dsp/BuiltinRenderer.h"
#include "dsp/FloatMode.h"

// The reference render below rounds every product and sum on its own, as the engine does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>


namespace
{

using namespace velunde;

// Checks the engine's built-in textures against a second, independent implementation kept in this
// file. RefRandom feeds referenceEvents, which lists a set's notes, and referenceRender carries
// the same generator on through the notes and their samples, so a single draw too many or too few
// changes the rest of the render. The tests compare the engine's set table, event list and note
// plan with definitions or with this model, then compare whole buffers bit for bit. Engine renders
// that are just read come from the cache behind rendered(), while tests that vary the call fill
// buffers of their own.
constexpr double pi = 3.14159265358979323846;
constexpr double rate = 44100.0;

struct Stereo
{
    std::vector<float> left, right;
};

Stereo render (int index)
{
    Stereo s { std::vector<float> ((size_t) builtinLength), std::vector<float> ((size_t) builtinLength) };
    renderBuiltin (index, s.left.data(), s.right.data());
    return s;
}

// One render per set, shared by the tests that only read it.
const Stereo& rendered (int index)
{
    // Filled on first use, so the tests work in any order and when run singly. Entries are not
    // erased or replaced, so a returned reference stays valid while other sets are added.
    static std::map<int, std::unique_ptr<Stereo>> cache;
    auto& slot = cache[index];
    if (slot == nullptr)
        slot = std::make_unique<Stereo> (render (index));
    return *slot;
}

// Compares the representation rather than the values: 0.0 and -0.0 count as different, and two
// NaNs with the same bits count as equal. The size check comes first because memcmp reads a.size()
// floats from both vectors.
bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

// Returns the index of the first sample whose bits differ, or the shorter length when the common
// part is identical. The tests use it in failure messages, which are built only when the
// comparison has failed.
size_t firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
            return i;
    return std::min (a.size(), b.size());
}

// 64-bit FNV-1a over the raw bytes of the left channel, then the right, so exchanging the channels
// normally changes the hash. The xor must come before the multiplication; the other order is a
// different hash. The value depends on the machine's byte order, which does not matter while
// hashes are compared within one run.
std::uint64_t fnv1a (const Stereo& s)
{
    std::uint64_t h = 14695981039346656037ull;
    for (const std::vector<float>* channel : { &s.left, &s.right })
    {
        const auto* bytes = reinterpret_cast<const unsigned char*> (channel->data());
        for (size_t i = 0; i < channel->size() * sizeof (float); ++i)
        {
            h ^= bytes[i];
            h *= 1099511628211ull;
        }
    }
    return h;
}

// RMS over the half-open range from..to. The range must not be empty, because the sum is divided
// by its length.
double channelRms (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) (to - from));
}

double peakOf (const Stereo& s)
{
    double peak = 0.0;
    for (size_t i = 0; i < s.left.size(); ++i)
        peak = std::max ({ peak, std::fabs ((double) s.left[i]), std::fabs ((double) s.right[i]) });
    return peak;
}

// --------------------------------------------------------------- reference
// A deliberately plain render that walks the algorithm literally: one note
// after the other, one sample at a time, a kind switch per sample, the
// generator drawn inline. It uses the same numeric conventions as the engine
// (double per-sample math, wrapped FM phases, float output summed in double),
// so the optimised renderer must match it bit for bit.

struct RefRandom
{
    std::uint32_t x;
    // Xorshift maps state 0 to 0 and would stay there for good, so seed 0 is replaced by 1.
    explicit RefRandom (int seed) : x (seed == 0 ? 1u : (std::uint32_t) seed) {}
    std::uint32_t next()
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    }
    // Drops the low 8 bits and divides the remaining 24 by 2^24. The result is exact in a double
    // and lies in 0 up to, but not including, 1; the largest value is 1 - 2^-24.
    double u() { return (double) (next() >> 8) / 16777216.0; }
};

// Draws one number for the start time, then for each event: instrument, octave, amplitude, pan and
// the interval to the next event. This order is part of the result. The generator is passed by
// reference because the render goes on drawing from the state left here.
std::vector<BuiltinEvent> referenceEvents (const BuiltinSet& set, RefRandom& rng)
{
    std::vector<BuiltinEvent> events;
    double t = 0.2 * rng.u();
    double w = 0.0;
    for (const auto& inst : set.instruments)
        w += inst.weight;
    const double p = 3.0 / set.density;

    while (t < 20.0)
    {
        BuiltinEvent e {};
        e.time = t;
        // Picks by weight: r starts somewhere in 0..w and loses one weight after another until it
        // is used up. With weights 1, 0, 3 a draw of 0.5 gives r = 2, then 1, 1 and -2, which
        // selects index 2. The last instrument is preset in case rounding leaves r just above zero
        // after the loop.
        double r = rng.u() * w;
        e.instrument = (int) set.instruments.size() - 1;
        for (size_t i = 0; i < set.instruments.size(); ++i)
        {
            r -= set.instruments[i].weight;
            if (r <= 0.0)
            {
                e.instrument = (int) i;
                break;
            }
        }
        const int span = set.highOctave - set.lowOctave + 1;
        e.octave = set.lowOctave;
        if (span > 0)
        {
            // The octave comes from the raw state by modulo, not from u(), so it uses the low bits
            // too. The unsigned type keeps the remainder from going negative: octaves -1 to 1 give
            // span 3 and an offset of 0, 1 or 2. An empty span takes no draw.
            const std::uint32_t state = rng.next();
            e.octave = set.lowOctave + (int) (state % (std::uint32_t) span);
        }
        e.amplitude = 0.35 + 0.65 * rng.u();
        e.pan = 0.5 + (2.0 * rng.u() - 1.0) * 0.5 * set.spread;
        events.push_back (e);

        const double irr = set.irregularity;
        // Blends a fixed interval with an exponentially distributed one. Since -log(u) averages
        // about 1, the mean stays near p whatever the irregularity. With density 4 and
        // irregularity 0.8, p is 0.75 s and d runs from about 0.15 s to 5.7 s. The lower limit on
        // u keeps the logarithm finite when the draw is 0.
        const double d = p * (1.0 - irr - irr * std::log (std::max (rng.u(), 0.0001)));
        // The minimum step guarantees that the loop reaches 20 s even when the density makes d
        // tiny.
        t += std::max (d, 0.02);
    }
    return events;
}

Stereo referenceRender (const BuiltinSet& set)
{
    const int length = builtinLength;
    Stereo out { std::vector<float> ((size_t) length, 0.0f), std::vector<float> ((size_t) length, 0.0f) };

    // One entry more than the 4096 steps of a cycle, so interpolation can read entry i + 1 when i
    // is 4095.
    std::vector<double> table (4097);
    for (int i = 0; i <= 4096; ++i)
        table[(size_t) i] = std::sin (2.0 * pi * i / 4096.0);
    // Interpolated sine whose argument is in turns, not radians. Adding 4096 after the remainder
    // brings negative phases into the table as well, which the FM term needs because it can push
    // the phase below zero.
    auto S = [&] (double x)
    {
        const double y = x * 4096.0;
        const double fl = std::floor (y);
        const long i = (((long) fl % 4096) + 4096) % 4096;
        return table[(size_t) i] + (table[(size_t) i + 1] - table[(size_t) i]) * (y - fl);
    };
    // Keeps filter cutoffs between 1 Hz and 21609 Hz, which is 0.49 of the sample rate, so the
    // one-pole coefficients computed from them stay between 0 and 1.
    auto cutoff = [] (double hz) { return std::min (std::max (hz, 1.0), 21609.0); };

    RefRandom rng (set.seed);
    const auto events = referenceEvents (set, rng);

    const double cents[3] = { 0.0, 4.0, -4.0 };
    const double offsets[3] = { 0.0, 7.0366664, 14.043333 };
    const double gains[3] = { 1.0, 0.8, 0.8 };

    // The passes replay the same event list with a different detune, time shift and gain. The
    // loops must nest this way round: each note takes its draws in turn from the one generator,
    // and each addition to the output rounds to float, so another order gives other bits.
    for (int pass = 0; pass < 3; ++pass)
    {
        for (const BuiltinEvent& ev : events)
        {
            const BuiltinInstrument& I = set.instruments[(size_t) ev.instrument];
            // The shifted time wraps at 20 s, while a note may ring on to the end of the longer
            // buffer. In the second pass an event at 15 s lands at 22.0366664 - 20 = 2.0366664 s,
            // which truncates to sample 89816.
            const int s0 = (int) (std::fmod (offsets[pass] + ev.time, 20.0) * 44100.0);
            const double f = 261.63 * std::pow (2.0, ev.octave + cents[pass] / 1200.0);
            // D is the decay time in seconds: higher notes are shorter, each octave up multiplying
            // it by 2^-0.35, about 0.78, and the draw varies it by up to 20 percent either way.
            // The draw comes before the length check, so a skipped note still uses one number.
            const double D = std::pow (f / 261.63, -0.35) * (0.8 + 0.4 * rng.u()) * I.decay;
            const double wanted = (1.05 * D + 0.05) * 44100.0;
            // Cuts the note at the end of the buffer, which keeps s0 + j in range below. For D = 3
            // the wanted length is 3.2 s, or 141120 samples.
            const int n = (int) std::min (std::trunc (wanted), (double) (length - s0));
            if (n <= 16)
                continue;

            const double a = gains[pass] * ev.amplitude;
            // The second pass mirrors the stereo position. The cosine and sine gains keep the
            // total power at a * a for any pan: 0 is fully left, and 0.5 gives both sides about
            // 0.707 a.
            const double pan = pass == 1 ? 1.0 - ev.pan : ev.pan;
            const double phi = pan * pi / 2.0;
            const double gL = std::cos (phi) * a, gR = std::sin (phi) * a;
            // The envelope falls by exp(-6.9), about 0.001 or 60 dB, over D seconds.
            const double k = std::exp (-6.9 / (D * 44100.0));
            const int A = std::max (1, (int) (I.attackMs * 0.001 * 44100.0));
            // The fade-out takes 264 samples, about 6 ms, or half of a shorter note. Notes of 16
            // samples or fewer were skipped above, so F is at least 8 and the division by it is
            // valid.
            const int F = std::min (n / 2, 264);

            double h = I.click;
            const double cc = 1.0 - std::exp (-2.0 * pi * cutoff (I.brightness * 9000.0 + 500.0) / 44100.0);
            const double hFall = std::exp (-250.0 / 44100.0);
            double z = 0.0;

            // The modulator phase is drawn for every kind of note, even though just the FM branch
            // reads it. Moving the draw into that branch would shift the random numbers of the
            // modal and plucked notes.
            double carrier = 0.0, modulator = rng.u();
            double e = (I.brightness + 0.5) * I.fmIndex;
            const double eFall = std::exp (-1.0 / (0.25 * D * 44100.0));
            double env = 1.0;
            double carrierStep = f / 44100.0, modStep = I.fmRatio * f / 44100.0;
            // Only the fractional part of a step matters to a phase in turns. With both phase and
            // step below 1 their sum is below 2, so the single subtraction in the sample loop is
            // enough to wrap it.
            carrierStep -= std::floor (carrierStep);
            modStep -= std::floor (modStep);

            struct Osc { double c, s, dc, ds, amp, fall; };
            std::vector<Osc> oscs;
            std::vector<double> line;
            int mask = 0, w = 0, X = 0, di = 0;
            double df = 0.0, rho = 0.0, ce = 0.0, v = 0.0, previous = 0.0;

            if (I.kind == 2)
            {
                // The limit of 8 counts oscillators that were kept, not partials that were looked
                // at.
                for (size_t pi_ = 0; pi_ < I.partials.size() && oscs.size() < 8; ++pi_)
                {
                    const Partial& part = I.partials[pi_];
                    // Detunes each partial by up to 0.2 percent, about 3.5 cents. This draw
                    // precedes the frequency limit and the phase draw follows it, so a dropped
                    // partial uses one random number and a kept one uses two.
                    const double fp = (1.0 + (2.0 * rng.u() - 1.0) * 0.002) * part.ratio * f;
                    if (fp >= 19845.0)
                        continue;
                    const double phase = 2.0 * pi * rng.u();
                    const double step = 2.0 * pi * fp / 44100.0;
                    oscs.push_back ({ std::cos (phase), std::sin (phase), std::cos (step), std::sin (step),
                                      part.amplitude * (pi_ == 0 ? 1.0 : 0.3 + 0.99999994 * I.brightness),
                                      std::exp (-6.9 / (D * part.decayScale * 44100.0)) });
                }
            }
            else if (I.kind == 0)
            {
                // X is the whole number of samples in one period and sets how long the noise burst
                // lasts. The line is the next power of two that holds X + 12, so that indices wrap
                // with a mask. At 261.63 Hz the period is 168.56 samples, X is 168 and the line
                // has 256 entries.
                X = (int) (44100.0 / f);
                int size = 1;
                while (size < 12 + X)
                    size *= 2;
                line.assign ((size_t) size, 0.0);
                mask = size - 1;
                // The loop adds 1.5 samples of its own: one because reading starts at w - 1, and a
                // half from averaging two successive reads. Taking them off here makes the total
                // delay one period. At 261.63 Hz d is 167.06, split into di = 167 and a fraction
                // of about 0.06 for the interpolation.
                double d = 44100.0 / f - 1.5;
                d = d < 2.0 ? 2.0 : std::min (d, (double) (size - 4));
                di = (int) std::floor (d);
                df = d - di;
                // The loss per trip round the line, chosen so that the D * f trips made in D
                // seconds multiply to 0.001. For D = 2.5 at 261.63 Hz that is about 654 trips and
                // a factor near 0.9895. The pluck's decay comes from this factor; env is not
                // applied to it.
                rho = std::pow (0.001, 1.0 / std::max (D * f, 0.05));
                ce = 1.0 - std::exp (-2.0 * pi * cutoff ((double) I.brightness * I.brightness * 14000.0 + 300.0) / 44100.0);
            }

            for (int j = 0; j < n; ++j)
            {
                double g = 0.0;
                switch (I.kind)
                {
                    case 1:
                    {
                        carrier += carrierStep;
                        if (carrier >= 1.0)
                            carrier -= 1.0;
                        modulator += modStep;
                        if (modulator >= 1.0)
                            modulator -= 1.0;
                        const double m = S (modulator);
                        const double p = m * e * 0.159 + carrier;
                        g = S (p) * env * 0.5;
                        env *= k;
                        e *= eFall;
                        break;
                    }
                    case 2:
                    {
                        double sum = 0.0;
                        for (size_t o = 0; o < oscs.size(); ++o)
                        {
                            Osc& q = oscs[o];
                            // Rotates the point (c, s) by one step, which replaces a sine call per
                            // sample. Both new coordinates need the old pair, so neither may be
                            // stored before both are computed.
                            const double nc = q.c * q.dc - q.s * q.ds;
                            const double ns = q.s * q.dc + q.c * q.ds;
                            q.c = nc;
                            q.s = ns;
                            // Starts from the first product instead of adding it to 0.0, which
                            // would turn a negative zero into a positive one. Without oscillators
                            // the sum stays 0.
                            sum = o == 0 ? ns * q.amp : sum + ns * q.amp;
                            q.amp *= q.fall;
                        }
                        g = 0.45 * sum;
                        break;
                    }
                    case 0:
                    {
                        if (X > 0)
                        {
                            // Low-passed noise excites the line for its first X samples, with one
                            // draw each. Afterwards v is set to exactly zero rather than left to
                            // decay, so the string rings on its own feedback.
                            v = v + ((2.0 * rng.u() - 1.0) - v) * ce;
                            --X;
                        }
                        else
                        {
                            v = 0.0;
                        }
                        // The read comes before the write to line[w]. The line starts out silent,
                        // so the note is heard only once the burst has travelled through it,
                        // roughly one period after the start.
                        const double y1 = line[(size_t) ((w - 1 - di) & mask)];
                        const double y2 = line[(size_t) ((w - 2 - di) & mask)];
                        const double r = y1 + (y2 - y1) * df;
                        line[(size_t) w] = (r + previous) * 0.5 * rho + v;
                        previous = r;
                        w = (w + 1) & mask;
                        g = 1.6 * r;
                        break;
                    }
                    default: break;
                }

                // The click draws noise only while its level is above 0.0001, and it draws after
                // the pluck burst of the same sample. From a level of 0.05 it falls below that
                // after about 1100 samples; an instrument with click 0 takes no draws here.
                if (h > 0.0001)
                {
                    z = z + ((2.0 * rng.u() - 1.0) - z) * cc;
                    g += z * h;
                    h *= hFall;
                }
                // The first sample of a note is therefore always zero, even when A is 1. The fade
                // below ends at 1 / F rather than at zero.
                if (j < A)
                    g *= (double) j / (double) A;
                if (j > n - F)
                    g *= (double) (n - j) / (double) F;

                float& l = out.left[(size_t) (s0 + j)];
                float& r = out.right[(size_t) (s0 + j)];
                // Adds in double but stores as float after each note. The rounding therefore
                // depends on the order in which overlapping notes are added.
                l = (float) ((double) l + gL * g);
                r = (float) ((double) r + gR * g);
            }
        }
    }

    double peak = 0.0, sl = 0.0, sr = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const double l = out.left[(size_t) i], r = out.right[(size_t) i];
        peak = std::max (peak, std::max (std::fabs (l), std::fabs (r)));
        sl += l * l;
        sr += r * r;
    }
    const double rms = 0.5 * (std::sqrt (sl / length) + std::sqrt (sr / length));
    if (peak > 0.000001 && rms > 0.0000001)
    {
        // The smaller gain wins, so the level target gives way to the peak limit. With rms 0.06
        // and peak 0.5 the candidates are 2.0 and 1.8; 1.8 brings the peak to 0.9 and leaves the
        // rms at 0.108. The condition above avoids dividing by zero for a silent render.
        const double gain = std::min (0.12 / rms, 0.9 / peak);
        for (int i = 0; i < length; ++i)
        {
            out.left[(size_t) i] = (float) (out.left[(size_t) i] * gain);
            out.right[(size_t) i] = (float) (out.right[(size_t) i] * gain);
        }
    }
    return out;
}

// Power of the mono mix at one frequency, summed over Hann-windowed frames.
double tonePower (const Stereo& s, double hz, int frame)
{
    // Goertzel recursion: a two-term filter tuned to hz, whose last two states give the squared
    // magnitude at the end of each frame. Adding powers makes the phase between frames irrelevant.
    // A remainder shorter than a frame is ignored, and the result is not scaled, so it is useful
    // only in ratios taken with the same frame size.
    const double w = 2.0 * pi * hz / rate;
    const double coeff = 2.0 * std::cos (w);
    double total = 0.0;
    for (size_t start = 0; start + (size_t) frame <= s.left.size(); start += (size_t) frame)
    {
        double s1 = 0.0, s2 = 0.0;
        for (int i = 0; i < frame; ++i)
        {
            const double window = 0.5 - 0.5 * std::cos (2.0 * pi * i / (frame - 1));
            const double x = ((double) s.left[start + (size_t) i] + s.right[start + (size_t) i]) * window;
            const double s0 = x + coeff * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        total += s1 * s1 + s2 * s2 - coeff * s1 * s2;
    }
    return total;
}

double centsAbove (double hz, double cents) { return hz * std::pow (2.0, cents / 1200.0); }

} // namespace

// ------------------------------------------------------------------- table

TEST (BuiltinSets, TableHoldsTheEightSetsInIndexOrder)
{
    struct Row { const char* name; const char* category; size_t instruments; float density, irregularity;
                 int low, high; float spread; int seed; };
    // The order is a contract: the index selects the set for rendering and for its name, and later
    // tests address sets by number. Each seed is 4097 times the index plus one.
    const Row rows[] = {
        { "Glass Drops", "Glass", 1, 4.0f, 0.8f, 0, 2, 0.9f, 4097 },
        { "Kalimba Rain", "Kalimba", 1, 5.0f, 0.75f, -1, 1, 0.8f, 8194 },
        { "Soft Plucks", "Pluck", 1, 4.5f, 0.7f, -1, 1, 0.8f, 12291 },
        { "Bright Bells", "Bell", 1, 3.0f, 0.85f, 0, 2, 0.9f, 16388 },
        { "Wood Taps", "Wood", 1, 8.0f, 0.9f, -1, 1, 0.7f, 20485 },
        { "Music Box", "Music box", 1, 4.0f, 0.6f, 1, 2, 0.8f, 24582 },
        { "Deep Chimes", "Chime", 1, 1.6f, 0.9f, -2, 0, 0.9f, 28679 },
        { "Prism", "Mixed", 4, 6.0f, 0.85f, -1, 2, 1.0f, 32776 },
    };

    const auto& sets = builtinSets();
    ASSERT_EQ (sets.size(), (size_t) builtinCount);
    EXPECT_EQ (&sets, &builtinSets()); // built once

    for (int i = 0; i < builtinCount; ++i)
    {
        SCOPED_TRACE (i);
        const Row& row = rows[i];
        const BuiltinSet& s = sets[(size_t) i];
        EXPECT_STREQ (s.name, row.name);
        EXPECT_STREQ (s.category, row.category);
        EXPECT_EQ (s.instruments.size(), row.instruments);
        EXPECT_EQ (s.density, row.density);
        EXPECT_EQ (s.irregularity, row.irregularity);
        EXPECT_EQ (s.lowOctave, row.low);
        EXPECT_EQ (s.highOctave, row.high);
        EXPECT_EQ (s.spread, row.spread);
        EXPECT_EQ (s.seed, row.seed);
    }
}

TEST (BuiltinSets, InstrumentsMatchTheirDefinitions)
{
    struct Row { int set, instrument, kind; float weight, decay, brightness, fmRatio, fmIndex, attackMs, click;
                 std::vector<Partial> partials; };
    const std::vector<Partial> glass { { 1, 1, 1 }, { 2.32f, 0.5f, 0.5f }, { 4.25f, 0.3f, 0.3f }, { 6.63f, 0.15f, 0.2f } };
    const std::vector<Partial> kalimba { { 1, 1, 1 }, { 5.4f, 0.25f, 0.18f }, { 12.0f, 0.08f, 0.08f } };
    // Eleven rows cover every instrument: one in each of the first seven sets and four in the
    // last. The last set reuses the partial lists of sets 0 and 1, but its plucked instrument has
    // a weight and brightness of its own. Values are compared exactly, as both sides are float.
    const Row rows[] = {
        { 0, 0, 2, 1.0f, 3.0f, 0.8f, 0, 0, 0.6f, 0.05f, glass },
        { 1, 0, 2, 1.0f, 1.8f, 0.5f, 0, 0, 2.0f, 0.15f, kalimba },
        { 2, 0, 0, 1.0f, 2.5f, 0.35f, 0, 0, 0, 0, {} },
        { 3, 0, 1, 1.0f, 5.0f, 0.7f, 3.51f, 2.5f, 1.0f, 0, {} },
        { 4, 0, 2, 1.0f, 0.5f, 0.4f, 0, 0, 0.5f, 0.3f, { { 1, 1, 1 }, { 3.93f, 0.35f, 0.3f }, { 9.2f, 0.12f, 0.15f } } },
        { 5, 0, 2, 1.0f, 2.2f, 0.6f, 0, 0, 0.5f, 0.04f, { { 1, 1, 1 }, { 2.0f, 0.3f, 0.6f }, { 3.0f, 0.12f, 0.4f }, { 5.2f, 0.08f, 0.3f } } },
        { 6, 0, 1, 1.0f, 8.0f, 0.4f, 1.4f, 1.8f, 3.0f, 0, {} },
        { 7, 0, 2, 1.0f, 3.0f, 0.8f, 0, 0, 0.6f, 0.05f, glass },
        { 7, 1, 0, 1.2f, 2.5f, 0.55f, 0, 0, 0, 0, {} },
        { 7, 2, 1, 0.6f, 3.5f, 0.7f, 3.51f, 2.5f, 1.0f, 0, {} },
        { 7, 3, 2, 1.0f, 1.8f, 0.5f, 0, 0, 2.0f, 0.15f, kalimba },
    };

    for (const Row& row : rows)
    {
        SCOPED_TRACE (std::to_string (row.set) + "/" + std::to_string (row.instrument));
        const BuiltinInstrument& I = builtinSets()[(size_t) row.set].instruments[(size_t) row.instrument];
        EXPECT_EQ (I.kind, row.kind);
        EXPECT_EQ (I.weight, row.weight);
        EXPECT_EQ (I.decay, row.decay);
        EXPECT_EQ (I.brightness, row.brightness);
        EXPECT_EQ (I.fmRatio, row.fmRatio);
        EXPECT_EQ (I.fmIndex, row.fmIndex);
        EXPECT_EQ (I.attackMs, row.attackMs);
        EXPECT_EQ (I.click, row.click);
        ASSERT_EQ (I.partials.size(), row.partials.size());
        for (size_t p = 0; p < row.partials.size(); ++p)
        {
            EXPECT_EQ (I.partials[p].ratio, row.partials[p].ratio);
            EXPECT_EQ (I.partials[p].amplitude, row.partials[p].amplitude);
            EXPECT_EQ (I.partials[p].decayScale, row.partials[p].decayScale);
        }
    }
}

TEST (BuiltinSets, NamesClampTheIndex)
{
    EXPECT_STREQ (builtinName (0), "Glass Drops");
    EXPECT_STREQ (builtinName (5), "Music Box");
    EXPECT_STREQ (builtinName (-3), "Glass Drops");
    EXPECT_STREQ (builtinName (99), "Prism");
    EXPECT_EQ (clampBuiltinIndex (-1), 0);
    EXPECT_EQ (clampBuiltinIndex (8), 7);
    EXPECT_EQ (builtinLength, 24 * builtinRate);
}

// --------------------------------------------------------------- generator

TEST (BuiltinRandomTest, IsMarsagliaXorshift32)
{
    BuiltinRandom r (1);
    // By hand: 1 becomes 8193 after the left shift by 13, the right shift by 17 adds nothing, and
    // 8193 xor 262176 is 270369.
    EXPECT_EQ (r.step(), 270369u); // first output of xorshift32 (13, 17, 5) from state 1

    BuiltinRandom zero (0), one (1);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (zero.step(), one.step()) << "seed 0 must behave as seed 1";

    // Two generators with the same seed run side by side, which also shows that uniform() advances
    // the state by exactly one step.
    BuiltinRandom a (4097), b (4097);
    for (int i = 0; i < 1000; ++i)
    {
        const std::uint32_t x = a.step();
        const double u = b.uniform();
        ASSERT_EQ (u, (double) (x >> 8) / 16777216.0);
        ASSERT_GE (u, 0.0);
        ASSERT_LT (u, 1.0);
    }
}

TEST (BuiltinEvents, FollowTheDrawOrderOfEverySet)
{
    for (int i = 0; i < builtinCount; ++i)
    {
        SCOPED_TRACE (builtinName (i));
        const BuiltinSet& set = builtinSets()[(size_t) i];
        RefRandom ref (set.seed);
        const auto expected = referenceEvents (set, ref);
        // The generator is handed in rather than made inside generateEvents, so that its state can
        // be compared at the end. Equal events alone would not reveal an extra draw after the last
        // one.
        BuiltinRandom random (set.seed);
        const auto events = generateEvents (set, random);

        ASSERT_EQ (events.size(), expected.size());
        for (size_t e = 0; e < events.size(); ++e)
        {
            EXPECT_EQ (events[e].time, expected[e].time) << e;
            EXPECT_EQ (events[e].instrument, expected[e].instrument) << e;
            EXPECT_EQ (events[e].octave, expected[e].octave) << e;
            EXPECT_EQ (events[e].amplitude, expected[e].amplitude) << e;
            EXPECT_EQ (events[e].pan, expected[e].pan) << e;
        }
        EXPECT_EQ (random.state(), ref.x) << "the generator must continue where the events left it";
    }
}

TEST (BuiltinEvents, StayInsideTheirRanges)
{
    for (int i = 0; i < builtinCount; ++i)
    {
        SCOPED_TRACE (builtinName (i));
        const BuiltinSet& set = builtinSets()[(size_t) i];
        const auto events = generateEvents (set);
        ASSERT_FALSE (events.empty());

        EXPECT_GE (events.front().time, 0.0);
        EXPECT_LT (events.front().time, 0.2);
        for (size_t e = 0; e < events.size(); ++e)
        {
            const BuiltinEvent& ev = events[e];
            EXPECT_LT (ev.time, 20.0);
            if (e > 0)
            {
                // Times are running sums, so the difference of two of them can fall short of 0.02
                // by a rounding error.
                EXPECT_GE (ev.time - events[e - 1].time, 0.02 - 1e-12);
            }
            EXPECT_GE (ev.octave, set.lowOctave);
            EXPECT_LE (ev.octave, set.highOctave);
            EXPECT_GE (ev.instrument, 0);
            EXPECT_LT (ev.instrument, (int) set.instruments.size());
            EXPECT_GE (ev.amplitude, 0.35);
            EXPECT_LT (ev.amplitude, 1.0);
            EXPECT_GE (ev.pan, 0.5 - 0.5 * set.spread - 1e-12);
            EXPECT_LE (ev.pan, 0.5 + 0.5 * set.spread + 1e-12);
        }

        // The mean interval is 3 / density; over 20 s that gives about
        // 20 * density / 3 events (a loose bound: the sets are short).
        const double expected = 20.0 * set.density / 3.0;
        EXPECT_GT ((double) events.size(), 0.5 * expected);
        EXPECT_LT ((double) events.size(), 1.6 * expected);
    }
}

namespace
{
BuiltinInstrument testInstrument (float weight)
{
    // The empty list is the partials, and the last value is the click.
    return { builtinKindFm, weight, 1.0f, 0.5f, 1.0f, 1.0f, {}, 1.0f, 0.0f };
}
} // namespace

TEST (BuiltinEvents, ChooseInstrumentsByWeightAndOctavesUniformly)
{
    // 20 s at 0.02 s intervals or more: about a thousand events.
    BuiltinSet set { "test", "test", { testInstrument (1.0f), testInstrument (0.0f), testInstrument (3.0f) },
                     3000.0f, 0.5f, -2, 1, 1.0f, 777 };
    // At density 3000 the longest possible raw interval is about 0.005 s, so each gap is raised to
    // 0.02 s. That gives around a thousand events, enough for the shares to settle near 3 / 4 per
    // weight and 1 / 4 per octave. The seed is fixed, so the counts do not vary between runs.
    const auto events = generateEvents (set);
    ASSERT_GT (events.size(), 700u);

    int chosen[3] = { 0, 0, 0 };
    std::map<int, int> octaves;
    for (const auto& e : events)
    {
        ++chosen[e.instrument];
        ++octaves[e.octave];
    }
    EXPECT_EQ (chosen[1], 0) << "an instrument of weight 0 is never chosen";
    const double share = (double) chosen[2] / (double) events.size();
    EXPECT_NEAR (share, 0.75, 0.05);

    ASSERT_EQ (octaves.size(), 4u);
    EXPECT_EQ (octaves.begin()->first, -2);
    EXPECT_EQ (octaves.rbegin()->first, 1);
    for (const auto& [octave, count] : octaves)
        EXPECT_NEAR ((double) count / (double) events.size(), 0.25, 0.06) << octave;
}

TEST (BuiltinEvents, IntervalsBlendFixedAndRandomAndNeverFallBelowTwentyMs)
{
    struct Case { float density, irregularity; };
    // The mean gaps are 0.1, 0.1, 0.02 and 0.003 s. The first case is purely regular, the second
    // purely random, and the last two reach the lower limit. In the last one even the longest raw
    // gap, about 0.0104 s, is below it.
    const Case cases[] = { { 30.0f, 0.0f }, { 30.0f, 1.0f }, { 150.0f, 1.0f }, { 1000.0f, 0.3f } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.density) + " " + std::to_string (c.irregularity));
        BuiltinSet set { "test", "test", { testInstrument (1.0f) }, c.density, c.irregularity, 0, 0, 0.5f, 99 };
        const auto events = generateEvents (set);
        ASSERT_GT (events.size(), 10u);

        const double mean = 3.0 / c.density;
        double smallest = 1e9, largest = 0.0;
        for (size_t e = 1; e < events.size(); ++e)
        {
            const double d = events[e].time - events[e - 1].time;
            smallest = std::min (smallest, d);
            largest = std::max (largest, d);
        }
        EXPECT_GE (smallest, 0.02 - 1e-12);
        if (c.irregularity == 0.0f)
        {
            // A fixed interval: every gap is 3 / density.
            EXPECT_NEAR (smallest, mean, 1e-9);
            EXPECT_NEAR (largest, mean, 1e-9);
        }
        else if (mean <= 0.02)
        {
            // Shorter than the limit: the raw interval is clamped or spread above it.
            EXPECT_NEAR (smallest, 0.02, 1e-9);
        }
        else
        {
            EXPECT_LT (smallest, 0.5 * mean);
            EXPECT_GT (largest, 1.5 * mean);
        }
    }
}

// ------------------------------------------------------------------- notes

TEST (BuiltinNotes, PassesDetuneShiftWrapAndMirror)
{
    for (int i = 0; i < builtinCount; ++i)
    {
        SCOPED_TRACE (builtinName (i));
        const BuiltinSet& set = builtinSets()[(size_t) i];
        const auto events = generateEvents (set);
        const auto notes = planBuiltinNotes (set);
        // This count must hold before the loop, which recovers pass and event from the position in
        // the list. One skipped note would shift all later positions.
        ASSERT_EQ (notes.size(), 3 * events.size()) << "no note is short enough to be skipped";

        int wrapped = 0;
        for (size_t k = 0; k < notes.size(); ++k)
        {
            const BuiltinNote& n = notes[k];
            const int pass = (int) (k / events.size());
            ASSERT_EQ (n.pass, pass);
            ASSERT_EQ (n.event, (int) (k % events.size()));
            const BuiltinEvent& ev = events[(size_t) n.event];
            const BuiltinInstrument& I = set.instruments[(size_t) ev.instrument];
            EXPECT_EQ (n.kind, I.kind);

            const double offset = pass == 0 ? 0.0 : (pass == 1 ? 7.0366664 : 14.043333);
            EXPECT_EQ (n.start, (int) (std::fmod (offset + ev.time, 20.0) * rate));
            EXPECT_EQ (n.start, builtinStartSample (ev.time, pass));
            EXPECT_GE (n.start, 0);
            EXPECT_LT (n.start, 20 * builtinRate);
            if (pass > 0 && ev.time + offset >= 20.0)
            {
                ++wrapped;
                // An event starts before 20 s, so after wrapping its note must start before the
                // offset of its own pass.
                EXPECT_LT (n.start, (int) (offset * rate) + 1);
            }

            const double cents = pass == 0 ? 0.0 : (pass == 1 ? 4.0 : -4.0);
            EXPECT_NEAR (n.frequency, 261.63 * std::pow (2.0, ev.octave + cents / 1200.0), 1e-9);

            // D = (f / 261.63)^-0.35 * (0.8 .. 1.2) * decay
            const double base = std::pow (n.frequency / 261.63, -0.35) * I.decay;
            EXPECT_GE (n.decay, 0.8 * base - 1e-12);
            EXPECT_LT (n.decay, 1.2 * base);
            const int wanted = (int) ((1.05 * n.decay + 0.05) * rate);
            EXPECT_EQ (n.length, std::min (wanted, builtinLength - n.start));
            EXPECT_LE (n.start + n.length, builtinLength);

            const double gain = (pass == 0 ? 1.0 : 0.8) * ev.amplitude;
            const double pan = pass == 1 ? 1.0 - ev.pan : ev.pan;
            EXPECT_NEAR (n.gainLeft, std::cos (pan * pi / 2) * gain, 1e-12);
            EXPECT_NEAR (n.gainRight, std::sin (pan * pi / 2) * gain, 1e-12);
            EXPECT_NEAR (n.gainLeft * n.gainLeft + n.gainRight * n.gainRight, gain * gain, 1e-12);

            if (I.kind == builtinKindModal)
            {
                // The highest case is the partial of ratio 12 in the last set at octave 2, near
                // 12560 Hz, so a detune of a few cents cannot bring one to the limit.
                EXPECT_EQ (n.oscillators, (int) I.partials.size()) << "all partials are below 19845 Hz";
            }
            if (HasFailure())
                return; // one broken note tells enough
        }
        EXPECT_GT (wrapped, 0) << "late events must wrap to the start in passes 2 and 3";
    }
}

TEST (BuiltinNotes, PartialsAtOrAboveTheLimitAreDroppedWithoutAPhaseDraw)
{
    // Octave 4 of C is 4186 Hz: ratio 4 (16744 Hz) stays, ratio 5 (20930 Hz) goes.
    BuiltinInstrument inst { builtinKindModal, 1.0f, 1.0f, 0.5f, 0, 0,
                             { { 1, 1, 1 }, { 5.0f, 0.5f, 1 }, { 4.0f, 0.5f, 1 }, { 6.0f, 0.5f, 1 } }, 1.0f, 0.0f };
    // The dropped ratio 5 stands before the kept ratio 4, so a planner that stopped at the first
    // partial over the limit would fail here. Detune moves the frequencies by well under 1
    // percent, too little to change which ones are dropped.
    BuiltinSet set { "test", "test", { inst }, 3.0f, 0.5f, 4, 4, 0.5f, 4242 };
    const auto notes = planBuiltinNotes (set);
    ASSERT_FALSE (notes.empty());
    for (const auto& n : notes)
        EXPECT_EQ (n.oscillators, 2);

    // The draw count shows in the next note's decay draw: rebuild the sequence.
    BuiltinRandom random (set.seed);
    const auto events = generateEvents (set, random);
    // A note of this instrument uses eight draws: decay, modulator phase, then 2, 1, 2 and 1 for
    // the four partials. Its click is 0 and it has no noise burst, so no draws per sample come
    // between the first note and the next.
    const double firstDecayDraw = random.uniform();
    EXPECT_NEAR (notes[0].decay, std::pow (16.0, -0.35) * (0.8 + 0.4 * firstDecayDraw), 1e-12);
    random.uniform(); // modulator phase
    random.uniform(); // partial 1 detune
    random.uniform(); // partial 1 phase
    random.uniform(); // partial 2 detune (dropped: no phase)
    random.uniform(); // partial 3 detune
    random.uniform(); // partial 3 phase
    random.uniform(); // partial 4 detune (dropped)
    ASSERT_GT (notes.size(), 1u);
    EXPECT_NEAR (notes[1].decay, std::pow (16.0, -0.35) * (0.8 + 0.4 * random.uniform()), 1e-12);
}

// ------------------------------------------------------------------- audio

TEST (BuiltinRender, IsBitIdenticalAcrossRenders)
{
    for (int i = 0; i < builtinCount; ++i)
    {
        SCOPED_TRACE (builtinName (i));
        const Stereo again = render (i);
        const Stereo& first = rendered (i);
        EXPECT_TRUE (sameBits (first.left, again.left)) << "left differs at " << firstDifference (first.left, again.left);
        EXPECT_TRUE (sameBits (first.right, again.right)) << "right differs at " << firstDifference (first.right, again.right);
        EXPECT_EQ (fnv1a (first), fnv1a (again));
    }
}

TEST (BuiltinRender, FingerprintsDifferBetweenSets)
{
    std::vector<std::uint64_t> hashes;
    for (int i = 0; i < builtinCount; ++i)
        hashes.push_back (fnv1a (rendered (i)));
    // std::unique removes only neighbouring duplicates, so equal hashes have to be brought
    // together first.
    std::sort (hashes.begin(), hashes.end());
    EXPECT_EQ (std::unique (hashes.begin(), hashes.end()), hashes.end());
}

TEST (BuiltinRender, MatchesAPlainSampleBySampleRender)
{
    for (int i = 0; i < builtinCount; ++i)
    {
        SCOPED_TRACE (builtinName (i));
        // Both renders start from the engine's own set table, so wrong table values would pass
        // here; the table tests above cover those. Equal bits require the same draws, the same
        // order of notes and the same rounding at each step.
        const Stereo expected = referenceRender (builtinSets()[(size_t) i]);
        const Stereo& actual = rendered (i);
        EXPECT_TRUE (sameBits (actual.left, expected.left)) << "left differs at " << firstDifference (actual.left, expected.left);
        EXPECT_TRUE (sameBits (actual.right, expected.right)) << "right differs at " << firstDifference (actual.right, expected.right);
    }
}

// Stretches played at the same time must meet without a seam: a note sounding across a border
// goes on in the later stretch exactly as it would have. Five parts are more than any machine
// renders in (builtinRenderParts), so the borders differ from those of the shared render.
TEST (BuiltinRender, ComesOutTheSameInAnyNumberOfParts)
{
    ASSERT_LT (builtinRenderParts(), 5);
    for (int i = 0; i < builtinCount; ++i)
    {
        SCOPED_TRACE (builtinName (i));
        Stereo s { std::vector<float> ((size_t) builtinLength), std::vector<float> ((size_t) builtinLength) };
        renderBuiltinSet (builtinSets()[(size_t) i], s.left.data(), s.right.data(), 5);
        EXPECT_TRUE (sameBits (s.left, rendered (i).left)) << "left differs at " << firstDifference (s.left, rendered (i).left);
        EXPECT_TRUE (sameBits (s.right, rendered (i).right)) << "right differs at " << firstDifference (s.right, rendered (i).right);
    }
}

TEST (BuiltinRender, OverwritesTheWholeBufferAndStaysFinite)
{
    // Starts from non-zero buffers of opposite sign, so a render that added to its output or left
    // a stretch untouched would differ from the cached one, which began with zeros.
    Stereo s { std::vector<float> ((size_t) builtinLength, 7.0f), std::vector<float> ((size_t) builtinLength, -7.0f) };
    renderBuiltin (4, s.left.data(), s.right.data());
    EXPECT_TRUE (sameBits (s.left, rendered (4).left));
    EXPECT_TRUE (sameBits (s.right, rendered (4).right));

    for (int i = 0; i < builtinCount; ++i)
    {
        const Stereo& r = rendered (i);
        for (size_t k = 0; k < r.left.size(); ++k)
            ASSERT_TRUE (std::isfinite (r.left[k]) && std::isfinite (r.right[k])) << builtinName (i) << " at " << k;
    }
}

TEST (BuiltinRender, DoesNotDependOnTheCallersFloatingPointMode)
{
    using velunde::FloatMode;
    const auto callers = FloatMode::current().flushingDenormals().roundingTowardZero();
    Stereo s { std::vector<float> ((size_t) builtinLength), std::vector<float> ((size_t) builtinLength) };
    bool restored = false;
    {
        // The altered mode covers the render alone. The comparison below runs after this scope has
        // ended, so if rendered() has to fill its cache there, the expected audio is made in the
        // normal mode and not in the one under test.
        const velunde::ScopedFloatMode mode (callers);
        renderBuiltin (7, s.left.data(), s.right.data());
        // Must be read inside the scope, before the guard's destructor changes the mode again and
        // hides what the renderer left behind.
        restored = FloatMode::current() == callers;
    }

    EXPECT_TRUE (restored) << "the caller's mode must be restored";
    EXPECT_TRUE (sameBits (s.left, rendered (7).left));
    EXPECT_TRUE (sameBits (s.right, rendered (7).right));
}

TEST (BuiltinRender, NormalisesToRmsPointTwelveUnlessThePeakLimitApplies)
{
    for (int i = 0; i < builtinCount; ++i)
    {
        SCOPED_TRACE (builtinName (i));
        const Stereo& s = rendered (i);
        const double rms = 0.5 * (channelRms (s.left, 0, s.left.size()) + channelRms (s.right, 0, s.right.size()));
        const double peak = peakOf (s);

        EXPECT_LE (peak, 0.9 + 1e-6);
        // Exactly one of two outcomes is expected for a set: the rms target is met, or the peak
        // sits at 0.9 and holds the rms below the target. The tolerances cover the rounding of the
        // scaled samples to float.
        const bool rmsTarget = std::fabs (rms - 0.12) < 1e-5;
        const bool peakLimited = std::fabs (peak - 0.9) < 1e-6 && rms < 0.12;
        EXPECT_TRUE (rmsTarget || peakLimited) << "rms " << rms << " peak " << peak;

        // Both channels carry sound.
        EXPECT_GT (channelRms (s.left, 0, s.left.size()), 0.03);
        EXPECT_GT (channelRms (s.right, 0, s.right.size()), 0.03);
    }
}

TEST (BuiltinRender, ClampsTheSetIndex)
{
    const Stereo low = render (-3);
    EXPECT_TRUE (sameBits (low.left, rendered (0).left));
    EXPECT_TRUE (sameBits (low.right, rendered (0).right));

    const Stereo high = render (99);
    EXPECT_TRUE (sameBits (high.left, rendered (7).left));
    EXPECT_TRUE (sameBits (high.right, rendered (7).right));
}

TEST (BuiltinRender, MusicBoxSoundsOnlyAtTheOctavesOfCFiveAndSix)
{
    const Stereo& s = rendered (5);
    const int frame = 4 * builtinRate; // 0.25 Hz resolution

    // These are 261.63 Hz raised by one and two octaves, the range of this set. The partial of
    // ratio 2 of the lower note falls on the upper one, so p6 holds energy from both.
    const double c5 = 523.26, c6 = 1046.52;
    const double p5 = tonePower (s, c5, frame);
    const double p6 = tonePower (s, c6, frame);

    // Pitches no event of this set has (fundamentals and partials alike) only
    // carry the broadband click and transients: tens of dB below the octaves.
    const double weakest = std::min (p5, p6);
    for (double hz : { 130.81, 261.63, 392.0, 440.0, 659.26, 783.99, 1318.51 })
    {
        SCOPED_TRACE (hz);
        // The limit of 3e-3 is about 25 dB below the weaker octave.
        EXPECT_LT (tonePower (s, hz, frame), 3e-3 * weakest);
    }

    // Upper partials of C5 (ratios 3 and 5.2) stand out from that floor.
    const double floor = tonePower (s, 1318.51, frame) + tonePower (s, 1760.0, frame);
    EXPECT_GT (tonePower (s, 3.0 * c5, frame), 10.0 * floor);
    EXPECT_GT (tonePower (s, 5.2 * c5, frame), 10.0 * floor);

    // Energy sits within a few cents of the octaves: passes 2 and 3 add +-4
    // cents, each partial up to +-3.5 cents of random detune.
    for (double hz : { c5, c6 })
    {
        SCOPED_TRACE (hz);
        double inside = 0.0, all = 0.0, weighted = 0.0;
        // Scans 61 points around the pitch. Pass detune and partial detune add up to at most about
        // 7.5 cents, so the energy should lie within the inner 12; the wider scan shows how much
        // falls outside. The weighted mean then detects a pitch that is shifted as a whole.
        for (int c = -60; c <= 60; c += 2)
        {
            const double p = tonePower (s, centsAbove (hz, c), frame);
            all += p;
            if (std::abs (c) <= 12)
            {
                inside += p;
                weighted += p * c;
            }
        }
        EXPECT_GT (inside, 0.85 * all);
        EXPECT_LT (std::fabs (weighted / inside), 4.0) << "energy centre in cents";
    }
}

TEST (BuiltinRender, LateEventsWrapSoTheStartIsNotSilent)
{
    // Deep Chimes is the sparsest set: 1.6 events per 3 s.
    const Stereo& s = rendered (6);
    const size_t half = (size_t) builtinRate / 2;
    const double start = 0.5 * (channelRms (s.left, 0, half) + channelRms (s.right, 0, half));
    // A quarter of the 0.12 rms target, so this demands clearly audible sound in the first half
    // second.
    EXPECT_GT (start, 0.25 * 0.12);

    // Within the first 7 s more notes sound than pass 1 alone provides.
    const auto notes = planBuiltinNotes (builtinSets()[6]);
    int early[3] = { 0, 0, 0 };
    for (const auto& n : notes)
        if (n.start < 7 * builtinRate)
            ++early[n.pass];
    // Without wrapping, notes of the second and third passes start after 7.03 s and 14.04 s at the
    // earliest. Any that start before 7 s must therefore have wrapped round.
    EXPECT_GT (early[1] + early[2], 0);
}
