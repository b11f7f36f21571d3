// The self-check and the factory programs as a host sees them: the bundle is loaded through
// JUCE's VST3 hosting, and the plug-in's own state is read out of the host's wrapper.

#include "HostedBundle.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>

namespace
{
    using HostedInstance = HostedBundle;

    /** The plug-in's own state tree, unwrapped from the host's VST3 state. */
    std::unique_ptr<juce::XmlElement> pluginState (juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock hostState;
        instance.getStateInformation (hostState);
        const auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        if (hostXml == nullptr || hostXml->getChildByName ("IComponent") == nullptr)
            return nullptr;

        juce::MemoryBlock raw;
        raw.fromBase64Encoding (hostXml->getChildByName ("IComponent")->getAllSubText());
        return juce::AudioProcessor::getXmlFromBinary (raw.getData(), (int) raw.getSize());
    }

    /** Lets the host's edit dispatcher and one audio block carry pending edits to the plug-in,
        and the plug-in's answers come back. */
    void deliverHostEdits (juce::AudioPluginInstance& instance)
    {
        for (int round = 0; round < 3; ++round)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (60);
            juce::AudioBuffer<float> buffer (2, 512);
            buffer.clear();
            juce::MidiBuffer midi;
            instance.processBlock (buffer, midi);
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (60);
    }

    /** Plain parameter values by ID, as the plug-in's own saved state has them. */
    std::map<juce::String, double> pluginValues (juce::AudioPluginInstance& instance)
    {
        std::map<juce::String, double> values;
        if (const auto state = pluginState (instance))
            for (auto* child : state->getChildWithTagNameIterator ("PARAM"))
                values[child->getStringAttribute ("id")] = child->getDoubleAttribute ("value");
        return values;
    }

    /** Sets or removes an environment variable for the scope, restoring the old value after. */
    class ScopedEnvironment
    {
    public:
        ScopedEnvironment (const char* nameToUse, const char* value) : name (nameToUse)
        {
            if (const auto* old = std::getenv (name))
                previous = std::string (old);

            if (value != nullptr)
                ::setenv (name, value, 1);
            else
                ::unsetenv (name);
        }

        ~ScopedEnvironment()
        {
            if (previous.has_value())
                ::setenv (name, previous->c_str(), 1);
            else
                ::unsetenv (name);
        }

    private:
        const char* name;
        std::optional<std::string> previous;
    };

    /** Redirects file descriptor 1 into a temporary file, so that what the plug-in prints with
        printf (the same C library as ours) can be read back. */
    class CapturedStandardOutput
    {
    public:
        CapturedStandardOutput()
        {
            std::fflush (stdout);
            fileDescriptor = ::open (file.getFile().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            saved = ::dup (1);
            if (fileDescriptor >= 0 && saved >= 0)
                ::dup2 (fileDescriptor, 1);
        }

        ~CapturedStandardOutput() { finish(); }

        juce::String finish()
        {
            if (saved >= 0)
            {
                std::fflush (stdout);
                ::dup2 (saved, 1);
                ::close (saved);
                saved = -1;
            }

            if (fileDescriptor >= 0)
            {
                ::close (fileDescriptor);
                fileDescriptor = -1;
            }

            return file.getFile().loadFileAsString();
        }

    private:
        juce::TemporaryFile file { ".txt" };
        int fileDescriptor = -1, saved = -1;
    };

    juce::StringArray nonEmptyLines (const juce::String& text)
    {
        auto lines = juce::StringArray::fromLines (text);
        lines.removeEmptyStrings();
        return lines;
    }

