// The Abyss's vector block path against processSample, its scalar reference: the same
// phrase (noise and a tone, parameter changes that glide the size and ramp the amount and
// the mix, silence long enough to fall asleep, sound again mid-block) in blocks of many
// sizes through processBlock and sample by sample through processSample.
//
// Bound: exactly equal, sample for sample, and asleep at the same moments. Each vector lane
// performs processSample's operations in the same order on the same values, the sums over
// the lines keep their order, and an SSE lane rounds exactly like a scalar SSE operation with
// nothing fused; so in a feedback network, where any rounding difference would circulate
// for the whole decay, a difference at all is a fault rather than rounding.

#include "dsp/Abyss.h"
#include "tests/support/FlushDenormals.h"
#include "tests/support/VectorPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using velunde::Abyss;
using velunde::VectorPath;

namespace
{
    using testing_support::ScopedFlushDenormals;

    struct Settings
    {
        double fromSeconds;
        float abyss, size, mix;
    };

    struct PhraseCase
    {
        const char* name;
        double rate;
        std::vector<Settings> settings;
        double soundSeconds, silenceSeconds, secondSoundSeconds;
        bool fallsAsleep;
        float roomSize = 0.0f;   // when set, the reverb's own size, below what "size" reaches
    };

    /** The smallest room the reverb takes, unmodulated: its shortest line is then shorter
        than a run of samples at a low rate. */
    void shrinkRoom (Abyss& abyss, float roomSize)
    {
        if (roomSize > 0.0f)
            abyss.setReverb (roomSize, 3.0f, 7000.0f, 0.0f, 0.8f, 60.0f, 10.0f);
    }

    /** The phrase through processBlockWith on the path, in blocks of many sizes, against
        processSample. */
    void expectSameAsReference (const PhraseCase& c, VectorPath path)
    {
        const int blockSizes[] = { 128, 1, 37, 512, 1000, 64, 3 };
        Abyss fast, reference;
        fast.prepare (c.rate);
        reference.prepare (c.rate);

        const auto soundEnd = (int) (c.soundSeconds * c.rate);
        const auto silenceEnd = soundEnd + (int) (c.silenceSeconds * c.rate) + 17;   // off any block boundary
        const auto total = silenceEnd + (int) (c.secondSoundSeconds * c.rate);

        std::mt19937 random (99);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        std::vector<float> inL ((size_t) total, 0.0f), inR ((size_t) total, 0.0f);
        for (int t = 0; t < total; ++t)
        {
            if (t >= soundEnd && t < silenceEnd)
                continue;
            const auto tone = 0.3f * (float) std::sin (2.0 * 3.141592653589793 * 220.0 * t / c.rate);
            inL[(size_t) t] = noise (random) + tone;
            inR[(size_t) t] = noise (random) - tone;
        }

        auto outL = inL, outR = inR;
        long long mismatches = 0, firstMismatch = -1, asleepDisagree = 0;
        bool slept = false;
        size_t settingIndex = 0, blockIndex = 0;

        for (int t = 0; t < total;)
        {
            const int n = std::min (blockSizes[blockIndex++ % std::size (blockSizes)], total - t);
            while (settingIndex < c.settings.size() && c.settings[settingIndex].fromSeconds * c.rate <= t)
            {
                const auto& s = c.settings[settingIndex++];
                fast.setParameters (s.abyss, s.size, s.mix);
                reference.setParameters (s.abyss, s.size, s.mix);
                shrinkRoom (fast, c.roomSize);
                shrinkRoom (reference, c.roomSize);
            }

            fast.processBlockWith (outL.data() + t, outR.data() + t, n, path);

            for (int i = t; i < t + n; ++i)
            {
                float l, r;
                reference.processSample (inL[(size_t) i], inR[(size_t) i], l, r);
                if ((l != outL[(size_t) i] || r != outR[(size_t) i]) && mismatches++ == 0)
                    firstMismatch = i;
            }

            asleepDisagree += fast.isDormant() != reference.isDormant() ? 1 : 0;
            slept = slept || fast.isDormant();
            t += n;
        }

        EXPECT_EQ (mismatches, 0) << "first at sample " << firstMismatch;
        EXPECT_EQ (asleepDisagree, 0);
        EXPECT_EQ (slept, c.fallsAsleep);
        EXPECT_FALSE (fast.isDormant()) << "the second sound must have woken it";

        const auto peak = std::max (*std::max_element (outL.begin() + silenceEnd, outL.end()),
                                    -*std::min_element (outL.begin() + silenceEnd, outL.end()));
        EXPECT_GT (peak, 0.01f) << "the phrase must actually sound";
    }
}

