/*
 * Checks that a processor's random draws follow from its seed alone. One part renders the same
 * short phrase on fresh processors and compares the samples exactly, with and without Vary; the
 * other reads the derived seeds straight from the voice context without rendering. Each render
 * needs its own processor, since a used one would carry over earlier state.
 */
#include "tests/support/ProcessorTestAccess.h"
#include "tests/support/TestHelpers.h"

using namespace testing_support;
using velunde::ProcessorTestAccess;
using velunde::VelundeProcessor;

namespace
{
    /** A few notes with Vary on a per-note value (tune) and a per-block value (cutoff). */
    std::vector<float> play (std::optional<juce::uint32> seed, bool vary)
    {
        VelundeProcessor p;
        if (vary)
        {
            auto& model = p.getVaryModel();
            model.setDepth (model.indexOf ("tune"), 0.3f);
            model.setDepth (model.indexOf ("cutoff"), 0.3f);
        }
        if (seed.has_value())
            p.setSeed (*seed);
        // Depths and seed are set before this call, so they are in place from the first block.
        p.prepareToPlay (48000.0, 256);

        std::vector<float> l, r;
        // A note starts every eighth block, at sample 5: notes 55 to 59 over 10240 samples, about
        // 213 ms.
        for (int b = 0; b < 40; ++b)
            append (l, r, renderBlock (p, 256, b % 8 == 0 ? std::initializer_list<std::pair<int, juce::MidiMessage>> { { 5, noteOn (55 + b / 8) } }
                                                          : std::initializer_list<std::pair<int, juce::MidiMessage>> {}));
        l.insert (l.end(), r.begin(), r.end());
        return l;
    }

    TEST (GeneratorSeed, OneSeedReplaysStartPointsAndVaryDrawsExactly)
    {
        for (const bool vary : { false, true })
        {
            SCOPED_TRACE (vary ? "with Vary" : "without Vary");
            const auto a = play (1u, vary);
            EXPECT_EQ (a, play (1u, vary));
            EXPECT_NE (a, play (2u, vary)) << "neighbouring seeds play differently";
            // Without this, two silent renders would pass as equal.
            EXPECT_GT (*std::max_element (a.begin(), a.end()), 0.001f);
        }
    }

    TEST (GeneratorSeed, NoSeedLeavesAGeneratorStuckAtZero)
    {
        // xorshift never leaves 0: a seed that cancelled a stream's salt would freeze its draws.
        for (const juce::uint32 seed : { 0u, 0x9E3779B9u, 0x85EBCA6Bu, 0x5BD1E995u, 0xFFFFFFFFu })
        {
            VelundeProcessor p;
            p.setSeed (seed);
            const auto& context = ProcessorTestAccess::voiceContext (p);
            EXPECT_NE (context.startSeed, 0u) << seed;
            EXPECT_NE (context.varySeed, 0u) << seed;
            EXPECT_NE (context.startSeed, context.varySeed) << "separate streams";
        }
    }
}