    //==============================================================================
    TEST_F (HostedInstance, SelfCheckPassesInsideTheHostAndLeavesThePluginAsAPlainOne)
    {
        std::unique_ptr<juce::AudioPluginInstance> checked;
        juce::String output;

        {
            ScopedEnvironment check ("VELUNDE_CHECK", "1");
            CapturedStandardOutput capture;
            checked = create();
            output = capture.finish();
        }

        ASSERT_NE (checked, nullptr);
        EXPECT_EQ (std::getenv ("VELUNDE_CHECK"), nullptr);

        const auto lines = nonEmptyLines (output);
        ASSERT_FALSE (lines.isEmpty()) << "the self-check printed nothing";
        EXPECT_EQ (lines[lines.size() - 1], juce::String ("VELUNDE CHECKS OK")) << output;
        EXPECT_FALSE (output.contains ("CHECK FAIL")) << output;
        EXPECT_TRUE (lines.contains ("check: same note x10 -> 10 distinct start positions")) << output;

        int diceLines = 0, rateLines = 0;
        for (const auto& line : lines)
        {
            if (line.startsWith ("check: dice -> sources 'builtin:0' 'builtin:2' -> '"))
            {
                ++diceLines;
                EXPECT_TRUE (line.endsWith (", 0 params changed")) << line;
            }

            if (line.contains (" Hz, mixed block sizes -> peak ") && line.endsWith (" finite"))
                ++rateLines;
        }
        EXPECT_GE (diceLines, 1) << output;
        EXPECT_GE (rateLines, 3) << output;
        EXPECT_EQ (rateLines % 3, 0) << "44.1, 96 and 192 kHz for every construction";

        auto plain = create();
        ASSERT_NE (plain, nullptr);

        ASSERT_EQ (checked->getParameters().size(), plain->getParameters().size());
        for (int i = 0; i < plain->getParameters().size(); ++i)
            EXPECT_NEAR (checked->getParameters()[i]->getValue(), plain->getParameters()[i]->getValue(), 1.0e-6f)
                << plain->getParameters()[i]->getName (64);

        const auto checkedValues = pluginValues (*checked), plainValues = pluginValues (*plain);
        ASSERT_EQ (checkedValues.size(), 18u);
        for (const auto& [id, value] : plainValues)
            EXPECT_NEAR (checkedValues.at (id), value, std::abs (value) * 1.0e-6 + 1.0e-7) << id;

        const auto checkedState = pluginState (*checked);
        const auto plainState = pluginState (*plain);
        ASSERT_NE (checkedState, nullptr);
        ASSERT_NE (plainState, nullptr);

        for (const auto* node : { "EXTRA", "VARY" })
        {
            ASSERT_NE (checkedState->getChildByName (node), nullptr) << node;
            ASSERT_NE (plainState->getChildByName (node), nullptr) << node;
            EXPECT_TRUE (checkedState->getChildByName (node)->isEquivalentTo (plainState->getChildByName (node), false))
                << node << ": " << checkedState->getChildByName (node)->toString() << " vs "
                << plainState->getChildByName (node)->toString();
        }

        EXPECT_EQ (checkedState->getChildByName ("EXTRA")->getStringAttribute ("layerA"), juce::String ("builtin:0"));
        EXPECT_EQ (checkedState->getChildByName ("EXTRA")->getStringAttribute ("layerB"), juce::String ("builtin:2"));
        EXPECT_EQ (checked->getCurrentProgram(), plain->getCurrentProgram());
    }

    TEST_F (HostedInstance, WithoutTheVariableOrWithAnEmptyOneNothingIsPrinted)
    {
        for (const auto* value : { static_cast<const char*> (nullptr), "" })
        {
            SCOPED_TRACE (value == nullptr ? "unset" : "empty");
            juce::String output;
            std::unique_ptr<juce::AudioPluginInstance> instance;

            {
                ScopedEnvironment check ("VELUNDE_CHECK", value);
                CapturedStandardOutput capture;
                instance = create();
                output = capture.finish();
            }

            ASSERT_NE (instance, nullptr);
            EXPECT_TRUE (output.isEmpty()) << output;
        }
    }

    /** An Ardour-like host's resync. When the plug-in asks it to reread its parameter values
        (kParamValuesChanged), JUCE's host takes them from the plug-in's controller into its own
        view; Ardour then also sends every value so reread to the processor. This records what
        the view takes, and sends it back on the host's thread. */
    class HostResync : private juce::AudioProcessorParameter::Listener
    {
    public:
        explicit HostResync (juce::AudioPluginInstance& instanceToWatch) : instance (instanceToWatch)
        {
            for (auto* parameter : instance.getParameters())
                parameter->addListener (this);
        }

        ~HostResync() override
        {
            for (auto* parameter : instance.getParameters())
                parameter->removeListener (this);
        }

        void sendBack()
        {
            std::map<int, float> values;
            {
                const juce::ScopedLock sl (lock);
                values.swap (reread);
            }

            for (const auto& [index, value] : values)
                instance.getParameters()[index]->setValueNotifyingHost (value);
            deliverHostEdits (instance);
        }

    private:
        void parameterValueChanged (int index, float value) override
        {
            const juce::ScopedLock sl (lock);
            reread[index] = value;
        }

        void parameterGestureChanged (int, bool) override {}

        juce::AudioPluginInstance& instance;
        juce::CriticalSection lock;
        std::map<int, float> reread;
    };

