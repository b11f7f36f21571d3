// The LV2 plug-in through lilv, as LV2 hosts load it: its ports, its sound under MIDI and
// control changes, its state and its factory presets, and the sessions JUCE's wrapper saved.

#include "tests/lv2/Lv2TestInstance.h"
#include "tests/support/StateFixture.h"
#include "engine/FactoryPresets.h"
#include "engine/ParameterTable.h"

#include <gtest/gtest.h>
#include <lv2/port-props/port-props.h>
#include <lv2/presets/presets.h>
#include <lv2/units/units.h>

namespace
{
    using lv2_host::Lv2TestInstance;
    using lv2_host::Lv2World;

    // The world is built on first use and shared by all the tests, so the bundle is loaded once.
    // Instances keep a reference to it, and as a function static it outlives those made inside a
    // test.
    Lv2World& world()
    {
        static Lv2World w (TAVRIN_LV2_BUNDLE);
        return w;
    }

    const LilvPlugin* plugin() { return world().plugin (TAVRIN_LV2_URI); }

    std::vector<juce::MidiMessage> chord()
    {
        return { juce::MidiMessage::noteOn (1, 48, (juce::uint8) 110), juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110),
                 juce::MidiMessage::noteOn (1, 67, (juce::uint8) 110) };
    }

    // Dividing by at least one makes an empty buffer read as 0 rather than as not-a-number.
    double rms (const std::vector<float>& samples)
    {
        double sum = 0;
        for (auto s : samples)
            sum += (double) s * s;
        return std::sqrt (sum / (double) juce::jmax ((size_t) 1, samples.size()));
    }

    /** The share of the signal's energy in its sample-to-sample differences: higher for brighter
        sound, independent of its level. */
    double brightness (const std::vector<float>& samples)
    {
        // The samples 1, -1, 1 give energy 2 and difference 8, so 4; a constant signal gives 0,
        // and so does silence, which would otherwise divide by zero. The loop starts at 1 because
        // each difference needs a sample before it.
        double energy = 0, difference = 0;
        for (size_t i = 1; i < samples.size(); ++i)
        {
            energy += (double) samples[i] * samples[i];
            difference += (double) (samples[i] - samples[i - 1]) * (samples[i] - samples[i - 1]);
        }
        return energy > 0 ? difference / energy : 0;
    }

    // Reads only the PARAM elements directly under the root. Should an id occur twice, the later
    // one wins.
    std::map<juce::String, double> values (const juce::XmlElement& state)
    {
        std::map<juce::String, double> result;
        for (auto* child : state.getChildWithTagNameIterator ("PARAM"))
            result[child->getStringAttribute ("id")] = child->getDoubleAttribute ("value");
        return result;
    }

    // A missing node reads as an empty string, so an absent unit or label can be compared like any
    // other text.
    std::string text (const LilvNode* node) { return node != nullptr ? lilv_node_as_string (node) : ""; }

    // Returns the port's first value for the predicate, or null if it has none. The value is
    // duplicated because freeing the collection frees its nodes, so the caller owns the result and
    // must free it.
    LilvNode* portValue (const LilvPort* port, const char* predicate)
    {
        LilvNode* p = world().node (predicate);
        LilvNodes* found = lilv_port_get_value (plugin(), port, p);
        lilv_node_free (p);
        LilvNode* first = found != nullptr && lilv_nodes_size (found) > 0 ? lilv_node_duplicate (lilv_nodes_get_first (found)) : nullptr;
        lilv_nodes_free (found);
        return first;
    }

    bool hasProperty (const LilvPort* port, const char* property)
    {
        LilvNode* p = world().node (property);
        const auto has = lilv_port_has_property (plugin(), port, p);
        lilv_node_free (p);
        return has;
    }

    /** The presets the bundle declares, by label. */
    std::map<std::string, std::string> presets()
    {
        // Maps each preset's label to its URI, which a test can turn back into a node to load the
        // state.
        std::map<std::string, std::string> result;
        LilvNode* presetClass = world().node (LV2_PRESETS__Preset);
        LilvNode* label = world().node (LILV_NS_RDFS "label");
        LilvNodes* found = lilv_plugin_get_related (plugin(), presetClass);
        LILV_FOREACH (nodes, i, found)
        {
            const auto* preset = lilv_nodes_get (found, i);
            // The label is searched for in the data the world has loaded, so the preset's own
            // resource has to be loaded first. That also prepares the presets for
            // lilv_state_new_from_world later.
            lilv_world_load_resource (world().get(), preset);
            LilvNodes* labels = lilv_world_find_nodes (world().get(), preset, label, nullptr);
            // A preset without a label is filed under the empty string, and two with one label
            // collapse into a single entry, so either shows up when the labels are checked against
            // the factory table.
            result[labels != nullptr && lilv_nodes_size (labels) > 0 ? text (lilv_nodes_get_first (labels)) : ""] = text (preset);
            lilv_nodes_free (labels);
        }
        lilv_nodes_free (found);
        lilv_node_free (label);
        lilv_node_free (presetClass);
        return result;
    }

    struct Lv2Plugin : ::testing::Test
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // plugin() without checking it for null.
        void SetUp() override { ASSERT_NE (plugin(), nullptr) << "the bundle " TAVRIN_LV2_BUNDLE " declares no " TAVRIN_LV2_URI; }
    };
}

