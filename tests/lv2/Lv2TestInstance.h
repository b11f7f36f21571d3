/*
 * Runs the plug-in in-process and gives tests direct access to its ports, sound and state. The
 * constructor instantiates it and connects each port to a buffer owned by the object, so a test
 * writes a control value and the next render hands it to the plug-in. Saving collects the stored
 * properties in a map that can be restored into another instance or decoded to XML. Tests must
 * check valid() before anything that runs the plug-in, since instantiation can fail.
 */
#pragma once

// One instance of the plug-in as an LV2 host runs it: control values in the host's own buffers,
// MIDI as an atom sequence, stereo out; its state saved and restored through the state
// extension, and presets and saved states applied through lilv.

#include "tests/lv2/Lv2World.h"

#include <lv2/midi/midi.h>
#include <lv2/state/state.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <cstring>
#include <thread>

namespace lv2_host
{

class Lv2TestInstance
{
public:
    // A failed instantiation leaves the instance null; the port loop and the activation are then
    // skipped, and valid() reports it.
    Lv2TestInstance (Lv2World& w, const LilvPlugin* p, double rate = 48000.0)
        : world (w), plugin (p), instance (lilv_plugin_instantiate (p, rate, w.features()))
    {
        const auto ports = lilv_plugin_get_num_ports (p);
        // Sized once, before any port is connected: the plug-in keeps pointers to these elements,
        // and a later resize could move them.
        values.resize (ports);
        std::vector<float> defaults (ports);
        lilv_plugin_get_port_ranges_float (p, nullptr, nullptr, defaults.data());

        LilvNode* controlClass = world.node (LV2_CORE__ControlPort);
        LilvNode* audioClass = world.node (LV2_CORE__AudioPort);
        for (uint32_t i = 0; i < ports && instance != nullptr; ++i)
        {
            const auto* port = lilv_plugin_get_port_by_index (p, i);
            // Control ports get their own float, already holding the default. Audio ports take the
            // output channels in port order, so there is room for two. Whatever remains is taken
            // to be the MIDI input and gets the sequence.
            if (lilv_port_is_a (p, port, controlClass))
            {
                values[i] = defaults[i];
                lilv_instance_connect_port (instance, i, &values[i]);
            }
            else if (lilv_port_is_a (p, port, audioClass))
                lilv_instance_connect_port (instance, i, output[audioPorts++].data());
            else
                lilv_instance_connect_port (instance, i, &sequence);
        }
        lilv_node_free (controlClass);
        lilv_node_free (audioClass);

        if (instance != nullptr)
            lilv_instance_activate (instance);
    }

    ~Lv2TestInstance()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
    }

    bool valid() const { return instance != nullptr; }
    LilvInstance* handle() const { return instance; }

    uint32_t portIndex (const char* symbol) const
    {
        LilvNode* node = lilv_new_string (world.get(), symbol);
        const auto* port = lilv_plugin_get_port_by_symbol (plugin, node);
        lilv_node_free (node);
        return port != nullptr ? lilv_port_get_index (plugin, port) : UINT32_MAX;
    }

    // An unknown symbol gives UINT32_MAX as the index, so at() throws instead of touching another
    // port's value.
    float& control (const char* symbol) { return values.at (portIndex (symbol)); }

    /** Renders blocks of the largest size, with the MIDI messages at the start of the first;
        returns the left channel. */
    std::vector<float> render (int blocks, std::vector<juce::MidiMessage> midi = {})
    {
        std::vector<float> result;
        for (int b = 0; b < blocks; ++b)
        {
            // The sequence is rewritten for every block, empty after the first; otherwise the same
            // notes would start again in each block.
            writeSequence (b == 0 ? midi : std::vector<juce::MidiMessage> {});
            lilv_instance_run (instance, Lv2World::maxBlock);
            result.insert (result.end(), output[0].begin(), output[0].end());
        }
        return result;
    }

    /** The properties the plug-in stores, by key. */
    std::map<std::string, std::string> saveState()
    {
        std::map<std::string, std::string> stored;
        // A lambda passed as a C callback cannot capture, so what it needs travels through the
        // handle in this struct.
        struct Context { Lv2World* world; std::map<std::string, std::string>* stored; } context { &world, &stored };
        const auto store = [] (LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t, uint32_t) -> LV2_State_Status
        {
            // Keys are stored as URIs rather than mapped numbers, and the bytes are copied because
            // the pointer is only good during the call.
            auto& c = *static_cast<Context*> (h);
            (*c.stored)[c.world->unmap (key)] = std::string (static_cast<const char*> (value), size);
            return LV2_STATE_SUCCESS;
        };
        stateInterface()->save (lilv_instance_get_handle (instance), store, &context, LV2_STATE_IS_POD, world.features());
        return stored;
    }