    //==============================================================================
    TEST_F (HostedInstance, ProgramFourSetsItsValuesAndEveryOtherParameterToItsDefault)
    {
        auto p = create();
        ASSERT_NE (p, nullptr);

        // Unlisted parameters moved away from their defaults first, as a host or user would;
        // the host hands edits over on its timer and at the next block.
        for (const auto* name : { "Attack", "Layer A Volume", "Width", "Tune", "Sustain", "Velocity" })
            find (*p, name)->setValueNotifyingHost (0.9f);
        find (*p, "Volume")->setValueNotifyingHost (0.1f);
        find (*p, "Filter Type")->setValueNotifyingHost (1.0f);
        deliverHostEdits (*p);
        ASSERT_EQ (pluginValues (*p)["ftype"], 2.0) << "the edits reached the plug-in";
        ASSERT_GT (pluginValues (*p)["attack"], 1.0) << "the edits reached the plug-in";

        p->setCurrentProgram (4);
        deliverHostEdits (*p);

        // The plug-in's own values: the listed ones as the table gives them, the rest as a
        // freshly made instance has them.
        const std::map<juce::String, double> listedPlain {
            { "ftype", 1.0 }, { "cutoff", 900.0 }, { "reso", 22.0 }, { "volume", 5.0 },
            { "abyss", 30.0 }, { "mix", 30.0 }, { "l2vol", 55.0 }, { "release", 1.5 },
        };
        auto fresh = create();
        ASSERT_NE (fresh, nullptr);
        const auto defaults = pluginValues (*fresh);
        const auto values = pluginValues (*p);
        ASSERT_EQ (values.size(), 18u);
        ASSERT_EQ (defaults.size(), 18u);

        for (const auto& [id, value] : values)
        {
            if (const auto it = listedPlain.find (id); it != listedPlain.end())
                EXPECT_NEAR (value, it->second, std::abs (it->second) * 1.0e-5 + 1.0e-6) << id;
            else
                EXPECT_NEAR (value, defaults.at (id), std::abs (defaults.at (id)) * 1.0e-5 + 1.0e-6) << id << " returns to its default";
        }

        // As the host names and shows them. (JUCE's host caches values only from edits the
        // plug-in reports on its own message thread, which on Linux is an internal thread until
        // an editor attaches the host's run loop; so the texts come from the plug-in's values.)
        EXPECT_EQ (p->getCurrentProgram(), 4);
        EXPECT_EQ (p->getProgramName (4), juce::String ("Wooden Eaves"));
        EXPECT_EQ (find (*p, "Filter Type")->getText ((float) values.at ("ftype") / 2.0f, 64), juce::String ("BP"));
        auto* volume = find (*p, "Volume");
        EXPECT_EQ (volume->getText (volume->getValueForText (juce::String (values.at ("volume"))), 64), juce::String ("5.00 dB"));

        const auto state = pluginState (*p);
        ASSERT_NE (state, nullptr);
        ASSERT_NE (state->getChildByName ("EXTRA"), nullptr);
        EXPECT_EQ (state->getChildByName ("EXTRA")->getStringAttribute ("layerA"), juce::String ("builtin:4"));
        EXPECT_EQ (state->getChildByName ("EXTRA")->getStringAttribute ("layerB"), juce::String ("builtin:5"));
        EXPECT_EQ (state->getStringAttribute ("presetName"), juce::String ("Wooden Eaves"));
    }

    TEST_F (HostedInstance, AProgramChosenThroughTheHostsProgramParameterKeepsItsValuesThroughAHostResync)
    {
        // The host's program list sets the controller's program-change parameter from the
        // host's own thread, which is not the plug-in's message thread: so does Ardour's
        // preset menu. Whatever the plug-in makes the host reread, Ardour sends back.
        auto p = create();
        auto fresh = create();
        ASSERT_NE (p, nullptr);
        ASSERT_NE (fresh, nullptr);
        const auto defaults = pluginValues (*fresh);
        ASSERT_EQ (defaults.size(), 18u);

        struct Case { int program; std::map<juce::String, double> listed; juce::String layerB; };
        const std::vector<Case> cases {
            { 1, { { "abyss", 55.0 }, { "size", 70.0 }, { "mix", 40.0 }, { "release", 4.0 }, { "l2vol", 60.0 } }, "builtin:3" },
            { 6, { { "ftype", 2.0 }, { "cutoff", 350.0 }, { "reso", 20.0 }, { "abyss", 75.0 }, { "size", 55.0 }, { "mix", 50.0 } }, "builtin:0" },
            { 0, {}, "builtin:2" },
        };

        HostResync resync (*p);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (p->getProgramName (c.program));
            p->setCurrentProgram (c.program);
            deliverHostEdits (*p);
            resync.sendBack();

            const auto values = pluginValues (*p);
            ASSERT_EQ (values.size(), 18u);

            for (const auto& [id, value] : values)
            {
                const auto listed = c.listed.find (id);
                const auto expected = listed != c.listed.end() ? listed->second : defaults.at (id);
                EXPECT_NEAR (value, expected, std::abs (expected) * 1.0e-5 + 1.0e-6) << id << " in the plug-in";
            }

            const auto state = pluginState (*p);
            ASSERT_NE (state, nullptr);
            ASSERT_NE (state->getChildByName ("EXTRA"), nullptr);
            EXPECT_EQ (state->getStringAttribute ("presetName"), p->getProgramName (c.program));
            EXPECT_EQ (state->getChildByName ("EXTRA")->getStringAttribute ("layerB"), c.layerB);
            EXPECT_EQ (p->getCurrentProgram(), c.program);
        }
    }
}
