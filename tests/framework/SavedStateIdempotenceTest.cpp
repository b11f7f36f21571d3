// A state saves as the same bytes once restored: a host that saves a project it has just loaded
// must not find it changed, and two instances restored from one state must save alike.

#include "tests/support/TestHelpers.h"

#include <map>

using velunde::VelundeProcessor;

namespace
{
    /** Normalised values, one round each: the ends and their neighbours, the middle, and a
        fixed-seed spread over the whole range and bunched towards either end, where a skewed
        range bends hardest. */
    std::vector<float> normalisedValues()
    {
        std::vector<float> values { 0.0f, std::numeric_limits<float>::denorm_min(), 1.0e-7f, 0.5f,
                                    std::nextafter (1.0f, 0.0f), 1.0f };
        juce::Random random (0x7A5E11);

        for (int i = 0; i < 200; ++i)
        {
            const auto u = random.nextFloat();
            values.push_back (u);
            values.push_back (u * u * u);
            values.push_back (1.0f - u * u * u);
        }

        return values;
    }

    juce::MemoryBlock saveState (juce::AudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    /** Each parameter's value as the saved text writes it. */
    std::map<juce::String, juce::String> savedValueTexts (const juce::MemoryBlock& state)
    {
        std::map<juce::String, juce::String> texts;
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());

        if (xml != nullptr)
            for (const auto* child : xml->getChildIterator())
                if (child->hasAttribute ("id"))
                    texts[child->getStringAttribute ("id")] = child->getStringAttribute ("value");

        return texts;
    }

    /** A saved state as a host hands it back, holding the given children and nothing else. */
    juce::MemoryBlock stateWithChildren (const char* children)
    {
        juce::MemoryBlock state;
        const auto xml = juce::parseXML (juce::String ("<PARAMS>") + children + "</PARAMS>");
        if (xml != nullptr)
            juce::AudioProcessor::copyXmlToBinary (*xml, state);
        else
            ADD_FAILURE() << "not XML: " << children;
        return state;
    }

    TEST (SavedState, ARestoredStateSavesAsTheSameBytes)
    {
        VelundeProcessor first, second;
        const auto& parameters = first.getParameters();
        const auto values = normalisedValues();

        // Over the rounds every parameter takes every value, each round another one.
        for (size_t round = 0; round < values.size(); ++round)
        {
            std::map<juce::String, float> normalised;

            for (int i = 0; i < parameters.size(); ++i)
            {
                auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
                ASSERT_NE (parameter, nullptr);
                normalised[parameter->getParameterID()] = values[(round + (size_t) i) % values.size()];
                parameter->setValueNotifyingHost (normalised[parameter->getParameterID()]);
            }

            const auto saved = saveState (first);
            second.setStateInformation (saved.getData(), (int) saved.getSize());
            const auto savedAgain = saveState (second);

            const auto texts = savedValueTexts (saved);
            auto textsAgain = savedValueTexts (savedAgain);
            ASSERT_EQ (texts.size(), (size_t) parameters.size());

            for (const auto& [id, text] : texts)
                EXPECT_EQ (textsAgain[id], text) << id << " set to the normalised value " << normalised.at (id);

            EXPECT_TRUE (savedAgain == saved) << "round " << round;
        }

        testing_support::pumpMessages();
    }

    TEST (SavedState, RepeatedExtraAndVaryNodesSaveAsTheFirstThatWasRead)
    {
        // A hand-edited or merged project may repeat a node; the restore plays the first.
        const struct { const char* children; const char* layerA; float cutoffDepth; } cases[] {
            { R"(<EXTRA layerA="builtin:5" layerB="builtin:6"/><EXTRA layerA="builtin:1" layerB="none"/>)", "builtin:5", 0.0f },
            { R"(<VARY cutoff="0.5"/><VARY cutoff="0.125" zt_rate="3"/>)",                                 "builtin:0", 0.5f },
            { R"(<VARY cutoff="0.25"/><EXTRA layerA="none" layerB="none"/><VARY cutoff="0.5" size="0.5"/>)"
              R"(<EXTRA layerA="builtin:7" layerB="builtin:7"/>)",                                           "none",      0.25f },
        };

        for (const auto& c : cases)
        {
            const auto state = stateWithChildren (c.children);

            VelundeProcessor first, second;
            first.setStateInformation (state.getData(), (int) state.getSize());
            const auto saved = saveState (first);
            second.setStateInformation (saved.getData(), (int) saved.getSize());

            for (auto* p : { &first, &second })
            {
                EXPECT_EQ (p->getSources().getSourceId (0).toString(), c.layerA) << c.children;
                const auto& vary = p->getVaryModel();
                EXPECT_EQ (vary.getDepth (vary.indexOf ("cutoff")), c.cutoffDepth) << c.children;
            }

            EXPECT_TRUE (saveState (second) == saved) << c.children;
            testing_support::pumpMessages();
        }
    }

    TEST (SavedState, AParameterIdOnANodeOfAnotherKindLeavesTheParameterItsOwnNode)
    {
        // Were the parameter given the other node, a save that writes that node anew would
        // drop it, and every later change of the parameter would go unsaved.
        const struct { const char* children; const char* id; } cases[] {
            { R"(<EXTRA id="l1pan" value="-15.0"/><EXTRA layerA="builtin:5" layerB="builtin:0"/>)", "l1pan" },
            { R"(<VARY id="cutoff" value="500.0" cutoff="0.5"/>)",                                    "cutoff" },
            { R"(<NOTE id="tune" value="3.0"/>)",                                                     "tune" },
        };

        for (const auto& c : cases)
        {
            const auto state = stateWithChildren (c.children);

            VelundeProcessor first, second;
            first.setStateInformation (state.getData(), (int) state.getSize());
            auto* parameter = testing_support::findParameter (first, c.id);
            ASSERT_NE (parameter, nullptr) << c.id;
            parameter->setValueNotifyingHost (0.8f);

            const auto saved = saveState (first);
            const auto texts = savedValueTexts (saved);
            ASSERT_EQ (texts.count (c.id), (size_t) 1) << c.children;
            EXPECT_FLOAT_EQ (texts.at (c.id).getFloatValue(), parameter->convertFrom0to1 (0.8f)) << c.children;

            second.setStateInformation (saved.getData(), (int) saved.getSize());
            EXPECT_FLOAT_EQ (testing_support::findParameter (second, c.id)->getValue(), parameter->getValue()) << c.children;
            EXPECT_TRUE (saveState (second) == saved) << c.children;
            testing_support::pumpMessages();
        }
    }
}
