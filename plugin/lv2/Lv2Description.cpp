/*
 * Writes the LV2 bundle's Turtle text from a live processor, so that it follows the processor's
 * own parameters and programs. The constructor gathers everything up front: the ranged parameters
 * in table order, then each program's plain values. The four public methods only format that data,
 * each returning a complete document that opens with the same prefixes, so they can be called in
 * any order. Position is the shared key: entry i in the parameter table, in the gathered
 * parameters and in a program's values means control port 3 + i.
 */
#include "plugin/lv2/Lv2Description.h"
#include "plugin/lv2/Lv2Bundle.h"
#include "engine/ParameterTable.h"

namespace velunde::lv2
{

namespace
{
    const char* prefixes()
    {
        return "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
               "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
               "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
               "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
               "@prefix midi:  <http://lv2plug.in/ns/ext/midi#> .\n"
               "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
               "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
               "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
               "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
               "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
               "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
               "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
               "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
               "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
               "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n"
               "@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .\n\n";
    }

    juce::String uri (const juce::String& u)     { return "<" + u + ">"; }
    // Backslashes are doubled before quotes are escaped; the other way round, the backslash added
    // for a quote would itself be doubled.
    juce::String quoted (const juce::String& s)  { return "\"" + s.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\""; }

    /** A Turtle decimal: always with a point, never an exponent. */
    juce::String number (float value)
    {
        // Five fixed decimals: 0.25 becomes 0.25000 and is cut back to 0.25, while 1 becomes
        // 1.00000 and stops at 1.0, since the loop keeps one zero after the point.
        auto text = juce::String (value, 5);
        while (text.endsWith ("0") && ! text.endsWith (".0"))
            text = text.dropLastCharacters (1);
        return text;
    }

    // Looks up the LV2 term for a unit as the parameter table spells it. A unit not listed gives
    // null, and controlPort() then leaves the port without one.
    const char* unitOf (const juce::String& unit)
    {
        static const std::map<juce::String, const char*> units {
            { "%", "units:pc" }, { "s", "units:s" }, { "Hz", "units:hz" }, { "dB", "units:db" }, { "st", "units:semitone12TET" },
        };
        const auto found = units.find (unit);
        return found != units.end() ? found->second : nullptr;
    }

    /** LV2 counts an odd minor or micro version, and minor version 0, as a development
        version: the product's version major.minor.patch is told as minor 2 x major and micro
        2 x (100 x minor + patch), even both and growing with every release. */
    std::pair<int, int> lv2Version()
    {
        // 1.2.3 gives minor 2 and micro 2 x (200 + 3) = 406. The patch has to stay below 100 for
        // micro to keep growing: 1.2.99 gives 598, just under the 600 of 1.3.0. A missing part
        // reads as an empty string and counts as 0.
        const auto parts = juce::StringArray::fromTokens (TAVRIN_VERSION, ".", "");
        return { 2 * parts[0].getIntValue(), 2 * (100 * parts[1].getIntValue() + parts[2].getIntValue()) };
    }

    // Escaped because a Turtle IRI may not hold a space: My Synth.so becomes <My%20Synth.so>.
    // Being relative, it is resolved against the file that names it.
    juce::String binaryUri (const juce::String& file) { return uri (juce::URL::addEscapeChars (file, false)); }
}

Lv2Description::Lv2Description (juce::AudioProcessor& processor, juce::String binaryFileName)
    : binary (std::move (binaryFileName))
{
    // The table is the outer loop so that the parameters come out in port order, whatever order
    // the processor keeps them in. Every table entry needs a ranged parameter with its ID: one
    // without a match adds nothing, and the later entries would move down a port.
    for (const auto& spec : parameterTable())
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->getParameterID() == spec.id)
                parameters.add (ranged);

    // Selecting a program is what brings its values into the parameters, so the processor is taken
    // through all of them in turn. getValue() is normalised, 0 to 1, and convertFrom0to1() turns
    // it into the plain value that ports carry.
    for (int i = 0; i < processor.getNumPrograms(); ++i)
    {
        processor.setCurrentProgram (i);
        Program program { processor.getProgramName (i), {} };

        for (auto* p : parameters)
            program.values.push_back (p->convertFrom0to1 (p->getValue()));

        programs.push_back (std::move (program));
    }
}

