/*
 * Checks the vary model through a live processor: which parameters accept a depth, how a draw
 * becomes a moved value, and how the settings are read and written. A draw holds one offset per
 * parameter, and apply() scales it by the depth in normalised space. The processor makes a new
 * draw in a block that contains a note-on and keeps the last one otherwise. The tests share a
 * fixture that takes its model and indices from the processor.
 */
#include "TestProcessor.h"

#include <gtest/gtest.h>
#include <set>

namespace
{
    // The member order matters: model refers into processor, and the indices are looked up through
    // model during construction.
    struct VaryFixture : ::testing::Test
    {
        TestProcessor processor;
        zt::vary::Model& model = processor.getVaryModel();
        int level = model.indexOf ("level");
        int freq = model.indexOf ("freq");
        int steps = model.indexOf ("steps");
    };

    // Depths clamp to 0..0.5, so 0.8 is kept as 0.5 and -1 as 0. Setting a depth on the choice or
    // the switch has no effect, and index 300 reads as 0.
    TEST_F (VaryFixture, OnlyFloatAndIntegerParametersTakeDepths)
    {
        EXPECT_EQ (level, 0);
        EXPECT_EQ (freq, 1);
        EXPECT_EQ (steps, 2);
        EXPECT_EQ (model.indexOf ("mode"), -1);
        EXPECT_EQ (model.indexOf ("on"), -1);

        model.setDepth (3, 0.4f); // the choice
        model.setDepth (4, 0.4f); // the switch
        EXPECT_EQ (model.getDepth (3), 0.0f);
        EXPECT_EQ (model.getDepth (4), 0.0f);
        EXPECT_EQ (model.activeCount(), 0);

        model.setDepth (level, 0.8f);
        EXPECT_EQ (model.getDepth (level), 0.5f);
        model.setDepth (freq, -1.0f);
        EXPECT_EQ (model.getDepth (freq), 0.0f);
        EXPECT_EQ (model.activeCount(), 1);
        EXPECT_EQ (model.getDepth (300), 0.0f);
    }

    // With no depth set the seed must stay as it was, so the random sequence depends on how many
    // parameters vary.
    TEST_F (VaryFixture, DrawAdvancesOnlyForVariedParameters)
    {
        zt::vary::Draw d;
        juce::uint32 seed = 12345;
        model.draw (d, seed);
        EXPECT_EQ (seed, 12345u);
        for (int i = 0; i < zt::vary::maxParameters; ++i)
            ASSERT_EQ (d[i], 0.0f);

        model.setDepth (freq, 0.2f);
        model.draw (d, seed);
        EXPECT_NE (seed, 12345u);
        EXPECT_GE (d[freq], -1.0f);
        EXPECT_LT (d[freq], 1.0f);
        EXPECT_EQ (d[level], 0.0f);

        juce::uint32 expected = 12345;
        zt::vary::xorshift32 (expected);
        EXPECT_EQ (seed, expected) << "one step per varied parameter per draw";
    }

    // The result is start + draw x depth on the 0..1 scale. Level 30 with draw -0.9 and depth 0.5
    // gives 0.3 - 0.45, clamped to 0. Level 0 with draw 0.5 gives 0.25, which is 25.
    TEST_F (VaryFixture, ApplyMovesWithinTheNormalisedRangeAndClamps)
    {
        zt::vary::Draw d;
        d[level] = -0.9f;
        EXPECT_EQ (model.apply (level, 30.0f, d), 30.0f) << "no depth, no move";

        model.setDepth (level, 0.5f);
        EXPECT_NEAR (model.apply (level, 30.0f, d), 0.0f, 1.0e-4f) << "clamped at the minimum";
        d[level] = 0.5f;
        EXPECT_NEAR (model.apply (level, 0.0f, d), 25.0f, 1.0e-3f);
        EXPECT_NEAR (model.apply (level, 500.0f, d), 100.0f, 1.0e-4f) << "input snapped first";

        // Skewed ranges move in their displayed (normalised) scale.
        model.setDepth (freq, 0.25f);
        // A draw just below 1 moves freq from position 0 to about 0.25. The skew places that near
        // 68 Hz, where a linear range would give about 5015 Hz.
        d[freq] = 1.0f - 1.0f / 8388608.0f;
        EXPECT_NEAR (model.apply (freq, 20.0f, d), 0.0f + model.parameter (freq)->getNormalisableRange().convertFrom0to1 (0.25f), 0.5f);
    }

    // A value of 3 sits at 0.3, so a depth of 0.5 reaches at most 0.8, hence the limit of 8. The
    // lower side clamps at 0.
    TEST_F (VaryFixture, IntegerParametersYieldWholeNumbers)
    {
        model.setDepth (steps, 0.5f);
        zt::vary::Draw d;
        juce::uint32 seed = 99;
        std::set<float> seen;
        for (int i = 0; i < 200; ++i)
        {
            model.draw (d, seed);
            const auto v = model.apply (steps, 3.0f, d);
            EXPECT_EQ (v, std::round (v));
            EXPECT_GE (v, 0.0f);
            EXPECT_LE (v, 8.0f);
            seen.insert (v);
        }
        EXPECT_GT (seen.size(), 3u);
    }

