// Loads the built VST3 bundle through JUCE's own VST3 hosting and drives it like a DAW.

#include "HostedBundle.h"
#include "HostedState.h"

namespace
{
    using Hosted = HostedBundle;

    // Identity is read from the description SetUp scanned, without creating anything; buses, MIDI
    // and tail come from a live instance.
    TEST_F (Hosted, IdentityBusesAndMidiAsAHostSeesThem)
    {
        const auto& d = *types[0];
        EXPECT_EQ (d.name, juce::String ("Quorvelle Tavrin"));
        EXPECT_EQ (d.manufacturerName, juce::String ("Quorvelle Audio"));
        EXPECT_EQ (d.version, juce::String ("1.0.0"));
        EXPECT_TRUE (d.isInstrument);
        EXPECT_TRUE (d.category.contains ("Instrument")) << d.category;

        auto p = create();
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getBusCount (true), 0);
        // Asserted, not just expected, because the next two lines dereference output bus 0.
        ASSERT_EQ (p->getBusCount (false), 1);
        EXPECT_EQ (p->getBus (false, 0)->getName(), juce::String ("Output"));
        EXPECT_EQ (p->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
        EXPECT_TRUE (p->acceptsMidi());
        EXPECT_FALSE (p->producesMidi());
        // The chord test below leans on this figure: it renders more than 20 s after the notes are
        // released.
        EXPECT_DOUBLE_EQ (p->getTailLengthSeconds(), 20.0);
    }

    // A host finds plug-ins by scanning its plug-in folders, where the bundle's name holds a
    // space, and the scan hands back what it then loads.
    TEST_F (Hosted, AScanOfThePluginFolderFindsTheBundleAsLoaded)
    {
        // Folder and bundle come from two separate environment variables, so an override of one
        // needs the matching override of the other, or the path comparison below fails.
        const auto folder = hostedFolder();
        ASSERT_TRUE (folder.isDirectory()) << folder.getFullPathName();

        // The flags ask for a recursive search and leave out plug-ins that need asynchronous
        // creation. The folder may hold just this one VST3, as a second one breaks the count.
        const auto found = format.searchPathsForPlugins (juce::FileSearchPath (folder.getFullPathName()), true, false);
        ASSERT_EQ (found.size(), 1) << found.joinIntoString (", ");
        EXPECT_EQ (juce::File (found[0]), hostedBundle());

        juce::OwnedArray<juce::PluginDescription> scanned;
        format.findAllTypesForFile (scanned, found[0]);
        ASSERT_EQ (scanned.size(), 1);
        EXPECT_TRUE (scanned[0]->isDuplicateOf (*types[0]));
    }

    // One expected parameter: its row number is the host's parameter index, and the text is what
    // its default value prints as.
    struct ParameterRow { const char* name; const char* defaultText; };