// The index a host reads first: it names the plugin, its UI and each preset, and points with
// rdfs:seeAlso to the file with the details. The texts of plugin(), ui() and presets() therefore
// have to be saved as plugin.ttl, ui.ttl and presets.ttl beside it.
juce::String Lv2Description::manifest() const
{
    juce::String text (prefixes());
    text << uri (Bundle::pluginUri()) << "\n\ta lv2:Plugin ;\n\tlv2:binary " << binaryUri (binary)
         << " ;\n\trdfs:seeAlso <plugin.ttl> .\n\n"
         << uri (Bundle::uiUri()) << "\n\ta ui:X11UI ;\n\tlv2:binary " << binaryUri (binary)
         << " ;\n\trdfs:seeAlso <ui.ttl> .\n\n";

    // Program 0 becomes :preset1, since presetUri() counts from 1.
    for (size_t i = 0; i < programs.size(); ++i)
        text << uri (Bundle::presetUri ((int) i)) << "\n\ta pset:Preset ;\n\tlv2:appliesTo " << uri (Bundle::pluginUri())
             << " ;\n\trdfs:label " << quoted (programs[i].name) << " ;\n\trdfs:seeAlso <presets.ttl> .\n\n";

    return text;
}

// Describes the plugin after declaring what it refers to: the two state properties and the stereo
// output group. The features and extension data named here have to match the binary, where
// Lv2Instance::create gives up without urid:map and the descriptor's extension function answers
// for state:interface.
juce::String Lv2Description::plugin() const
{
    const auto [minor, micro] = lv2Version();
    juce::String text (prefixes());

    text << uri (Bundle::programKey()) << "\n\ta rdf:Property ;\n\trdfs:label \"program\" ;\n"
            "\trdfs:comment \"The host program a factory preset loads, with its sources: 0 is Init.\" ;\n"
            "\trdfs:range xsd:int .\n\n"
         << uri (Bundle::stateKey()) << "\n\ta rdf:Property ;\n\trdfs:label \"state\" ;\n"
            "\trdfs:comment \"The whole sound: parameters, sources, Vary and the Random amount.\" ;\n"
            "\trdfs:range atom:String .\n\n"
         << uri (Bundle::pluginUri() + ":output") << "\n\ta pg:StereoGroup , pg:OutputGroup ;\n"
            "\tlv2:symbol \"output\" ;\n\tlv2:name \"Output\" .\n\n"
         << uri (Bundle::pluginUri()) << "\n"
            "\ta lv2:InstrumentPlugin , doap:Project ;\n"
            "\tdoap:name " << quoted (TAVRIN_PRODUCT_NAME) << " ;\n"
            "\tdoap:shortdesc " << quoted (TAVRIN_DESCRIPTION) << " ;\n"
            "\tdoap:license <http://usefulinc.com/doap/licenses/gpl> ;\n"
            "\tdoap:maintainer [\n\t\ta foaf:Organization ;\n\t\tfoaf:name " << quoted (TAVRIN_COMPANY_NAME) << " ;\n\t] ;\n"
            "\tdoap:release [\n\t\ta doap:Version ;\n\t\tdoap:revision " << quoted (TAVRIN_VERSION) << " ;\n\t] ;\n"
            "\tlv2:minorVersion " << minor << " ;\n\tlv2:microVersion " << micro << " ;\n"
            "\tlv2:requiredFeature urid:map ;\n"
            "\tlv2:optionalFeature lv2:hardRTCapable , opts:options ;\n"
            "\tlv2:extensionData state:interface ;\n"
            "\tui:ui " << uri (Bundle::uiUri()) << " ;\n"
            "\tpg:mainOutput " << uri (Bundle::pluginUri() + ":output") << " ;\n"
            "\tlv2:port " << ports() << " .\n";
    return text;
}

// Builds the list that follows lv2:port: two audio outputs, the MIDI input, then a port for each
// gathered parameter. The indices come from Bundle, which Lv2Instance::connect uses too. Presets
// address ports by symbol, so changing a symbol would cut existing presets off from its port.
juce::String Lv2Description::ports() const
{
    const auto output = uri (Bundle::pluginUri() + ":output");
    juce::String text;
    text << "[\n\t\ta lv2:OutputPort , lv2:AudioPort ;\n\t\tlv2:index " << (int) Bundle::leftOutputPort
         << " ;\n\t\tlv2:symbol \"audio_out_1\" ;\n\t\tlv2:name \"Output Left\" ;\n\t\tpg:group " << output
         << " ;\n\t\tlv2:designation pg:left ;\n\t] , [\n"
            "\t\ta lv2:OutputPort , lv2:AudioPort ;\n\t\tlv2:index " << (int) Bundle::rightOutputPort
         << " ;\n\t\tlv2:symbol \"audio_out_2\" ;\n\t\tlv2:name \"Output Right\" ;\n\t\tpg:group " << output
         << " ;\n\t\tlv2:designation pg:right ;\n\t] , [\n"
            "\t\ta lv2:InputPort , atom:AtomPort ;\n\t\tlv2:index " << (int) Bundle::midiInputPort
         << " ;\n\t\tlv2:symbol \"in\" ;\n\t\tlv2:name \"MIDI In\" ;\n"
            "\t\tatom:bufferType atom:Sequence ;\n\t\tatom:supports midi:MidiEvent ;\n\t]";

    for (size_t i = 0; i < (size_t) parameters.size(); ++i)
        text << " , " << controlPort (i);

    return text;
}