    struct ReadCase { const char* xml; float level; float freq; int rate; };

    // The rate index clamps to 0..16 and is 13 when absent, and text that is no number reads as 0.
    // The cases share one model, so the third also shows that a depth missing from the node
    // returns to 0: freq was 0.2 before it.
    TEST_F (VaryFixture, ReadClampsAndIgnoresUnknownsWriteOmitsDefaults)
    {
        const ReadCase cases[] = {
            { "<VARY level=\"0.8\"/>", 0.5f, 0.0f, 13 },
            { "<VARY level=\"-1\" freq=\"0.2\" zt_rate=\"40\"/>", 0.0f, 0.2f, 16 },
            { "<VARY zt_rate=\"-3\" level=\"abc\"/>", 0.0f, 0.0f, 0 },
            { "<VARY zt_rate=\"5\" unknown=\"0.3\" mode=\"0.3\"/>", 0.0f, 0.0f, 5 },
        };

        for (const auto& c : cases)
        {
            model.read (juce::ValueTree::fromXml (c.xml));
            EXPECT_FLOAT_EQ (model.getDepth (level), c.level) << c.xml;
            EXPECT_FLOAT_EQ (model.getDepth (freq), c.freq) << c.xml;
            EXPECT_EQ (model.getRateIndex(), c.rate) << c.xml;

            juce::ValueTree parent ("P");
            model.write (parent);
            const auto node = parent.getChildWithName ("VARY");
            EXPECT_FALSE (node.hasProperty ("unknown"));
            EXPECT_FALSE (node.hasProperty ("mode"));
            EXPECT_EQ (node.hasProperty ("zt_rate"), c.rate != 13);
            EXPECT_EQ (node.hasProperty ("level"), c.level > 0.0f);
        }

        model.read ({});
        EXPECT_EQ (model.getRateIndex(), 13);
        EXPECT_EQ (model.activeCount(), 0);

        juce::ValueTree parent ("P");
        parent.appendChild (juce::ValueTree ("VARY").setProperty ("old", 1, nullptr), nullptr);
        // An existing VARY child must be replaced along with its old property, not joined by a
        // second one.
        model.write (parent);
        EXPECT_EQ (parent.getNumChildren(), 1);
        EXPECT_EQ (parent.getChild (0).getNumProperties(), 0) << "an empty model writes an empty node";
    }

    // Each block works out its value from the raw value, the depth and the last draw. A depth set
    // to 0 therefore takes effect in the next block, even without a note.
    TEST_F (VaryFixture, BlockDrawHappensOncePerBlockWithANoteOn)
    {
        auto* cell = processor.parameterValue ("level");
        ASSERT_NE (cell, nullptr);
        model.setDepth (level, 0.5f);
        processor.prepareToPlay (48000, 64);

        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer none;
        processor.processBlock (buffer, none);
        EXPECT_EQ (cell->load(), 50.0f) << "no draw before the first note";

        juce::MidiBuffer notes;
        notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        notes.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 10);
        processor.processBlock (buffer, notes);
        const auto afterNotes = cell->load();
        EXPECT_NE (afterNotes, 50.0f);
        EXPECT_NEAR (afterNotes, model.apply (level, 50.0f, [&] { zt::vary::Draw d; d[level] = model.getLastDraw (level); return d; }()), 1.0e-4f)
            << "the last draw is the block's draw";

        processor.processBlock (buffer, none);
        EXPECT_EQ (cell->load(), afterNotes) << "a block without a note-on keeps the offsets";

        model.setDepth (level, 0.0f);
        processor.processBlock (buffer, none);
        EXPECT_EQ (cell->load(), 50.0f);
    }

    // The level cell holds the block's moved value, so a note starting from it would be moved
    // twice. From the raw 50 the note gets 0.5 + 0.5 x 0.5 = 0.75, or 75. An unknown ID gives a
    // null plain pointer and the value 0.
    TEST_F (VaryFixture, ANoteParameterIsResolvedToItsIndexAndMovesTheRawValueNotTheBlockValue)
    {
        const auto note = processor.noteParameter ("level");
        EXPECT_EQ (note.index, level);
        zt::vary::Draw d;
        EXPECT_EQ (model.apply (note, d), 50.0f);

        model.setDepth (level, 0.5f);
        d[level] = 0.5f;
        EXPECT_NEAR (model.apply (note, d), 75.0f, 1.0e-3f);

        // A fixed seed makes the block's draw repeatable, so the check that the value left 50 does
        // not hang on chance.
        processor.setSeed (7);
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer notes;
        notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        processor.processBlock (buffer, notes);
        ASSERT_NE (processor.parameterValue ("level")->load(), 50.0f) << "the block has its own draw";
        EXPECT_NEAR (model.apply (note, d), 75.0f, 1.0e-3f) << "a note starts from the raw value";

        const auto choice = processor.noteParameter ("mode");
        ASSERT_NE (choice.plain, nullptr);
        EXPECT_EQ (model.apply (choice, d), 0.0f);
        EXPECT_EQ (processor.noteParameter ("nope").plain, nullptr);
        EXPECT_EQ (model.apply (processor.noteParameter ("nope"), d), 0.0f);
        EXPECT_EQ (processor.parameterValue ("nope"), nullptr);
    }
}
