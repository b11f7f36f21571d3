// Releases through the whole processor, driven as a host drives it: many small blocks, with the
// envelope settings refreshed at every one of them.

#include "tests/support/ProcessorTestAccess.h"
#include "tests/support/TestHelpers.h"

using namespace testing_support;
using velunde::ProcessorTestAccess;
using velunde::VelundeProcessor;

namespace
{
    constexpr double rate = 48000.0;
    // 32 samples at 48 kHz is about 0.67 ms. Levels are read between blocks, so this is also the
    // resolution of every measured time.
    constexpr int block = 32;

    // Times are in seconds. Sustain is a percentage, while the levels measured from the voice run
    // from 0 to 1, so 90 here means 0.9 there.
    struct ReleaseCase
    {
        const char* what;
        float attack, decay, sustainPercent, release;
        double noteOffAt;     // seconds after the note-on
    };

    struct Measured
    {
        double releaseSeconds = 0.0;   // from the note-off until the voice is free
        float largestBlockStep = 0.0f; // of the envelope level, between consecutive blocks
        float levelAtNoteOff = 0.0f;
    };

    // A fixed seed gives processors made from the same case the same random choices, which the
    // comparison of block lengths below depends on.
    std::unique_ptr<VelundeProcessor> makeProcessor (const ReleaseCase& c)
    {
        auto p = std::make_unique<VelundeProcessor>();
        p->setSeed (99);
        p->prepareToPlay (rate, block);
        setPlain (*p, "attack", c.attack);
        setPlain (*p, "decay", c.decay);
        setPlain (*p, "sustain", c.sustainPercent);
        setPlain (*p, "release", c.release);
        return p;
    }

    // Plays one note, notes the level just before its note-off, then renders block by block until
    // voice 0 is free. With a single note on a new processor, voice 0 is the one that plays it.
    Measured playAndRelease (const ReleaseCase& c)
    {
        auto p = makeProcessor (c);
        Measured m;
        renderBlock (*p, block, { { 0, noteOn (60) } });

        // The note-on block is number 0. For 0.2 s this gives 300: blocks 0 to 299 hold the note
        // and the note-off opens block 300, so the level read below is the one the release starts
        // from.
        const auto offBlock = (int) std::lround (c.noteOffAt * rate / block);
        for (int b = 1; b < offBlock; ++b)
            renderBlock (*p, block);

        m.levelAtNoteOff = ProcessorTestAccess::voice (*p, 0).level;
        renderBlock (*p, block, { { 0, noteOff (60) } });

        // The note-off block has already fallen for 32 samples, so the first step is taken from
        // the level before it. A jump at the note-off itself is caught this way.
        auto previous = ProcessorTestAccess::voice (*p, 0).level;
        m.largestBlockStep = std::abs (previous - m.levelAtNoteOff);
        // Two seconds beyond the expected end. A voice that never becomes free then gives a time
        // far too long, not an endless loop.
        const auto limit = (int) ((c.release + 2.0) * rate / block);

        for (int b = 1; b < limit && ! ProcessorTestAccess::voice (*p, 0).isFree(); ++b)
        {
            renderBlock (*p, block);
            const auto level = ProcessorTestAccess::voice (*p, 0).level;
            m.largestBlockStep = std::max (m.largestBlockStep, std::abs (level - previous));
            previous = level;
            // The note-off block counts too, hence b + 1: a 2 s release that ends at b = 2999
            // gives 3000 * 32 / 48000 = 2.0. If the voice is free right after the note-off block,
            // the time stays 0.
            m.releaseSeconds = (double) (b + 1) * block / rate;
        }

        return m;
    }