    /** Restores what saveState returned; the text properties as atom strings. */
    LV2_State_Status restoreState (const std::map<std::string, std::string>& stored)
    {
        struct Context { Lv2World* world; const std::map<std::string, std::string>* stored; } context { &world, &stored };
        const auto retrieve = [] (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void*
        {
            auto& c = *static_cast<Context*> (h);
            const auto found = c.stored->find (c.world->unmap (key));
            if (found == c.stored->end())
                return nullptr;
            *size = found->second.size();
            *type = c.world->map (LV2_ATOM__String);
            *flags = LV2_STATE_IS_POD;
            // The pointer leads into the caller's map, which must stay unchanged until restore
            // returns.
            return found->second.data();
        };
        return stateInterface()->restore (lilv_instance_get_handle (instance), retrieve, &context, 0, world.features());
    }

    /** Applies a preset or a saved state as lilv's hosts do: the plug-in's state, then the port
        values into the host's buffers. */
    void apply (const LilvState* state)
    {
        // lilv calls this function for each port value in the state. Values that are not the size
        // of a float are passed over, leaving the port as it was.
        lilv_state_restore (state, instance, [] (const char* symbol, void* self, const void* value, uint32_t size, uint32_t)
        {
            auto& me = *static_cast<Lv2TestInstance*> (self);
            if (size == sizeof (float))
                std::memcpy (&me.control (symbol), value, sizeof (float));
        }, this, 0, world.features());
    }

    /** The plug-in's own state tree, once the sources read as expected (they are set on the
        plug-in's message thread a moment after a restore) or two seconds have passed. */
    std::unique_ptr<juce::XmlElement> stateTree (const juce::String& layerA = {}, const juce::String& layerB = {})
    {
        // A hundred sleeps of 20 ms make the two seconds. The last try returns whatever it read,
        // so a caller that passed layer names still has to check them.
        for (int attempt = 0;; ++attempt)
        {
            auto tree = decode (saveState());
            const auto* extra = tree != nullptr ? tree->getChildByName ("EXTRA") : nullptr;
            const auto settled = layerA.isEmpty()
                              || (extra != nullptr && extra->getStringAttribute ("layerA") == layerA
                                  && extra->getStringAttribute ("layerB") == layerB);
            if (settled || attempt == 100)
                return tree;
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
    }

    // Undoes the layers of the stored string: JUCE's own base64 form, then the binary block, then
    // the XML inside it. Reading through c_str() stops at the first zero byte, so a stored
    // terminator does no harm. Gives null if the property is missing or cannot be decoded.
    static std::unique_ptr<juce::XmlElement> decode (const std::map<std::string, std::string>& stored)
    {
        const auto found = stored.find (TAVRIN_LV2_URI ":StateString");
        juce::MemoryBlock bytes;
        if (found == stored.end() || ! bytes.fromBase64Encoding (juce::String::fromUTF8 (found->second.c_str())))
            return nullptr;
        return juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getSize());
    }

private:
    const LV2_State_Interface* stateInterface() const
    {
        return static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
    }

    void writeSequence (const std::vector<juce::MidiMessage>& midi)
    {
        sequence.atom.type = world.map (LV2_ATOM__Sequence);
        sequence.body = { 0, 0 };
        // The events start right after the sequence body, which is where the events array lies.
        auto* bytes = reinterpret_cast<uint8_t*> (&sequence.body + 1);
        uint32_t used = 0;
        for (const auto& m : midi)
        {
            auto* event = reinterpret_cast<LV2_Atom_Event*> (bytes + used);
            event->time.frames = 0;
            event->body = { (uint32_t) m.getRawDataSize(), world.map (LV2_MIDI__MidiEvent) };
            std::memcpy (event + 1, m.getRawData(), (size_t) m.getRawDataSize());
            // Each event is padded to a multiple of 8 bytes, as atom sequences require. A
            // three-byte note takes 16 + 3 = 19 bytes, rounded up to 24.
            used += ((uint32_t) sizeof (LV2_Atom_Event) + event->body.size + 7u) & ~7u;
        }
        // The size counts the body and the events but not the atom's own header, so three notes
        // give 8 + 72 = 80.
        sequence.atom.size = (uint32_t) sizeof (LV2_Atom_Sequence_Body) + used;
    }

    // Held by reference, so the world must outlive the instance.
    Lv2World& world;
    const LilvPlugin* plugin;
    LilvInstance* instance;
    std::vector<float> values;
    std::array<std::array<float, Lv2World::maxBlock>, 2> output {};
    size_t audioPorts = 0;
    // The alignment lets the event headers be written in place; atom and body take 8 bytes each,
    // so the events begin on an 8-byte boundary too.
    struct alignas (8) Sequence
    {
        LV2_Atom atom;
        LV2_Atom_Sequence_Body body;
        uint8_t events[4096];
    } sequence {};
};

} // namespace lv2_host