juce::String Lv2Description::controlPort (size_t index) const
{
    const auto& spec = parameterTable()[index];
    const auto& p = *parameters[(int) index];
    const auto& range = p.getNormalisableRange();

    juce::String text;
    // The default is stored normalised, whereas the range's two ends are already plain, so only
    // the default is converted.
    text << "[\n\t\ta lv2:InputPort , lv2:ControlPort ;\n\t\tlv2:index " << (int) (Bundle::firstControlPort + index)
         << " ;\n\t\tlv2:symbol " << quoted (spec.id) << " ;\n\t\tlv2:name " << quoted (spec.name)
         << " ;\n\t\tlv2:default " << number (range.convertFrom0to1 (p.getDefaultValue()))
         << " ;\n\t\tlv2:minimum " << number (range.start) << " ;\n\t\tlv2:maximum " << number (range.end) << " ;\n";

    if (const auto* unit = unitOf (spec.unit))
        text << "\t\tunits:unit " << unit << " ;\n";

    // A centre strictly inside the range marks a skewed parameter: 20 to 20000 around 640 is told
    // as logarithmic, while a centre equal to either end adds nothing.
    if (spec.min < spec.centre && spec.centre < spec.max)
        text << "\t\tlv2:portProperty pprop:logarithmic ;\n";

    // Every choice takes its labels from filterTypeChoices(), so a choice of another kind would
    // need its own list here. The port's value is the label's index, written as a decimal: the
    // third label has 2.0.
    if (spec.isChoice)
    {
        text << "\t\tlv2:portProperty lv2:integer , lv2:enumeration ;\n\t\tlv2:scalePoint ";
        const auto& choices = filterTypeChoices();

        for (int c = 0; c < choices.size(); ++c)
            text << (c > 0 ? " , " : "") << "[\n\t\t\trdfs:label " << quoted (choices[c]) << " ;\n\t\t\trdf:value "
                 << c << ".0\n\t\t]";

        text << " ;\n";
    }

    return text + "\t]";
}

// The parent window and the instance are required because instantiateUi() gives up without them,
// and the idle interface because JUCE's messages and waiting port writes are handled in idle
// calls.
juce::String Lv2Description::ui() const
{
    juce::String text (prefixes());
    text << uri (Bundle::uiUri()) << "\n"
            "\ta ui:X11UI ;\n"
            "\tlv2:requiredFeature ui:parent , ui:idleInterface , <http://lv2plug.in/ns/ext/instance-access> ;\n"
            "\tlv2:optionalFeature ui:resize , ui:touch , opts:options , urid:map ;\n"
            "\topts:supportedOption ui:scaleFactor ;\n"
            "\tlv2:extensionData ui:idleInterface , ui:resize .\n";
    return text;
}

// Each preset carries its sound in two forms: plain values for the ports, matched by symbol, and
// the program's index as state, which Lv2Instance::restore passes to setCurrentProgram().
juce::String Lv2Description::presets() const
{
    juce::String text (prefixes());

    for (size_t i = 0; i < programs.size(); ++i)
    {
        text << uri (Bundle::presetUri ((int) i)) << "\n\ta pset:Preset ;\n\tlv2:appliesTo " << uri (Bundle::pluginUri())
             << " ;\n\trdfs:label " << quoted (programs[i].name) << " ;\n\tlv2:port ";

        for (size_t p = 0; p < programs[i].values.size(); ++p)
            text << (p > 0 ? " , " : "") << "[\n\t\tlv2:symbol " << quoted (parameterTable()[p].id)
                 << " ;\n\t\tpset:value " << number (programs[i].values[p]) << "\n\t]";

        // The index counts from 0 although the URI counts from 1, so :preset1 carries 0. It is
        // typed xsd:int because restore() accepts only a 32-bit integer under this key.
        text << " ;\n\tstate:state [\n\t\t" << uri (Bundle::programKey()) << " \"" << (int) i << "\"^^xsd:int ;\n\t] .\n\n";
    }

    return text;
}

} // namespace velunde::lv2
