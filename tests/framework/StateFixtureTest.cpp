// A state saved by version 1.0.0 restores exactly; see tests/support/StateFixture.h.

#include "tests/support/StateFixture.h"
#include "tests/support/TestHelpers.h"

using namespace testing_support;
using velunde::SourceId;
using velunde::VelundeProcessor;

namespace
{
    // The result of the load is not looked at here: a file that is missing or can't be read gives
    // an empty block, which the size check in the restore test turns into a failure.
    juce::MemoryBlock fixtureBytes()
    {
        juce::MemoryBlock bytes;
        state_fixture::file().loadFileAsData (bytes);
        return bytes;
    }

    // GoogleTest skips a test with the DISABLED_ prefix unless disabled tests are asked for.
    // Running it overwrites the fixture with what the current code saves, and the restore test
    // then no longer proves that older states load.
    TEST (StateFixture, DISABLED_Regenerate)
    {
        VelundeProcessor p;
        // The program is selected first, so that the fixture's own values are written last and win
        // over whatever the program sets.
        p.setCurrentProgram (state_fixture::program);
        for (const auto& [id, plain] : state_fixture::parameters())
            setPlain (p, id, (float) plain);

        auto& vary = p.getVaryModel();
        for (const auto& [id, depth] : state_fixture::varyDepths())
            vary.setDepth (vary.indexOf (id), (float) depth);
        vary.setRateIndex (state_fixture::varyRate);

        p.setSourceInternal (0, SourceId::parse (state_fixture::layerA()));
        p.setSourceInternal (1, SourceId::parse (state_fixture::layerB()));
        p.setRandomAmount ((float) state_fixture::randomAmount);
        p.setPresetName (state_fixture::presetName());

        juce::MemoryBlock state;
        p.getStateInformation (state);
        ASSERT_TRUE (state_fixture::file().replaceWithData (state.getData(), state.getSize()));
    }

    TEST (StateFixture, TheStateOfVersionOneRestoresEveryParameterSourceAndVaryDepth)
    {
        const auto bytes = fixtureBytes();
        ASSERT_GT (bytes.getSize(), 8u) << state_fixture::file().getFullPathName();

        VelundeProcessor p;
        p.setStateInformation (bytes.getData(), (int) bytes.getSize());
        pumpMessages (50);

        // The tolerance is relative plus a small absolute part, which keeps it above zero for a
        // value of 0: a plain value of 1000 may be off by 0.01001, a 0 by 0.00001.
        for (const auto& [id, plain] : state_fixture::parameters())
            EXPECT_NEAR (getPlain (p, id), plain, std::abs (plain) * 1.0e-5 + 1.0e-5) << id;

        const auto& vary = p.getVaryModel();
        for (auto* parameter : p.getParameters())
        {
            const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
            // A parameter the fixture doesn't list must come back with depth 0, so a depth
            // restored to the wrong parameter fails too.
            auto expected = 0.0;
            for (const auto& [varied, depth] : state_fixture::varyDepths())
                if (id == varied)
                    expected = depth;
            EXPECT_FLOAT_EQ (vary.getDepth (vary.indexOf (id)), (float) expected) << id;
        }
        EXPECT_EQ (vary.getRateIndex(), state_fixture::varyRate);

        EXPECT_EQ (p.getSources().getSourceId (0).toString(), juce::String (state_fixture::layerA()));
        EXPECT_EQ (p.getSources().getSourceId (1).toString(), juce::String (state_fixture::layerB()));
        EXPECT_FALSE (p.getSources().isSourceMissing (0));
        EXPECT_FALSE (p.getSources().isSourceMissing (1));
        EXPECT_EQ (p.getCurrentProgram(), state_fixture::program);
        EXPECT_EQ (p.getPresetName(), juce::String (state_fixture::presetName()));
        EXPECT_FLOAT_EQ (p.getRandomAmount(), (float) state_fixture::randomAmount);

        // And it plays.
        p.prepareToPlay (48000.0, 512);
        double peak = 0.0;
        // 60 blocks of 512 samples at 48 kHz are 0.64 s, with the note started in the first block
        // and held, which leaves a slow attack time to be heard.
        for (int b = 0; b < 60; ++b)
        {
            const auto block = b == 0 ? renderBlock (p, 512, { { 0, noteOn (60, 120) } }) : renderBlock (p, 512);
            peak = std::max (peak, (double) block.getMagnitude (0, 512));
        }
        EXPECT_GT (peak, 1.0e-3);
        EXPECT_LT (peak, 8.0);
    }
}