TEST_F (Lv2Plugin, EveryParameterIsAControlPortWithItsRangeUnitAndScale)
{
    // Units as the parameter table writes them, against their LV2 URIs. A unit that is not listed
    // here is expected to be absent from the port.
    const std::map<std::string, std::string> units {
        { "%", LV2_UNITS__pc }, { "s", LV2_UNITS__s }, { "Hz", LV2_UNITS__hz }, { "dB", LV2_UNITS__db }, { "st", LV2_UNITS__semitone12TET },
    };
    // One slot for every port, audio and MIDI included, since lilv fills the arrays by port index.
    // The declaration order matters: the other two vectors take their size from the first.
    std::vector<float> minimum (lilv_plugin_get_num_ports (plugin())), maximum (minimum.size()), defaults (minimum.size());
    lilv_plugin_get_port_ranges_float (plugin(), minimum.data(), maximum.data(), defaults.data());

    LilvNode* controlClass = world().node (LV2_CORE__ControlPort);
    // Together with the lookup of every id below, equal counts leave no control port that the
    // table does not describe.
    EXPECT_EQ (lilv_plugin_get_num_ports_of_class (plugin(), controlClass, nullptr), (uint32_t) velunde::parameterCount);
    lilv_node_free (controlClass);

    for (const auto& spec : velunde::parameterTable())
    {
        SCOPED_TRACE (spec.id);
        LilvNode* symbol = lilv_new_string (world().get(), spec.id);
        // The port's symbol is the parameter's id, which is what lets a host's saved values find
        // their parameter.
        const auto* port = lilv_plugin_get_port_by_symbol (plugin(), symbol);
        lilv_node_free (symbol);
        ASSERT_NE (port, nullptr);

        const auto index = lilv_port_get_index (plugin(), port);
        LilvNode* name = lilv_port_get_name (plugin(), port);
        EXPECT_EQ (text (name), spec.name);
        lilv_node_free (name);
        EXPECT_FLOAT_EQ (minimum[index], spec.min);
        EXPECT_FLOAT_EQ (maximum[index], spec.max);
        EXPECT_FLOAT_EQ (defaults[index], spec.defaultValue);
        LilvNode* input = world().node (LV2_CORE__InputPort);
        EXPECT_TRUE (lilv_port_is_a (plugin(), port, input));
        lilv_node_free (input);

        LilvNode* unit = portValue (port, LV2_UNITS__unit);
        const auto expected = units.find (spec.unit);
        EXPECT_EQ (text (unit), expected != units.end() ? expected->second : "");
        lilv_node_free (unit);

        // A centre strictly between the ends marks a skewed range and calls for the logarithmic
        // hint; a centre on or outside either end must leave the port without it.
        EXPECT_EQ (hasProperty (port, LV2_PORT_PROPS__logarithmic), spec.min < spec.centre && spec.centre < spec.max);
        EXPECT_EQ (hasProperty (port, LV2_CORE__integer), spec.isChoice);
        EXPECT_EQ (hasProperty (port, LV2_CORE__enumeration), spec.isChoice);
    }
}