    TEST (Release, LastsTheReleaseTimeFromWhereverTheNoteOffFindsTheEnvelope)
    {
        // The note-off meets the attack, decay, sustain and silence. In the second case attack and
        // decay take 0.11 s, so at 0.5 s a sustain of 0 % has long been reached and there is no
        // release to time.
        const ReleaseCase cases[] = {
            { "sustain 0 %, note-off in the decay",      0.01f, 0.5f, 0.0f,  2.0f, 0.2 },
            { "sustain 0 %, note-off at silence",        0.01f, 0.1f, 0.0f,  2.0f, 0.5 },
            { "sustain 5 %, note-off in the sustain",    0.01f, 0.3f, 5.0f,  3.0f, 1.0 },
            { "sustain 90 %, note-off in the attack",    1.5f,  1.5f, 90.0f, 6.0f, 0.3 },
            { "sustain 90 %, note-off in the decay",     0.02f, 1.5f, 90.0f, 1.0f, 0.5 },
            { "sustain 90 %, note-off in the sustain",   0.02f, 0.2f, 90.0f, 2.5f, 1.0 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            const auto m = playAndRelease (c);

            if (m.levelAtNoteOff < 1.0e-4f)
            {
                EXPECT_LE (m.releaseSeconds, 2.0 * block / rate) << "nothing left to release";
                continue;
            }

            // A float envelope stepping by a tiny rate drifts a little: within 1 % of the time.
            EXPECT_NEAR (m.releaseSeconds, c.release, std::max (2.0 * block / rate, 0.01 * c.release))
                << "level at note-off " << m.levelAtNoteOff;

            // A linear fall from the note-off level over the release time, a block at a time.
            const auto perBlock = m.levelAtNoteOff / (float) (c.release * rate) * (float) block;
            // For 90 % sustain and a 2.5 s release, a block may fall by 0.9 / 120000 * 32 =
            // 0.00024. A release that restarted would fall at another rate or jump, and the
            // largest step would show it.
            EXPECT_LE (m.largestBlockStep, perBlock * 1.01f + 1.0e-6f) << "no jump: the release never restarts";
        }
    }

    TEST (Release, MovingTheReleaseKnobRetimesARunningReleaseFromItsNoteOffLevel)
    {
        // Attack and decay end after 0.21 s, so at the note-off after 0.5 s the level rests at the
        // sustain of 0.5.
        const ReleaseCase c { "", 0.01f, 0.2f, 50.0f, 4.0f, 0.5 };
        auto p = makeProcessor (c);
        renderBlock (*p, block, { { 0, noteOn (60) } });
        for (int b = 1; b < (int) (0.5 * rate / block); ++b)
            renderBlock (*p, block);

        renderBlock (*p, block, { { 0, noteOff (60) } });
        for (int b = 0; b < (int) (1.0 * rate / block); ++b)
            renderBlock (*p, block);

        const auto before = ProcessorTestAccess::voice (*p, 0).level;
        // One second of a four second release has gone by, so 0.5 * 0.75 = 0.375 should remain.
        EXPECT_NEAR (before, 0.5f * 0.75f, 0.01f) << "a quarter of the way down";

        setPlain (*p, "release", 1.0f);
        renderBlock (*p, block);
        // The new rate is the note-off level over the new time, 0.5 per second, or about 0.00033
        // per block. The current level of 0.375 plays no part in it.
        EXPECT_LT (before - ProcessorTestAccess::voice (*p, 0).level, 0.5f * (float) block / (float) rate * 1.01f)
            << "the fall steepens, with no jump";

        // Starts at 1 for the block already rendered with the new release. The limit of 15000
        // blocks is 10 s.
        int blocks = 1;
        while (! ProcessorTestAccess::voice (*p, 0).isFree() && blocks < 10 * (int) rate / block)
        {
            renderBlock (*p, block);
            ++blocks;
        }
        // Had the release started afresh from 0.375, it would have taken the full second.
        EXPECT_NEAR ((double) blocks * block / rate, 0.75, 0.01) << "0.375 left at 0.5 per second";
    }

    TEST (Release, OneLongBlockSoundsLikeManyShortOnesWithAReleaseRunning)
    {
        const ReleaseCase c { "", 0.05f, 0.3f, 40.0f, 0.8f, 0.0 };
        auto whole = makeProcessor (c);
        auto pieces = makeProcessor (c);

        // At sample 9000 the first note is still in its decay, which ends at 16800, and its
        // release of 38400 samples ends just inside the second. The second note is released at
        // 14000 and is still falling when the render stops.
        const int total = 48000, off = 9000;
        std::vector<float> l, r;

        const auto one = renderBlock (*whole, total, { { 0, noteOn (60) }, { 400, noteOn (64) }, { off, noteOff (60) },
                                                       { off + 5000, noteOff (64) } });

        for (int done = 0; done < total; done += 25)
        {
            const auto n = std::min (25, total - done);
            juce::AudioBuffer<float> part (2, n);
            part.clear();
            juce::MidiBuffer midi;
            // The range is half open, so each event goes into exactly one piece. All four
            // positions are multiples of 25, so each acts on the first sample of its piece: 9000
            // opens piece 360.
            for (const auto& [at, message] : { std::pair { 0, noteOn (60) }, std::pair { 400, noteOn (64) },
                                               std::pair { off, noteOff (60) }, std::pair { off + 5000, noteOff (64) } })
                if (at >= done && at < done + n)
                    midi.addEvent (message, at - done);
            pieces->processBlock (part, midi);
            append (l, r, part);
        }

        // Without this, two silent renders would agree perfectly and the test would pass.
        ASSERT_GT (one.getMagnitude (0, off, total - off), 0.001f) << "the releases sound";

        float worst = 0.0f;
        for (int i = 0; i < total; ++i)
            worst = std::max ({ worst, std::abs (one.getSample (0, i) - l[(size_t) i]), std::abs (one.getSample (1, i) - r[(size_t) i]) });

        EXPECT_LT (worst, 1.0e-5f);
    }
}