    // Checks the table first, then samples the mapping from normalised values (0 to 1) to text at
    // chosen points.
    TEST_F (Hosted, EighteenParametersInTableOrderWithDefaultsAndTexts)
    {
        auto p = create();
        ASSERT_NE (p, nullptr);

        const ParameterRow rows[] = {
            { "Layer A Volume", "80.0 %" }, { "Layer A Pan", "-15.0" },  { "Layer B Volume", "70.0 %" },
            { "Layer B Pan", "15.0" },      { "Attack", "0.02 s" },      { "Decay", "1.50 s" },
            { "Sustain", "85.0 %" },        { "Release", "3.00 s" },     { "Filter Type", "LP" },
            { "Cutoff", "20.00 kHz" },      { "Resonance", "10.0 %" },   { "Abyss Amount", "40.0 %" },
            { "Abyss Size", "60.0 %" },     { "Abyss Mix", "35.0 %" },   { "Volume", "0.00 dB" },
            { "Velocity", "70.0 %" },       { "Tune", "0.00 st" },       { "Width", "100 %" },
        };

        const auto& params = p->getParameters();
        // At least 18, not exactly: a host list may go on after the table, and such extra entries
        // are left unchecked.
        ASSERT_GE (params.size(), 18);

        for (int i = 0; i < 18; ++i)
        {
            auto* parameter = params[i];
            EXPECT_EQ (parameter->getName (64), juce::String (rows[i].name)) << i;
            EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 64), juce::String (rows[i].defaultText)) << rows[i].name;
            // A fresh instance has to start at its defaults, not merely report them.
            EXPECT_NEAR (parameter->getValue(), parameter->getDefaultValue(), 1.0e-6f) << rows[i].name;
        }

        auto* cutoff = find (*p, "Cutoff");
        auto* mix = find (*p, "Abyss Mix");
        ASSERT_NE (cutoff, nullptr);
        EXPECT_NEAR (cutoff->getValue(), 1.0f, 1.0e-6f);
        // The exponent that puts 1 kHz at 0.5: (1000 - 20) / 19980 is about 0.049, and log 0.5 /
        // log 0.049 gives about 0.23. By the same curve 2.5 kHz is 0.124 of the span, and 0.124 to
        // the power 0.23 lands near 0.62.
        const auto skew = std::log (0.5) / std::log ((1000.0 - 20.0) / 19980.0);
        const auto at2500 = (float) std::pow ((2500.0 - 20.0) / 19980.0, skew);
        EXPECT_EQ (cutoff->getText (at2500, 64), juce::String ("2.50 kHz")) << "skewed so that 1 kHz sits at the middle";
        // A value just above zero still has to print as a plain zero with two decimals.
        EXPECT_EQ (mix->getText (0.00004f, 64), juce::String ("0.00 %"));

        // Ranges without a centre are linear, including those that straddle zero.
        EXPECT_EQ (find (*p, "Tune")->getText (0.75f, 64), juce::String ("6.00 st"));
        // A span of -100 to 100 gives this: -100 + 0.25 * 200 = -50.
        EXPECT_EQ (find (*p, "Layer A Pan")->getText (0.25f, 64), juce::String ("-50.0"));
        // The middle is -15 dB while the default is 0 dB, so this range is not centred on zero.
        EXPECT_EQ (find (*p, "Volume")->getText (0.5f, 64), juce::String ("-15.0 dB"));
        EXPECT_EQ (find (*p, "Width")->getText (0.25f, 64), juce::String ("50.0 %"));
        EXPECT_EQ (find (*p, "Filter Type")->getText (0.5f, 64), juce::String ("BP"));
    }

    // The order matters as well as the names, since hosts select programs by index; the state test
    // below selects index 3, Abyssal Chimes.
    TEST_F (Hosted, ProgramsAreInitAndTheSevenFactorySounds)
    {
        auto p = create();
        ASSERT_NE (p, nullptr);

        const char* names[] = { "Init", "Glass Monsoon", "Kalimba Drizzle", "Abyssal Chimes", "Wooden Eaves",
                                "Night Shower", "Frozen Gutter", "Prism Storm" };
        ASSERT_EQ (p->getNumPrograms(), 8);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (p->getProgramName (i), juce::String (names[i]));
    }

    using hosted::ComponentState;

    // Takes a through a program, parameter changes and edits to its saved tree, then saves it
    // again and loads the result into b. Parameters are compared live between the two, the rest in
    // the tree b saves.
    TEST_F (Hosted, StateRoundTripFromOneInstanceIntoAFreshOne)
    {
        auto a = create();
        ASSERT_NE (a, nullptr);

        // The program comes before the two parameter changes, so nothing it sets can replace them.
        a->setCurrentProgram (3);
        find (*a, "Width")->setValueNotifyingHost (0.9f);
        find (*a, "Filter Type")->setValueNotifyingHost (1.0f);

        // Random amount, preset name and Vary depths are not host parameters: set them in the
        // plug-in's own state and load it back, as a project saved by another session would.
        juce::MemoryBlock saved;
        a->getStateInformation (saved);
        ComponentState edited (saved);
        ASSERT_NE (edited.ours, nullptr);
        EXPECT_EQ (edited.ours->getStringAttribute ("presetName"), juce::String ("Abyssal Chimes"));
        edited.ours->setAttribute ("randomAmount", 0.75);
        edited.ours->setAttribute ("presetName", "My Sound");
        auto* vary = edited.ours->getChildByName ("VARY");
        ASSERT_NE (vary, nullptr);
        vary->setAttribute ("cutoff", 0.2);
        vary->setAttribute ("zt_rate", 4);
        // Puts the edited tree back in front of the bytes the wrapper appended, which stay as they
        // were saved.
        const auto modified = edited.rebuild();
        a->setStateInformation (modified.getData(), (int) modified.getSize());

        juce::MemoryBlock fromA;
        // b gets a second save from a, not the edited block itself, so a must both take in the
        // edits and write them out.
        a->getStateInformation (fromA);

        auto b = create();
        ASSERT_NE (b, nullptr);
        b->setStateInformation (fromA.getData(), (int) fromA.getSize());

        for (int i = 0; i < 18; ++i)
            EXPECT_NEAR (b->getParameters()[i]->getValue(), a->getParameters()[i]->getValue(), 1.0e-5f)
                << a->getParameters()[i]->getName (64);
        EXPECT_EQ (b->getCurrentProgram(), 3);

        // Inside a Linux host the plug-in runs its own message thread, so the sources of a
        // restored state arrive there a moment later.
        juce::MemoryBlock fromB;
        // Each call saves b afresh into fromB, so when the wait ends fromB holds the latest state
        // polled, which the checks below read.
        const auto sourcesArrived = [&]
        {
            b->getStateInformation (fromB);
            return ComponentState (fromB).ours->getChildByName ("EXTRA")->getStringAttribute ("layerA") == "builtin:6";
        };
        // Polls at least once, then every 5 ms for up to 20 s. Running out of time is no failure
        // in itself; the expectations below then report what is missing.
        for (const auto end = juce::Time::getMillisecondCounter() + 20000; ! sourcesArrived() && juce::Time::getMillisecondCounter() < end;)
            juce::Thread::sleep (5);
        const ComponentState restored (fromB);
        ASSERT_NE (restored.ours, nullptr);
        EXPECT_EQ (restored.ours->getStringAttribute ("presetName"), juce::String ("My Sound"));
        EXPECT_DOUBLE_EQ (restored.ours->getDoubleAttribute ("randomAmount"), 0.75);
        // Renaming the sound leaves the program index alone: still 3, though the name is no longer
        // that program's.
        EXPECT_EQ (restored.ours->getIntAttribute ("preset"), 3);
        ASSERT_NE (restored.ours->getChildByName ("VARY"), nullptr);
        // 0.2 has no exact float form, so it gets a tolerance, whereas 0.75 above is exact.
        EXPECT_NEAR (restored.ours->getChildByName ("VARY")->getDoubleAttribute ("cutoff"), 0.2, 1.0e-6);
        EXPECT_EQ (restored.ours->getChildByName ("VARY")->getIntAttribute ("zt_rate"), 4);
        ASSERT_NE (restored.ours->getChildByName ("EXTRA"), nullptr);
        EXPECT_EQ (restored.ours->getChildByName ("EXTRA")->getStringAttribute ("layerA"), juce::String ("builtin:6"));
        EXPECT_EQ (restored.ours->getChildByName ("EXTRA")->getStringAttribute ("layerB"), juce::String ("builtin:0"));
    }

    // Holds a chord for about 2 s, releases it and renders on to about 24 s, keeping one RMS level
    // per block to compare the held part with the tail.
    TEST_F (Hosted, AChordSoundsAndItsTailDecaysToSilence)
    {
        auto p = create (48000.0, 512);
        ASSERT_NE (p, nullptr);

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        double peak = 0.0, loudBlockSum = 0.0;
        bool finite = true;
        std::vector<double> blockLevels;

        // Integer division gives 93, not 93.75, so each "second" here is slightly short: 24 of
        // them are 2232 blocks, about 23.8 s.
        const int blocksPerSecond = 48000 / 512;
        for (int b = 0; b < blocksPerSecond * 24; ++b)
        {
            // Emptied for each block, or the chord's events would be sent again.
            midi.clear();
            if (b == 0)
                for (const int note : { 48, 55, 60, 64 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            // Block 186, about 1.98 s in, which leaves about 21.8 s of tail, more than the
            // reported 20 s.
            if (b == blocksPerSecond * 2)
                for (const int note : { 48, 55, 60, 64 })
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);

            // processBlock works in place, so the buffer still holds the previous block's output.
            buffer.clear();
            p->processBlock (buffer, midi);

            double sum = 0.0;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                {
                    const auto s = buffer.getSample (ch, i);
                    // Tracked separately because std::max keeps the old peak when the sample is
                    // NaN, so the peak alone would hide it.
                    finite = finite && std::isfinite (s);
                    peak = std::max (peak, (double) std::abs (s));
                    sum += (double) s * s;
                }
            // 1024 is two channels of 512 samples, making this the RMS over both.
            blockLevels.push_back (std::sqrt (sum / 1024.0));
            if (b < blocksPerSecond * 2)
                loudBlockSum += blockLevels.back();
        }

        EXPECT_TRUE (finite);
        EXPECT_GT (peak, 0.02) << "the chord is clearly audible";
        EXPECT_LT (peak, 1.5);
        // Mean block level over the 186 blocks before the release.
        const auto loud = loudBlockSum / (blocksPerSecond * 2);
        const auto end = blockLevels[blockLevels.size() - 1];
        EXPECT_LT (end, loud * 1.0e-3) << "the tail has fallen by 60 dB within the reported 20 s";
        // Block 930 against block 465, roughly 10 s and 5 s in: the tail must already be falling
        // midway, not only be quiet at the end.
        EXPECT_LT (blockLevels[(size_t) blocksPerSecond * 10], blockLevels[(size_t) blocksPerSecond * 5]);
    }
}
