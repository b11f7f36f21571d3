#pragma once

#include "engine/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include "plugin/lv2/Lv2MessageLoop.h"

#include <lv2/atom/atom.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

namespace velunde::lv2
{

/** One LV2 instance of the instrument: the processor behind the bundle's ports and state.

    Every control port is read each cycle; a value the host has changed since the last cycle
    is set on its parameter, so host automation moves the sound as the VST3's does. A restored
    state wins over the ports the host had set before it: the next cycle takes their values
    as seen, without applying them. */
class Lv2Instance
{
public:
    /** Null unless the host maps URIDs. */
    static Lv2Instance* create (double sampleRate, const LV2_Feature* const* features);
    ~Lv2Instance();

    void connect (uint32_t port, void* data) noexcept;
    void activate();
    void run (uint32_t numSamples) noexcept;
    void deactivate();

    LV2_State_Status save (LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    juce::AudioProcessor& getProcessor() noexcept { return *processor; }

    /** The parameter behind each control port, in port order. */
    juce::RangedAudioParameter& parameter (size_t index) const noexcept { return *parameters[index]; }

    /** True while the host's port holds another value than the parameter, since a restore
        that the port did not follow; the host learns the parameter's value from the UI. */
    bool portDisagrees (size_t index) const noexcept { return disagrees[index]; }

private:
    Lv2Instance (double sampleRate, int maxBlockSize, const LV2_URID_Map& map);

    void readControls() noexcept;
    void readMidi (uint32_t start, uint32_t length) noexcept;
    void render (float* const* outputs, uint32_t numSamples) noexcept;

    // JUCE first, and its message thread: the processor's timers and loader results need one.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    MessageThreadHold messageThread;

    const double sampleRate;
    const int maxBlockSize;
    const LV2_URID midiEventType, stringType, intType, stateKey, programKey;
    std::unique_ptr<juce::AudioProcessor> processor;
    std::array<juce::RangedAudioParameter*, parameterCount> parameters {};

    std::array<float*, 2> outputs {};
    const LV2_Atom_Sequence* midiInput = nullptr;
    std::array<const float*, parameterCount> controls {};
    // Written by run() and by save(), which hosts may call while run() goes on.
    std::array<std::atomic<float>, parameterCount> lastSeen {};
    std::atomic<bool> adoptPortValues { false };
    std::array<std::atomic<bool>, parameterCount> disagrees {};

    juce::AudioBuffer<float> scratch;
    juce::MidiBuffer midi;

    JUCE_DECLARE_NON_COPYABLE (Lv2Instance)
};

} // namespace velunde::lv2
