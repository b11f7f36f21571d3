/*
 * Compares renders of whole processors to pin down block handling, event timing, reset, the pan
 * law and volume smoothing. Most tests run processors that share the same two seeds and differ in
 * one respect, so any difference in the output comes from that respect. Checks for silence or
 * equality are paired with a check that something sounds where two silent outputs could otherwise
 * pass.
 */
#include "tests/support/ProcessorTestAccess.h"
#include "tests/support/TestHelpers.h"

using namespace testing_support;
using velunde::ProcessorTestAccess;
using velunde::VelundeProcessor;

namespace
{
    // The seeds are set before the processor is prepared and are the same for each one, so equal
    // input can be expected to give equal samples.
    std::unique_ptr<VelundeProcessor> makePrepared (double rate = 48000.0, int block = 512)
    {
        auto p = std::make_unique<VelundeProcessor>();
        ProcessorTestAccess::setSeeds (*p, 1234, 5678);
        p->prepareToPlay (rate, block);
        return p;
    }

    TEST (Render, SilentBeforePrepare)
    {
        VelundeProcessor p;
        const auto out = renderBlock (p, 256, { { 0, noteOn (60) } });
        EXPECT_EQ (out.getMagnitude (0, 256), 0.0f);
    }

    TEST (Render, LongBlocksAreChunkedWithoutChangingTheSound)
    {
        auto one = makePrepared();
        auto eight = makePrepared();

        const auto whole = renderBlock (*one, 4096, { { 0, noteOn (60) }, { 3000, noteOn (67) } });

        std::vector<float> l, r;
        for (int b = 0; b < 8; ++b)
        {
            std::initializer_list<std::pair<int, juce::MidiMessage>> none {};
            // Sample 3000 falls in block 5, which starts at 5 * 512 = 2560, so the second note
            // goes in at 440.
            const auto part = b == 0 ? renderBlock (*eight, 512, { { 0, noteOn (60) } })
                            : b == 5 ? renderBlock (*eight, 512, { { 3000 - 2560, noteOn (67) } })
                                     : renderBlock (*eight, 512, none);
            append (l, r, part);
        }

        ASSERT_GT (whole.getMagnitude (0, 4096), 0.001f);
        for (int i = 0; i < 4096; ++i)
        {
            // Exact equality, not a tolerance: splitting a block may not change even the rounding.
            ASSERT_EQ (whole.getSample (0, i), l[(size_t) i]) << i;
            ASSERT_EQ (whole.getSample (1, i), r[(size_t) i]) << i;
        }
    }

    TEST (Render, EventsOutsideTheBlockActAtItsEdges)
    {
        auto early = makePrepared();
        auto atZero = makePrepared();
        const auto a = renderBlock (*early, 512, { { -5, noteOn (60) } });
        const auto b = renderBlock (*atZero, 512, { { 0, noteOn (60) } });
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (a.getSample (0, i), b.getSample (0, i));

        auto late = makePrepared();
        // Ten samples past the end of a 512 block. The block has to stay silent, yet the event may
        // not be dropped.
        const auto c = renderBlock (*late, 512, { { 522, noteOn (60) } });
        EXPECT_EQ (c.getMagnitude (0, 512), 0.0f);
        EXPECT_NE (late->getActiveNotes()[0], 0u) << "the note started after the last sample";
    }

    TEST (Render, ResetSilencesFromTheNextSampleIncludingTheTail)
    {
        auto p = makePrepared();
        // Only the Abyss is heard at full mix, so the silence after the reset also covers its
        // tail. The forty notes below get no note-off, so notes are still held when the reset
        // comes.
        setPlain (*p, "mix", 100.0f);
        for (int b = 0; b < 40; ++b)
            renderBlock (*p, 512, { { 0, noteOn (48 + b % 24) } });

        p->reset();
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ (renderBlock (*p, 512).getMagnitude (0, 512), 0.0f);

        float after = renderBlock (*p, 512, { { 0, noteOn (60) } }).getMagnitude (0, 512);
        // The peak is taken over 41 blocks, about 0.44 s, so a slow onset is not taken for
        // silence.
        for (int b = 0; b < 40; ++b)
            after = std::max (after, renderBlock (*p, 512).getMagnitude (0, 512));
        EXPECT_GT (after, 0.001f) << "plays again after a reset";
    }

    /** Level of each output channel over a few blocks of one note, Abyss dry. */
    std::pair<double, double> channelLevels (float pan, float layerBVolume)
    {
        auto p = makePrepared();
        setPlain (*p, "mix", 0.0f);
        setPlain (*p, "l1pan", pan);
        setPlain (*p, "l2vol", layerBVolume);
        p->prepareToPlay (48000.0, 512);

        std::vector<float> l, r;
        append (l, r, renderBlock (*p, 512, { { 0, noteOn (60, 127) } }));
        for (int b = 0; b < 20; ++b)
            append (l, r, renderBlock (*p, 512));
        return { rms (l, 4800), rms (r, 4800) };
    }

    TEST (Render, PanLawKeepsFullGainInTheCentre)
    {
        // Layer B is turned down to 0 in both runs, so the levels belong to layer A and its pan
        // alone.
        const auto hardLeft = channelLevels (-100.0f, 0.0f);
        const auto centre = channelLevels (0.0f, 0.0f);

        EXPECT_GT (hardLeft.first, 0.001);
        EXPECT_EQ (hardLeft.second, 0.0) << "hard left sends nothing right";
        // An equal-power law would leave the centre at about 0.707 of the hard left level and fail
        // here.
        EXPECT_NEAR (centre.first, hardLeft.first, hardLeft.first * 1.0e-5) << "no dip in the centre";
    }

    TEST (Render, VolumeChangesRampLinearlyOver30ms)
    {
        // Both processors play the same signal, so dividing one output by the other cancels the
        // sound and leaves the volume gain.
        auto changed = makePrepared();
        auto reference = makePrepared();

        for (auto* p : { changed.get(), reference.get() })
        {
            renderBlock (*p, 480, { { 0, noteOn (60, 127) } });
            for (int b = 0; b < 10; ++b)
                renderBlock (*p, 480);
        }

        setPlain (*changed, "volume", -36.0f);
        std::vector<float> l, r, refL, refR;
        // Four blocks make 1920 samples: the ramp of 1440 and then 480 at the final gain.
        for (int b = 0; b < 4; ++b)
        {
            append (l, r, renderBlock (*changed, 480));
            append (refL, refR, renderBlock (*reference, 480));
        }

        // -36 dB is a gain of about 0.0158. As a ratio to the reference, this takes the volume to
        // start at 0 dB.
        const auto target = std::pow (10.0, -36.0 / 20.0);
        const auto steps = 1440.0; // 30 ms at 48 kHz
        int checked = 0;

        for (size_t i = 0; i < l.size(); ++i)
        {
            // Near a zero crossing the division would magnify rounding errors, so those samples
            // are left out. The count at the end makes sure enough remain.
            if (std::abs (refL[i]) < 1.0e-4f)
                continue;

            // Sample i has taken i + 1 steps: the first is already one step down, and i = 719 is
            // halfway at about 0.508.
            const auto expected = (double) (i + 1) < steps ? 1.0 + (target - 1.0) * (double) (i + 1) / steps : target;
            ASSERT_NEAR (l[i] / refL[i], expected, 1.0e-3) << i;
            ++checked;
        }

        EXPECT_GT (checked, 1000);
    }
}