TEST_F (Lv2Plugin, FilterTypeOffersEachFilterAtItsOwnValue)
{
    LilvNode* symbol = lilv_new_string (world().get(), "ftype");
    LilvScalePoints* points = lilv_port_get_scale_points (plugin(), lilv_plugin_get_port_by_symbol (plugin(), symbol));
    lilv_node_free (symbol);
    // Keyed by value, so the order in which lilv lists the points does not matter. Whole numbers
    // this small are exact as floats, so they can be compared directly.
    std::map<float, std::string> found;
    LILV_FOREACH (scale_points, i, points)
    {
        const auto* point = lilv_scale_points_get (points, i);
        found[lilv_node_as_float (lilv_scale_point_get_value (point))] = text (lilv_scale_point_get_label (point));
    }
    lilv_scale_points_free (points);
    EXPECT_EQ (found, (std::map<float, std::string> { { 0.0f, "LP" }, { 1.0f, "BP" }, { 2.0f, "HP" } }));
}

TEST_F (Lv2Plugin, PlaysMidiAndFollowsItsControlPortsBlockByBlock)
{
    // Both instances get the same notes and the same mix and differ only in cutoff, so a
    // difference in brightness can be put down to the filter.
    Lv2TestInstance open (world(), plugin()), dark (world(), plugin());
    ASSERT_TRUE (open.valid());
    ASSERT_TRUE (dark.valid());
    open.control ("mix") = dark.control ("mix") = 0.0f;
    dark.control ("cutoff") = 300.0f;

    const auto bright = open.render (40, chord()), muffled = dark.render (40, chord());
    EXPECT_GT (rms (bright), 1.0e-3) << "the chord sounds";
    EXPECT_GT (rms (muffled), 1.0e-5);
    EXPECT_GT (brightness (bright), 4.0 * brightness (muffled)) << "a cutoff of 300 Hz takes the highs away";

    // Automation: a change between blocks reaches the sound from the next block on.
    open.control ("volume") = -36.0f;
    // These eight blocks are discarded so that the measurement leaves out the moment of the
    // change. A level of -36 dB is a factor of about 0.016, well below the limit of a tenth.
    open.render (8);
    EXPECT_LT (rms (open.render (8)), rms (bright) * 0.1) << "volume -36 dB, set on the port mid-note";

    // A port of the host's reads as the parameter's value in the state the host saves.
    open.control ("ftype") = 2.0f;
    // One cycle lets the plug-in read the port before its state is taken.
    open.render (1);
    const auto state = open.stateTree();
    ASSERT_NE (state, nullptr);
    EXPECT_DOUBLE_EQ (values (*state).at ("ftype"), 2.0);
    EXPECT_DOUBLE_EQ (values (*state).at ("volume"), -36.0);
    // This instance's cutoff was never touched, so it must still hold its default.
    EXPECT_DOUBLE_EQ (values (*state).at ("cutoff"), 20000.0);
}

TEST_F (Lv2Plugin, StateCarriesTheSoundToAnotherInstance)
{
    Lv2TestInstance first (world(), plugin());
    ASSERT_TRUE (first.valid());
    first.control ("abyss") = 77.0f;
    first.control ("tune") = -5.0f;
    first.control ("ftype") = 1.0f;
    first.render (1);
    const auto saved = first.saveState();
    // The reference is decoded from the very bytes that are restored below, so the test compares
    // what was saved with what comes back.
    const auto expected = Lv2TestInstance::decode (saved);
    ASSERT_NE (expected, nullptr);

    Lv2TestInstance second (world(), plugin());
    ASSERT_TRUE (second.valid());
    // The second instance first runs a cycle on its default ports. After the restore those ports
    // have not moved, which is how the plug-in can tell them from automation.
    second.render (1);
    ASSERT_EQ (second.restoreState (saved), LV2_STATE_SUCCESS);
    second.render (2);   // the host's ports, still at their defaults, do not undo the restore
    const auto restored = second.stateTree();
    ASSERT_NE (restored, nullptr);
    // Comparing whole maps also catches a parameter that is missing or added, not just one that
    // has changed.
    EXPECT_EQ (values (*restored), values (*expected));
    // The false makes the order of attributes count as well.
    EXPECT_TRUE (restored->getChildByName ("EXTRA")->isEquivalentTo (expected->getChildByName ("EXTRA"), false));
    EXPECT_EQ (restored->getStringAttribute ("randomAmount"), expected->getStringAttribute ("randomAmount"));

    // ...while a port the host moves afterwards is automation again.
    second.control ("cutoff") = 500.0f;
    second.render (1);
    EXPECT_NEAR (values (*second.stateTree()).at ("cutoff"), 500.0, 1.0e-3);
}