TEST (AbyssVectorPath, MatchesTheScalarReferenceThroughAPhrase)
{
    ScopedFlushDenormals ftz;

    const PhraseCase cases[] = {
        { "full size with changes while sounding", 48000.0,
          { { 0.0, 100, 100, 100 }, { 0.4, 30, 40, 60 }, { 0.75, 100, 100, 100 }, { 1.3, 0, 70, 20 } },
          1.5, 0.5, 0.3, false },
        { "small size falling asleep and waking mid-block", 44100.0,
          { { 0.0, 80, 0, 70 }, { 0.2, 100, 5, 100 } },
          0.4, 12.0, 0.3, true },
        { "high rate", 192000.0,
          { { 0.0, 60, 80, 50 }, { 0.1, 100, 20, 100 } },
          0.25, 0.1, 0.1, false },
        { "an odd rate whose sub-octave line is all but full", 22600.0,
          { { 0.0, 100, 60, 100 } },
          0.6, 0.1, 0.2, false },
        { "shortest lines at a low rate", 8000.0,
          { { 0.0, 100, 0, 100 } },
          0.5, 0.1, 0.3, false, 0.1f },
    };

    const auto paths = testing_support::vectorPathsToTest();
    ASSERT_FALSE (paths.empty()) << "every build has the 128-bit path";

    for (const auto path : paths)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.name << ", " << testing_support::nameOf (path));
            expectSameAsReference (c, path);
        }
    }
}

// The reverser's block form against process(), sample by sample: stretches end at every
// grain restart, the four-at-a-time reads cross the buffer's wrap, and segment lengths
// change between blocks from the shortest to the longest. Bound: exactly equal, as above.
TEST (ReverserBlock, MatchesSampleBySampleAcrossRestartsWrapsAndLengthChanges)
{
    velunde::Reverser block, reference;
    block.prepare (8000.0);
    reference.prepare (8000.0);

    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    const int lengths[] = { 16, 3200, 18, block.getMaxSegmentLength(), 977, 40 };
    const int blockSizes[] = { 64, 1, 3, 1000, 37, 4, 513 };

    std::vector<float> inL (1000), inR (1000), outL (1000), outR (1000);
    long long mismatches = 0, firstMismatch = -1, t = 0;

    for (int b = 0; b < 1000; ++b)
    {
        if (b % 23 == 0)
        {
            const auto length = lengths[(size_t) (b / 23) % std::size (lengths)];
            block.setSegmentLength (length);
            reference.setSegmentLength (length);
        }

        const int n = blockSizes[(size_t) b % std::size (blockSizes)];
        for (int i = 0; i < n; ++i)
        {
            inL[(size_t) i] = noise (random);
            inR[(size_t) i] = noise (random);
        }

        block.processBlock (inL.data(), inR.data(), outL.data(), outR.data(), n);

        for (int i = 0; i < n; ++i, ++t)
        {
            float l, r;
            reference.process (inL[(size_t) i], inR[(size_t) i], l, r);
            if ((l != outL[(size_t) i] || r != outR[(size_t) i]) && mismatches++ == 0)
                firstMismatch = t;
        }
    }

    EXPECT_EQ (mismatches, 0) << "first at sample " << firstMismatch;
    EXPECT_GT (t, 8 * block.getBufferLength()) << "the run must wrap the buffer several times";
}