TEST_F (Lv2Plugin, ASaveBeforeTheNextCycleHoldsWhatThePortsAndARestoreSet)
{
    // A host that sets ports and saves at once: the state holds the ports' values, or the
    // session would restore the old ones over the ports it saved beside them.
    Lv2TestInstance first (world(), plugin());
    ASSERT_TRUE (first.valid());
    // A cycle on the defaults comes first, so the plug-in already holds older values that a save
    // could wrongly return.
    first.render (1);
    first.control ("cutoff") = 1200.0f;
    first.control ("reso") = 65.0f;
    // No block is rendered between setting the ports and this save, so the save itself has to take
    // the values from the connected buffers.
    const auto saved = first.saveState();
    const auto written = Lv2TestInstance::decode (saved);
    ASSERT_NE (written, nullptr);
    EXPECT_NEAR (values (*written).at ("cutoff"), 1200.0, 1.0e-3);
    EXPECT_NEAR (values (*written).at ("reso"), 65.0, 1.0e-3);

    // ...while a restore not yet followed by a cycle still wins over the host's ports, which
    // hold their defaults: saved at once, the restored sound is what is kept.
    Lv2TestInstance second (world(), plugin());
    ASSERT_TRUE (second.valid());
    second.render (1);
    ASSERT_EQ (second.restoreState (saved), LV2_STATE_SUCCESS);
    // The ports still read their defaults here and no cycle has run since the restore. A save that
    // simply copied the ports would lose the 1200 Hz.
    const auto kept = Lv2TestInstance::decode (second.saveState());
    ASSERT_NE (kept, nullptr);
    EXPECT_NEAR (values (*kept).at ("cutoff"), 1200.0, 1.0e-3);
    EXPECT_NEAR (values (*kept).at ("reso"), 65.0, 1.0e-3);
}

TEST_F (Lv2Plugin, InstancesRestoredAndFreedAtOnceMeetNoCallOfTheirsHalfWay)
{
    // A restore posts the undo history's reset to JUCE's message thread, which the host's
    // thread does not own; a host that frees the instance, or restores again, at once must not
    // meet that call half-way (it read a freed source name, or the processor as it went).
    Lv2TestInstance first (world(), plugin());
    ASSERT_TRUE (first.valid());
    first.control ("tune") = -5.0f;
    first.render (1);
    const auto saved = first.saveState();

    // A clash between two threads depends on timing, so one round could pass by luck; many rounds
    // give it more chances to show.
    for (int round = 0; round < 60; ++round)
    {
        // The instance lives for one round only, so it is freed soon after its restores, while
        // their posted calls may still be pending.
        Lv2TestInstance again (world(), plugin());
        ASSERT_TRUE (again.valid());
        ASSERT_EQ (again.restoreState (saved), LV2_STATE_SUCCESS);
        ASSERT_EQ (again.restoreState (saved), LV2_STATE_SUCCESS);
        // Given no layer names, stateTree returns after its first try without sleeping, which
        // keeps the gap before the instance is freed short.
        const auto state = again.stateTree();
        ASSERT_NE (state, nullptr);
        EXPECT_DOUBLE_EQ (values (*state).at ("tune"), -5.0) << "round " << round;
    }
}

TEST_F (Lv2Plugin, RestoresASessionThatJuceWrapperSaved)
{
    // Saved through lilv from version 1.0.0's LV2, which JUCE's wrapper made, holding the
    // sound of tests/fixtures/tavrin-1.0.0.state.
    LilvState* session = lilv_state_new_from_file (world().get(), world().uridMap(), nullptr,
                                                   TAVRIN_TEST_FIXTURES "/juce-lv2-session/state.ttl");
    ASSERT_NE (session, nullptr);
    Lv2TestInstance instance (world(), plugin());
    ASSERT_TRUE (instance.valid());
    instance.apply (session);
    lilv_state_free (session);
    instance.render (2);

    // The layer names make stateTree wait until both sources have been set, which happens a moment
    // after the restore.
    const auto state = instance.stateTree (state_fixture::layerA(), state_fixture::layerB());
    ASSERT_NE (state, nullptr);
    const auto restored = values (*state);
    // The tolerance is relative with a small fixed part: a value of 20000 may be off by about 0.2,
    // while a value of 0 may still be off by 0.00001.
    for (const auto& [id, plain] : state_fixture::parameters())
        EXPECT_NEAR (restored.at (id), plain, std::abs (plain) * 1.0e-5 + 1.0e-5) << id;
    EXPECT_EQ (state->getChildByName ("EXTRA")->getStringAttribute ("layerA"), juce::String (state_fixture::layerA()));
    EXPECT_EQ (state->getChildByName ("EXTRA")->getStringAttribute ("layerB"), juce::String (state_fixture::layerB()));
    EXPECT_NEAR (state->getDoubleAttribute ("randomAmount"), state_fixture::randomAmount, 1.0e-6);
    const auto* vary = state->getChildByName ("VARY");
    ASSERT_NE (vary, nullptr);
    for (const auto& [id, depth] : state_fixture::varyDepths())
        EXPECT_NEAR (vary->getDoubleAttribute (id), depth, 1.0e-6) << id;
}

TEST_F (Lv2Plugin, FactoryPresetsSetTheirPortsAndSources)
{
    const auto found = presets();
    // The extra entry is Init, which the bundle declares in addition to the factory table.
    ASSERT_EQ (found.size(), velunde::factoryPresets().size() + 1);
    ASSERT_EQ (found.count ("Init"), 1u);

    for (const auto& preset : velunde::factoryPresets())
    {
        SCOPED_TRACE (preset.name);
        ASSERT_EQ (found.count (preset.name.toStdString()), 1u);
        LilvNode* uri = world().node (found.at (preset.name.toStdString()).c_str());
        // Finds the state in data the world already holds, so presets() must have run first to
        // load each preset's resource.
        LilvState* state = lilv_state_new_from_world (world().get(), world().uridMap(), uri);
        lilv_node_free (uri);
        ASSERT_NE (state, nullptr);

        Lv2TestInstance instance (world(), plugin());
        ASSERT_TRUE (instance.valid());
        instance.control ("reso") = 99.0f;   // a value of the user's, which the preset replaces
        // The plug-in takes in the user's value before the preset arrives, so the preset has to
        // replace it in the sound as well as on the port.
        instance.render (1);
        instance.apply (state);
        lilv_state_free (state);
        instance.render (1);

        // A preset lists only some of the values, so the expectation starts from every default and
        // lays the preset's values over it. A preset that says nothing of reso must therefore
        // still bring it back from 99 to its default.
        std::map<juce::String, float> expected;
        for (const auto& spec : velunde::parameterTable())
            expected[spec.id] = spec.defaultValue;
        for (const auto& [id, value] : preset.values)
            expected[id] = value;

        const auto tree = instance.stateTree ("builtin:" + juce::String (preset.sourceA), "builtin:" + juce::String (preset.sourceB));
        ASSERT_NE (tree, nullptr);
        const auto inState = values (*tree);
        // Each value is checked in two places, because the host's buffer and the plug-in's state
        // are set by separate steps and could disagree.
        for (const auto& [id, value] : expected)
        {
            EXPECT_NEAR (instance.control (id.toRawUTF8()), value, std::abs (value) * 1.0e-5f + 1.0e-5f) << id << " on the host's port";
            EXPECT_NEAR (inState.at (id), value, std::abs (value) * 1.0e-5 + 1.0e-5) << id << " in the sound";
        }
        EXPECT_EQ (tree->getChildByName ("EXTRA")->getStringAttribute ("layerA"), "builtin:" + juce::String (preset.sourceA));
        EXPECT_EQ (tree->getChildByName ("EXTRA")->getStringAttribute ("layerB"), "builtin:" + juce::String (preset.sourceB));
        EXPECT_EQ (tree->getStringAttribute ("presetName"), preset.name);
    }
}
